#pragma once
// The client's world in the frame benchmarks: a client game of 64 ships
// (one of them the player's), 300 shots and 4 teleporter glows (a crowd), or
// of 8 ships, 24 shots and one teleporter (a match with bots), over an
// arena of about 400 wall polygons, a quarter of them within the view, with
// the shared art loaded and GL recorded (counted, not executed) unless a
// benchmark installs a table of its own. The effects manager is the client
// game's; the surface deformer that of the UI globals.
#include "bench/in_repository.h"
#include "client/client_game.h"
#include "client/fx_manager.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "decomposition/progress-log.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "game/projectile.h"
#include "game/ship.h"
#include "lumarc/global_resources.h"
#include "sim_objects/barrier.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/vantel/screen_rig.h"

#include <cmath>
#include <optional>

namespace bench
{
using namespace orvane;

// How many of each moving thing the scene holds.
struct SceneCounts
{
    uint32_t ships = 64;
    uint32_t shots = 300;
    uint32_t teleporters = 4;
};
constexpr SceneCounts crowd{};
constexpr SceneCounts match{8, 24, 1};

// A teleporter's glow: an object with the teleporters' type bit.
class Pad : public GameObject
{
public:
    explicit Pad(const vec2& at)
    {
        mObjectTypeMask = BotNavigationType;
        setExtent(Rect(at - vec2(5, 5), at + vec2(5, 5)));
    }
};

array<float> wire(std::initializer_list<vec2> points)
{
    array<float> numbers;
    for(const vec2& p : points)
    {
        numbers.push_back(p.x);
        numbers.push_back(p.y);
    }
    return numbers;
}

struct ClientFrameScene
{
    // recorded: GL calls are counted, not executed; else they go to the
    // context current on the thread.
    explicit ClientFrameScene(bool recorded = true, SceneCounts counts = crowd)
    {
        if(recorded)
            gl.emplace(false);
        engine.set_current_on_thread();
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        decomposition::setProgressOutput(false);
        {
            bench::in_repository here;
            art.init();
        }
        gameServices().art = &art;
        client = new(__FILE__, __LINE__) ClientGame(address(named_address::localhost, 0), &effects,
                                                    &rig.ui.surfaceDeformer);
        gameServices().clientGame = client;
        rig.ui.windowWidth = 800;
        rig.ui.windowHeight = 600;
        rig.ui.surfaceDeformer.updateScreenExtent(800, 600);
        buildLevel();
        Ship* const own = new(__FILE__, __LINE__) Ship(indexed_string(), 0, 0, vec2(), 1);
        own->addToGame(client);
        connection = new(__FILE__, __LINE__) GameConnection(true);
        client->setConnectionToServer(connection);
        connection->setControlObject(own);
        for(uint32_t i = 1; i < counts.ships; i++)
        {
            const float angle = float(i) * 2.39996f, r = 60.0f + 8.0f * float(i);
            Ship* const ship = new(__FILE__, __LINE__)
                Ship(indexed_string(), int32_t(i % 2), i % 5, vec2(std::cos(angle), std::sin(angle)) * r, 1);
            ship->addToGame(client);
        }
        for(uint32_t i = 0; i < counts.shots; i++)
        {
            const float angle = float(i) * 0.7f, r = 20.0f + 1.8f * float(i);
            Projectile* const shot = new(__FILE__, __LINE__)
                Projectile(i % 3, vec2(std::cos(angle), std::sin(angle)) * r, vec2(400, 0), 1000, nullptr);
            shot->addToGame(client);
        }
        const vec2 pads[4] = {vec2(-300, -300), vec2(300, -300), vec2(-300, 300), vec2(300, 300)};
        for(uint32_t i = 0; i < counts.teleporters && i < 4; i++)
            (new(__FILE__, __LINE__) Pad(pads[i]))->addToGame(client);
    }
    ~ClientFrameScene()
    {
        connection = nullptr;
        delete client;
        art.release();
        gameServices() = GameServices();
        decomposition::setProgressOutput(true);
    }

    // An arena with a grid of small blocks and zig-zags: about 400 wall
    // polygons, a quarter of them within the view.
    void buildLevel()
    {
        Barrier::constructBarriers(client, wire({vec2(-4000, -4000), vec2(4000, -4000), vec2(4000, 4000),
                                                 vec2(-4000, 4000), vec2(-4000, -4000)}),
                                   -1);
        for(int y = -9; y <= 9; y += 2)
            for(int x = -9; x <= 9; x += 2)
            {
                const vec2 c(float(x) * 350 + 120, float(y) * 350 + 90);
                Barrier::constructBarriers(client, wire({c, c + vec2(80, 0), c + vec2(80, 60), c}), 20);
                Barrier::constructBarriers(client, wire({c + vec2(0, 150), c + vec2(60, 100), c + vec2(120, 150)}), 16);
                Barrier::constructBarriers(client,
                                           wire({c + vec2(200, 0), c + vec2(240, 0), c + vec2(240, 40),
                                                 c + vec2(200, 40), c + vec2(200, 0)}),
                                           10);
                Barrier::constructBarriers(client, wire({c + vec2(150, 220), c + vec2(260, 260)}), 30);
            }
        client->constructWallMeshes();
    }

    context engine;
    type_database db{&engine};
    random_generator random;
    vantel_test::ScreenRig rig;
    std::optional<test::gl_recorder> gl;
    GlobalResources art;
    FXManager effects;
    ClientGame* client = nullptr;
    ref_ptr<GameConnection> connection;
};

} // namespace bench

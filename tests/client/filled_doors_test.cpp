// The doors for effects and sounds filled with the real effects engine and
// sound player, the sound manager on a stand-in device: a client's own ship,
// copied from the server's through the control protocol, spawns, boosts,
// shields, teleports and explodes, and each step wants exactly its sounds,
// once, and shows its effects.
#include "client/client_game.h"
#include "client/client_sound_player.h"
#include "client/fx_manager.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/intern.h"
#include "game/net_class_registry.h"
#include "game/ship.h"
#include "lumarc/surface_deformer.h"
#include "tests/game/control_pair.h"
#include "tests/game/game_test_support.h"
#include "tests/vantel/fake_sfx_device.h"
#include "vantel/sfx/game_sounds.h"
#include "vantel/sfx/sfx_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace orvane;

namespace
{

// The client game and the control pair are held by the fixture; the server side comes from the
// base fixture's game.
class FilledDoors : public game_test::GameFixture
{
protected:
    FilledDoors()
    {
        register_orvane_net_classes(db);
        sound.init(device);
        // Buffers are allocated for the game's sound table, so each buffer id maps back to a sound
        // row by its index.
        sound.allocBuffers(game_sound_count, gameSounds, false);
        // The effects engine gets the screen deformer, so teleports and bursts can add ripples to
        // it.
        fx->setSurfaceDeformer(&deformer);
        GameServices& services = gameServices();
        services.random = &random;
        services.effects = fx.get();
        services.sounds = &player;
        clientGame = std::make_unique<ClientGame>(address(named_address::localhost, 0), fx.get(), &deformer);
        pair = std::make_unique<game_test::ControlPair>(db, clientGame.get());
    }
    ~FilledDoors() override
    {
        // The pair is released before the client game it was built on, and the services are
        // cleared last.
        pair = nullptr;
        clientGame = nullptr;
        gameServices() = GameServices();
    }

    // The rows of every sound wanted after the tick's source assignment.
    std::vector<uint32_t> wanted()
    {
        // Processing first lets the manager assign sources for this tick; each playing sound's
        // buffer id is then turned back into its row by its position in the first buffer table,
        // and the rows are sorted so comparisons ignore play order.
        sound.process();
        std::vector<uint32_t> rows;
        for(const ref_ptr<SFXObject>& playing : sound.playingSounds)
        {
            const array<uint32_t>& table = sound.buffers[0].buffers;
            rows.push_back(uint32_t(std::find(table.begin(), table.end(), playing->bufferId) - table.begin()));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    // Every one-shot sound reaches its end; loops play on.
    void finishOneShots()
    {
        for(const ref_ptr<SFXObject>& playing : sound.playingSounds)
            if(playing->sourceIndex != -1 && !playing->profile->isLooping)
                device.finish(sound.sources[playing->sourceIndex]);
        sound.process();
    }

    // Client ticks of the own ship with move, as the client game runs it.
    void fly(Ship* ship, Move move, int ticks)
    {
        // The move is prepared once, then each tick advances the client game by the move's time
        // before the own ship runs it on the control path.
        move.prepare();
        for(int i = 0; i < ticks; i++)
        {
            clientGame->idle(move.time);
            ship->setCurrentMove(move);
            ship->idle(ClientIdleControlMain);
        }
    }

    type_database db{&engine};
    random_generator random;
    test_sfx::fake_sfx_device device;
    SFXManager sound;
    ClientSoundPlayer player;
    SurfaceDeformer deformer;
    std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
    std::unique_ptr<ClientGame> clientGame;
    std::unique_ptr<game_test::ControlPair> pair;
};

// Module 0 is boost and module 1 shield here, each tick 40 ms with thrust up.
Move moveWith(bool boost, bool shield)
{
    Move move;
    move.up = 1;
    move.module0 = boost;
    move.module1 = shield;
    move.time = 40;
    return move;
}

TEST_F(FilledDoors, AShipSpawnsBoostsShieldsTeleportsAndExplodesWithItsSoundsOnceEach)
{
    Ship* const original = new(__FILE__, __LINE__) Ship(intern("pilot"), 0, 1, vec2(0, 0), 1);
    original->addToGame(game);
    Move rest;
    rest.time = 10;
    original->setCurrentMove(rest);
    // One server tick with a 10 ms rest move, so the ship copied to the client is one that has
    // just spawned.
    original->idle(ServerIdleMainLoop); // a ship just spawned
    pair->scope.objects.push_back(original);
    pair->server->setControlObject(original);
    // Three rounds carry the ship over the control protocol to the client, which then holds it as
    // its control object.
    for(int i = 0; i < 3; i++)
        pair->round();
    Ship* const ship = dynamic_cast<Ship*>(pair->client->getControlObject());
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(wanted(), std::vector<uint32_t>{SFXTeleportIn}) << "the warp-in";
    ASSERT_NE(fx->getTeleporterEffects(), nullptr);
    finishOneShots();

    fly(ship, moveWith(true, false), 3);
    EXPECT_EQ(wanted(), std::vector<uint32_t>{SFXShipBoost});
    ASSERT_GT(fx->getSparkCount(), 0u) << "thrust sparks";
    EXPECT_FALSE(fx->getSpark(fx->getSparkCount() - 1).blends) << "plain red with boost";
    fly(ship, moveWith(false, true), 3);
    EXPECT_EQ(wanted(), std::vector<uint32_t>{SFXShipShield}) << "the boost's loop stopped, the shield's started";
    EXPECT_TRUE(fx->getSpark(fx->getSparkCount() - 1).blends) << "yellow to red without boost";
    fly(ship, moveWith(false, false), 2);
    EXPECT_TRUE(wanted().empty());
    for(const auto& [name, source] : device.sources)
        EXPECT_NE(source.state, sfx_device::source_state::playing) << "every source stopped";

    const size_t ripplesBefore = deformer.getEffects().size();
    // Moving the server's ship far away with the flag set makes the next round show a teleport on
    // the client.
    original->setActualPos(vec2(900, 900), true);
    pair->round();
    EXPECT_EQ(wanted(), std::vector<uint32_t>{SFXTeleportIn});
    EXPECT_EQ(deformer.getEffects().size(), ripplesBefore + 1) << "the own ship's teleport ripples the screen";
    finishOneShots();

    const uint32_t sparksBefore = fx->getSparkCount();
    original->kill();
    pair->round();
    pair->round();
    EXPECT_EQ(wanted(), std::vector<uint32_t>{SFXShipExplode});
    // 125 implosion sparks plus two bursts of 100 each, twelve debris pieces from the outline, and
    // the ripple count rises by two more after the teleport's one.
    EXPECT_EQ(fx->getSparkCount(), sparksBefore + 125 + 2 * 100) << "the implosion and two bursts";
    EXPECT_EQ(fx->getDebris().size(), 12u) << "the outline in pieces";
    EXPECT_EQ(deformer.getEffects().size(), ripplesBefore + 3) << "two bursts push the screen";
    // A further round after the death must not start the explosion sound again once the one-shots
    // have ended.
    pair->round();
    finishOneShots();
    EXPECT_TRUE(wanted().empty()) << "nothing plays twice";
}

} // namespace

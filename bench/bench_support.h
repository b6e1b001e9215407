#pragma once
// What the game benchmarks share: a server game in which nobody is hurt, so
// a fight goes on for as long as a benchmark runs, and the thrust of a ship
// that flies in circles.

#include "core/context.h"
#include "core/memory_functions.h"
#include "game/game_object.h"
#include "game/game_type.h"
#include "game/move.h"
#include "game/server_game.h"
#include "game/ship.h"

#include <cmath>

namespace bench
{

// Nobody is hurt, so the fight goes on for as long as the benchmark runs.
class Practice : public orvane::GameType
{
public:
    bool objectCanDamageObject(orvane::GameObject*, orvane::GameObject*) override { return false; }
};

// An engine context current on this thread and a server game on localhost
// playing Practice. Made by each benchmark run; the game and everything in it
// go with it.
struct PracticeServer
{
    PracticeServer()
    {
        using namespace orvane;
        engine.set_current_on_thread();
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "bench");
        (new(__FILE__, __LINE__) Practice())->addToGame(server);
    }
    ~PracticeServer() { delete server; }
    PracticeServer(const PracticeServer&) = delete;
    PracticeServer& operator=(const PracticeServer&) = delete;

    orvane::context engine;
    orvane::ServerGame* server = nullptr;
};

// A solid rectangle of wall.
class Wall : public orvane::GameObject
{
public:
    Wall(orvane::vec2 min, orvane::vec2 max)
    {
        mObjectTypeMask = orvane::BarrierType;
        corners[0] = min;
        corners[1] = orvane::vec2(max.x, min.y);
        corners[2] = max;
        corners[3] = orvane::vec2(min.x, max.y);
        setExtent(orvane::Rect(min, max));
    }
    bool getCollisionPoly(orvane::array<orvane::vec2>& polygon) override
    {
        for(const orvane::vec2& corner : corners)
            polygon.push_back(corner);
        return true;
    }
    bool collide(orvane::GameObject*) override { return true; }
    orvane::vec2 corners[4];
};

// Four walls 50 units thick around a square arena centred on the origin.
inline void addArenaWalls(orvane::Game* game, float size)
{
    using orvane::vec2;
    const float h = size / 2;
    (new(__FILE__, __LINE__) Wall(vec2(-h - 50, -h - 50), vec2(h + 50, -h)))->addToGame(game);
    (new(__FILE__, __LINE__) Wall(vec2(-h - 50, h), vec2(h + 50, h + 50)))->addToGame(game);
    (new(__FILE__, __LINE__) Wall(vec2(-h - 50, -h), vec2(-h, h)))->addToGame(game);
    (new(__FILE__, __LINE__) Wall(vec2(h, -h), vec2(h + 50, h)))->addToGame(game);
}

// The ship runs move as the server replays a client's: quantised as it came
// over the wire, then the ship's tick on that move.
inline void replayAsClientMove(orvane::Ship* ship, orvane::Move move)
{
    move.prepare();
    ship->setCurrentMove(move);
    ship->idle(orvane::ServerIdleControlFromClient);
}

// Thrust along (cos phase, sin phase), split into the move's four 0..1
// pushes; a phase that grows steers the ship in circles. Angle, buttons and
// time are left for the caller.
inline orvane::Move circlingMove(float phase)
{
    orvane::Move move;
    move.right = std::cos(phase) > 0 ? std::cos(phase) : 0;
    move.left = std::cos(phase) < 0 ? -std::cos(phase) : 0;
    move.down = std::sin(phase) > 0 ? std::sin(phase) : 0;
    move.up = std::sin(phase) < 0 ? -std::sin(phase) : 0;
    return move;
}

} // namespace bench

#pragma once
// What the map-object tests share on top of the match runner: levels in
// world units inside a walled square, finding a level's objects by class,
// ships that belong to no client, and stepping one object by hand.

#include "game/item.h"
#include "game/projectile.h"
#include "game/ship.h"
#include "tests/modes/match_runner.h"

#include <string>
#include <vector>

namespace map_test
{

using namespace orvane;

// A plain match of two teams in world units (grid size 1) inside a closed
// wall 20 wide along x, y = ±1000: its inner faces lie at ±990. lines follow.
inline std::string arena(const std::string& lines)
{
    return "GameType 10 8\n"
           "GridSize 1\n"
           "Team Blue 0 0 1\n"
           "Team Red 1 0 0\n"
           "Spawn 0 -500 0\n"
           "Spawn 1 500 0\n"
           "BarrierMaker 20 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n" +
           lines;
}

// The game's live objects of class T, in list order.
template <class T> std::vector<T*> objectsOf(Game* game)
{
    std::vector<T*> found;
    for(GameObject* object : game->getGameObjectList())
        if(T* const typed = dynamic_cast<T*>(object); typed && !object->isDeleted())
            found.push_back(typed);
    return found;
}

template <class T> T* onlyObjectOf(Game* game)
{
    const std::vector<T*> found = objectsOf<T>(game);
    EXPECT_EQ(found.size(), 1u);
    return found.empty() ? nullptr : found[0];
}

// A ship no client flies, in the game at position with velocity.
inline Ship* addShip(Game* game, int32_t team, const vec2& position, const vec2& velocity = vec2())
{
    Ship* const ship = new(__FILE__, __LINE__) Ship(indexed_string(), team, 0, position, 1.0f);
    ship->setVelocity(velocity);
    ship->addToGame(game);
    return ship;
}

// One step of ms of an object's own idle on a path, outside the game's tick.
inline void step(GameObject* object, uint32_t ms, IdleCallPath path = ServerIdleMainLoop)
{
    Move move;
    move.time = ms;
    object->setCurrentMove(move);
    object->idle(path);
}

inline void expectNear(const vec2& actual, const vec2& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

} // namespace map_test

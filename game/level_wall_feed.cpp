/*
 * Paces a level's void and barrier calls to one client. start records the game type and the
 * connection's replication sequence and queues the clock. Each topUp then queues lines while the
 * connection holds fewer than window unsent calls, and finish sends the closing calls. A null
 * mGameType means idle.
 */
#include "game/level_wall_feed.h"

#include "game/game_connection.h"
#include "game/game_type.h"

namespace orvane
{

void LevelWallFeed::start(GameConnection* connection, GameType* gameType)
{
    mGameType = gameType;
    mSequence = connection->get_replicating_sequence();
    mNext = 0;
    connection->call(&GameConnection::rpc_s2cSetTimeRemaining, gameType->getRemainingGameTime());
}

bool LevelWallFeed::isFeeding() const
{
    return mGameType.get_pointer() != nullptr;
}

void LevelWallFeed::topUp(GameConnection* connection)
{
    GameType* const gameType = mGameType;
    if(!gameType)
        return;
    if(connection->get_replicating_sequence() != mSequence)
    {
        // The client has moved on to another level, which sends its own.
        mGameType = nullptr;
        return;
    }
    const array<GameType::BarrierRec>& voids = gameType->getVoids();
    const array<GameType::BarrierRec>& walls = gameType->getBarriers();
    const uint32_t total = voids.size() + walls.size();
    // Example: 3 voids and 2 walls give a total of 5; mNext 0 to 2 send voids, and 3 and 4 send
    // walls[mNext - 3].
    for(; mNext < total && connection->get_queued_call_count() < window; mNext++)
    {
        if(mNext < voids.size())
            connection->call(&GameConnection::rpc_s2cAddVoid, voids[mNext].points);
        else
        {
            const GameType::BarrierRec& wall = walls[mNext - voids.size()];
            connection->call(&GameConnection::rpc_s2cAddBarriers, wall.points, wall.width);
        }
    }
    if(mNext == total)
        finish(connection, gameType);
}

void LevelWallFeed::finish(GameConnection* connection, GameType* gameType)
{
    // Cleared first, so isFeeding is false once the closing calls are queued.
    mGameType = nullptr;
    connection->call(&GameConnection::rpc_s2cSetTimeRemaining, gameType->getRemainingGameTime());
    connection->call(&GameConnection::rpc_s2cSetGameOver, gameType->isGameOver());
    connection->call(&GameConnection::rpc_s2cSyncMessagesComplete, mSequence);
}

} // namespace orvane

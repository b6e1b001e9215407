#pragma once
// LevelWallFeed: a level's walls on their way to one client that has just
// received the game type. A level may hold more wall lines than a connection
// may hold calls unsent (rpc_connection::max_queued_calls), so the walls are
// not queued all at once: the feed keeps at most window calls of the
// connection unsent, topping them up before each packet is written, and once
// the last wall is queued it queues the calls that close the level's start
// (the time left, game over, and the sync message carrying the replication
// sequence the client answers with). The calls and their order are those of
// sending everything at once; only their pace follows the connection.
//
// The clock goes first as well: a big level's walls take seconds at the
// game connection's rate, and the player sees the match clock all the
// while. So start queues the time left before any wall; the closing calls
// say it again, as it is when the last wall is queued.
//
// Lifetime: one per game connection. Started each time a game type reaches
// the client; it stops after the closing calls, or without them once its
// game type is gone or the connection replicates another level (whose own
// game type starts it again).

#include "core/ref_object.h"

#include <cstdint>

namespace orvane
{

class GameConnection;
class GameType;

class LevelWallFeed
{
public:
    // Calls of the connection left unsent below which the feed adds more.
    static constexpr uint32_t window = 128;

    // Queues gameType's time left on connection, then feeds its voids, then
    // its walls, from the first, for the replication sequence the
    // connection is on.
    void start(GameConnection* connection, GameType* gameType);
    // Queues calls on connection while it holds fewer than window unsent.
    void topUp(GameConnection* connection);
    bool isFeeding() const;

private:
    void finish(GameConnection* connection, GameType* gameType);

    safe_ptr<GameType> mGameType;
    uint32_t mSequence = 0;
    // The next wall line: voids first, then walls.
    uint32_t mNext = 0;
};

} // namespace orvane

#pragma once
// ClientRef: one client's record in a game's scoreboard. On the server it
// carries the client's connection, through which calls reach that client; on
// a client it carries the voice of that player.
//
// Lifetime: shared through ref_ptr; on the server made when a client joins
// (ServerGame::addClient) and dropped when the game type removes it; reset
// (not dropped) at each level's end. On a client rebuilt from the server's
// scoreboard calls.

#include "core/indexed_string.h"
#include "core/ref_object.h"
#include "game/game_sound.h"
#include "game/timer.h"

#include <cstdint>

namespace orvane
{

class GameConnection;

class ClientRef : public ref_object
{
public:
    ClientRef() { reset(); }

    // Ping, score, place, kills, deaths, team and flag value to 0, the flags
    // cleared; the name, connection, voice and respawn timer stay.
    void reset();

    indexed_string name;
    // -1 while on no team. Values from peers are stored as they come, so
    // every lookup by it checks the scoreboard's team count first.
    int32_t team;
    int32_t score;
    int32_t place;
    int32_t kills;
    int32_t deaths;
    Timer respawnTimer;
    // Flags carried (the flag modes), flags held (hunters).
    int32_t flagValue;
    bool isBot;
    bool wantsScoreboardUpdates;
    // The client reported the level's first messages complete.
    bool readyForRegularGhosts;
    // Server side.
    safe_ptr<GameConnection> clientConnection;
    // Client side; null without a sound player.
    ref_ptr<VoicePlayback> voice;
    // ms, 0..999 (server side).
    uint32_t ping;
    // Server side: the score when the places were last worked out; places
    // are sent again after a tick in which a score moved away from it.
    int32_t placedScore = 0;
};

} // namespace orvane

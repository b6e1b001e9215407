#pragma once
// AIConnection: a bot's game connection. The server game makes it itself,
// without a socket, when its bot balancing adds a bot; it joins the game as
// an established client would and the game type spawns a bot ship for it.
// It carries the bot's profile (its name, ship colour and skills) and sends
// the bot's chat lines and taunts. It refuses every call
// (canPostNetEvent), so the server's broadcasts pass it by.
//
// Lifetime: held by the server game from its balancing until the bot leaves
// (balancing or the end of the level). Freeing it frees its profile and
// puts the profile's row back in the pool. Main thread only.

#include "core/string.h"
#include "game/game_connection.h"

#include <cstdint>

namespace orvane
{

struct AIProfile;

class AIConnection : public GameConnection
{
public:
    // Taunt lines and their voice-pack clips.
    struct Taunt
    {
        const char* text;
        uint32_t voiceLine;
    };
    static const Taunt kill_taunts[5];
    static const Taunt death_taunts[4];

    // Takes the profile: a host-side connection named after it, a bot with
    // no team asked for yet, in the profile's ship colour.
    explicit AIConnection(AIProfile* profile);
    ~AIConnection() override;

    bool canPostNetEvent() const override { return false; }

    // One chat line from this bot, with a clip of its voice pack (55: none),
    // to every client or only to its team's.
    void quickChat(bool global, const char* text, uint32_t voiceLine);
    // The taunts after the bot's ship killed, or was killed. Each draws
    // twice: 1..10 for whether to taunt (at most 10 x the profile's chat
    // chance), then the line, whether it is sent or not.
    void quickChatKilledSomeone();
    void quickChatDied();

    AIProfile* getProfile() const { return mBotProfile; }
    // The object name the bot's ship is given; empty.
    const string& getShipObjectName() const { return mShipObjectName; }

private:
    void taunt(const Taunt* lines, uint32_t count);

    AIProfile* mBotProfile;
    string mShipObjectName;
};

} // namespace orvane

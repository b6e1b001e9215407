#pragma once
// The door from the sessions and the master-server client to the player's
// session on this program: the client game's connection to its server, the
// way back to the main menu, and the main menu's message of the day. The
// application installs it in the game services where a client game runs;
// without it (a dedicated server) nothing can join a game and the master's
// client-side answers are logged and dropped. Main thread only.

namespace orvane
{

class GameConnection;

class ClientSession
{
public:
    virtual ~ClientSession() = default;

    // The client game's connection to its server, or null: none yet, or the
    // connection is gone.
    virtual GameConnection* getConnectionToServer() = 0;
    // Makes connection (or none) the client game's connection to its
    // server. One held before is forgotten, not ended: endGame and joinGame
    // end it first.
    virtual void setConnectionToServer(GameConnection* connection) = 0;
    // Ends the game and makes the main menu current, showing reason (null
    // or empty: none).
    virtual void returnToMainMenu(const char* reason) = 0;
    // The master server's message of the day, for the main menu.
    virtual void setMOTD(const char* text) = 0;
};

} // namespace orvane

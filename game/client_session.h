#pragma once
// The door from the master-server client to the player's session on this
// program: the client game's connection to its server, the way back to the
// main menu, and the main menu's message of the day. The application
// installs it in the game services where a client game runs; without it (a
// dedicated server) the master's client-side answers are logged and dropped.
// Main thread only.

namespace orvane
{

class GameConnection;

class ClientSession
{
public:
    virtual ~ClientSession() = default;

    // True while the client game holds a connection to a server.
    virtual bool hasConnectionToServer() = 0;
    // Makes a new game connection (the initiator's side), names it after the
    // player (the name entry's text, "Playa" when that is empty) and makes it
    // the client game's connection to its server, the step that joining a
    // server by its address takes too. The caller starts connecting it.
    virtual GameConnection* makeConnectionToServer() = 0;
    // Ends the game and makes the main menu current.
    virtual void returnToMainMenu() = 0;
    // The master server's message of the day, for the main menu.
    virtual void setMOTD(const char* text) = 0;
};

} // namespace orvane

#pragma once
// The door from the game world to the client's screens: what the game
// connection's calls and the control protocol tell the player, the screens a
// session moves between, the texts the connect request takes from them
// (the player's name and the server password), and the player's input as
// the client game's tick takes it. The application installs its
// screens in the game services; without them (a dedicated server, a test)
// nothing is shown and both texts are empty. Main thread only.

#include "core/color.h"
#include "game/move.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

// Rows of the message colour table.
enum MessageColor : uint32_t
{
    MessageWhite = 0,
    MessageRed = 1,
    MessageGreen = 2,
    MessageBlue = 3,
    MessageCyan = 4,
    MessageYellow = 5,
    // (0.6, 1, 0.8).
    MessagePale = 6,
    MessageColorCount = 7,
};

// The colours of chat lines: to everyone, and to the team.
inline Color globalChatColor()
{
    return Color(0.9f, 0.9f, 0.9f);
}
inline Color teamChatColor()
{
    return Color(0, 1, 0);
}

class ClientScreens
{
public:
    virtual ~ClientScreens() = default;

    // Shows text in the in-game message area in colour (below
    // MessageColorCount) and plays game sound row soundRow unless it is 1.
    virtual void displayMessage(uint32_t color, uint32_t soundRow, const char* text) = 0;
    // Shows a line in any colour (joins, kills, chat).
    virtual void displayColoredMessage(const Color& color, const char* text) = 0;
    // The password to send to server in a connect request: what the player
    // typed for that server, empty for any other. Read only while the
    // request is written, never kept.
    virtual const char* getServerPassword(const address& server) = 0;
    // The player's name as the name-entry screen holds it; empty when none
    // was given.
    virtual const char* getPlayerName() = 0;
    // A game was joined: the in-game screen.
    virtual void showGameScreen() = 0;
    // The game ended, or could not start: back to the main menu, which
    // shows reason (a sentence for the player: why the game could not be
    // joined or was lost) unless it is null or empty.
    virtual void showMainMenu(const char* reason) = 0;
    // The server asked for a password: the password screen, set to join
    // server again.
    virtual void showPasswordEntry(const address& server) = 0;
    // Each server packet: whether it corrected the client's own ship.
    virtual void receivedControlUpdate(bool corrected) = 0;
    virtual void enterLoadout(bool gamepad) = 0;
    virtual void cancelLoadout() = 0;
    // The client game's move for this tick from the in-game screen's input
    // (the gamepad's when a pad is the chosen device); its duration is the
    // client game's to set. The neutral move while the screen takes none.
    virtual Move getCurrentMove() { return Move(); }
    // The master server's message of the day, for the main menu.
    virtual void setMOTD(const char* text) {}
};

} // namespace orvane

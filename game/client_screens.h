#pragma once
// The door from the game world to the client's screens: what the game
// connection's calls and the control protocol tell the player. The
// application installs its screens in the game services; without them (a
// dedicated server, a test) nothing is shown. Main thread only.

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

class ClientScreens
{
public:
    virtual ~ClientScreens() = default;

    // Shows text in the in-game message area in colour (below
    // MessageColorCount) and plays game sound row soundRow unless it is 1.
    virtual void displayMessage(uint32_t color, uint32_t soundRow, const char* text) = 0;
};

} // namespace orvane

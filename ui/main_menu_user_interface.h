#pragma once
// MainMenuUserInterface: the menu a run starts on once the player has a
// name. Its title is the game's name; its six items (display order, with
// the numbers the choice receives): BACKSTORY 6, INSTRUCTIONS 3, JOIN
// LAN/INTERNET GAME 1, HOST GAME 2, OPTIONS 4, QUIT 5; each activation
// selects JOIN. Escape goes back to the name entry.
//
// The master server's message of the day scrolls right to left along the
// bottom (y 540) at 100 canvas units a second from the moment it arrived,
// re-entering at the right edge once it has left at the left.
//
// A failure the player met (a game that could not be hosted or joined, or
// was lost) is said between the subtitle and the items, in red, wrapped to
// the canvas; it stays until the player chooses an item or the menu is
// shown again without one.
//
// Member of the screens object, for the whole run. Main thread only.

#include "ui/menu_user_interface.h"

#include <cstdint>

namespace orvane
{

class MainMenuUserInterface : public MenuUserInterface
{
public:
    // The message of the day keeps at most this many characters.
    static constexpr uint32_t max_motd_length = 255;
    static constexpr uint32_t max_message_length = 255;
    // The failure's rows: from this y, this far apart, at this glyph height,
    // at most this many.
    static constexpr int message_y = 85;
    static constexpr int message_spacing = 22;
    static constexpr int message_size = 18;
    static constexpr uint32_t message_rows = 3;
    static constexpr int motd_y = 540;
    static constexpr int motd_size = 20;

    explicit MainMenuUserInterface(Screens& screens);

    // Selects JOIN LAN/INTERNET GAME; no failure is said.
    void onActivate() override;
    // Becomes current, saying message (a sentence for the player) unless it
    // is null or empty. Its control bytes are shown as blanks, and at most
    // max_message_length characters.
    void activateSaying(const char* message);
    const char* getMessage() const { return mMessage; }
    void processSelection(unsigned index) override;
    // The name entry.
    void onEscape() override;
    void render() override;

    // The master's message of the day: its first max_motd_length characters
    // are kept, and the client game's time now (0 without one) is when it
    // arrived.
    void setMOTD(const char* text);
    const char* getMOTD() const { return mMOTD; }
    // Where the message starts on the canvas at client game time now.
    int motdX(uint32_t now) const;

private:
    void setMessage(const char* message);
    void renderMessage();

    char mTitleBuffer[256];
    char mMessage[max_message_length + 1] = {};
    char mMOTD[max_motd_length + 1] = {};
    uint32_t mMOTDTime = 0;
};

} // namespace orvane

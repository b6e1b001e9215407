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
    static constexpr int motd_y = 540;
    static constexpr int motd_size = 20;

    explicit MainMenuUserInterface(Screens& screens);

    // Selects JOIN LAN/INTERNET GAME.
    void onActivate() override;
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
    char mTitleBuffer[256];
    char mMOTD[max_motd_length + 1] = {};
    uint32_t mMOTDTime = 0;
};

} // namespace orvane

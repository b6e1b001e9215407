#pragma once
// OptionsMenuUserInterface: the player's settings for the run, read
// directly by the screens and the game: relative controls, starting
// fullscreen, hearing one's own voice, the voice pack (0 to 4) of quick
// chat and the ship colour (0 to 4) sent when connecting. The name entry
// picks the voice pack and colour from the player's name. Nothing is saved
// between runs.
//
// Its items, in display order with the numbers a choice receives: VOICE
// PACK 4, DEFAULT COLOR 5 (with a ship in that colour beside it), CONTROLS
// 0, VIDEO 1, INPUT 2, VOICE ECHO 3. Choosing one steps its setting (the
// packs and colours cycle 0..4, the input goes through the connected pads
// and back to keyboard and mouse, the video switches the window) and the
// list is rebuilt; it is also rebuilt when a pad comes or goes, and when
// the window changed mode by other means (Alt+Return). Escape
// leads back to the game while connected, else to the main menu.
//
// Member of the screens object, for the whole run. Main thread only.

#include "ui/menu_user_interface.h"

#include <cstdint>

namespace orvane
{

class OptionsMenuUserInterface : public MenuUserInterface
{
public:
    static constexpr uint32_t voice_pack_count = 5;
    static constexpr uint32_t color_count = 5;

    explicit OptionsMenuUserInterface(Screens& screens);

    void onActivate() override;
    void processSelection(unsigned index) override;
    void onEscape() override;
    void drawMenuItem(MenuItem& item, bool selected, unsigned y) override;
    void render() override;
    void onGamepadConnected(unsigned id) override;
    void onGamepadDisconnected(unsigned id) override;

    // The items from the settings as they are now.
    void setupMenus();
    // The name of voice pack index (below voice_pack_count).
    static const char* voicePackName(uint32_t index);

    bool mRelativeControls = false;
    bool mStartFullscreen = false;
    bool mVoiceEcho = false;
    uint32_t mVoicePack = 0;
    uint32_t mDefaultColor = 0;

private:
    void nextInputDevice();

    // What the video item says.
    bool mListedFullscreen = false;
};

} // namespace orvane

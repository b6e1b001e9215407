#pragma once
// OptionsMenuUserInterface: the player's settings for the run, read
// directly by the screens and the game: relative controls, starting
// fullscreen, hearing one's own voice, the voice pack (0 to 4) of quick
// chat and the ship colour (0 to 4) sent when connecting. The name entry
// picks the voice pack and colour from the player's name. Nothing is saved
// between runs. It lists no items yet. Member of the screens object, for
// the whole run.

#include "ui/menu_user_interface.h"

#include <cstdint>

namespace orvane
{

class OptionsMenuUserInterface : public MenuUserInterface
{
public:
    explicit OptionsMenuUserInterface(Screens& screens) : MenuUserInterface(screens)
    {
        menuTitle = "OPTIONS MENU:";
    }

    void processSelection(unsigned index) override {}

    bool mRelativeControls = false;
    bool mStartFullscreen = false;
    bool mVoiceEcho = false;
    uint32_t mVoicePack = 0;
    uint32_t mDefaultColor = 0;
};

} // namespace orvane

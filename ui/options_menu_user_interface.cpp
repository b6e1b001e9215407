/*
 * Holds the player's settings as public fields and rebuilds the items from them after every
 * choice, so each item's text shows the current value. processSelection dispatches on the item's
 * index, which differs from its row. The input item steps the enabled pad through the gamepad
 * list, and the video item toggles the window. render compares the window mode with the one
 * listed, so a mode change made elsewhere also rebuilds the list, as do pad connections and
 * disconnections.
 */
#include "ui/options_menu_user_interface.h"

#include "game/ship.h"
#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "ui/screens.h"
#include "ui/server_connection.h"
#include "vantel/screen_input.h"
#include "vantel/ui_globals.h"

#include <cstdio>

namespace orvane
{

namespace
{
enum OptionsChoice : uint32_t
{
    Controls = 0,
    Video = 1,
    Input = 2,
    VoiceEcho = 3,
    VoicePack = 4,
    DefaultColor = 5,
};

// The five voices quick chat speaks with: an American man, an English
// woman, a Scottish man, an American woman and a synthetic man.
constexpr const char* voice_pack_names[OptionsMenuUserInterface::voice_pack_count] = {
    "MARLOW", "IVES", "CORRIGAN", "TALLIS", "REN",
};

// The colour preview: a small ship right of the text, nose up.
constexpr float preview_x = 520;
constexpr float preview_dy = 14;
constexpr float preview_scale = 0.6f;
} // namespace

OptionsMenuUserInterface::OptionsMenuUserInterface(Screens& screens_) : MenuUserInterface(screens_)
{
    menuTitle = "OPTIONS MENU:";
}

const char* OptionsMenuUserInterface::voicePackName(uint32_t index)
{
    // The modulo keeps any index in range: 7 names the same pack as 2.
    return voice_pack_names[index % voice_pack_count];
}

void OptionsMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    // The base resets the selection to the first row, then the items are built from the current
    // settings.
    setupMenus();
}

void OptionsMenuUserInterface::setupMenus()
{
    menuItems.clear();
    char text[256];
    snprintf(text, sizeof text, "VOICE PACK: %s", voicePackName(mVoicePack));
    menuItems.push_back(MenuItem(text, VoicePack));
    menuItems.push_back(MenuItem("DEFAULT COLOR:  ", DefaultColor));
    menuItems.push_back(MenuItem(mRelativeControls ? "CONTROLS: RELATIVE" : "CONTROLS: ABSOLUTE", Controls));
    UIGlobals& ui = UIGlobals::get();
    // Remembered so that render can notice the window changing mode outside this menu.
    mListedFullscreen = ui.window.is_fullscreen();
    menuItems.push_back(MenuItem(mListedFullscreen ? "VIDEO: FULLSCREEN" : "VIDEO: WINDOW", Video));
    if(const Gamepad* const pad = ui.getEnabledGamepad())
    {
        snprintf(text, sizeof text, "INPUT: %s", pad->name.c_str());
        menuItems.push_back(MenuItem(text, Input));
    }
    else
        menuItems.push_back(MenuItem("INPUT: KEYBOARD + MOUSE", Input));
    menuItems.push_back(MenuItem(mVoiceEcho ? "VOICE ECHO: ENABLED" : "VOICE ECHO: DISABLED", VoiceEcho));
}

void OptionsMenuUserInterface::processSelection(unsigned index)
{
    switch(index)
    {
    case Controls:
        mRelativeControls = !mRelativeControls;
        break;
    case Video:
        UIGlobals::get().toggleFullscreen();
        break;
    case Input:
        nextInputDevice();
        break;
    case VoiceEcho:
        mVoiceEcho = !mVoiceEcho;
        break;
    case VoicePack:
        // Both counters wrap, so pack or colour 4 goes back to 0.
        mVoicePack = (mVoicePack + 1) % voice_pack_count;
        break;
    case DefaultColor:
        mDefaultColor = (mDefaultColor + 1) % color_count;
        break;
    }
    // Rebuilt after every choice, an unknown index included, so the item texts follow the
    // settings.
    setupMenus();
}

namespace
{

// The pad after the enabled one; the first when none is enabled; none after
// the last, or when the enabled pad is no longer listed.
int32_t nextGamepad(const UIGlobals& ui)
{
    const array<Gamepad>& pads = ui.gamepads;
    if(!ui.gamepadEnabled())
        return int32_t(pads[0].id);
    for(uint32_t i = 0; i < pads.size(); i++)
        if(int32_t(pads[i].id) == ui.enabledGamepad)
            return i + 1 < pads.size() ? int32_t(pads[i + 1].id) : no_gamepad;
    return no_gamepad;
}

} // namespace

// Keyboard and mouse, then each connected pad in turn, then keyboard and
// mouse again.
void OptionsMenuUserInterface::nextInputDevice()
{
    UIGlobals& ui = UIGlobals::get();
    const array<Gamepad>& pads = ui.gamepads;
    // With no pad connected, the input stays as it is.
    if(pads.is_empty())
        return;
    enableGamepad(ui, nextGamepad(ui));
}

void OptionsMenuUserInterface::onEscape()
{
    if(connectionToServer())
        screens.gameScreen.activate();
    else
        screens.returnToMainMenu();
}

void OptionsMenuUserInterface::drawMenuItem(MenuItem& item, bool selected, unsigned y)
{
    MenuUserInterface::drawMenuItem(item, selected, y);
    // Only the default colour item gets the ship preview.
    if(item.index != DefaultColor)
        return;
    MatrixStack& modelView = UIGlobals::get().C.modelView;
    // The push and pop keep the preview's transform from reaching later rows.
    modelView.push();
    modelView.translate(preview_x, float(y) + preview_dy, 0);
    modelView.rotate(-90, 0, 0, 1);
    modelView.scale(preview_scale, preview_scale, 1);
    renderShip(Ship::getDefaultShipColor(mDefaultColor), 1, nullptr, 1, 1, false, false, false);
    modelView.pop();
}

void OptionsMenuUserInterface::render()
{
    if(UIGlobals::get().window.is_fullscreen() != mListedFullscreen)
        setupMenus();
    MenuUserInterface::render();
}

void OptionsMenuUserInterface::onGamepadConnected(unsigned)
{
    setupMenus();
}

void OptionsMenuUserInterface::onGamepadDisconnected(unsigned)
{
    setupMenus();
}

} // namespace orvane

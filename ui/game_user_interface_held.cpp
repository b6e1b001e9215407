// The in-game screen's held controls across modes and screens: whatever a
// key, button, stick or trigger holds lets go when play and loadout mode
// give way (to chat, quick chat or another screen, where its release would
// go unseen), and what the devices hold when play comes back acts again.
#include "ui/game_user_interface.h"

#include "vantel/gamepad.h"
#include "vantel/key_codes.h"
#include "vantel/ui_globals.h"

namespace orvane
{

void GameUserInterface::onActivate()
{
    if(playsOrLoads())
        takeUpHeldControls();
}

void GameUserInterface::onDeactivate()
{
    if(playsOrLoads())
        letGoOfControls();
}

bool GameUserInterface::isCurrent() const
{
    const UIGlobals* const ui = UIGlobals::find();
    return ui && ui->currentInterface == this;
}

// Leaving play and loadout mode lets go whether or not the screen is
// current; coming back takes up only on the current screen (another
// screen's activation of this one takes up then).
void GameUserInterface::changeMode(uint32_t mode)
{
    const bool wasPlaying = playsOrLoads();
    mCurrentMode = mode;
    if(wasPlaying && !playsOrLoads())
        letGoOfControls();
    else if(!wasPlaying && playsOrLoads() && isCurrent())
        takeUpHeldControls();
}

void GameUserInterface::letGoOfControls()
{
    mInputMove.left = 0.0f;
    mInputMove.right = 0.0f;
    mInputMove.up = 0.0f;
    mInputMove.down = 0.0f;
    mInputMove.fire = false;
    mInputMove.module0 = false;
    mInputMove.module1 = false;
    for(float& value : mAxisValues)
        value = 0;
    for(float& value : mAdjustedAxes)
        value = 0;
    mVoiceRecorder.stop();
    if(mShowScoreboard)
        showScoreboard(false);
}

// The pad first (its triggers set the modules), then the keys and buttons,
// which may hold a module too.
void GameUserInterface::takeUpHeldControls()
{
    const UIGlobals* const ui = UIGlobals::find();
    if(!ui)
        return;
    const HeldInput& held = ui->held;
    const int32_t pad = ui->enabledGamepad;
    mInputMove.module0 = false;
    mInputMove.module1 = false;
    for(uint32_t axis = 0; axis < HeldInput::pad_axis_count; axis++)
        onControllerAxis(axis, held.padAxis(pad, axis));

    const auto thrust = [&](uint32_t key) { return held.isKeyHeld(key) ? 1.0f : 0.0f; };
    mInputMove.left = thrust('A');
    mInputMove.right = thrust('D');
    mInputMove.up = thrust('W');
    mInputMove.down = thrust('S');
    mInputMove.fire = held.isMouseButtonHeld(HeldInput::mouse_left);
    mInputMove.module0 = mInputMove.module0 || held.isKeyHeld(key_space);
    mInputMove.module1 = mInputMove.module1 || held.isKeyHeld(key_left_shift) ||
                         held.isKeyHeld(key_right_shift) || held.isMouseButtonHeld(HeldInput::mouse_right);

    if(held.isKeyHeld('R') || held.isPadButtonHeld(pad, GamepadButtonLeftShoulder))
        mVoiceRecorder.start();
    if(held.isKeyHeld(key_tab) || held.isPadButtonHeld(pad, GamepadButtonRightShoulder))
        showScoreboard(true);
}

} // namespace orvane

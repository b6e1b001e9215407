// The in-game screen's held controls across modes and screens: whatever a
// key, button, stick or trigger holds lets go when play and loadout mode
// give way (to chat, quick chat or another screen, where its release would
// go unseen), and when play comes back what the devices hold acts again,
// but only a press that is play's: made on this screen in this game, and
// taken by no menu (UIGlobals::held keeps each press with the screen it
// was made on and a menu's claim on it, until its release).
#include "ui/game_user_interface.h"

#include "vantel/held_input.h"
#include "vantel/key_codes.h"
#include "vantel/ui_globals.h"

#include <cstring>

namespace orvane
{

static_assert(play_binding_count <= 32, "heldBindings keeps one bit per row of play_bindings");

void GameUserInterface::onActivate()
{
    nextMenuState();
    if(playsOrLoads())
        takeUpHeldControls();
}

void GameUserInterface::onDeactivate()
{
    if(playsOrLoads())
        letGoOfControls();
}

// Nothing of the game that ended carries into the next: an open chat line
// or menu closes, and what is held now is no press of the next game's play.
void GameUserInterface::onGameEnded()
{
    if(const UIGlobals* const ui = UIGlobals::find())
        mGameStartSerial = ui->held.lastSerial();
    memset(mChatBuffer, 0, sizeof mChatBuffer);
    mChatLength = 0;
    changeMode(PlayMode);
}

bool GameUserInterface::isCurrent() const
{
    const UIGlobals* const ui = UIGlobals::find();
    return ui && ui->currentInterface == this;
}

// Leaving play and loadout mode lets go whether or not the screen is
// current; coming back takes up only on the current screen (another
// screen's activation of this one takes up then). Back in play from the
// loadout menu, the pad's buttons that menu left alone act too.
void GameUserInterface::changeMode(uint32_t mode)
{
    const uint32_t previous = mCurrentMode;
    const bool wasPlaying = playsOrLoads();
    mCurrentMode = mode;
    nextMenuState();
    const bool resumes = (!wasPlaying && playsOrLoads()) || (previous == LoadoutMode && mode == PlayMode);
    if(wasPlaying && !playsOrLoads())
        letGoOfControls();
    else if(resumes && isCurrent())
        takeUpHeldControls();
}

void GameUserInterface::nextMenuState()
{
    if(++mMenuState == HeldInput::no_claim)
        ++mMenuState;
}

bool GameUserInterface::pressBinding(DeviceInput input)
{
    const uint32_t row = findPlayBinding(input);
    if(row == play_binding_count)
        return false;
    hold(play_bindings[row].hold, true);
    return true;
}

// A release reaches play when the press it ends was play's, or when no
// press was recorded for it (one made before the record knew, say).
void GameUserInterface::releaseInput(DeviceInput input)
{
    if(!playsOrLoads())
        return;
    const UIGlobals* const ui = UIGlobals::find();
    if(ui && ui->held.event().kind == InputKind::Release)
    {
        const HeldPress& press = ui->held.event().press;
        if(press.serial != 0 && !isPlaysPress(press))
            return;
    }
    const uint32_t row = findPlayBinding(input);
    if(row < play_binding_count)
        hold(play_bindings[row].hold, false);
}

bool GameUserInterface::isPlaysPress(const HeldPress& press) const
{
    return press.screen == this && press.claim == HeldInput::no_claim && press.serial > mGameStartSerial;
}

bool GameUserInterface::isPlaysInput(const HeldInput& held, int32_t pad, DeviceInput input) const
{
    const HeldPress* const press = held.find(input, pad);
    return press && isPlaysPress(*press);
}

// Either Shift key holds the secondary module; the modifier hooks do not
// say which one the call is, the record does.
DeviceInput GameUserInterface::routedShiftKey()
{
    const UIGlobals* const ui = UIGlobals::find();
    if(ui && ui->held.event().kind != InputKind::None && ui->held.event().press.input.device == DeviceInput::Key)
        return ui->held.event().press.input;
    return DeviceInput::key(key_left_shift);
}

void GameUserInterface::claimPress()
{
    if(UIGlobals* const ui = UIGlobals::find())
        ui->held.claimEvent(mMenuState);
}

bool GameUserInterface::offerToMenu(const std::function<bool()>& menu)
{
    claimPress();
    if(menu())
        return true;
    if(UIGlobals* const ui = UIGlobals::find())
        ui->held.unclaimEvent();
    return false;
}

// Held again by a second input (Shift with the right button), a hold lets
// go with the first release, as each key's own table row says.
void GameUserInterface::hold(PlayHold what, bool on)
{
    const float thrust = on ? 1.0f : 0.0f;
    switch(what)
    {
    case PlayHold::LeftThrust:
        mInputMove.left = thrust;
        break;
    case PlayHold::RightThrust:
        mInputMove.right = thrust;
        break;
    case PlayHold::UpThrust:
        mInputMove.up = thrust;
        break;
    case PlayHold::DownThrust:
        mInputMove.down = thrust;
        break;
    case PlayHold::Fire:
        mInputMove.fire = on;
        break;
    case PlayHold::PrimaryModule:
        mInputMove.module0 = on;
        break;
    case PlayHold::SecondaryModule:
        mInputMove.module1 = on;
        break;
    case PlayHold::Talk:
        if(on)
            mVoiceRecorder.start();
        else
            mVoiceRecorder.stop();
        break;
    case PlayHold::Scoreboard:
        // Only a scoreboard that shows is put away (and the server told).
        if(on || mShowScoreboard)
            showScoreboard(on);
        break;
    }
}

void GameUserInterface::letGoOfControls()
{
    for(const PlayBinding& binding : play_bindings)
        hold(binding.hold, false);
    for(float& value : mAxisValues)
        value = 0;
    for(float& value : mAdjustedAxes)
        value = 0;
}

// From all let go: the pad's axes first (its triggers set the modules),
// then the keys and buttons, which may hold a module too.
void GameUserInterface::takeUpHeldControls()
{
    const UIGlobals* const ui = UIGlobals::find();
    if(!ui)
        return;
    letGoOfControls();
    for(uint32_t axis = 0; axis < HeldInput::pad_axis_count; axis++)
        onControllerAxis(axis, ui->held.padAxis(ui->enabledGamepad, axis));
    const uint32_t rows = heldBindings();
    for(uint32_t row = 0; row < play_binding_count; row++)
        if((rows >> row & 1u) != 0)
            hold(play_bindings[row].hold, true);
}

uint32_t GameUserInterface::heldBindings() const
{
    const UIGlobals* const ui = UIGlobals::find();
    if(!ui)
        return 0;
    uint32_t rows = 0;
    for(uint32_t row = 0; row < play_binding_count; row++)
        if(isPlaysInput(ui->held, ui->enabledGamepad, play_bindings[row].input))
            rows |= 1u << row;
    return rows;
}

} // namespace orvane

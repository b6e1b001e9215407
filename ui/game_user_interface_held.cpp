// The in-game screen's held controls across modes and screens: whatever a
// key, button, stick or trigger holds lets go when play and loadout mode
// give way (to chat, quick chat or another screen, where its release would
// go unseen), and what the devices hold when play comes back acts again,
// but for a press that a menu took for its own: that one waits for its
// release.
#include "ui/game_user_interface.h"

#include "vantel/key_codes.h"
#include "vantel/ui_globals.h"

namespace orvane
{

static_assert(play_binding_count <= 32, "heldBindings keeps one bit per row of play_bindings");

void GameUserInterface::onActivate()
{
    nextMenuState();
    claimWhatWasPressedAway();
    if(playsOrLoads())
        takeUpHeldControls();
}

void GameUserInterface::onDeactivate()
{
    mBindingsHeldWhenLeft = heldBindings();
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
    nextMenuState();
    if(wasPlaying && !playsOrLoads())
        letGoOfControls();
    else if(!wasPlaying && playsOrLoads() && isCurrent())
        takeUpHeldControls();
}

void GameUserInterface::nextMenuState()
{
    if(++mMenuState == PressClaims::no_owner)
        ++mMenuState;
}

bool GameUserInterface::pressBinding(PlayInput input)
{
    const uint32_t row = findPlayBinding(input);
    if(row == play_binding_count)
        return false;
    hold(play_bindings[row].hold, true);
    return true;
}

void GameUserInterface::releaseInput(PlayInput input)
{
    if(mClaims.release(input) || !playsOrLoads())
        return;
    const uint32_t row = findPlayBinding(input);
    if(row < play_binding_count)
        hold(play_bindings[row].hold, false);
}

bool GameUserInterface::isStaleRepeat(PlayInput input) const
{
    uint32_t owner = PressClaims::no_owner;
    return mClaims.find(input, owner) && owner != mMenuState;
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
    {
        const PlayInput input = play_bindings[row].input;
        if(!mClaims.isClaimed(input) && isHeld(ui->held, ui->enabledGamepad, input))
            rows |= 1u << row;
    }
    return rows;
}

// A claim whose release went to the other screen ends. Every key or button
// held now that play did not hold when it left was pressed there: the keys
// the screen acts on (ASCII and F1) and every held control. A control play
// held when it left, still held, is play's again.
void GameUserInterface::claimWhatWasPressedAway()
{
    const UIGlobals* const ui = UIGlobals::find();
    if(!ui)
        return;
    const HeldInput& held = ui->held;
    const int32_t pad = ui->enabledGamepad;
    mClaims.endReleased(held, pad);
    const auto claimIfPressedAway = [&](PlayInput input) {
        const uint32_t row = findPlayBinding(input);
        const bool playHeldIt = row < play_binding_count && (mBindingsHeldWhenLeft >> row & 1u) != 0;
        if(!playHeldIt && isHeld(held, pad, input))
            mClaims.claim(input, PressClaims::no_owner);
    };
    for(uint32_t code = 1; code < 128; code++)
        claimIfPressedAway(PlayInput::key(code));
    claimIfPressedAway(PlayInput::key(key_f1));
    for(const PlayBinding& binding : play_bindings)
        claimIfPressedAway(binding.input);
}

} // namespace orvane

// The in-game screen's sticks and triggers, the move the client game takes
// each tick, and the screen's tick.
#include "ui/game_user_interface.h"

#include "ui/options_menu_user_interface.h"
#include "ui/screens.h"
#include "vantel/ui_globals.h"

#include <cmath>

namespace orvane
{

namespace
{

constexpr unsigned left_trigger_axis = 4;
constexpr unsigned right_trigger_axis = 5;
constexpr unsigned stick_axis_count = 4;
// Full thrust along a stick's main axis at 80% deflection.
constexpr float stick_gain = 1.25f;
// Left x, left y, right x, right y.
constexpr float dead_zones[stick_axis_count] = {0.25f, 0.25f, 0.03125f, 0.03125f};

// A stick value outside the dead zone d, rescaled to reach 1 at full
// deflection; 0 inside it, and 0 for a non-number (tested as such, not
// through a comparison that an optimiser may fold).
float outsideDeadZone(float a, float d)
{
    if(std::isnan(a))
        return 0;
    if(a < -d)
        return (a + d) / (1 - d);
    if(a > d)
        return (a - d) / (1 - d);
    return 0;
}

// The left stick scaled so that its larger component is |v| x 1.25, at
// most 1, in the stick's direction. A centred stick stays centred.
vec2 shapeLeftStick(vec2 v)
{
    const float major = std::fmax(std::fabs(v.x), std::fabs(v.y));
    if(!(major > 0))
        return vec2(0, 0);
    const float r = std::fmin(v.len() * stick_gain, 1.0f);
    return v * (r / major);
}

} // namespace

// Triggers set their module and stop; the stick axes are stored, and every
// other axis only shapes the sticks again. Outside play and loadout mode
// the sticks stay centred: what they hold is taken up when play resumes.
void GameUserInterface::onControllerAxis(unsigned axis, float value)
{
    if(!playsOrLoads())
        return;
    if(axis == left_trigger_axis || axis == right_trigger_axis)
    {
        // The right trigger drives the primary module, the left the secondary.
        bool& module = axis == right_trigger_axis ? mInputMove.module0 : mInputMove.module1;
        module = value > trigger_threshold;
        return;
    }
    if(axis < stick_axis_count)
        mAxisValues[axis] = value;
    shapeSticks();
}

void GameUserInterface::shapeSticks()
{
    const vec2 left = shapeLeftStick(vec2(mAxisValues[0], mAxisValues[1]));
    const float shaped[stick_axis_count] = {left.x, left.y, mAxisValues[2], mAxisValues[3]};
    for(unsigned i = 0; i < stick_axis_count; i++)
        mAdjustedAxes[i] = outsideDeadZone(shaped[i], dead_zones[i]);
}

// The left stick thrusts; the right aims beyond 0.3 of its travel and fires
// beyond 0.5, and within 0.3 it stops firing and keeps the aim.
void GameUserInterface::updateMoveFromGamepad(Move* move)
{
    if(move == &mInputMove)
        mPadDroveMove = true;
    const float x = mAdjustedAxes[0];
    const float y = mAdjustedAxes[1];
    move->left = x < 0 ? -x : 0.0f;
    move->right = x < 0 ? 0.0f : x;
    move->up = y < 0 ? -y : 0.0f;
    move->down = y < 0 ? 0.0f : y;
    const vec2 aim(mAdjustedAxes[2], mAdjustedAxes[3]);
    const float length = aim.len();
    if(length > aim_threshold)
    {
        move->setAngle(aim);
        move->fire = length > fire_threshold;
    }
    else
        move->fire = false;
}

// With relative controls up thrusts along the aim, down against it, and
// right and left strafe across it.
Move* GameUserInterface::getCurrentMove()
{
    if(mPadDroveMove && !padEnabled())
        giveTheMoveBackToTheKeys();
    if(!mScreens.optionsMenu.mRelativeControls)
        return &mInputMove;
    mTransformedMove = mInputMove;
    const vec2 v(float(mInputMove.right) - float(mInputMove.left), float(mInputMove.up) - float(mInputMove.down));
    const float a = mInputMove.angle;
    const vec2 forward(std::cos(a), std::sin(a));
    const vec2 side(-std::sin(a), std::cos(a));
    const vec2 r = forward * v.y + side * v.x;
    mTransformedMove.right = std::fmin(r.x > 0 ? r.x : 0.0f, 1.0f);
    mTransformedMove.left = std::fmin(r.x > 0 ? 0.0f : -r.x, 1.0f);
    mTransformedMove.down = std::fmin(r.y > 0 ? r.y : 0.0f, 1.0f);
    mTransformedMove.up = std::fmin(r.y > 0 ? 0.0f : -r.y, 1.0f);
    return &mTransformedMove;
}

bool GameUserInterface::padEnabled()
{
    const UIGlobals* const ui = UIGlobals::find();
    return ui && ui->gamepadEnabled();
}

// The pad wrote its sticks' thrust and fire over the input move's while it
// was enabled; gone, it leaves them to what the keys and buttons hold.
void GameUserInterface::giveTheMoveBackToTheKeys()
{
    mPadDroveMove = false;
    const auto drivenByThePad = [](PlayHold what) {
        return what == PlayHold::LeftThrust || what == PlayHold::RightThrust || what == PlayHold::UpThrust ||
               what == PlayHold::DownThrust || what == PlayHold::Fire;
    };
    const uint32_t rows = playsOrLoads() && isCurrent() ? heldBindings() : 0;
    for(const PlayBinding& binding : play_bindings)
        if(drivenByThePad(binding.hold))
            hold(binding.hold, false);
    for(uint32_t row = 0; row < play_binding_count; row++)
        if(drivenByThePad(play_bindings[row].hold) && (rows >> row & 1u) != 0)
            hold(play_bindings[row].hold, true);
}

void GameUserInterface::idle(unsigned ms)
{
    mMessages.idle(ms);
    switch(mCurrentMode)
    {
    case ChatMode:
        blinkChatCursor(ms);
        break;
    case VChatMode:
        mChatHelper.idle(ms);
        break;
    case LoadoutMode:
        mLoadoutHelper.idle(ms);
        break;
    }
    mVoiceRecorder.idle(ms);
    tickFrameRing(ms);
}

void GameUserInterface::tickFrameRing(unsigned ms)
{
    mFrameTimes[mFrameIndex % frame_ring_size] = ms;
    mFrameIndex++;
}

float GameUserInterface::getFrameRate() const
{
    uint32_t sum = 0;
    for(uint32_t ms : mFrameTimes)
        sum += ms;
    return sum ? 32000.0f / float(sum) : 0.0f;
}

} // namespace orvane

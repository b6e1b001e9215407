/*
 * Keeps the held presses in a fixed, unordered array. note classifies each down or up by a linear
 * search of it and records the event that screens read while the call is routed. Removal moves the
 * last entry into the gap. Input from a different pad first drops that pad's predecessor's buttons
 * and zeroes its axes.
 */
#include "vantel/held_input.h"

namespace orvane
{

uint32_t HeldInput::indexOf(DeviceInput input) const
{
    uint32_t index = 0;
    // Returns mCount when the input is not held; every caller tests index < mCount.
    while(index < mCount && !(mPresses[index].input == input))
        index++;
    return index;
}

void HeldInput::remove(uint32_t index)
{
    // The last entry fills the hole, so order is not kept and removal is constant time.
    mPresses[index] = mPresses[--mCount];
}

InputKind HeldInput::note(DeviceInput input, bool down, const UserInterface* screen)
{
    const uint32_t index = indexOf(input);
    const bool held = index < mCount;
    if(!down)
    {
        // An up with no press held reports a press with serial 0 and no screen.
        mEvent = InputEvent{InputKind::Release, held ? mPresses[index] : HeldPress{input}};
        if(held)
            remove(index);
        return InputKind::Release;
    }
    if(held)
    {
        mEvent = InputEvent{InputKind::Repeat, mPresses[index]};
        return InputKind::Repeat;
    }
    // The serial advances even when the array is full; that press is not stored, so its next down
    // counts as a fresh press again.
    const HeldPress press{input, ++mSerial, screen, no_claim};
    if(mCount < max_presses)
        mPresses[mCount++] = press;
    mEvent = InputEvent{InputKind::Press, press};
    return InputKind::Press;
}

InputKind HeldInput::key(uint32_t code, bool down, const UserInterface* screen)
{
    return note(DeviceInput::key(code), down, screen);
}

InputKind HeldInput::mouseButton(int button, bool down, const UserInterface* screen)
{
    if(button != mouse_left && button != mouse_right)
    {
        mEvent = InputEvent();
        return InputKind::None;
    }
    return note(DeviceInput::mouseButton(button), down, screen);
}

InputKind HeldInput::padButton(int32_t pad, uint32_t button, bool down, const UserInterface* screen)
{
    // The pad switch comes before the limit check, so even an out-of-range button from another pad
    // ends what the previous pad held.
    usePad(pad);
    if(button >= pad_button_limit)
    {
        mEvent = InputEvent();
        return InputKind::None;
    }
    return note(DeviceInput::padButton(button), down, screen);
}

void HeldInput::padAxis(int32_t pad, uint32_t axis, float value)
{
    usePad(pad);
    if(axis < pad_axis_count)
        mPadAxes[axis] = value;
}

void HeldInput::usePad(int32_t pad)
{
    if(pad == mPad)
        return;
    mPad = pad;
    // The walk runs downward because remove moves the last entry into index, and that entry has
    // then been checked already.
    for(uint32_t index = mCount; index > 0; index--)
        if(mPresses[index - 1].input.device == DeviceInput::PadButton)
            remove(index - 1);
    for(float& axis : mPadAxes)
        axis = 0;
}

void HeldInput::claimEvent(uint32_t mark)
{
    // A release has already removed its press, so there is nothing to claim.
    if(mEvent.kind == InputKind::None || mEvent.kind == InputKind::Release)
        return;
    const uint32_t index = indexOf(mEvent.press.input);
    if(index < mCount)
        mPresses[index].claim = mark;
    // The event's copy is updated too, so event().press.claim agrees with the record.
    mEvent.press.claim = mark;
}

void HeldInput::unclaimEvent()
{
    claimEvent(no_claim);
}

const HeldPress* HeldInput::find(DeviceInput input, int32_t pad) const
{
    // Keys and mouse buttons ignore pad; it defaults to no_gamepad.
    if(input.device == DeviceInput::PadButton && pad != mPad)
        return nullptr;
    const uint32_t index = indexOf(input);
    return index < mCount ? &mPresses[index] : nullptr;
}

bool HeldInput::isKeyHeld(uint32_t code) const
{
    return find(DeviceInput::key(code)) != nullptr;
}

bool HeldInput::isMouseButtonHeld(int button) const
{
    return find(DeviceInput::mouseButton(button)) != nullptr;
}

bool HeldInput::isPadButtonHeld(int32_t pad, uint32_t button) const
{
    return find(DeviceInput::padButton(button), pad) != nullptr;
}

float HeldInput::padAxis(int32_t pad, uint32_t axis) const
{
    return pad == mPad && axis < pad_axis_count ? mPadAxes[axis] : 0.0f;
}

} // namespace orvane

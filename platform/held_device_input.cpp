/*
 * Tracks what is held from the platform layer's calls, so releaseAll can send the matching ups
 * through the journal. Keys sit in a bounded list, mouse buttons in one bit mask, and each pad in
 * a record with button and axis masks, found or added by id.
 */
#include "platform/held_device_input.h"

#include "core/base_type_io.h"
#include "vantel/vantel_journal.h"

namespace orvane
{

namespace
{
constexpr uint32_t bit_limit = 32;

// Bits 32 and up leave the mask unchanged, since shifting a 32-bit value by 32 or more is
// undefined in C++.
uint32_t withBit(uint32_t mask, uint32_t bit, bool on)
{
    if(bit >= bit_limit)
        return mask;
    return on ? mask | (1u << bit) : mask & ~(1u << bit);
}
} // namespace

void HeldDeviceInput::key(uint32_t code, bool down)
{
    // A repeated down for a held key changes nothing, and an up for a key not held is ignored.
    for(uint32_t i = 0; i < mKeys.size(); i++)
        if(mKeys[i] == code)
        {
            if(!down)
                mKeys.erase_fast(i);
            return;
        }
    // With max_keys 32, a 33rd distinct held key is not recorded, so releaseAll never sends its
    // release.
    if(down && mKeys.size() < max_keys)
        mKeys.push_back(code);
}

void HeldDeviceInput::mouseButton(int button, bool down)
{
    if(button >= 0)
        mMouseButtons = withBit(mMouseButtons, uint32_t(button), down);
}

void HeldDeviceInput::mouseAt(int x, int y)
{
    mMouseX = x;
    mMouseY = y;
}

HeldDeviceInput::Pad& HeldDeviceInput::pad(uint32_t id)
{
    for(uint32_t i = 0; i < mPads.size(); i++)
        if(mPads[i].id == id)
            return mPads[i];
    // Any mention of an unknown id adds a record, even a button release.
    Pad& added = mPads.push_back(Pad());
    added.id = id;
    return added;
}

void HeldDeviceInput::padButton(uint32_t id, uint32_t button, bool down)
{
    Pad& held = pad(id);
    held.buttons = withBit(held.buttons, button, down);
}

void HeldDeviceInput::padAxis(uint32_t id, uint32_t axis, float value)
{
    if(axis >= pad_axis_count)
        return;
    Pad& held = pad(id);
    // Any nonzero value counts as off centre: 0.5 on axis 2 sets bit 2, and 0.0 clears it.
    held.axes = withBit(held.axes, axis, value != 0.0f);
}

void HeldDeviceInput::forgetPad(uint32_t id)
{
    for(uint32_t i = 0; i < mPads.size(); i++)
        if(mPads[i].id == id)
        {
            mPads.erase_fast(i);
            return;
        }
}

void HeldDeviceInput::releaseAll(vantel_journal& journal)
{
    // Taken out first: the calls may not find the records they release.
    const array<uint32_t> keys = mKeys;
    const array<Pad> pads = mPads;
    const uint32_t buttons = mMouseButtons;
    mKeys.clear();
    mPads.clear();
    mMouseButtons = 0;

    for(uint32_t i = 0; i < keys.size(); i++)
        journal.call(&vantel_journal::key, (unsigned int)keys[i], false, 0u);
    // The mouse ups go to the last position that mouseAt stored.
    for(uint32_t button = 0; button < bit_limit; button++)
        if(buttons >> button & 1u)
            journal.call(&vantel_journal::mouseButton, int(button), false, mMouseX, mMouseY);
    for(uint32_t i = 0; i < pads.size(); i++)
    {
        for(uint32_t button = 0; button < bit_limit; button++)
            if(pads[i].buttons >> button & 1u)
                journal.call(&vantel_journal::gamepad_buttonup, (unsigned int)pads[i].id, (unsigned int)button);
        for(uint32_t axis = 0; axis < pad_axis_count; axis++)
            if(pads[i].axes >> axis & 1u)
                journal.call(&vantel_journal::gamepad_axis, (unsigned int)pads[i].id, (unsigned int)axis, 0.0f);
    }
}

} // namespace orvane

#include "vantel/held_input.h"

#include "vantel/key_codes.h"

namespace orvane
{

namespace
{
constexpr uint32_t pad_button_limit = 32;
} // namespace

void HeldInput::setKey(uint32_t code, bool down)
{
    code = upperCaseLetter(code);
    for(uint32_t i = 0; i < mKeyCount; i++)
        if(mKeys[i] == code)
        {
            if(!down)
                mKeys[i] = mKeys[--mKeyCount];
            return;
        }
    if(down && mKeyCount < max_keys)
        mKeys[mKeyCount++] = code;
}

bool HeldInput::isKeyHeld(uint32_t code) const
{
    code = upperCaseLetter(code);
    for(uint32_t i = 0; i < mKeyCount; i++)
        if(mKeys[i] == code)
            return true;
    return false;
}

void HeldInput::setMouseButton(int button, bool down)
{
    if(button == mouse_left)
        mLeftButton = down;
    else if(button == mouse_right)
        mRightButton = down;
}

bool HeldInput::isMouseButtonHeld(int button) const
{
    return button == mouse_left ? mLeftButton : button == mouse_right && mRightButton;
}

void HeldInput::usePad(int32_t pad)
{
    if(pad == mPad)
        return;
    mPad = pad;
    mPadButtons = 0;
    for(float& axis : mPadAxes)
        axis = 0;
}

void HeldInput::setPadButton(int32_t pad, uint32_t button, bool down)
{
    usePad(pad);
    if(button >= pad_button_limit)
        return;
    const uint32_t bit = 1u << button;
    mPadButtons = down ? mPadButtons | bit : mPadButtons & ~bit;
}

void HeldInput::setPadAxis(int32_t pad, uint32_t axis, float value)
{
    usePad(pad);
    if(axis < pad_axis_count)
        mPadAxes[axis] = value;
}

bool HeldInput::isPadButtonHeld(int32_t pad, uint32_t button) const
{
    return pad == mPad && button < pad_button_limit && (mPadButtons >> button & 1u) != 0;
}

float HeldInput::padAxis(int32_t pad, uint32_t axis) const
{
    return pad == mPad && axis < pad_axis_count ? mPadAxes[axis] : 0.0f;
}

} // namespace orvane

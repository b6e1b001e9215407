#include "ui/play_input.h"

namespace orvane
{

uint32_t findPlayBinding(PlayInput input)
{
    uint32_t row = 0;
    while(row < play_binding_count && !(play_bindings[row].input == input))
        row++;
    return row;
}

bool isHeld(const HeldInput& held, int32_t pad, PlayInput input)
{
    switch(input.device)
    {
    case PlayInput::Key:
        return held.isKeyHeld(input.code);
    case PlayInput::Shift:
        return held.isKeyHeld(key_left_shift) || held.isKeyHeld(key_right_shift);
    case PlayInput::MouseButton:
        return held.isMouseButtonHeld(int(input.code));
    case PlayInput::PadButton:
        return held.isPadButtonHeld(pad, input.code);
    }
    return false;
}

} // namespace orvane

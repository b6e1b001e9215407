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

DeviceInput deviceInputOf(PlayInput input)
{
    switch(input.device)
    {
    case PlayInput::Key:
        return DeviceInput::key(input.code);
    case PlayInput::Shift:
        return DeviceInput::key(key_left_shift);
    case PlayInput::MouseButton:
        return DeviceInput::mouseButton(int(input.code));
    case PlayInput::PadButton:
        return DeviceInput::padButton(input.code);
    }
    return DeviceInput::key(input.code);
}

} // namespace orvane

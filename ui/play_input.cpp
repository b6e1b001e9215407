/*
 * Finds the first play binding for a device input, or returns play_binding_count when none
 * matches.
 */
#include "ui/play_input.h"

namespace orvane
{

uint32_t findPlayBinding(DeviceInput input)
{
    uint32_t row = 0;
    while(row < play_binding_count && !(play_bindings[row].input == input))
        row++;
    return row;
}

} // namespace orvane

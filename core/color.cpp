#include "core/color.h"

#include <cstdlib>

namespace orvane
{

namespace
{
// A channel of 0..1 as a byte, truncated toward zero. Values outside 0..1
// are clamped first (a float above 255 or below 0 has no byte), and NaN
// gives 0.
uint8_t channel_byte(float channel)
{
    if(!(channel > 0))
        return 0;
    if(channel >= 1)
        return 255;
    return static_cast<uint8_t>(channel * 255);
}
} // namespace

bool Color::read(const char** args, int arg_count)
{
    if(args == nullptr || arg_count < 3)
        return false;
    set(static_cast<float>(std::atof(args[0])), static_cast<float>(std::atof(args[1])),
        static_cast<float>(std::atof(args[2])));
    return true;
}

void ColorI::set(const Color& c, float alpha)
{
    set(channel_byte(c.r), channel_byte(c.g), channel_byte(c.b), channel_byte(alpha));
}

} // namespace orvane

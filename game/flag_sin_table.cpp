#include "game/flag_sin_table.h"

#include <cmath>

namespace orvane
{

namespace
{
constexpr float pi = 3.1415927f;
} // namespace

FlagSinObject::FlagSinObject()
{
    for(uint32_t i = 0; i < entries; i++)
        mTable[i] = sinf(float(i) * pi / 180);
}

float FlagSinObject::getSin(float angle) const
{
    // Whole degrees, wrapped before the conversion so that no angle
    // overflows it; an angle that is no number reads entry 0.
    const float degrees = std::fmod(std::floor(angle * 180 / pi), float(entries));
    if(!(degrees >= 0))
        return mTable[0];
    return mTable[uint32_t(degrees) % entries];
}

} // namespace orvane

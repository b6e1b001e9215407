#pragma once
// FlagSinObject: the sine table of the waving flag's drawing, one entry per
// whole degree, filled once by its constructor.

#include <cstdint>

namespace orvane
{

class FlagSinObject
{
public:
    static constexpr uint32_t entries = 360;

    // Entry i is sin(i degrees), in single precision.
    FlagSinObject();

    // The sine of the whole degree below angle (radians); angle must be at
    // least 0.
    float getSin(float angle) const;

private:
    float mTable[entries];
};

} // namespace orvane

#include "core/scalar_math.h"

namespace orvane
{

namespace
{
// Brings degrees into [0, 360). fmod is exact and, unlike repeated
// subtraction, ends for any input (a non-finite angle gives NaN).
float wrap_degrees(float degrees)
{
    float wrapped = std::fmod(degrees, 360.0f);
    if(wrapped < 0)
        wrapped += 360.0f;
    return wrapped;
}
} // namespace

float getAngleDiff(float first, float second)
{
    const float difference = wrap_degrees(second) - wrap_degrees(first);
    if(difference > 180.0f)
        return difference - 360.0f;
    if(difference < -180.0f)
        return difference + 360.0f;
    return difference;
}

} // namespace orvane

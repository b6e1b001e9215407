/*
 * Out-of-line vec2 operations and polar_point::set: scaling to a length, rotation, signed angle,
 * grid rounding, parsing from text arguments, and precomputing a point's angle, length, unit
 * direction and its perpendicular.
 */
#include "core/vector_math.h"

#include <cstdlib>

namespace orvane
{

void vec2::normalize(float new_length)
{
    const float current = len();
    if(current == 0)
    {
        set(new_length, 0);
        return;
    }
    *this *= new_length / current;
}

void vec2::rotate(float degrees)
{
    const float radians = DegToRad(degrees);
    const float c = mCos(radians);
    const float s = mSin(radians);
    set(x * c - y * s, x * s + y * c);
}

float vec2::getAngleBetween(const vec2& v) const
{
    // Cross and dot are |a||b|sin and |a||b|cos of the turn, so their two-argument arctangent is
    // the signed angle: (1,0) to (0,1) gives cross 1, dot 0, so 90.
    return RadToDeg(mAtan(cross(v), dot(v)));
}

void vec2::scaleFloorDiv(float scale, float step)
{
    // With scale 128 and step 1/128, x = 0.3 gives 38.4 + 0.5, floored to 38, times 1/128 =
    // 0.296875.
    x = static_cast<float>(std::floor(static_cast<double>(x * scale) + 0.5) * step);
    y = static_cast<float>(std::floor(static_cast<double>(y * scale) + 0.5) * step);
}

bool vec2::read(const char** args, int arg_count)
{
    if(args == nullptr || arg_count < 2)
        return false;
    set(static_cast<float>(std::atof(args[0])), static_cast<float>(std::atof(args[1])));
    return true;
}

void polar_point::set(const vec2& p)
{
    point = p;
    angle = mAtan(p.y, p.x);
    if(angle < 0)
        angle += 2 * float_pi;
    length = p.len();
    if(length == 0)
        dir.set(1, 0);
    else
        dir = p * (1 / length);
    perp.set(-dir.y, dir.x);
}

} // namespace orvane

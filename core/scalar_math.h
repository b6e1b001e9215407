#pragma once
// Single-precision scalar helpers, the degree/radian conversions and the
// angle difference. Degrees are positive counter-clockwise (x right, y up).

#include <cmath>

namespace orvane
{

// Pi as a float, and that float widened to double for the double forms.
constexpr float float_pi = 3.1415927f;
constexpr double float_pi_widened = 3.1415927410125732;

inline float mFabs(float x) { return std::fabs(x); }
inline float mCeil(float x) { return std::ceil(x); }
inline float mPow(float base, float power) { return std::pow(base, power); }
inline float mSqrt(float x) { return std::sqrt(x); }
inline float mSin(float x) { return std::sin(x); }
inline float mCos(float x) { return std::cos(x); }
// Two-argument arc tangent, radians in [-pi, pi].
inline float mAtan(float y, float x) { return std::atan2(y, x); }

// True when -eps < x < eps.
inline bool mIsZero(float x, float eps) { return -eps < x && x < eps; }

inline float DegToRad(float degrees) { return degrees * float_pi / 180.0f; }
inline float mDegToRad(float degrees) { return degrees * float_pi / 180.0f; }
inline double DegToRad(double degrees) { return degrees * float_pi_widened / 180.0; }
// Computed in double precision, then rounded to float.
inline float RadToDeg(float radians) { return static_cast<float>(radians * 180.0 / float_pi_widened); }
inline float mRadToDeg(float radians) { return radians * 180.0f / float_pi; }
inline float radiansToDegrees(float radians) { return radians * 57.2957763671875f; }

// The signed turn in degrees from first to second, the shorter way round:
// both angles are taken modulo 360 and the result lies in [-180, 180].
float getAngleDiff(float first, float second);

// lo when value < lo, else hi when value > hi, else value. The float form
// also takes integer bounds (clamp(x, 0, 1)).
template<typename T>
constexpr T clamp(T value, T lo, T hi)
{
    return value < lo ? lo : (value > hi ? hi : value);
}
constexpr float clamp(float value, float lo, float hi)
{
    return clamp<float>(value, lo, hi);
}

template<typename T>
constexpr T min(T a, T b)
{
    return a < b ? a : b;
}

template<typename T>
constexpr T max(T a, T b)
{
    return b < a ? a : b;
}

} // namespace orvane

#pragma once
// Easing curves of the keyframe animation. Tween(type, t, start, end) is the
// value a fraction t (normally 0..1) of the way from start to end along the
// curve that type names; each curve's value is start + (end - start) * f(t)
// for the curve's shape f, in single precision, applied per value type:
//
//   float          the formula itself
//   vec2           each component by the formula
//   int            computed in float, truncated toward zero
//   unsigned char  computed in float from the signed difference, truncated
//                  toward zero and held to 0..255 (an overshooting curve
//                  stops at the end of the range instead of wrapping)
//   bool           the linear curve switches to end at t = 1; every other
//                  curve gives start when the two are equal, else true when
//                  start is true or f(t) is not 0
//   ColorI         always linear in t whatever the curve, per channel as the
//                  unsigned char rule
//
// The three back curves overshoot; Tween passes them the overshoot 1.70158.

#include "core/color.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

enum eTransitionType : uint32_t
{
    TransitionLinear = 0,
    TransitionEaseInQuad = 1,
    TransitionEaseOutQuad = 2,
    TransitionEaseInOutQuad = 3,
    TransitionEaseInCubic = 4,
    TransitionEaseOutCubic = 5,
    TransitionEaseInOutCubic = 6,
    TransitionEaseInQuart = 7,
    TransitionEaseOutQuart = 8,
    TransitionEaseInOutQuart = 9,
    TransitionEaseInQuint = 10,
    TransitionEaseOutQuint = 11,
    TransitionEaseInOutQuint = 12,
    TransitionEaseInSine = 13,
    TransitionEaseOutSine = 14,
    TransitionEaseInOutSine = 15,
    TransitionEaseInExpo = 16,
    TransitionEaseOutExpo = 17,
    TransitionEaseInOutExpo = 18,
    TransitionEaseInCirc = 19,
    TransitionEaseOutCirc = 20,
    TransitionEaseInOutCirc = 21,
    TransitionEaseInBack = 22,
    TransitionEaseOutBack = 23,
    TransitionEaseInOutBack = 24,
    // Every value above this one selects the linear curve.
    TransitionLast = TransitionEaseInOutBack,
};

// The overshoot Tween passes to the back curves.
constexpr float tween_back_overshoot = 1.70158f;

// ---- Shapes: the fraction f(t) of the way from start to end ----
namespace tween_shape
{
float ease_in_quad(float t);
float ease_out_quad(float t);
float ease_in_out_quad(float t);
float ease_in_cubic(float t);
float ease_out_cubic(float t);
float ease_in_out_cubic(float t);
float ease_in_quart(float t);
float ease_out_quart(float t);
float ease_in_out_quart(float t);
float ease_in_quint(float t);
float ease_out_quint(float t);
float ease_in_out_quint(float t);
float ease_in_sine(float t);
float ease_out_sine(float t);
float ease_in_out_sine(float t);
// The exponential shapes leave out their exact end points, which the curve
// functions below handle.
float ease_in_expo(float t);
float ease_out_expo(float t);
float ease_in_out_expo(float t);
float ease_in_circ(float t);
float ease_out_circ(float t);
float ease_in_out_circ(float t);
float ease_in_back(float t, float s);
float ease_out_back(float t, float s);
float ease_in_out_back(float t, float s);
} // namespace tween_shape

// ---- Values: start + (end - start) * fraction, per value type ----

// A float made a byte: truncated toward zero and held to 0..255; NaN gives 0.
uint8_t tween_byte(float value);
// A float made an int: truncated toward zero and held to the int range; NaN
// gives 0.
int32_t tween_int(float value);

inline float tween_value(float start, float end, float t, float fraction)
{
    return start + (end - start) * fraction;
}

inline vec2 tween_value(const vec2& start, const vec2& end, float t, float fraction)
{
    return vec2(tween_value(start.x, end.x, t, fraction), tween_value(start.y, end.y, t, fraction));
}

inline int tween_value(int start, int end, float t, float fraction)
{
    // The difference in 64 bits: two ints far apart do not overflow.
    const int64_t difference = int64_t(end) - int64_t(start);
    return tween_int(float(start) + float(difference) * fraction);
}

inline unsigned char tween_value(unsigned char start, unsigned char end, float t, float fraction)
{
    return tween_byte(float(start) + float(int(end) - int(start)) * fraction);
}

// Colours ignore the curve and move linearly in t.
inline ColorI tween_value(const ColorI& start, const ColorI& end, float t, float fraction)
{
    return ColorI(tween_value(start.r, end.r, t, t), tween_value(start.g, end.g, t, t),
                  tween_value(start.b, end.b, t, t), tween_value(start.a, end.a, t, t));
}

// A change to true shows as soon as the curve leaves 0; a change to false
// waits for the next key.
inline bool tween_value(bool start, bool end, float t, float fraction)
{
    if(start == end)
        return start;
    return start || fraction != 0;
}

// The linear curve of a bool switches at t = 1.
inline bool tween_linear_value(bool start, bool end, float t)
{
    return t < 1 ? start : end;
}

template<typename T>
inline T tween_linear_value(const T& start, const T& end, float t)
{
    return tween_value(start, end, t, t);
}

// ---- Curve functions ----

template<typename T>
T TweenLinear(const T& start, const T& end, float t)
{
    return tween_linear_value(start, end, t);
}

#define ORVANE_TWEEN_CURVE(name, shape)                                                                    \
    template<typename T>                                                                                   \
    T name(const T& start, const T& end, float t)                                                          \
    {                                                                                                      \
        return tween_value(start, end, t, tween_shape::shape(t));                                          \
    }

ORVANE_TWEEN_CURVE(TweenEaseInQuad, ease_in_quad)
ORVANE_TWEEN_CURVE(TweenEaseOutQuad, ease_out_quad)
ORVANE_TWEEN_CURVE(TweenEaseInOutQuad, ease_in_out_quad)
ORVANE_TWEEN_CURVE(TweenEaseInCubic, ease_in_cubic)
ORVANE_TWEEN_CURVE(TweenEaseOutCubic, ease_out_cubic)
ORVANE_TWEEN_CURVE(TweenEaseInOutCubic, ease_in_out_cubic)
ORVANE_TWEEN_CURVE(TweenEaseInQuart, ease_in_quart)
ORVANE_TWEEN_CURVE(TweenEaseOutQuart, ease_out_quart)
ORVANE_TWEEN_CURVE(TweenEaseInOutQuart, ease_in_out_quart)
ORVANE_TWEEN_CURVE(TweenEaseInQuint, ease_in_quint)
ORVANE_TWEEN_CURVE(TweenEaseOutQuint, ease_out_quint)
ORVANE_TWEEN_CURVE(TweenEaseInOutQuint, ease_in_out_quint)
ORVANE_TWEEN_CURVE(TweenEaseInSine, ease_in_sine)
ORVANE_TWEEN_CURVE(TweenEaseOutSine, ease_out_sine)
ORVANE_TWEEN_CURVE(TweenEaseInOutSine, ease_in_out_sine)
ORVANE_TWEEN_CURVE(TweenEaseInCirc, ease_in_circ)
ORVANE_TWEEN_CURVE(TweenEaseOutCirc, ease_out_circ)
ORVANE_TWEEN_CURVE(TweenEaseInOutCirc, ease_in_out_circ)

#undef ORVANE_TWEEN_CURVE

// The exponential curves reach start at t = 0 and end at t = 1 exactly.
template<typename T>
T TweenEaseInExpo(const T& start, const T& end, float t)
{
    if(t == 0)
        return start;
    return tween_value(start, end, t, tween_shape::ease_in_expo(t));
}

template<typename T>
T TweenEaseOutExpo(const T& start, const T& end, float t)
{
    if(t == 1)
        return end;
    return tween_value(start, end, t, tween_shape::ease_out_expo(t));
}

template<typename T>
T TweenEaseInOutExpo(const T& start, const T& end, float t)
{
    if(t == 0)
        return start;
    if(t == 1)
        return end;
    return tween_value(start, end, t, tween_shape::ease_in_out_expo(t));
}

// s is the overshoot: how far past the ends the curve swings.
template<typename T>
T TweenEaseInBack(const T& start, const T& end, float t, float s)
{
    return tween_value(start, end, t, tween_shape::ease_in_back(t, s));
}

template<typename T>
T TweenEaseOutBack(const T& start, const T& end, float t, float s)
{
    return tween_value(start, end, t, tween_shape::ease_out_back(t, s));
}

template<typename T>
T TweenEaseInOutBack(const T& start, const T& end, float t, float s)
{
    return tween_value(start, end, t, tween_shape::ease_in_out_back(t, s));
}

// The value a fraction t of the way from start to end along the curve type;
// a type above TransitionLast is linear.
template<typename T>
T Tween(eTransitionType type, float t, const T& start, const T& end)
{
    switch(type)
    {
    case TransitionEaseInQuad: return TweenEaseInQuad(start, end, t);
    case TransitionEaseOutQuad: return TweenEaseOutQuad(start, end, t);
    case TransitionEaseInOutQuad: return TweenEaseInOutQuad(start, end, t);
    case TransitionEaseInCubic: return TweenEaseInCubic(start, end, t);
    case TransitionEaseOutCubic: return TweenEaseOutCubic(start, end, t);
    case TransitionEaseInOutCubic: return TweenEaseInOutCubic(start, end, t);
    case TransitionEaseInQuart: return TweenEaseInQuart(start, end, t);
    case TransitionEaseOutQuart: return TweenEaseOutQuart(start, end, t);
    case TransitionEaseInOutQuart: return TweenEaseInOutQuart(start, end, t);
    case TransitionEaseInQuint: return TweenEaseInQuint(start, end, t);
    case TransitionEaseOutQuint: return TweenEaseOutQuint(start, end, t);
    case TransitionEaseInOutQuint: return TweenEaseInOutQuint(start, end, t);
    case TransitionEaseInSine: return TweenEaseInSine(start, end, t);
    case TransitionEaseOutSine: return TweenEaseOutSine(start, end, t);
    case TransitionEaseInOutSine: return TweenEaseInOutSine(start, end, t);
    case TransitionEaseInExpo: return TweenEaseInExpo(start, end, t);
    case TransitionEaseOutExpo: return TweenEaseOutExpo(start, end, t);
    case TransitionEaseInOutExpo: return TweenEaseInOutExpo(start, end, t);
    case TransitionEaseInCirc: return TweenEaseInCirc(start, end, t);
    case TransitionEaseOutCirc: return TweenEaseOutCirc(start, end, t);
    case TransitionEaseInOutCirc: return TweenEaseInOutCirc(start, end, t);
    case TransitionEaseInBack: return TweenEaseInBack(start, end, t, tween_back_overshoot);
    case TransitionEaseOutBack: return TweenEaseOutBack(start, end, t, tween_back_overshoot);
    case TransitionEaseInOutBack: return TweenEaseInOutBack(start, end, t, tween_back_overshoot);
    default: return TweenLinear(start, end, t);
    }
}

} // namespace orvane

#pragma once
// Small vectors of 32-bit floats: positions, velocities and directions of the
// game world, the renderer, the interface and the bots. Plain copyable data,
// copied member-wise; all arithmetic is single precision unless noted.

#include "core/scalar_math.h"

namespace orvane
{

struct vec2
{
    float x;
    float y;

    vec2() : x(0), y(0) {}
    vec2(float x_, float y_) : x(x_), y(y_) {}

    void set(float x_, float y_)
    {
        x = x_;
        y = y_;
    }
    void set(const vec2& v) { *this = v; }

    vec2 operator+(const vec2& v) const { return vec2(x + v.x, y + v.y); }
    vec2 operator-(const vec2& v) const { return vec2(x - v.x, y - v.y); }
    vec2& operator+=(const vec2& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    vec2& operator-=(const vec2& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    // No guard against a zero divisor.
    vec2 operator*(float s) const { return vec2(x * s, y * s); }
    vec2 operator/(float s) const { return vec2(x / s, y / s); }
    vec2& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    vec2& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }
    // Component-wise product.
    vec2 operator*(const vec2& v) const { return vec2(x * v.x, y * v.y); }
    vec2 operator-() const { return vec2(-x, -y); }
    // Exact comparisons.
    bool operator==(const vec2& v) const { return x == v.x && y == v.y; }
    bool isZero() const { return x == 0 && y == 0; }
    // Neither component is NaN or infinite.
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y); }

    float dot(const vec2& v) const { return x * v.x + y * v.y; }
    // The z of the 3-D cross product: positive when v lies counter-clockwise.
    float cross(const vec2& v) const { return x * v.y - y * v.x; }
    float lenSquared() const { return x * x + y * y; }
    float len() const { return mSqrt(lenSquared()); }
    float length() const { return len(); }

    // Scales to length 1 (or new_length); the zero vector becomes (1, 0)
    // (or (new_length, 0)), so the result always has the asked length.
    void normalize() { normalize(1.0f); }
    void normalize(float new_length);

    // Turns counter-clockwise by degrees, in place.
    void rotate(float degrees);
    // Signed degrees in [-180, 180] from this vector to v.
    float getAngleBetween(const vec2& v) const;

    void setMin(const vec2& v)
    {
        x = orvane::min(x, v.x);
        y = orvane::min(y, v.y);
    }
    void setMax(const vec2& v)
    {
        x = orvane::max(x, v.x);
        y = orvane::max(y, v.y);
    }

    // Each component c becomes floor(c * scale + 0.5) * step, rounded in
    // double precision: (128, 1/128) rounds to the nearest 1/128.
    void scaleFloorDiv(float scale, float step);

    // Reads x and y from the first two of arg_count text arguments (a
    // level-file line). Fewer than two leaves the vector unchanged and
    // returns false.
    bool read(const char** args, int arg_count);
};

struct vec3
{
    float x;
    float y;
    float z;

    vec3() : x(0), y(0), z(0) {}
    vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
};

// Always built from values.
struct vec4
{
    float x;
    float y;
    float z;
    float w;

    explicit vec4(float s) : x(s), y(s), z(s), w(s) {}
    vec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    vec4(const vec2& v, float w_) : x(v.x), y(v.y), z(0), w(w_) {}
    vec4(const vec2& v, float z_, float w_) : x(v.x), y(v.y), z(z_), w(w_) {}
    vec4(const vec3& v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // The four floats x, y, z, w in order.
    float* data() { return &x; }
    const float* data() const { return &x; }
};

// A point with its polar form precomputed for the shadow-volume code.
struct polar_point
{
    vec2 point;
    // Unit direction of point; (1, 0) for the origin.
    vec2 dir;
    // dir turned a quarter turn counter-clockwise.
    vec2 perp;
    // Radians in [0, 2 pi); set by set().
    float angle;
    float length;

    polar_point() {}
    void set(const vec2& p);
};

} // namespace orvane

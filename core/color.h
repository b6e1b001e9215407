#pragma once
// Colours: Color, three floats nominally in 0..1, and ColorI, four bytes.

#include <cstdint>

namespace orvane
{

// Always built from values.
struct Color
{
    float r;
    float g;
    float b;

    Color(float r_, float g_, float b_) : r(r_), g(g_), b(b_) {}

    void set(float r_, float g_, float b_)
    {
        r = r_;
        g = g_;
        b = b_;
    }

    Color operator*(float s) const { return Color(r * s, g * s, b * s); }
    Color& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        return *this;
    }
    Color operator+(const Color& other) const { return Color(r + other.r, g + other.g, b + other.b); }

    // this = first * t + second * (1 - t): t weights the first colour.
    void interp(float t, const Color& first, const Color& second)
    {
        set(first.r * t + second.r * (1 - t), first.g * t + second.g * (1 - t), first.b * t + second.b * (1 - t));
    }

    // Reads r, g and b from the first three of arg_count text arguments (a
    // level-file line). Fewer than three leaves the colour unchanged and
    // returns false.
    bool read(const char** args, int arg_count);
};

struct ColorI
{
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    // Leaves the channels unset; every user assigns before reading.
    ColorI() {}
    ColorI(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Each channel is clamped to 0..1, times 255, truncated: 1 gives 255, 0.5 gives 127.
    ColorI(const Color& c, float alpha) { set(c, alpha); }

    void set(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_)
    {
        r = r_;
        g = g_;
        b = b_;
        a = a_;
    }
    void set(const ColorI& c) { *this = c; }
    void set(const Color& c, float alpha);
};

} // namespace orvane

/*
 * Small math helpers for the art generator: points on a circle given in degrees, a seeded bit
 * sequence, a hashed 0 .. 1 value per integer lattice point, and smooth noise that blends four of
 * those hashed values.
 */
#include "tools/artgen/art_math.h"

#include <cmath>

namespace artgen
{

double runtimeCos(double radians)
{
    return std::cos(radians);
}

double runtimeSin(double radians)
{
    return std::sin(radians);
}

double runtimeExp(double x)
{
    return std::exp(x);
}

orvane::vec2 onCircle(double degrees, double radius, orvane::vec2 centre)
{
    const double radians = degrees * pi / 180;
    return orvane::vec2(float(centre.x + radius * runtimeCos(radians)), float(centre.y + radius * runtimeSin(radians)));
}

uint32_t Sequence::nextBits()
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

double Sequence::next()
{
    // Keeps the top 24 bits and divides by 2^24, so results lie in 0 .. 1 - 2^-24 and a double
    // holds each one exactly.
    return double(nextBits() >> 8) / double(1u << 24);
}

double latticeNoise(int32_t x, int32_t y, uint32_t seed)
{
    uint32_t h = uint32_t(x) * 0x8da6b343u ^ uint32_t(y) * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return double(h >> 8) / double(1u << 24);
}

namespace
{
double smooth(double t)
{
    return t * t * (3 - 2 * t);
}

int32_t wrap(int32_t value, int32_t period)
{
    // C++ % keeps the dividend's sign, so wrap(-1, 32) first gives -1 and is lifted to 31; the
    // noise therefore repeats across negative coordinates too.
    const int32_t r = value % period;
    return r < 0 ? r + period : r;
}
} // namespace

// Lattice coordinates wrap at period, so the noise repeats every period units; with period 32 and
// inputs x / 8 it repeats every 256 pixels.
double valueNoise(double x, double y, int32_t period, uint32_t seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int32_t x0 = int32_t(fx), y0 = int32_t(fy);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    const double a = latticeNoise(wrap(x0, period), wrap(y0, period), seed);
    const double b = latticeNoise(wrap(x0 + 1, period), wrap(y0, period), seed);
    const double c = latticeNoise(wrap(x0, period), wrap(y0 + 1, period), seed);
    const double d = latticeNoise(wrap(x0 + 1, period), wrap(y0 + 1, period), seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

} // namespace artgen

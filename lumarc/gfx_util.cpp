/*
 * Generates glow textures with no image file: a ramp maps a texel's distance from the centre to an
 * intensity. constructFalloffIntensities fills a zeroed size x size grid either as a bar (one row
 * copied down) or as a disc walked over one octant and mirrored eight ways.
 * createFalloffTextureRGBA then turns the grid into RGBA bytes and hands them to TextureManager.
 */
#include "lumarc/gfx_util.h"

#include "core/color.h"
#include "core/core_assert.h"
#include "core/scalar_math.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdint>

namespace orvane
{

// ---- Ramps ----

float linearRampCallback(float x, float half_size, float p)
{
    // With half_size 16 and p 4, x 10 gives 1 - 6 / 12 = 0.5, and x 16 gives 0.
    return x <= p ? 1 : 1 - (x - p) / (half_size - p);
}

float cosRampCallback(float x, float half_size, float p)
{
    // Gives 1 at x = p and about 0 at half_size; below p the argument is negative and, since cos
    // is even, the value falls again toward the centre.
    return mCos((x - p) / (half_size - p) * 1.5707964f);
}

float expRampCallback(float x, float half_size, float p)
{
    // At x = half_size the exponent is 1 and the result is 0; at x = 0 the exponent is -p, giving
    // 1 - exp(-p) / e.
    const float exponent = (x / half_size) * (p + 1) - p;
    return float(1.0 - double(std::exp(exponent)) / 2.718281828);
}

float particleRampCallback(float x, float half_size, float p)
{
    return x <= p ? 1 : 0.35f * (1 - x / half_size);
}

float trailRampCallback(float x, float half_size, float p)
{
    return x <= p ? 1 : 0.35f * (1 - (x - p) / (half_size - p));
}

float repairLineRampCallback(float x, float half_size, float p)
{
    return x <= p ? 1 : 0.35f * (1 - x / half_size);
}

float repairCircleRampCallback(float x, float half_size, float p)
{
    return x <= p ? 1 : 0.65f * (1 - x / half_size);
}

float sawtoothRampCallback(float x, float half_size, float p)
{
    return x <= p ? x / p : 1 - (x - p) / (half_size - p);
}

// ---- Intensities ----

namespace
{
void construct_bar(array<float>& intensities, unsigned size, float p, FalloffRamp ramp)
{
    // With size 8, h is 4 and i runs 0..3, filling columns 1..7; column 0 is never written.
    const unsigned h = size / 2;
    float* row0 = intensities.begin();
    for(unsigned i = 0; i < h; i++)
    {
        const float v = ramp(mSqrt(float(i * i)), float(h), p);
        row0[h - i] = v;
        row0[h + i] = v;
    }
    // Every later row copies row 0, so the bar varies only across columns.
    for(unsigned row = 1; row < size; row++)
        for(unsigned column = 0; column < size; column++)
            intensities[row * size + column] = row0[column];
}

// Stores v at the eight pixels mirrored about the centre and the diagonals,
// for the point x columns and i rows away from the centre.
void store_octants(array<float>& intensities, int64_t size, int64_t h, int64_t x, int64_t i, float v)
{
    const auto at = [&](int64_t column, int64_t row) -> float& { return intensities[uint32_t(row * size + column)]; };
    at(h - 1 - x, h - 1 - i) = v;
    at(h + x, h - 1 - i) = v;
    at(h - 1 - x, h + i) = v;
    at(h + x, h + i) = v;
    at(h - 1 - i, h - 1 - x) = v;
    at(h + i, h - 1 - x) = v;
    at(h - 1 - i, h + x) = v;
    at(h + i, h + x) = v;
}

// The octant walk: for each column offset x, the rows x..y, where y steps
// down by one whenever the circle's fractional overshoot shrinks.
void construct_radial(array<float>& intensities, unsigned size, float p, FalloffRamp ramp)
{
    const int64_t h = size / 2;
    const int64_t r = h - 1;
    int64_t y = r;
    float previous_fraction = 0;
    for(int64_t x = 0; y > x; x++)
    {
        const float s = mSqrt(float(r * r - x * x));
        // s is the circle's height at column x. With r 3 the fractions run 0, 0.17, 0.76 and never
        // shrink, so y stays 3 while x runs 0..2.
        const float fraction = mCeil(s) - s;
        if(fraction < previous_fraction)
            y--;
        // i starts at the diagonal, so each pass covers one octant column, and store_octants
        // mirrors it to the other seven.
        for(int64_t i = x; i <= y; i++)
            store_octants(intensities, size, h, x, i, ramp(mSqrt(float(i * i + x * x)), float(h), p));
        previous_fraction = fraction;
    }
}
} // namespace

array<float> constructFalloffIntensities(unsigned size, float p, FalloffRamp ramp, bool radial)
{
    // Indices are 32-bit, so size * size must fit in uint32_t.
    core_assert(uint64_t(size) * size <= UINT32_MAX && "falloff size too large; callers bound it");
    array<float> intensities;
    intensities.resize(size * size);
    // Zeroing first leaves every pixel the fill doesn't reach at 0.
    for(float& v : intensities)
        v = 0;
    if(radial)
        construct_radial(intensities, size, p, ramp);
    else
        construct_bar(intensities, size, p, ramp);
    return intensities;
}

ref_ptr<TextureObject> createFalloffTextureRGBA(unsigned size, float p, FalloffRamp ramp, bool radial, bool grey)
{
    const array<float> intensities = constructFalloffIntensities(size, p, ramp, radial);
    array<ColorI> texels;
    texels.resize(intensities.size());
    for(uint32_t i = 0; i < intensities.size(); i++)
    {
        const float v = intensities[i];
        // Grey puts the intensity in every channel; otherwise the colour stays white and only
        // alpha carries it.
        texels[i] = grey ? ColorI(Color(v, v, v), v) : ColorI(Color(1, 1, 1), v);
    }
    return TextureManager().createTexture(size, size, GL_RGBA, GL_UNSIGNED_BYTE, texels.begin());
}

} // namespace orvane

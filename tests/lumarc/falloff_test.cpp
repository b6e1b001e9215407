// Falloff ramps and intensities on the CPU: the ramps' values, the bar and
// the radial walk's shape. The bytes that reach GL are checked against a
// real context in texture_pixels_test.cpp.
#include "lumarc/gfx_util.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;

namespace
{
// Intensity of pixel (column, row) of a size x size falloff.
float at(const array<float>& intensities, unsigned size, unsigned column, unsigned row)
{
    // Pixels are stored row by row, so in a 32-wide falloff pixel (3, 2) is element 2 * 32 + 3 =
    // 67.
    return intensities[row * size + column];
}

// A ramp that reports the distance it was asked for, and one that is 1
// wherever the walk reaches.
float distance_ramp(float x, float, float)
{
    // Returning x unchanged makes each radial pixel hold the distance the walk passed for it,
    // which the distance test then reads back.
    return x;
}
// Since this ramp is 1 at any distance, a pixel is nonzero exactly when the walk wrote to it.
float constant_ramp(float, float, float)
{
    return 1;
}
} // namespace

// Each case calls ramp(x, half_size, p) and names itself on failure. The expected numbers fit
// linear 1 - (5 - 2) / (16 - 2) = 1 - 3/14, and cos at distance 9, which is halfway from p = 2 to
// 16, giving cos(0.5 * pi/2). For sawtooth with p = 32 and half size 128, 16 is half way up to the
// peak at 32, and 80 is half way down, since (80 - 32) / 96 = 0.5.
TEST(FalloffRamps, ValuesAtHandPickedDistances)
{
    const struct
    {
        const char* name;
        FalloffRamp ramp;
        float x, half_size, p, expected;
    } cases[] = {
        {"linear inside p", linearRampCallback, 1, 16, 2, 1},
        {"linear", linearRampCallback, 5, 16, 2, 1 - 3.0f / 14},
        {"linear at the edge", linearRampCallback, 16, 16, 2, 0},
        {"cos at p", cosRampCallback, 2, 16, 2, 1},
        {"cos halfway", cosRampCallback, 9, 16, 2, std::cos(0.5f * 1.5707964f)},
        {"exp at the centre", expRampCallback, 0, 16, 1, float(1 - std::exp(-1.0) / 2.718281828)},
        {"exp at the edge", expRampCallback, 16, 16, 1, 0},
        {"particle inside p", particleRampCallback, 2, 16, 2, 1},
        {"particle", particleRampCallback, 8, 16, 2, 0.175f},
        {"trail", trailRampCallback, 9, 16, 2, 0.175f},
        {"repair line", repairLineRampCallback, 8, 16, -1, 0.175f},
        {"repair circle", repairCircleRampCallback, 8, 16, -1, 0.325f},
        {"sawtooth rising", sawtoothRampCallback, 16, 128, 32, 0.5f},
        {"sawtooth top", sawtoothRampCallback, 32, 128, 32, 1},
        {"sawtooth falling", sawtoothRampCallback, 80, 128, 32, 0.5f},
        {"sawtooth end", sawtoothRampCallback, 128, 128, 32, 0},
        {"sawtooth centre", sawtoothRampCallback, 0, 128, 32, 0},
    };
    for(const auto& c : cases)
        EXPECT_NEAR(c.ramp(c.x, c.half_size, c.p), c.expected, 1e-6f) << c.name;
}

TEST(FalloffIntensities, ABarHasEqualRowsMirroredAboutItsCentreAndAnEmptyFirstColumn)
{
    const unsigned size = 32, h = 16;
    // p = 2 with the linear ramp, and false selects the bar rather than the radial walk.
    const array<float> bar = constructFalloffIntensities(size, 2, linearRampCallback, false);
    ASSERT_EQ(bar.size(), size * size);
    for(unsigned row = 0; row < size; row++)
    {
        // Column 0 lies 16 from the centre column, which is the edge distance where the linear
        // ramp gives 0.
        EXPECT_EQ(at(bar, size, 0, row), 0.0f);
        EXPECT_EQ(at(bar, size, h, row), linearRampCallback(0, 16, 2));
        for(unsigned column = 0; column < size; column++)
            ASSERT_EQ(at(bar, size, column, row), at(bar, size, column, 0)) << column << ", " << row;
    }
    // The loop stops before i = 16, so column 0, which has no mirror at column 32, is checked only
    // by the zero test above.
    for(unsigned i = 1; i < h; i++)
    {
        EXPECT_EQ(at(bar, size, h - i, 0), at(bar, size, h + i, 0));
        EXPECT_EQ(at(bar, size, h + i, 0), linearRampCallback(float(i), 16, 2));
    }
}

TEST(FalloffIntensities, ARadialWalkIsSymmetricGaplessAndLeavesTheCornersEmpty)
{
    const unsigned size = 32, last = size - 1;
    // With p = 0 and the constant ramp, only the walk's reach shows in the result.
    const array<float> walked = constructFalloffIntensities(size, 0, constant_ramp, true);
    for(unsigned row = 0; row < size; row++)
        for(unsigned column = 0; column < size; column++)
        {
            const float v = at(walked, size, column, row);
            // These three checks demand mirror symmetry left to right and top to bottom, and
            // symmetry about the diagonal.
            ASSERT_EQ(v, at(walked, size, last - column, row)) << column << ", " << row;
            ASSERT_EQ(v, at(walked, size, column, last - row)) << column << ", " << row;
            ASSERT_EQ(v, at(walked, size, row, column)) << column << ", " << row;
        }
    // Each row is walked over one run of columns, centred.
    for(unsigned row = 0; row < size; row++)
    {
        // Starting first at size and end at 0 means a row with no walked pixel leaves first >=
        // end, which the ASSERT_LT below rejects.
        unsigned first = size, end = 0;
        for(unsigned column = 0; column < size; column++)
            if(at(walked, size, column, row) != 0)
            {
                first = std::min(first, column);
                end = column + 1;
            }
        ASSERT_LT(first, end) << "row " << row << " is walked";
        for(unsigned column = first; column < end; column++)
            EXPECT_EQ(at(walked, size, column, row), 1.0f) << "gap at " << column << ", " << row;
        if(row == 0)
        {
            // Columns 10 and 21 sum to 31, the last column, so row 0's run of 12 pixels is
            // centred.
            EXPECT_EQ(first, 10u);
            EXPECT_EQ(end, 22u) << "row 0 is walked over columns 10 to 21";
        }
    }
    // Opposite corners stay 0, outside the walk.
    EXPECT_EQ(at(walked, size, 0, 0), 0.0f);
    EXPECT_EQ(at(walked, size, last, last), 0.0f);
}

TEST(FalloffIntensities, RadialPixelsGetTheRampOfTheirDistanceFromTheCentre)
{
    // The centre lies between pixels h - 1 and h; pixel h + k is at distance k.
    const unsigned size = 32, h = 16;
    const array<float> distances = constructFalloffIntensities(size, 0, distance_ramp, true);
    // Pixels h and h - 1 both sit at distance 0, because the centre falls between them.
    EXPECT_EQ(at(distances, size, h, h), 0.0f);
    EXPECT_EQ(at(distances, size, h - 1, h - 1), 0.0f);
    // The pixel lies 3 columns and 4 rows from the centre, so its distance is the 3-4-5 triangle's
    // 5.
    EXPECT_EQ(at(distances, size, h + 3, h + 4), 5.0f);
    // Column h - 1 - 4 is 4 left of the centre, so this is the same 3-4-5 distance mirrored.
    EXPECT_EQ(at(distances, size, h - 1 - 4, h + 3), 5.0f);
    EXPECT_EQ(at(distances, size, h + 15, h), 15.0f);
    // The pixel is 5 columns and 7 rows from the centre, so its distance is sqrt(25 + 49) =
    // sqrt(74).
    EXPECT_FLOAT_EQ(at(distances, size, h + 5, h - 1 - 7), std::sqrt(74.0f));
}

TEST(FalloffIntensities, TinySizesGiveEmptyOrZeroTextures)
{
    // Size 0 yields no pixels at all. Size 1 yields a single pixel that is 0 in either mode.
    EXPECT_EQ(constructFalloffIntensities(0, 1, linearRampCallback, true).size(), 0u);
    for(bool radial : {false, true})
    {
        const array<float> one = constructFalloffIntensities(1, 1, linearRampCallback, radial);
        ASSERT_EQ(one.size(), 1u);
        EXPECT_EQ(one[0], 0.0f);
    }
}

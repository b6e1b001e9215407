/*
 * Tests the vector types vec2, vec3 and vec4, polar_point, angle conversion and difference, and
 * scalar clamp, min, max and mIsZero from scalar_math. Most tests run case tables and print each
 * case's input on failure.
 */
#include "core/scalar_math.h"
#include "core/vector_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

using namespace orvane;

// With v = (3, 4), dot((2, 1)) = 6 + 4 = 10 and cross((2, 1)) = 3·1 − 4·2 = −5. The compound steps
// then give (4, 5), (4, 3), (8, 6) and (2, 1.5). setMin then keeps (1, 1.5), and setMax keeps (1,
// 7).
TEST(Vec2, ArithmeticIsComponentWise)
{
    vec2 v(3, 4);
    EXPECT_EQ(v + vec2(1, 2), vec2(4, 6));
    EXPECT_EQ(v - vec2(1, 2), vec2(2, 2));
    EXPECT_EQ(v * 2, vec2(6, 8));
    EXPECT_EQ(v / 2, vec2(1.5f, 2));
    EXPECT_EQ(v * vec2(2, -1), vec2(6, -4));
    EXPECT_EQ(-v, vec2(-3, -4));
    EXPECT_EQ(v.dot(vec2(2, 1)), 10);
    EXPECT_EQ(v.cross(vec2(2, 1)), -5);
    EXPECT_EQ(v.len(), 5);
    EXPECT_EQ(v.length(), 5);
    EXPECT_EQ(v.lenSquared(), 25);
    v += vec2(1, 1);
    v -= vec2(0, 2);
    v *= 2;
    v /= 4;
    EXPECT_EQ(v, vec2(2, 1.5f));
    EXPECT_TRUE(vec2().isZero());
    // isZero is an exact test on the components, so even −1e-30 is not zero.
    EXPECT_FALSE(vec2(0, -1e-30f).isZero());
    v.setMin(vec2(1, 5));
    EXPECT_EQ(v, vec2(1, 1.5f));
    v.setMax(vec2(0, 7));
    EXPECT_EQ(v, vec2(1, 7));
}

// A zero vector, or one whose squared length underflows, becomes (length, 0) instead of dividing
// by zero. The default length is 1.
TEST(Vec2, NormalizeGivesTheAskedLengthEvenFromZero)
{
    struct case_row
    {
        vec2 start;
        float length;
        vec2 result;
    };
    const case_row rows[] = {
        {vec2(0, 0), 1, vec2(1, 0)},
        {vec2(0, 0), 5, vec2(5, 0)},
        {vec2(3, 4), 1, vec2(0.6f, 0.8f)},
        {vec2(3, 4), 10, vec2(6, 8)},
        {vec2(0, -2), 1, vec2(0, -1)},
        // Its square underflows to 0, so it counts as the zero vector.
        {vec2(1e-30f, 0), 1, vec2(1, 0)},
    };
    for(const case_row& row : rows)
    {
        vec2 v = row.start;
        v.normalize(row.length);
        EXPECT_NEAR(v.x, row.result.x, 1e-6f) << row.start.x << "," << row.start.y;
        EXPECT_NEAR(v.y, row.result.y, 1e-6f) << row.start.x << "," << row.start.y;
    }
    vec2 zero;
    zero.normalize();
    EXPECT_EQ(zero, vec2(1, 0));
}

// Angles are signed degrees, positive counterclockwise. Rotating by the measured angle and
// rescaling to the target's length must land on the target.
TEST(Vec2, RotateAndAngleBetweenAreCounterClockwiseDegrees)
{
    struct case_row
    {
        vec2 from;
        vec2 to;
        float degrees;
    };
    const case_row rows[] = {
        {vec2(1, 0), vec2(0, 1), 90},
        {vec2(0, 1), vec2(1, 0), -90},
        {vec2(1, 0), vec2(-1, 0), 180},
        {vec2(1, 0), vec2(1, 1), 45},
        {vec2(2, 0), vec2(3, 0), 0},
        {vec2(1, 1), vec2(-1, 1), 90},
    };
    for(const case_row& row : rows)
    {
        EXPECT_FLOAT_EQ(row.from.getAngleBetween(row.to), row.degrees) << row.to.x << "," << row.to.y;
        vec2 turned = row.from;
        turned.rotate(row.degrees);
        turned.normalize(row.to.len());
        EXPECT_NEAR(turned.x, row.to.x, 1e-6f);
        EXPECT_NEAR(turned.y, row.to.y, 1e-6f);
    }
    vec2 v(1, 0);
    v.rotate(90);
    // cos of 90° is not exactly 0 in float, so x is checked near 0.
    EXPECT_NEAR(v.x, 0, 1e-7f);
    EXPECT_FLOAT_EQ(v.y, 1);
}

TEST(Vec2, ScaleFloorDivRoundsToTheNearestStep)
{
    struct case_row
    {
        float in;
        float out;
    };
    const case_row rows[] = {
        {0.00390625f, 0.0078125f}, // half a step rounds up
        {-0.00390625f, 0},         // and toward +infinity when negative
        {0.0078125f, 0.0078125f},
        {10.7f, 10.703125f},
        {-20.2f, -20.203125f},
        {0, 0},
    };
    for(const case_row& row : rows)
    {
        vec2 v(row.in, row.in);
        v.scaleFloorDiv(128, 1.0f / 128);
        EXPECT_EQ(v, vec2(row.out, row.out)) << row.in;
    }
}

// read takes the first two arguments and ignores any extras. With fewer than two, a negative count
// or null args it fails and leaves the vector unchanged.
TEST(Vec2, ReadNeedsTwoArguments)
{
    const char* args[] = {"1.5", "-2", "7"};
    vec2 v(9, 9);
    EXPECT_TRUE(v.read(args, 3));
    EXPECT_EQ(v, vec2(1.5f, -2));
    vec2 kept(9, 9);
    EXPECT_FALSE(kept.read(args, 1));
    EXPECT_FALSE(kept.read(args, 0));
    EXPECT_FALSE(kept.read(args, -1));
    EXPECT_FALSE(kept.read(nullptr, 2));
    EXPECT_EQ(kept, vec2(9, 9));
}

TEST(Vec34, ConstructorsFillEveryComponent)
{
    const vec3 v3(1, 2, 3);
    EXPECT_EQ(v3.z, 3);
    EXPECT_EQ(vec3().x, 0);
    const vec4 all(7);
    const vec4 from2(vec2(1, 2), 4);
    const vec4 from2z(vec2(1, 2), 3, 4);
    const vec4 from3(v3, 4);
    // vec4 from a vec2 and one scalar puts that scalar in w and leaves z at 0.
    const float expected[][4] = {{7, 7, 7, 7}, {1, 2, 0, 4}, {1, 2, 3, 4}, {1, 2, 3, 4}};
    const vec4* made[] = {&all, &from2, &from2z, &from3};
    for(int i = 0; i < 4; ++i)
        for(int k = 0; k < 4; ++k)
            EXPECT_EQ(made[i]->data()[k], expected[i][k]) << i << " " << k;
}

// The angle is kept in [0, 2π), so (0, −2) gives 3π/2 rather than −π/2. perp is dir turned 90°
// counterclockwise.
TEST(PolarPoint, PrecomputesAngleLengthAndDirections)
{
    struct case_row
    {
        vec2 point;
        float angle;
        float length;
        vec2 dir;
    };
    const case_row rows[] = {
        {vec2(2, 0), 0, 2, vec2(1, 0)},
        {vec2(0, 3), float_pi / 2, 3, vec2(0, 1)},
        {vec2(0, -2), 4.712389f, 2, vec2(0, -1)},
        {vec2(-1, 0), float_pi, 1, vec2(-1, 0)},
        // The origin has no direction of its own; it gets (1, 0).
        {vec2(0, 0), 0, 0, vec2(1, 0)},
    };
    for(const case_row& row : rows)
    {
        polar_point p;
        p.set(row.point);
        EXPECT_EQ(p.point, row.point);
        EXPECT_FLOAT_EQ(p.angle, row.angle) << row.point.x << "," << row.point.y;
        EXPECT_GE(p.angle, 0);
        EXPECT_FLOAT_EQ(p.length, row.length);
        EXPECT_NEAR(p.dir.x, row.dir.x, 1e-7f);
        EXPECT_NEAR(p.dir.y, row.dir.y, 1e-7f);
        EXPECT_EQ(p.perp, vec2(-p.dir.y, p.dir.x));
    }
}

// The exact values pin each overload's own rounding. The double DegToRad(180) equals float_pi
// widened to double.
TEST(Angles, ConversionsUseTheirOwnPrecision)
{
    EXPECT_EQ(DegToRad(180.0f), float_pi);
    EXPECT_EQ(mDegToRad(90.0f), float_pi / 2);
    EXPECT_EQ(DegToRad(180.0), 3.1415927410125732);
    EXPECT_EQ(RadToDeg(float_pi), 180.0f);
    EXPECT_EQ(mRadToDeg(float_pi), 180.0f);
    EXPECT_EQ(radiansToDegrees(1.0f), 57.2957763671875f);
    EXPECT_EQ(radiansToDegrees(2.0f), 114.591552734375f);
}

// Results are wrapped into [−180, 180] the shorter way round. Radian inputs never reach the 360
// wrap, so 0.1 to 6.2 stays 6.1. An infinite input gives NaN.
TEST(Angles, AngleDiffTakesTheShorterWayRound)
{
    struct case_row
    {
        float first;
        float second;
        float diff;
    };
    const case_row rows[] = {
        {10, 40, 30},
        {40, 10, -30},
        {400, 30, -10},  // 400 is 40
        {-350, 20, 10},  // -350 is 10
        {350, 10, 20},   // across 0
        {10, 350, -20},
        {0, 180, 180},
        {180, 0, -180},
        {0, 360, 0},
        {720, 0, 0},
        {-725, 0, 5},
        {0.1f, 6.2f, 6.1f}, // radians, as the ship display passes them
    };
    for(const case_row& row : rows)
        EXPECT_NEAR(getAngleDiff(row.first, row.second), row.diff, 1e-4f) << row.first << " -> " << row.second;

    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(std::isnan(getAngleDiff(infinity, 0))) << "a non-finite angle ends with NaN";
}

// clamp is checked for both float and int bounds. mIsZero is a strict test against the bound, so
// ±1 with a bound of 1 is not zero.
TEST(Scalars, ClampMinMax)
{
    struct case_row
    {
        float value;
        float clamped;
    };
    const case_row rows[] = {{5, 3}, {-1, 0}, {0, 0}, {3, 3}, {1.5f, 1.5f}};
    for(const case_row& row : rows)
    {
        EXPECT_EQ(clamp(row.value, 0, 3), row.clamped) << row.value;
        EXPECT_EQ(clamp<int>(int(row.value), 0, 3), int(row.clamped)) << row.value;
    }
    EXPECT_EQ(clamp(5, 0, 3), 3);
    EXPECT_EQ(clamp(-1, 0, 3), 0);
    EXPECT_EQ(orvane::min<uint32_t>(3, 0xFFFFFFFFu), 3u);
    EXPECT_EQ(orvane::max<uint32_t>(3, 0xFFFFFFFFu), 0xFFFFFFFFu);
    EXPECT_EQ(orvane::min<uint32_t>(4, 4), 4u);
    EXPECT_TRUE(mIsZero(0.5f, 1) && !mIsZero(1, 1) && !mIsZero(-1, 1));
}

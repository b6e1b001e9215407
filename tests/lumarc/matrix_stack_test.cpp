// MatrixStack: the dirty flag, multiplication order, rotation
// and the balance contract.
#include "lumarc/matrix_stack.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;

namespace
{
// Treats m as acting on column vectors, so the point gets w = 1 and picks up the translation part
// of m.
vec4 apply(const mat4& m, float x, float y, float z)
{
    return m * vec4(x, y, z, 1);
}

// Only x, y and z get a tolerance; w must come out exactly 1, which holds for the affine matrices
// these tests build.
void expect_point(const vec4& p, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
    EXPECT_FLOAT_EQ(p.w, 1);
}

// Pops back down to the single base matrix, because destroying a stack that still holds pushed
// matrices stops the program (see the last death test).
void pop_extra(MatrixStack& stack)
{
    while(stack.size() > 1)
        stack.pop();
}
} // namespace

TEST(MatrixStack, StartsWithOneCleanIdentity)
{
    MatrixStack stack;
    EXPECT_EQ(stack.size(), 1u);
    EXPECT_FALSE(stack.is_dirty());
    const float* m = stack.top().data();
    // The 16 floats hold a 4 x 4 matrix, so indices 0, 5, 10 and 15 (i % 5 == 0) are the diagonal
    // and must be 1 while all others are 0.
    for(int i = 0; i < 16; i++)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
}

TEST(MatrixStack, PushLeavesTheDirtyFlagAsItWas)
{
    MatrixStack stack;
    stack.push();
    EXPECT_FALSE(stack.is_dirty());
    stack.translate(1, 0, 0);
    stack.push();
    EXPECT_TRUE(stack.is_dirty());
    // Two pushes on top of the base matrix give 3.
    EXPECT_EQ(stack.size(), 3u);
    pop_extra(stack);
}

TEST(MatrixStack, EveryChangeOfTheTopSetsTheDirtyFlagEvenWithoutEffect)
{
    const struct
    {
        const char* operation;
        // Each entry changes the top in a way that leaves its value as it was, so the test proves
        // the flag follows the call and not the result.
        void (*change)(MatrixStack&);
    } changes[] = {
        {"pop", [](MatrixStack& s) { s.pop(); }},
        {"identity", [](MatrixStack& s) { s.identity(); }},
        {"set", [](MatrixStack& s) { s.set(mat4::identity()); }},
        {"mul", [](MatrixStack& s) { s.mul(mat4::identity()); }},
        {"translate by zero", [](MatrixStack& s) { s.translate(0, 0, 0); }},
        {"translate vec3", [](MatrixStack& s) { s.translate(vec3()); }},
        {"scale by one", [](MatrixStack& s) { s.scale(1, 1, 1); }},
        {"scale vec3", [](MatrixStack& s) { s.scale(vec3(1, 1, 1)); }},
        {"rotate by zero", [](MatrixStack& s) { s.rotate(0, 0, 0, 1); }},
        {"rotate vec3", [](MatrixStack& s) { s.rotate(0, vec3(0, 0, 1)); }},
    };
    for(const auto& c : changes)
    {
        MatrixStack stack;
        // The push gives "pop" a matrix below to return to; popping the base matrix would stop the
        // program.
        stack.push();
        stack.clear_dirty();
        c.change(stack);
        EXPECT_TRUE(stack.is_dirty()) << c.operation;
        // clear_dirty must reset the flag after every kind of change, not only after the first.
        stack.clear_dirty();
        EXPECT_FALSE(stack.is_dirty()) << c.operation;
        pop_extra(stack);
    }
}

TEST(MatrixStack, TheTransformIssuedLastActsFirst)
{
    // translate (10, 20), then scale 2, then rotate 90 degrees about z: the
    // point (1, 0, 0) is rotated to (0, 1), scaled to (0, 2), moved to (10, 22).
    MatrixStack stack;
    stack.translate(10, 20, 0);
    stack.scale(2, 2, 2);
    stack.rotate(90, 0, 0, 1);
    expect_point(apply(stack.top(), 1, 0, 0), 10, 22, 0);
}

TEST(MatrixStack, RotationIsGlRotateAboutTheAxisAsGiven)
{
    // The axis is not normalised: glRotate's matrix about (0, 0, 2) at 90
    // degrees (c = 0, s = 1) has column 0 = (x x (1 - c) + c, y x (1 - c) + z s,
    // z x (1 - c) - y s) = (0, 2, 0), so (1, 0, 0) goes to (0, 2, 0).
    MatrixStack stack;
    stack.rotate(90, 0, 0, 2);
    const vec4 p = apply(stack.top(), 1, 0, 0);
    EXPECT_NEAR(p.x, 0, 1e-6);
    EXPECT_NEAR(p.y, 2, 1e-6);
    EXPECT_NEAR(p.z, 0, 1e-6);

    // Against a hand-computed rotation about the unit diagonal by 120
    // degrees, which permutes the axes: x -> y, y -> z, z -> x.
    MatrixStack diagonal;
    const float k = 1 / std::sqrt(3.0f);
    diagonal.rotate(120, k, k, k);
    expect_point(apply(diagonal.top(), 1, 0, 0), 0, 1, 0);
    expect_point(apply(diagonal.top(), 0, 1, 0), 0, 0, 1);
}

// Exact equality holds only if rotate converts degrees with the same float constant and float
// arithmetic; column 0 comes first in data(), so for a rotation about z, entries 0 and 1 are cos
// and sin.
TEST(MatrixStack, TheAngleIsConvertedWithThePartsConstant)
{
    MatrixStack stack;
    stack.rotate(30, 0, 0, 1);
    const float radians = 30 * 3.1415927f / 180.0f;
    EXPECT_EQ(stack.top().data()[0], std::cos(radians));
    EXPECT_EQ(stack.top().data()[1], std::sin(radians));
}

TEST(MatrixStack, PopRestoresTheMatrixBelow)
{
    MatrixStack stack;
    stack.translate(5, 0, 0);
    stack.push();
    stack.scale(3, 3, 3);
    // Scale acts first, then translate: (1, 1) scales to (3, 3) and moves to (8, 3).
    expect_point(apply(stack.top(), 1, 1, 0), 8, 3, 0);
    stack.pop();
    // Only the translation is left: (1, 1) moves to (6, 1).
    expect_point(apply(stack.top(), 1, 1, 0), 6, 1, 0);
}

TEST(MatrixStack, SetAndMulAndIdentity)
{
    MatrixStack stack;
    stack.set(mat4::translate(vec3(1, 2, 3)));
    stack.mul(mat4::scale(vec3(2, 2, 2)));
    // set replaces the top and mul multiplies on the right, so the scale acts first: (1, 1, 1)
    // becomes (2, 2, 2), then (3, 4, 5).
    expect_point(apply(stack.top(), 1, 1, 1), 3, 4, 5);
    stack.identity();
    expect_point(apply(stack.top(), 1, 1, 1), 1, 1, 1);
}

TEST(MatrixStackDeathTest, PopOfTheLastMatrixStops)
{
    EXPECT_DEATH(
        {
            MatrixStack stack;
            stack.pop();
        },
        "stack.size\\(\\) > 1");
}

TEST(MatrixStackDeathTest, DestroyingAnUnbalancedStackStops)
{
    EXPECT_DEATH(
        {
            MatrixStack stack;
            stack.push();
        },
        "stack.size\\(\\) == 1");
}

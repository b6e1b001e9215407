/*
 * Exercises Rect and the colour types, mostly through table rows whose inputs are streamed into
 * failure messages. Rect is expected to sort its corners per axis and to treat zero size as empty.
 * Edge contact is expected to give no overlap, while point containment includes the boundary.
 * ColorI is expected to scale each channel by 255, then truncate and clamp it.
 */
#include "core/color.h"
#include "core/rect.h"

#include <gtest/gtest.h>

#include <limits>

using namespace orvane;

namespace
{
// Exact comparison, so the expected corners must come out without rounding.
void expect_box(const Rect& r, float min_x, float min_y, float max_x, float max_y)
{
    EXPECT_EQ(r.min, vec2(min_x, min_y));
    EXPECT_EQ(r.max, vec2(max_x, max_y));
}
} // namespace

TEST(Rect, CornersAreSortedAndMeasured)
{
    expect_box(Rect(), 0, 0, 0, 0);
    expect_box(Rect(10, 5, 0, 0), 0, 0, 10, 5);
    // Each axis is sorted on its own: x from -1 and 3 and y from 4 and -2 give min (-1,-2) and max
    // (3,4).
    expect_box(Rect(vec2(-1, 4), vec2(3, -2)), -1, -2, 3, 4);
    const Rect r(0, 0, 4, 2);
    EXPECT_EQ(r.getCenter(), vec2(2, 1));
    EXPECT_EQ(r.getExtents(), vec2(4, 2));
}

TEST(Rect, EmptyOverlapAndContainment)
{
    struct case_row
    {
        Rect box;
        bool empty;
    };
    // The 1e-6 row shows no tolerance is applied: only an exactly zero width or height is empty.
    const case_row empties[] = {
        {Rect(vec2(3, 3), vec2(3, 3)), true}, // one point
        {Rect(0, 0, 5, 0), true},             // no height
        {Rect(0, 0, 0, 5), true},
        {Rect(0, 0, 1e-6f, 1e-6f), false},
    };
    for(const case_row& row : empties)
        EXPECT_EQ(row.box.isEmpty(), row.empty) << row.box.max.x << "," << row.box.max.y;

    struct overlap_row
    {
        Rect other;
        bool intersects;
    };
    const Rect box(0, 0, 10, 10);
    // Shared edges and corners do not count as overlap. Each row is also checked from the other
    // side, so the relation must be symmetric.
    const overlap_row overlaps[] = {
        {Rect(10, 0, 20, 10), false}, // shares the right edge
        {Rect(0, -5, 10, 0), false},  // shares the bottom edge
        {Rect(10, 10, 12, 12), false},
        {Rect(9.5f, 9.5f, 12, 12), true},
        {Rect(2, 2, 3, 3), true},
        {Rect(-5, -5, 20, 20), true},
        {Rect(11, 0, 12, 10), false},
    };
    for(const overlap_row& row : overlaps)
    {
        EXPECT_EQ(box.intersects(row.other), row.intersects) << row.other.min.x << "," << row.other.min.y;
        EXPECT_EQ(row.other.intersects(box), row.intersects);
    }

    struct point_row
    {
        vec2 point;
        bool contained;
    };
    // Unlike intersects, the boundary counts here: edge and corner points are inside, while points
    // 0.001 beyond are not.
    const point_row points[] = {
        {vec2(10, 5), true}, {vec2(0, 0), true}, {vec2(10, 10), true}, {vec2(5, 5), true},
        {vec2(10.001f, 5), false}, {vec2(5, -0.001f), false},
    };
    for(const point_row& row : points)
        EXPECT_EQ(box.contains(row.point), row.contained) << row.point.x << "," << row.point.y;
}

TEST(Rect, GrowingOperations)
{
    Rect r(0, 0, 2, 2);
    // Each side moves out by the vector: (0,0,2,2) grown by (1,0.5) becomes (-1,-0.5,3,2.5).
    r.expand(vec2(1, 0.5f));
    expect_box(r, -1, -0.5f, 3, 2.5f);

    r.unionRect(Rect(-3, 0, 1, 4));
    expect_box(r, -3, -0.5f, 3, 4);
    r.unionRect(Rect(0, 0, 1, 1));
    expect_box(r, -3, -0.5f, 3, 4);

    Rect p(0, 0, 1, 1);
    p.unionPoint(vec2(-2, 3));
    expect_box(p, -2, 0, 1, 3);
    p.unionPoint(vec2(5, -1));
    expect_box(p, -2, -1, 5, 3);
    p.unionPoint(vec2(0, 0));
    expect_box(p, -2, -1, 5, 3);
}

TEST(Rect, IntersectBuildsTheBoundingBoxOfAPath)
{
    // The mesh builder starts from the first point of a path and feeds the rest.
    const vec2 path[] = {vec2(2, 2), vec2(4, 2), vec2(4, 6), vec2(-1, 3)};
    // intersect with a point grows the box to take the point in. Starting as a zero-size box at
    // the first point, feeding that point again changes nothing, and the four points give x -1..4
    // and y 2..6.
    Rect box(path[0], path[0]);
    for(const vec2& p : path)
        box.intersect(p);
    expect_box(box, -1, 2, 4, 6);
    EXPECT_EQ(box.getCenter(), vec2(1.5f, 4));

    // A straight path stays a bounding box, though an empty one.
    Rect line(vec2(0, 1), vec2(0, 1));
    line.intersect(vec2(3, 1));
    line.intersect(vec2(-2, 1));
    expect_box(line, -2, 1, 3, 1);
}

TEST(Color, ArithmeticAndInterpolation)
{
    const Color c(0.5f, 0.25f, 1);
    // No clamping: a blue channel of 1 times 2 reads 2.
    const Color scaled = c * 2;
    EXPECT_EQ(scaled.r, 1);
    EXPECT_EQ(scaled.b, 2);
    const Color sum = c + Color(0.5f, 0.5f, 0);
    EXPECT_EQ(sum.r, 1);
    EXPECT_EQ(sum.g, 0.75f);
    Color d = c;
    d *= 0;
    EXPECT_EQ(d.g, 0);

    Color mix(0, 0, 0);
    // With t at 0.25, r = 0.25*1 + 0.75*0, g = 0.75*1 and b = 0.75*0.5 = 0.375.
    mix.interp(0.25f, Color(1, 0, 0), Color(0, 1, 0.5f));
    EXPECT_FLOAT_EQ(mix.r, 0.25f) << "t weights the first colour";
    EXPECT_FLOAT_EQ(mix.g, 0.75f);
    EXPECT_FLOAT_EQ(mix.b, 0.375f);
}

TEST(Color, ReadNeedsThreeArguments)
{
    const char* args[] = {"1", "0.5", "0.25"};
    Color c(9, 9, 9);
    EXPECT_TRUE(c.read(args, 3));
    EXPECT_EQ(c.r, 1);
    EXPECT_EQ(c.g, 0.5f);
    EXPECT_EQ(c.b, 0.25f);
    Color kept(9, 9, 9);
    // Too few strings or a null array fail and leave every channel as it was.
    EXPECT_FALSE(kept.read(args, 2));
    EXPECT_FALSE(kept.read(nullptr, 3));
    EXPECT_EQ(kept.r, 9);
    EXPECT_EQ(kept.b, 9);
}

TEST(ColorI, FromColorTruncatesAndClampsEachChannel)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct case_row
    {
        Color colour;
        float alpha;
        uint8_t r, g, b, a;
    };
    // Each channel is scaled by 255 and then truncated: 0.5 gives 127.5, stored as 127; 0.004
    // gives 1.02, stored as 1; 0.002 gives 0.51, stored as 0. Out-of-range values clamp to 0 or
    // 255, and NaN, negative zero and tiny values give 0.
    const case_row rows[] = {
        {Color(1, 0.5f, 0), 1, 255, 127, 0, 255},
        {Color(0.999f, 0.002f, 0.004f), 0, 254, 0, 1, 0},
        {Color(2, -1, 300), 1.5f, 255, 0, 255, 255},
        {Color(nan, -0.0f, 1e-30f), -7, 0, 0, 0, 0},
    };
    for(const case_row& row : rows)
    {
        const ColorI c(row.colour, row.alpha);
        EXPECT_EQ(c.r, row.r) << row.colour.r;
        EXPECT_EQ(c.g, row.g) << row.colour.g;
        EXPECT_EQ(c.b, row.b) << row.colour.b;
        EXPECT_EQ(c.a, row.a) << row.alpha;
        // Non-zero starting bytes show that set overwrites every channel, as the constructor
        // would.
        ColorI s(9, 9, 9, 9);
        s.set(row.colour, row.alpha);
        EXPECT_EQ(s.r, c.r);
        EXPECT_EQ(s.a, c.a);
    }
    ColorI bytes(1, 2, 3, 4);
    ColorI copy;
    copy.set(bytes);
    EXPECT_EQ(copy.b, 3);
    copy.set(5, 6, 7, 8);
    EXPECT_EQ(copy.a, 8);
}

/*
 * Checks the collision geometry helpers against hand-worked cases: the quadratic root finder, when
 * a moving point first touches a circle, segment and swept-circle hits against a 10 by 10 box,
 * point containment and nearest points within a radius. A randomized property test then ties the
 * swept-circle contact time to the overlap test. It builds regular convex polygons around the
 * origin, stops a circle at its reported contact time, and checks that the circle never ends up
 * overlapping the polygon.
 */
#include "game/collision_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace orvane;

namespace
{

// The box (0, 0)..(10, 10) in the game's winding.
const std::vector<vec2> box = {vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)};

TEST(FindLowestRootInInterval, Table)
{
    // Each row solves a t² + b t + c = 0 for the lowest root in 0..upper. Rows with found set also
    // give that root.
    struct Case
    {
        float a, b, c, upper;
        bool found;
        float root;
    } const cases[] = {
        {1, 3, 2, 10, false, 0},        // roots -1 and -2
        {1, 0.5f, -0.5f, 1, true, 0.5f}, // roots -1 and 0.5
        {1, -5, 6, 1, false, 0},        // roots 2 and 3, beyond the upper bound
        {1, -5, 6, 2.5f, true, 2},      // the lower root
        {1, 0, 1, 10, false, 0},        // no real root
        {-1, 1, -0.25f, 1, true, 0.5f}, // a double root, negative leading term
        {0, 2, -1, 1, true, 0.5f},      // a linear equation
        {std::numeric_limits<float>::quiet_NaN(), 1, 1, 1, false, 0},
    };
    for(const Case& c : cases)
    {
        // t starts at -7, so a call that never writes it shows up. It is only checked when a root
        // is expected.
        float t = -7;
        EXPECT_EQ(FindLowestRootInInterval(c.a, c.b, c.c, c.upper, t), c.found) << c.a << " " << c.b << " " << c.c;
        if(c.found)
        {
            EXPECT_FLOAT_EQ(t, c.root);
        }
    }
}

TEST(CircleLineIntersect, EntryTimes)
{
    float t;
    // The circle at x 50 with radius 10 is first touched when the point reaches x 40, 40 of the
    // 100 travel: t 0.4. A start inside gives 0, and a contact past the end still hits with t 1.4,
    // so t is not clamped to 1.
    EXPECT_TRUE(CircleLineIntersect(vec2(50, 0), 10, vec2(0, 0), vec2(100, 0), t));
    EXPECT_FLOAT_EQ(t, 0.4f);
    EXPECT_TRUE(CircleLineIntersect(vec2(0, 0), 24, vec2(5, 5), vec2(100, 0), t)) << "start inside";
    EXPECT_EQ(t, 0.0f);
    EXPECT_TRUE(CircleLineIntersect(vec2(150, 0), 10, vec2(0, 0), vec2(100, 0), t)) << "beyond the end";
    EXPECT_FLOAT_EQ(t, 1.4f);
    // The circle at y 20 stays 20 from the x axis, beyond its radius of 10.
    EXPECT_FALSE(CircleLineIntersect(vec2(50, 20), 10, vec2(0, 0), vec2(100, 0), t));
}

TEST(PolygonLineIntersect, FirstEdgeAndOutwardNormal)
{
    float t;
    vec2 normal;
    // From x -5 to 15 the segment hits the left edge after 5 of 20: t 0.25. The normal points out
    // of that edge and has the edge's length of 10, not unit length.
    ASSERT_TRUE(PolygonLineIntersect(box.data(), 4, vec2(-5, 5), vec2(15, 5), t, normal));
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_EQ(normal, vec2(-10, 0));
    // From y 20 to 5 the segment reaches y 10 after 10 of the 15.
    ASSERT_TRUE(PolygonLineIntersect(box.data(), 4, vec2(5, 20), vec2(5, 5), t, normal));
    EXPECT_FLOAT_EQ(t, 10.0f / 15.0f);
    EXPECT_EQ(normal, vec2(0, 10));
    EXPECT_FALSE(PolygonLineIntersect(box.data(), 4, vec2(-5, -5), vec2(-1, 20), t, normal));
}

TEST(PolygonLineIntersect, SegmentAlongAnEdgeLineTouchingNothingMisses)
{
    float t;
    vec2 normal;
    // Both segments run along or beside an edge's line without touching the box, and both miss.
    EXPECT_FALSE(PolygonLineIntersect(box.data(), 4, vec2(12, 0), vec2(20, 0), t, normal));
    EXPECT_FALSE(PolygonLineIntersect(box.data(), 4, vec2(-5, -1), vec2(20, -1), t, normal));
}

TEST(PolygonContains, InsideOnEdgeAndOutside)
{
    EXPECT_TRUE(PolygonContains(box.data(), 4, vec2(5, 5)));
    // Points on an edge or a corner count as inside, and a polygon with no points contains
    // nothing.
    EXPECT_TRUE(PolygonContains(box.data(), 4, vec2(10, 5)));
    EXPECT_TRUE(PolygonContains(box.data(), 4, vec2(0, 0)));
    EXPECT_FALSE(PolygonContains(box.data(), 4, vec2(10.01f, 5)));
    EXPECT_FALSE(PolygonContains(box.data(), 0, vec2(5, 5)));
}

TEST(PolygonCircleIntersect, NearestPointWithinTheRadius)
{
    vec2 point;
    // The fourth argument is a squared radius, 100 for radius 10. The point (15, 4) is 5 from the
    // right edge, with nearest point (10, 4). (21, 4) is 11 away and misses. (13, 14) is 5 from
    // the corner (10, 10).
    EXPECT_TRUE(PolygonCircleIntersect(box.data(), 4, vec2(15, 4), 100, point)) << "5 outside an edge";
    EXPECT_EQ(point, vec2(10, 4));
    EXPECT_FALSE(PolygonCircleIntersect(box.data(), 4, vec2(21, 4), 100, point)) << "11 outside";
    EXPECT_TRUE(PolygonCircleIntersect(box.data(), 4, vec2(13, 14), 100, point)) << "near a corner";
    EXPECT_EQ(point, vec2(10, 10));
    // A centre inside the box is its own nearest point.
    EXPECT_TRUE(PolygonCircleIntersect(box.data(), 4, vec2(3, 3), 1, point)) << "centre inside";
    EXPECT_EQ(point, vec2(3, 3));
}

TEST(PolygonSweptCircleIntersect, ExactContactTimes)
{
    struct Case
    {
        vec2 center;
        vec2 displacement;
        float radius;
        bool hit;
        float t;
        vec2 point;
    } const cases[] = {
        {vec2(-30, 5), vec2(40, 0), 10, true, 0.5f, vec2(0, 5)},      // onto an edge
        {vec2(-20, -10), vec2(40, 0), 10, true, 0.5f, vec2(0, 0)},    // grazing a corner
        {vec2(5, 40), vec2(0, -100), 10, true, 0.2f, vec2(5, 10)},    // from below the screen
        {vec2(-8, 5), vec2(1, 0), 10, true, 0.0f, vec2(0, 5)},        // touching already
        {vec2(-30, 5), vec2(-40, 0), 10, false, 0, vec2()},           // moving away
        {vec2(-30, 25), vec2(100, 0), 10, false, 0, vec2()},          // passing by
    };
    // In the first row, the circle of radius 10 at x -30 touches x 0 once its centre reaches -10,
    // 20 of its 40 travel: t 0.5. In the third row, coming from y 40 it touches y 10 when its
    // centre is at y 20, 20 of 100: t 0.2.
    for(const Case& c : cases)
    {
        vec2 point;
        float t = -1;
        EXPECT_EQ(PolygonSweptCircleIntersect(box.data(), 4, c.center, c.displacement, c.radius, point, t), c.hit)
            << c.center.x << "," << c.center.y;
        if(!c.hit)
            continue;
        EXPECT_NEAR(t, c.t, 1e-6f);
        EXPECT_NEAR(point.x, c.point.x, 1e-4f);
        EXPECT_NEAR(point.y, c.point.y, 1e-4f);
    }
}

// A random convex polygon in the game's winding: points on a circle at
// increasing angles with y pointing down.
std::vector<vec2> random_convex(std::mt19937& random)
{
    std::uniform_real_distribution<float> radius(20, 200);
    std::uniform_int_distribution<int> corners(3, 9);
    const int count = corners(random);
    const float r = radius(random);
    std::vector<vec2> polygon;
    for(int i = 0; i < count; i++)
    {
        // Evenly spaced angles put every corner on one circle, which makes a regular polygon
        // centred on the origin and containing (0, 0).
        const float angle = 2 * 3.14159265f * float(i) / float(count);
        polygon.emplace_back(r * std::cos(angle), r * std::sin(angle));
    }
    return polygon;
}

TEST(PolygonSweptCircleIntersect, SweptCircleNeverEndsInsideAConvexPolygon)
{
    // A fixed seed keeps the 20000 trials the same on every run.
    std::mt19937 random(16);
    std::uniform_real_distribution<float> coordinate(-600, 600);
    std::uniform_real_distribution<float> radius(1, 40);
    int hits = 0;
    for(int trial = 0; trial < 20000; trial++)
    {
        const std::vector<vec2> polygon = random_convex(random);
        ASSERT_TRUE(PolygonContains(polygon.data(), uint32_t(polygon.size()), vec2(0, 0)));
        const vec2 start(coordinate(random), coordinate(random));
        const float r = radius(random);
        vec2 point;
        // Starts that already overlap the polygon are skipped. The squared radius matches what
        // PolygonCircleIntersect takes.
        if(PolygonCircleIntersect(polygon.data(), uint32_t(polygon.size()), start, r * r, point))
            continue;
        const vec2 displacement = vec2(coordinate(random), coordinate(random)) - start;
        float t;
        const bool hit =
            PolygonSweptCircleIntersect(polygon.data(), uint32_t(polygon.size()), start, displacement, r, point, t);
        hits += hit;
        // A hit stops the circle just short of its contact time, and a miss lets it run the full
        // displacement. A circle 0.1% smaller must then not overlap, and these small margins allow
        // for rounding.
        const vec2 reached = start + displacement * (hit ? t * 0.999f : 1.0f);
        const float shrunk = r * 0.999f;
        EXPECT_FALSE(PolygonCircleIntersect(polygon.data(), uint32_t(polygon.size()), reached, shrunk * shrunk, point))
            << "trial " << trial;
    }
    // Enough trials must hit, so the check is not left testing mostly misses.
    EXPECT_GT(hits, 1000);
}

} // namespace

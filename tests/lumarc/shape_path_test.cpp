// Shape primitives: their outline paths, PolyBuilder's vertex counts and
// places, and the animatable fields by code.
#include "lumarc/poly_builder.h"
#include "lumarc/vector_primitive.h"
#include "tests/lumarc/path_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using orvane::test::near;
using orvane::test::path_of;

// Each case gives the point count its path must have and whether the first point equals the last;
// closed outlines repeat their first vertex, so the rectangle's four corners give 5 points and the
// five-pointed star's ten vertices give 11.
TEST(ShapePaths, EachPrimitiveHasItsPointCountAndClosedShapesEndWhereTheyStart)
{
    LinePrimitive line;
    line.start = vec2(1, 2);
    line.end = vec2(3, 4);
    RectPrimitive rect;
    rect.position = vec2(10, 20);
    rect.extent = vec2(30, 40);
    CirclePrimitive circle;
    circle.position = vec2(500, 500);
    circle.radius = 7;
    EllipsePrimitive ellipse;
    ellipse.radii = vec2(4, 2);
    StarPrimitive star;
    star.pointCount = 5;
    star.radius = 10;
    star.innerRadius = 4;
    PolygonPrimitive closed_triangle;
    closed_triangle.closed = true;
    closed_triangle.points.push_back(vec2(0, 0));
    closed_triangle.points.push_back(vec2(1, 0));
    closed_triangle.points.push_back(vec2(0, 1));
    PolygonPrimitive open_triangle;
    open_triangle.points = closed_triangle.points;
    PolygonPrimitive closed_empty;
    closed_empty.closed = true;

    // Each primitive is held by reference to the VectorPrimitive base, so one loop runs every
    // shape through the same path_of call.
    const struct
    {
        const char* what;
        const VectorPrimitive& primitive;
        uint32_t count;
        bool closed;
    } cases[] = {
        {"line", line, 2, false},
        {"rectangle", rect, 5, true},
        {"circle", circle, 33, true},
        {"ellipse", ellipse, 34, true},
        {"star", star, 11, true},
        {"closed polygon", closed_triangle, 4, true},
        {"open polygon", open_triangle, 3, false},
        {"closed empty polygon", closed_empty, 0, false},
    };
    for(const auto& c : cases)
    {
        const array<vec2> points = path_of(c.primitive);
        ASSERT_EQ(points.size(), c.count) << c.what;
        // A zero count skips the first-last comparison, so the empty closed polygon's closed flag
        // of false is never checked.
        if(c.count)
        {
            EXPECT_EQ(points.first() == points.last(), c.closed) << c.what;
        }
    }

    // Position (10, 20) plus extent (30, 40) gives the corners (10, 20), (40, 20), (40, 60) and
    // (10, 60) in that order.
    const array<vec2> corners = path_of(rect);
    EXPECT_TRUE(corners[1] == vec2(40, 20) && corners[2] == vec2(40, 60) && corners[3] == vec2(10, 60));
    // Index 8 of the circle's 32 steps is a quarter turn, so radius 7 lands at (0, 7) whatever the
    // position (500, 500).
    EXPECT_TRUE(near(path_of(circle)[8], vec2(0, 7))) << "centred on the origin, not the position";
    EXPECT_TRUE(near(path_of(ellipse)[0], vec2(4, 0)));
}

// buildPath adds to a non-empty array. The stray (99, 99) stays at index 0, the circle's 33 points
// follow it, and the closing point copies index 1.
TEST(ShapePaths, BuildingAppendsToWhatThePathAlreadyHolds)
{
    CirclePrimitive circle;
    circle.radius = 1;
    array<vec2> points;
    points.push_back(vec2(99, 99));
    circle.buildPath(points);
    ASSERT_EQ(points.size(), 34u);
    EXPECT_TRUE(points.last() == points[1]) << "closed on its own first vertex";
}

// The asked count is clamped before any vertex is made. Here 2 and -7 become 3, 1000 becomes 256,
// and a star makes two vertices per point. A star whose two radii are equal gives the regular
// polygon's count.
TEST(PolyBuilderTest, VertexCountsAreClampedToThreeThroughTwoHundredFiftySix)
{
    const struct
    {
        int asked;
        uint32_t regular, star;
    } cases[] = {{2, 3, 6}, {-7, 3, 6}, {5, 5, 10}, {256, 256, 512}, {1000, 256, 512}};
    for(const auto& c : cases)
    {
        array<vec2> regular, ellipse, star, equal_star;
        PolyBuilder::createRegularPolygon(regular, c.asked, 1);
        PolyBuilder::createEllipsePolygon(ellipse, vec2(1, 2), c.asked);
        PolyBuilder::createStarPolygon(star, c.asked, 2, 1, 0);
        PolyBuilder::createStarPolygon(equal_star, c.asked, 2, 2, 0.3f);
        EXPECT_EQ(regular.size(), c.regular) << c.asked;
        EXPECT_EQ(ellipse.size(), c.regular) << c.asked;
        EXPECT_EQ(star.size(), c.star) << c.asked;
        EXPECT_EQ(equal_star.size(), c.regular) << "equal radii give the regular polygon, " << c.asked;
    }
}

// Vertex i lies at angle i times the full turn over the count, so a square of radius 2 starts at
// (2, 0) and turns counter-clockwise.
TEST(PolyBuilderTest, VerticesLieAtEqualAnglesCounterClockwiseFromPlusX)
{
    array<vec2> square;
    PolyBuilder::createRegularPolygon(square, 4, 2);
    EXPECT_TRUE(near(square[0], vec2(2, 0)));
    EXPECT_TRUE(near(square[1], vec2(0, 2)));
    EXPECT_TRUE(near(square[2], vec2(-2, 0)));
    EXPECT_TRUE(near(square[3], vec2(0, -2)));

    array<vec2> ellipse;
    PolyBuilder::createEllipsePolygon(ellipse, vec2(3, 1), 4);
    EXPECT_TRUE(near(ellipse[1], vec2(0, 1)));
    EXPECT_TRUE(near(ellipse[2], vec2(-3, 0)));

    // A 4-pointed star: outer points at 0, 90, ... degrees, inner ones
    // between them turned a further 0.1 radians.
    array<vec2> star;
    // Four points make 8 vertices, an eighth of a turn apart. The outer point star[2] is at 90
    // degrees, and the inner star[1] is at an eighth of a turn plus the 0.1 offset, at radius 3.
    PolyBuilder::createStarPolygon(star, 4, 10, 3, 0.1f);
    ASSERT_EQ(star.size(), 8u);
    EXPECT_TRUE(near(star[2], vec2(0, 10)));
    const float inner = 6.2831855f / 8 + 0.1f;
    EXPECT_TRUE(near(star[1], vec2(std::cos(inner) * 3, std::sin(inner) * 3)));
}

// Each case pairs a primitive with a code and the field address it must return; nullptr means that
// primitive does not answer to that code.
TEST(PrimitiveFields, CodesGiveTheAddressesOfTheirFieldsAndOthersNothing)
{
    LinePrimitive line;
    RectPrimitive rect;
    CirclePrimitive circle;
    EllipsePrimitive ellipse;
    StarPrimitive star;
    PolygonPrimitive polygon;
    const struct
    {
        VectorPrimitive& primitive;
        const char* code;
        const void* field;
    } cases[] = {
        {line, "pSTA", &line.start},         {line, "pEND", &line.end},
        {line, "pPOS", nullptr},             {rect, "pPOS", &rect.position},
        {rect, "pEXT", &rect.extent},        {rect, "fRAD", nullptr},
        {circle, "pPOS", &circle.position},  {circle, "fRAD", &circle.radius},
        {ellipse, "pPOS", &ellipse.position}, {ellipse, "pRAD", &ellipse.radii},
        {ellipse, "fRAD", nullptr},          {star, "pPOS", &star.position},
        {star, "iSID", &star.pointCount},    {star, "fRAD", &star.radius},
        {star, "fIRD", &star.innerRadius},   {star, "fRST", &star.innerOffset},
        {star, "fROT", nullptr},             {polygon, "pPOS", nullptr},
    };
    for(const auto& c : cases)
    {
        // The four characters are copied into a terminated five-byte buffer before four_cc reads
        // them.
        char code[5] = {c.code[0], c.code[1], c.code[2], c.code[3], 0};
        EXPECT_EQ(c.primitive.getFieldAddr(four_cc(code)), c.field) << c.code;
    }
    EXPECT_EQ(LinePrimitive::tag, 0x4c494e45u);
    EXPECT_EQ(EllipsePrimitive::tag, 0x454c4950u);
}

// The field is written through the address getFieldAddr returns, and the next path reads it. Three
// points give 6 vertices plus the closing one, 7 in all.
TEST(PrimitiveFields, AnAnimatedFieldChangesTheNextPath)
{
    StarPrimitive star;
    star.pointCount = 5;
    star.radius = 10;
    star.innerRadius = 5;
    *static_cast<int32_t*>(star.getFieldAddr(four_cc("iSID"))) = 3;
    EXPECT_EQ(path_of(star).size(), 7u);
}

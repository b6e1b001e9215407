// Fills: ear clipping (orientation, coverage, giving up), fill meshes from
// the primitives' paths, and their drawing against the GL recorder.
#include "lumarc/canvas.h"
#include "lumarc/poly_line.h"
#include "lumarc/simple_mesh.h"
#include "lumarc/triangulate.h"
#include "lumarc/vector_primitive.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/path_support.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using orvane::test::gl_call;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;
using orvane::test::path;

namespace
{
array<vec2> reversed(const array<vec2>& points)
{
    array<vec2> result;
    // Counting down with i-- > 0 visits size - 1 through 0 and stops without the unsigned index
    // wrapping.
    for(uint32_t i = points.size(); i-- > 0;)
        result.push_back(points[i]);
    return result;
}

float triangle_area(const vec2& a, const vec2& b, const vec2& c)
{
    // Half the cross product is the signed area, positive when a, b, c run counter-clockwise; for
    // example (0,0), (1,0), (0,1) gives 0.5.
    return (b - a).cross(c - a) / 2;
}

// The L covers 20x10 + 10x20 = 400. The U covers 30x20 minus its 10x15 notch, which is 450. The
// arrow is the 200 triangle minus the 40 notch at (10, 4), which is 160.
const array<vec2> l_shape = path({vec2(0, 0), vec2(20, 0), vec2(20, 10), vec2(10, 10), vec2(10, 30), vec2(0, 30)});
const array<vec2> u_shape = path({vec2(0, 0), vec2(30, 0), vec2(30, 20), vec2(20, 20), vec2(20, 5), vec2(10, 5),
                                  vec2(10, 20), vec2(0, 20)});
const array<vec2> arrow = path({vec2(0, 0), vec2(10, 4), vec2(20, 0), vec2(10, 20)});
} // namespace

// ---- Ear clipping ----

TEST(EarClipping, ConcaveOutlinesInEitherDirectionAreCoveredByCounterClockwiseTriangles)
{
    const struct
    {
        const char* what;
        const array<vec2>& outline;
        float area;
    } cases[] = {{"L", l_shape, 400}, {"U", u_shape, 450}, {"arrow head", arrow, 160}};
    // Each outline is triangulated both as given and reversed, so the test covers both winding
    // directions.
    for(const auto& c : cases)
        for(const array<vec2>& outline : {c.outline, reversed(c.outline)})
        {
            array<vec2> triangles;
            ASSERT_TRUE(Triangulate::Process(outline, triangles)) << c.what;
            // An outline of n points must yield n - 2 triangles with 3 vertices each.
            ASSERT_EQ(triangles.size(), 3 * (outline.size() - 2)) << c.what;
            float total = 0;
            for(uint32_t i = 0; i < triangles.size(); i += 3)
            {
                const float area = triangle_area(triangles[i], triangles[i + 1], triangles[i + 2]);
                EXPECT_GT(area, 0) << c.what << ": counter-clockwise";
                total += area;
            }
            EXPECT_NEAR(total, c.area, 1e-3f) << c.what;
            // Area is signed by winding, so only its magnitude is compared.
            EXPECT_NEAR(std::fabs(Triangulate::Area(outline.begin(), outline.size())), c.area, 1e-3f);
        }
}

TEST(EarClipping, AClosedOutlineIsTakenWithoutItsRepeatedLastPoint)
{
    array<vec2> closed = l_shape;
    closed.push_back(closed[0]);
    array<vec2> triangles;
    ASSERT_TRUE(Triangulate::Process(closed, triangles));
    // The L's 6 points plus the repeated first point give 7, yet the result is the 4 triangles of
    // 6 points.
    EXPECT_EQ(triangles.size(), 3u * 4);
}

TEST(EarClipping, TooFewPointsFailAndAnUncuttableOutlineKeepsWhatWasCut)
{
    array<vec2> triangles;
    EXPECT_FALSE(Triangulate::Process(path({vec2(0, 0), vec2(1, 1)}), triangles));
    EXPECT_TRUE(triangles.is_empty());

    // A square followed by a loop back through its middle crosses itself.
    const array<vec2> tangled = path({vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10), vec2(5, -5), vec2(5, 15)});
    EXPECT_FALSE(Triangulate::Process(tangled, triangles));
    // After a failure the output holds only whole triangles with finite coordinates.
    EXPECT_EQ(triangles.size() % 3, 0u);
    for(const vec2& p : triangles)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(EarClipping, PointsOnAnEdgeCountAsInside)
{
    const vec2 a(0, 0), b(10, 0), c(0, 10);
    EXPECT_TRUE(Triangulate::InsideTriangle(a, b, c, vec2(2, 2)));
    // (5, 0) lies on edge ab, (5, 5) on the hypotenuse bc, and b is a corner. (6, 6) lies beyond
    // bc, and (-0.1, 1) lies left of ac.
    EXPECT_TRUE(Triangulate::InsideTriangle(a, b, c, vec2(5, 0)));
    EXPECT_TRUE(Triangulate::InsideTriangle(a, b, c, vec2(5, 5)));
    EXPECT_TRUE(Triangulate::InsideTriangle(a, b, c, b));
    EXPECT_FALSE(Triangulate::InsideTriangle(a, b, c, vec2(6, 6)));
    EXPECT_FALSE(Triangulate::InsideTriangle(a, b, c, vec2(-0.1f, 1)));
}

// ---- Fill meshes ----

TEST(FillMesh, ShapesFillAsFansAroundTheirBoundingBoxCentreAndPolygonsAsTriangles)
{
    const Matrix2D transform = Matrix2D::fromScaleTranslate(vec2(0.1f, 0.2f), vec2(0.5f, 0.5f));
    StarPrimitive star;
    star.pointCount = 5;
    star.radius = 10;
    star.innerRadius = 4;
    array<vec2> star_path;
    star.buildPath(star_path);

    SimpleMesh fan;
    fan.buildFromPath(star_path, transform, true);
    EXPECT_EQ(fan.primitiveKind, uint32_t(SimpleMesh::TriangleFan));
    // The fan has one extra vertex, the hub, placed first.
    ASSERT_EQ(fan.vertices.size(), star_path.size() + 1);
    // The points reach x = 10 and about -8.09, y about +-9.51.
    const vec2 hub = fan.vertices[0];
    // The bounding box spans x from 10 to 10 * cos(4pi/5) and is symmetric in y, so its centre is
    // about (0.955, 0).
    EXPECT_NEAR(hub.x, (10 + 10 * std::cos(4 * 3.14159265f / 5)) / 2, 1e-4f);
    EXPECT_NEAR(hub.y, 0, 1e-4f);
    for(uint32_t i = 0; i < fan.vertices.size(); i++)
    {
        // Each texture coordinate, the hub's included, is the transform applied to its vertex.
        const vec2 expected = transform * fan.vertices[i];
        EXPECT_TRUE(fan.texCoords[i] == expected) << i;
    }

    SimpleMesh list;
    list.buildFromPath(u_shape, transform, false);
    EXPECT_EQ(list.primitiveKind, uint32_t(SimpleMesh::TriangleList));
    // The U has 8 points, so the non-fan path yields 6 ear-clipped triangles, 18 vertices.
    EXPECT_EQ(list.vertices.size(), 3u * 6);
    EXPECT_EQ(list.texCoords.size(), list.vertices.size());

    const Matrix2D moved = Matrix2D::fromTranslation(vec2(3, 0));
    list.applyTexCoords(moved);
    // applyTexCoords recomputes the texture coordinates from the vertices, so a translation by (3,
    // 0) shifts them by exactly that.
    EXPECT_TRUE(list.texCoords[4] == list.vertices[4] + vec2(3, 0));
}

TEST(FillMesh, LinesAndTwoPointPolygonsHaveAStrokeButNoFillAndOnePointNeither)
{
    LinePrimitive line;
    line.end = vec2(10, 10);
    PolygonPrimitive two;
    two.points = path({vec2(0, 0), vec2(5, 0)});
    PolygonPrimitive closed_two;
    closed_two.closed = true;
    closed_two.points = two.points;
    PolygonPrimitive one;
    one.points = path({vec2(1, 1)});
    const struct
    {
        const char* what;
        const VectorPrimitive& primitive;
        bool fan;
        // Open paths give one stroked segment of 6 vertices each. The closed two-point path adds
        // the return segment for 12, and a lone point gives 0.
        uint32_t stroke_vertices;
    } cases[] = {{"line", line, true, 6},
                 {"two-point polygon", two, false, 6},
                 {"closed two-point polygon: there and back", closed_two, false, 12},
                 {"one-point polygon", one, false, 0}};
    for(const auto& c : cases)
    {
        array<vec2> points;
        c.primitive.buildPath(points);
        SimpleMesh mesh;
        mesh.buildFromPath(points, Matrix2D(true), c.fan);
        // None of these paths yields fill vertices, whether built as a fan or as a list.
        EXPECT_TRUE(mesh.vertices.is_empty()) << c.what;
        PolyLine stroke;
        stroke.setSource(points, false);
        EXPECT_EQ(stroke.extrudeTriangleList(2).size(), c.stroke_vertices) << c.what;
    }
}

TEST(FillMesh, DrawingSendsTheVerticesAsTheMeshesPrimitive)
{
    gl_recorder gl;
    canvas C;
    SimpleMesh mesh;
    // With no vertices, render issues no GL calls at all.
    mesh.render(C, ColorI(1, 2, 3, 255), true);
    EXPECT_TRUE(gl.calls.empty()) << "an empty mesh draws nothing";

    CirclePrimitive circle;
    circle.radius = 5;
    array<vec2> points;
    circle.buildPath(points);
    mesh.buildFromPath(points, Matrix2D::fromScaleTranslate(vec2(0.1f, 0.1f), vec2(0.5f, 0.5f)), true);
    mesh.render(C, ColorI(1, 2, 3, 0), true);
    EXPECT_TRUE(gl.calls.empty()) << "alpha 0 draws nothing";

    mesh.render(C, ColorI(1, 2, 3, 128), true);
    // The colour is set before glBegin. The 34 vertex calls are the fan's vertices, hub included.
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glColor4ub, 1, 2, 3, 128));
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glBegin, GL_TRIANGLE_FAN));
    EXPECT_EQ(gl.count(gl_entry::glVertex2f), 34u);
    const std::vector<gl_call> tex = gl.of(gl_entry::glTexCoord2f);
    ASSERT_EQ(tex.size(), 34u);
    // The first texture coordinate sent is the hub's.
    EXPECT_TRUE(tex[0].is(gl_entry::glTexCoord2f, mesh.texCoords[0].x, mesh.texCoords[0].y));
    EXPECT_EQ(gl.count(gl_entry::glBlendFunc), 0u) << "the blend mode is the caller's";

    gl.clear();
    // Passing false omits texture coordinates entirely.
    mesh.render(C, ColorI(1, 2, 3, 128), false);
    EXPECT_EQ(gl.count(gl_entry::glTexCoord2f), 0u);
}

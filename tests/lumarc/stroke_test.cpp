// Strokes: the stroke program's offsets and arc lengths, extrusion into
// triangles with texture coordinates (degenerate paths included), the cache
// by width, and drawing against the GL recorder.
#include "lumarc/canvas.h"
#include "lumarc/poly_line.h"
#include "lumarc/vector_primitive.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/path_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::gl_call;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;
using orvane::test::near;
using orvane::test::path;
using orvane::test::path_of;

namespace
{
// True only when neither coordinate is NaN or infinite.
bool finite(const vec2& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Builds an open path and extrudes it at the given width.
PolyLine stroke_of(const array<vec2>& points, float width)
{
    PolyLine line;
    line.setSource(points, false);
    line.extrudeTriangleList(width);
    return line;
}
} // namespace

// ---- The stroke program ----

TEST(StrokeProgram, AStraightRunIsOffsetByTheUnitPerpendicular)
{
    // Offsets are unit perpendiculars, here (0, -1) at both ends. Arc lengths are normalised to
    // the total length, so the ends are 0 and 1.
    const PolyLine line = stroke_of(path({vec2(0, 0), vec2(100, 0)}), 10);
    ASSERT_EQ(line.offsets.size(), 2u);
    EXPECT_TRUE(near(line.offsets[0], vec2(0, -1)));
    EXPECT_TRUE(near(line.offsets[1], vec2(0, -1)));
    EXPECT_EQ(line.arcLengths[0], 0.0f);
    EXPECT_EQ(line.arcLengths[1], 1.0f);
    EXPECT_EQ(line.cornerMarks[0], 0);
}

TEST(StrokeProgram, ARightAngleCornerIsMitredWithLengthRootTwo)
{
    // At the corner the offset is the mitre (1, -1) of length √2, which keeps both edges half the
    // width from their segments. Its arc length is 10 of 20 units, so 0.5.
    const PolyLine line = stroke_of(path({vec2(0, 0), vec2(10, 0), vec2(10, 10)}), 2);
    ASSERT_EQ(line.offsets.size(), 3u);
    EXPECT_TRUE(near(line.offsets[0], vec2(0, -1)));
    EXPECT_TRUE(near(line.offsets[1], vec2(1, -1)));
    EXPECT_TRUE(near(line.offsets[2], vec2(1, 0)));
    EXPECT_FLOAT_EQ(line.arcLengths[1], 0.5f);
}

TEST(StrokeProgram, AClosedPathMitresItsFirstCornerLikeTheOthers)
{
    RectPrimitive rect;
    rect.extent = vec2(10, 10);
    // path_of gives the rectangle as a closed path of 5 points, the first repeated at the end.
    const PolyLine line = stroke_of(path_of(rect), 2);
    ASSERT_EQ(line.offsets.size(), 5u);
    for(uint32_t i = 0; i < 5; i++)
        EXPECT_NEAR(line.offsets[i].len(), std::sqrt(2.0f), 1e-5f) << "corner " << i;
    // The first and last points are the same corner, so they get the same mitre.
    EXPECT_TRUE(near(line.offsets[0], line.offsets[4]));
    EXPECT_TRUE(near(line.offsets[0], vec2(-1, -1)));

    // Open, the same corners get straight ends.
    PolyLine open;
    open.setSource(path({vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)}), false);
    // With closed false the first point gets a straight end, the plain perpendicular of its only
    // segment.
    EXPECT_TRUE(near(open.offsets[0], vec2(0, -1)));
    // Passing true for the same four points appends the first point and mitres it like the other
    // corners.
    open.setSource(path({vec2(0, 0), vec2(10, 0), vec2(10, 10), vec2(0, 10)}), true);
    ASSERT_EQ(open.points.size(), 5u) << "closing appends the first point";
    EXPECT_TRUE(near(open.offsets[0], vec2(-1, -1)));
}

// ---- Extrusion ----

TEST(StrokeExtrusion, AStraightLineMakesTwoTrianglesWithTheirTextureCoordinates)
{
    PolyLine line;
    line.setSource(path({vec2(0, 0), vec2(100, 0)}), false);
    // A width of 10 puts each side 5 units from the path. The A side lies opposite the offset and
    // the B side along it.
    const array<vec2>& vertices = line.extrudeTriangleList(10);
    const vec2 A0(0, 5), B0(0, -5), B1(100, -5), A1(100, 5);
    const vec2 expected[6] = {A0, B0, B1, A0, B1, A1};
    // u is 0 on the A side and 1 on the B side. v is the arc length, 0 at the start and 1 at the
    // end.
    const vec2 tex[6] = {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 0), vec2(1, 1), vec2(0, 1)};
    ASSERT_EQ(vertices.size(), 6u);
    ASSERT_EQ(line.strokeTexCoords.size(), 6u);
    for(int i = 0; i < 6; i++)
    {
        EXPECT_TRUE(near(vertices[i], expected[i], 1e-4f)) << i;
        EXPECT_TRUE(near(line.strokeTexCoords[i], tex[i])) << i;
    }
}

TEST(StrokeExtrusion, EveryPathGivesSixFiniteVerticesPerSegment)
{
    RectPrimitive flat_rect;
    flat_rect.extent = vec2(10, 0);
    CirclePrimitive dot;
    StarPrimitive flat_star;
    flat_star.pointCount = 5;
    flat_star.radius = 10;
    EllipsePrimitive line_ellipse;
    line_ellipse.radii = vec2(10, 0);
    const struct
    {
        const char* what;
        array<vec2> points;
    } cases[] = {
        {"straight", path({vec2(0, 0), vec2(100, 0)})},
        {"right angle", path({vec2(0, 0), vec2(10, 0), vec2(10, 10)})},
        {"sharp corner of short segments", path({vec2(0, 0), vec2(10, 0), vec2(0, 1)})},
        {"zero-height rectangle", path_of(flat_rect)},
        {"zero-radius circle", path_of(dot)},
        {"star with inner radius 0", path_of(flat_star)},
        {"ellipse flattened to a line", path_of(line_ellipse)},
        {"spike: an exact reversal", path({vec2(0, 0), vec2(10, 0), vec2(0, 0)})},
        {"closed spike", path({vec2(0, 0), vec2(10, 0), vec2(0, 0), vec2(0, 0)})},
        {"two equal points", path({vec2(3, 3), vec2(3, 3)})},
        {"repeated point mid-path", path({vec2(0, 0), vec2(5, 0), vec2(5, 0), vec2(5, 5)})},
        {"one point", path({vec2(1, 1)})},
        {"no points", path({})},
    };
    // Width 0 is included, so zero-area extrusions must also stay finite.
    for(const auto& c : cases)
        for(float width : {0.0f, 1.0f, 25.0f})
        {
            const PolyLine line = stroke_of(c.points, width);
            // Six vertices, two triangles, for each segment. Fewer than two points gives no
            // segments and no vertices.
            const uint32_t segments = c.points.size() > 1 ? c.points.size() - 1 : 0;
            ASSERT_EQ(line.strokeVertices.size(), 6 * segments) << c.what;
            ASSERT_EQ(line.strokeTexCoords.size(), 6 * segments) << c.what;
            for(uint32_t i = 0; i < line.strokeVertices.size(); i++)
            {
                ASSERT_TRUE(finite(line.strokeVertices[i])) << c.what << ", vertex " << i << ", width " << width;
                ASSERT_TRUE(finite(line.strokeTexCoords[i])) << c.what << ", vertex " << i;
            }
            // Arc lengths stay within 0 to 1 even when a path's total length is zero.
            for(const float arc : line.arcLengths)
                ASSERT_TRUE(arc >= 0 && arc <= 1) << c.what;
        }
}

TEST(StrokeExtrusion, AReversalIsOffsetByThePerpendicularAndAPointPathHasArcLengthsZero)
{
    // At the tip the path turns from +x to -x: the offset is the new
    // direction's perpendicular on the side a straight run takes.
    const PolyLine spike = stroke_of(path({vec2(0, 0), vec2(10, 0), vec2(5, 0)}), 2);
    EXPECT_TRUE(near(spike.offsets[0], vec2(0, -1)));
    EXPECT_TRUE(near(spike.offsets[1], vec2(0, 1)));
    EXPECT_TRUE(near(spike.offsets[2], vec2(0, 1)));

    CirclePrimitive dot;
    const PolyLine point = stroke_of(path_of(dot), 2);
    // Every point of a zero-radius circle is the same, and every arc length comes out 0.
    for(const float arc : point.arcLengths)
        EXPECT_EQ(arc, 0.0f);
}

TEST(StrokeExtrusion, ASideThatWouldRunBackwardsIsPulledInTowardThePath)
{
    // At the sharp turn back the mitre is long; over the short second
    // segment one side's edge would run against the segment's direction.
    const array<vec2> points = path({vec2(0, 0), vec2(10, 0), vec2(0, 1)});
    const PolyLine line = stroke_of(points, 10);
    const vec2 p0 = points[1], p1 = points[2];
    // The unit direction of the second segment, used to check that neither side's edge runs
    // backwards.
    vec2 direction = p1 - p0;
    direction.normalize();
    // Second segment: vertices 6..11 are A0, B0, B1, A0, B1, A1.
    const vec2 A0 = line.strokeVertices[6], B0 = line.strokeVertices[7], B1 = line.strokeVertices[8],
               A1 = line.strokeVertices[11];
    // A small negative tolerance allows rounding error while rejecting an edge that reverses.
    EXPECT_GE((B1 - B0).dot(direction), -1e-4f);
    EXPECT_GE((A1 - A0).dot(direction), -1e-4f);
    // These are the u values at A0 and B0 of the second segment. A side that was pulled in has a u
    // strictly between its usual value and 0.5.
    const float uA = line.strokeTexCoords[6].x, uB = line.strokeTexCoords[7].x;
    EXPECT_TRUE((uA > 0 && uA < 0.5f) || (uB > 0.5f && uB < 1)) << "a pulled-in side's u moves toward 0.5";
}

TEST(StrokeExtrusion, TheSameWidthReusesTheExtrusionAndANewSourceNeverDoes)
{
    PolyLine line;
    line.setSource(path({vec2(0, 0), vec2(100, 0)}), false);
    line.extrudeTriangleList(10);
    // The point is changed directly, without setSource, to show whether extrusion runs again.
    line.points[1] = vec2(200, 0);
    // The same width returns the earlier extrusion, so vertex 2 (B1) is still at x = 100.
    EXPECT_TRUE(near(line.extrudeTriangleList(10)[2], vec2(100, -5), 1e-4f)) << "cached";
    // Width 12 extrudes again and sees the moved point: (200, -6).
    EXPECT_TRUE(near(line.extrudeTriangleList(12)[2], vec2(200, -6), 1e-4f)) << "a new width extrudes again";

    line.setSource(path({vec2(0, 0), vec2(0, 50)}), false);
    // setSource resets lastWidth to 0 and clears the vertices, so even a width of 0 triggers a new
    // extrusion.
    EXPECT_EQ(line.lastWidth, 0.0f);
    EXPECT_TRUE(line.strokeVertices.is_empty());
    EXPECT_EQ(line.extrudeTriangleList(0).size(), 6u) << "a new source is extruded even at the width it had";
}

// ---- Drawing ----

namespace
{
class StrokeDrawing : public ::testing::Test
{
protected:
    // Two segments, 100 units right and then 50 units down, shared by the drawing tests.
    StrokeDrawing() { line.setSource(path({vec2(0, 0), vec2(100, 0), vec2(100, 50)}), false); }

    gl_recorder gl;
    canvas C;
    PolyLine line;
};
} // namespace

TEST_F(StrokeDrawing, AnUntexturedStrokeIsTheEdgesOfItsTriangles)
{
    line.extrudeTriangleList(4);
    renderPolyLine(C, line, ColorI(10, 20, 30, 0), false);
    // A fully transparent colour returns before any GL call.
    EXPECT_TRUE(gl.calls.empty()) << "alpha 0 draws nothing";

    renderPolyLine(C, line, ColorI(10, 20, 30, 200), false);
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glColor4ub, 10, 20, 30, 200));
    // Alpha-blended, so a faded stroke shows its alpha.
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glEnable, GL_BLEND));
    EXPECT_TRUE(gl.calls[2].is(gl_entry::glBlendFunc, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_TRUE(gl.calls[3].is(gl_entry::glBegin, GL_LINES));
    EXPECT_TRUE(gl.calls.back().is(gl_entry::glEnd));
    EXPECT_EQ(C.get_blend_mode(), blend_mode_off) << "and back to off for the next draw";
    const std::vector<vec2> ends = gl.vertices();
    // 2 segments × 2 triangles × 3 edges × 2 endpoints = 24 vertices.
    ASSERT_EQ(ends.size(), 4u * 6) << "two triangles of three edges per segment";
    const array<vec2>& v = line.strokeVertices;
    // The first triangle drawn as its three edges: v0 to v1, v1 to v2, v2 to v0.
    const vec2 expected[6] = {v[0], v[1], v[1], v[2], v[2], v[0]};
    for(int i = 0; i < 6; i++)
        EXPECT_TRUE(ends[i] == expected[i]) << i;
    EXPECT_EQ(C.get_color().a, 200) << "through the canvas's colour";
}

TEST_F(StrokeDrawing, ATexturedStrokeIsAlphaBlendedTrianglesWithAlongOrTransformedCoordinates)
{
    line.extrudeTriangleList(4);
    // Scale (0.5, 0.25), then translate (1, 2), for the transformed texture coordinates.
    const Matrix2D transform = Matrix2D::fromScaleTranslate(vec2(0.5f, 0.25f), vec2(1, 2));
    for(bool along : {true, false})
    {
        gl.clear();
        renderPolyLine(C, line, ColorI(1, 2, 3, 4), transform, along);
        // The first five calls must come in this order: colour, texture environment, blend enable
        // and blend function before the triangles begin.
        const std::vector<std::string> head = {"glColor4ub", "glTexEnvi", "glEnable", "glBlendFunc", "glBegin"};
        const std::vector<std::string> names = gl.names();
        EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 5), head) << "along " << along;
        EXPECT_TRUE(gl.of(gl_entry::glBegin)[0].is(gl_entry::glBegin, GL_TRIANGLES));
        // GL_MODULATE multiplies the texture by the stroke colour.
        EXPECT_TRUE(gl.of(gl_entry::glTexEnvi)[0].is(gl_entry::glTexEnvi, GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE,
                                                      GL_MODULATE));
        const std::vector<gl_call> tex = gl.of(gl_entry::glTexCoord2f);
        ASSERT_EQ(tex.size(), line.strokeVertices.size());
        for(uint32_t k = 0; k < tex.size(); k++)
        {
            // With along true, the extrusion's own coordinates are used. Otherwise each vertex is
            // mapped through the transform.
            const vec2 expected = along ? line.strokeTexCoords[k] : transform * line.strokeVertices[k];
            ASSERT_TRUE(tex[k].is(gl_entry::glTexCoord2f, expected.x, expected.y)) << tex[k].text();
        }
        EXPECT_EQ(C.get_blend_mode(), blend_mode_off) << "blending off again for the next draw";
    }
    gl.clear();
    // The textured form also draws nothing at alpha 0.
    renderPolyLine(C, line, ColorI(1, 2, 3, 0), transform, true);
    EXPECT_TRUE(gl.calls.empty());
}

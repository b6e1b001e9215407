// The outline band and the fill derived from a wall mesh: vertex pairs per
// loop position, one quad per segment, the pulled-in side at sharp concave
// corners, beams, and the fill's renumbering.
#include "lumarc/polytron_outline.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace
{
// A vertex with texture coordinates and a depth, as the canvas's records have.
struct TexturedVertex
{
    float x = 0, y = 0, z = 0, s = 0, t = 0;
};
} // namespace

namespace orvane
{
template <>
struct polytron_vertex<TexturedVertex>
{
    static void set_position(TexturedVertex& v, const vec2& p)
    {
        v.x = p.x;
        v.y = p.y;
    }
    static void set_tex_coords(TexturedVertex& v, float s, float t)
    {
        v.s = s;
        v.t = t;
    }
    static vec2 position(const TexturedVertex& v) { return vec2(v.x, v.y); }
};
} // namespace orvane

namespace
{

polytron squareMesh()
{
    polytron mesh;
    const vec2 square[] = {vec2(0, 0), vec2(100, 0), vec2(100, 100), vec2(0, 100)};
    mesh.convex_poly(square, 4, true);
    return mesh;
}

std::vector<uint32_t> quadsOf(const polytron_outline<TexturedVertex>& band)
{
    return std::vector<uint32_t>(&band.indices[0], &band.indices[0] + band.indices.size());
}

TEST(PolytronOutline, GlowWidthsPutOneSideOnTheLoopAndTheOtherAlongTheCorners)
{
    const polytron mesh = squareMesh();
    polytron_outline<TexturedVertex> band;
    band.set(mesh, 0, 25);
    ASSERT_EQ(band.beams.size(), 1u);
    EXPECT_EQ(band.verts.size(), 10u);
    const polytron::primitive& loop = mesh.prims[0];
    for(uint32_t j = 0; j < 5; j++)
    {
        const vec2 p = mesh.verts[mesh.indices[loop.first + j]];
        const vec2 c = mesh.props[loop.first + j].corner;
        EXPECT_EQ(band.verts[2 * j].x, p.x);
        EXPECT_EQ(band.verts[2 * j].y, p.y);
        EXPECT_EQ(band.verts[2 * j].s, 0.0f);
        EXPECT_FLOAT_EQ(band.verts[2 * j + 1].x, p.x + 25 * c.x);
        EXPECT_FLOAT_EQ(band.verts[2 * j + 1].y, p.y + 25 * c.y);
        EXPECT_EQ(band.verts[2 * j + 1].s, 1.0f);
        EXPECT_EQ(band.verts[2 * j + 1].t, mesh.props[loop.first + j].u);
    }
    EXPECT_EQ(quadsOf(band), (std::vector<uint32_t>{0, 1, 3, 2, 2, 3, 5, 4, 4, 5, 7, 6, 6, 7, 9, 8}));
    EXPECT_EQ(band.beams[0].index_count, 16u);
    EXPECT_EQ(band.beams[0].vertex_count, 10u);
    EXPECT_FLOAT_EQ(band.beams[0].length, 400.0f);
    EXPECT_EQ(band.width_neg, 0.0f);
    EXPECT_EQ(band.width_pos, 25.0f);
}

TEST(PolytronOutline, BothWidthsZeroLeaveTheBandEmpty)
{
    polytron_outline<TexturedVertex> band;
    band.set(squareMesh(), 0, 25);
    band.set(squareMesh(), 0, 0);
    EXPECT_EQ(band.verts.size(), 0u);
    EXPECT_EQ(band.indices.size(), 0u);
    EXPECT_EQ(band.beams.size(), 0u);
}

TEST(PolytronOutline, AZeroLengthLoopGivesCoincidentPairsAndOneFlatQuad)
{
    // The void rectangle's one-point loop in a mesh.
    poly_tree tree;
    const vec2 frame[] = {vec2(-10, -10), vec2(20, -10), vec2(20, 20), vec2(-10, 20)};
    tree.add_vertices(frame, 4);
    const unsigned rectangle[] = {0, 1, 2, 3, 0};
    tree.add_indexed_poly(rectangle, 5, 0);
    polytron mesh;
    mesh.poly_tree(tree);
    polytron_outline<TexturedVertex> band;
    band.set(mesh, 0, 25);
    ASSERT_EQ(band.beams.size(), 2u);
    const auto& point = band.beams[1];
    EXPECT_EQ(point.vertex_count, 4u);
    EXPECT_EQ(point.index_count, 4u);
    const TexturedVertex* v = &band.verts[point.vertex_start];
    EXPECT_TRUE(v[0].x == v[2].x && v[0].y == v[2].y && v[1].x == v[3].x && v[1].y == v[3].y);
}

TEST(PolytronOutline, TheFoldingSideOfASegmentAtASharpTurnIsPulledIn)
{
    // An open path that turns back sharply: both segments are short against
    // the mitre at the turn, so the side inside the turn runs backward.
    for(const float turn : {1.0f, -1.0f})
    {
        polytron mesh;
        const vec2 path[] = {vec2(0, 0), vec2(10, 0), vec2(0, turn)};
        mesh.convex_poly(path, 3, false);
        polytron_outline<TexturedVertex> band;
        band.set(mesh, 5, 5);
        ASSERT_EQ(band.beams.size(), 1u);
        EXPECT_EQ(band.beams[0].vertex_count, 6u + 2u * 2u);
        const std::vector<uint32_t> quads = quadsOf(band);
        const uint32_t f = mesh.prims[0].first;
        if(turn > 0) // the + side folds: quads (v, n, n + 1, v + 2), s in (0.5, 1)
        {
            EXPECT_EQ(quads, (std::vector<uint32_t>{0, 6, 7, 2, 2, 8, 9, 4}));
            EXPECT_GT(band.verts[6].s, 0.5f);
            EXPECT_LT(band.verts[6].s, 1.0f);
        }
        else // the - side folds: quads (n, v + 1, v + 3, n + 1), s in (0, 0.5)
        {
            EXPECT_EQ(quads, (std::vector<uint32_t>{6, 1, 3, 7, 8, 3, 5, 9}));
            EXPECT_GT(band.verts[6].s, 0.0f);
            EXPECT_LT(band.verts[6].s, 0.5f);
        }
        EXPECT_EQ(band.verts[6].s, band.verts[7].s);
        EXPECT_EQ(band.verts[6].t, mesh.props[f].u);
        EXPECT_EQ(band.verts[7].t, mesh.props[f + 1].u);
    }
}

TEST(PolytronOutline, ASegmentWhoseSidesBothRunBackwardGetsNoQuadButKeepsItsVertices)
{
    // A negative width on the - side puts both sides beyond the turn.
    polytron mesh;
    const vec2 path[] = {vec2(0, 0), vec2(10, 0), vec2(0, 1)};
    mesh.convex_poly(path, 3, false);
    polytron_outline<TexturedVertex> band;
    band.set(mesh, -5, 5);
    ASSERT_EQ(band.beams.size(), 1u);
    EXPECT_EQ(band.beams[0].index_count, 0u);
    EXPECT_EQ(band.beams[0].vertex_count, 6u);
}

TEST(PolytronOutline, Vec2BandsWritePositionsOnly)
{
    // The square's corner offset at (0, 0) is (1, 1), into the square.
    polytron_outline<vec2> band;
    band.set(squareMesh(), 10, 10);
    ASSERT_EQ(band.verts.size(), 10u);
    EXPECT_FLOAT_EQ(band.verts[0].x, -10.0f);
    EXPECT_FLOAT_EQ(band.verts[0].y, -10.0f);
    EXPECT_FLOAT_EQ(band.verts[1].x, 10.0f);
    EXPECT_FLOAT_EQ(band.verts[1].y, 10.0f);
}

TEST(PolytronFill, RenumbersPointsByFirstUseAndDropsUnusedOnes)
{
    polytron mesh;
    for(int i = 0; i < 10; i++)
        mesh.verts.push_back(vec2(float(i), float(2 * i)));
    const uint32_t list[] = {7, 3, 7, 9, 3, 7};
    for(uint32_t i : list)
        mesh.indices.push_back(i);
    mesh.tri_prim = polytron::primitive{0, 6, 0.0f};
    polytron_fill<TexturedVertex> fill;
    fill.set(mesh);
    ASSERT_EQ(fill.verts.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(&fill.indices[0], &fill.indices[0] + 6),
              (std::vector<uint32_t>{0, 1, 0, 2, 1, 0}));
    EXPECT_EQ(fill.verts[0].x, 7.0f);
    EXPECT_EQ(fill.verts[1].y, 6.0f);
    EXPECT_EQ(fill.verts[2].x, 9.0f);
    EXPECT_EQ(fill.verts[2].z, 0.0f);
    EXPECT_EQ(fill.verts[2].s, 0.0f);
}

} // namespace

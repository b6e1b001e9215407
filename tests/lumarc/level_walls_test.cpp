// A level's walls on a client, from the barrier and void records to the wall
// mesh: the polygons each kind of record adds, and for six small levels the
// solid region the mesh's triangles cover, judged point by point against the
// walls and voids themselves.
#include "lumarc/level_walls.h"
#include "tests/decomposition/polygon_harness.h"
#include "tests/support/log_lines.h"
#include "tests/lumarc/path_support.h"
#include "tests/lumarc/wall_coverage.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvane;
using test_support::channel_messages;
using orvane::test::path;

namespace
{
// Widens to double vectors so the decomposition tests' helper can be used.
double distanceToSegment(const vec2& p, const vec2& a, const vec2& b)
{
    return decomposition_test::distanceToSegment(glm::dvec2(p.x, p.y), glm::dvec2(a.x, a.y), glm::dvec2(b.x, b.y));
}

// The oracle's answer for one point: solid, empty, or too near a border to say.
enum class Expect
{
    solid,
    empty,
    // Points near a border, where rounding could decide either way, are skipped rather than
    // judged.
    unsure
};

// Samples a grid over the box and checks every point the oracle is sure of:
// covered once when solid, never when empty.
void checkRegion(const polytron& mesh, const Rect& box, const std::function<Expect(const vec2&)>& oracle,
                 size_t& judged)
{
    // 61 × 61 = 3721 samples. The offsets 0.37 and 0.61 keep samples off the round coordinates
    // that the test walls lie on.
    const int steps = 60;
    for(int i = 0; i <= steps; i++)
    {
        for(int j = 0; j <= steps; j++)
        {
            const vec2 p(box.min.x + (box.max.x - box.min.x) * (i + 0.37f) / steps,
                         box.min.y + (box.max.y - box.min.y) * (j + 0.61f) / steps);
            const Expect expect = oracle(p);
            if(expect == Expect::unsure)
                continue;
            judged++;
            // Solid needs a count of exactly 1, so overlapping triangles fail as surely as a hole.
            // ASSERT stops at the first wrong point.
            ASSERT_EQ(orvane::test::wall_coverage(mesh, p), expect == Expect::solid ? 1 : 0) << "at " << p.x << ", " << p.y;
        }
    }
}

// Strict tests against a box shrunk by the margin. A point within the margin of an edge is in
// neither this box nor the grown one below, so oracles call it unsure.
bool insideBox(const vec2& p, float x0, float y0, float x1, float y1, float margin)
{
    return p.x > x0 + margin && p.x < x1 - margin && p.y > y0 + margin && p.y < y1 - margin;
}

bool outsideBox(const vec2& p, float x0, float y0, float x1, float y1, float margin)
{
    return p.x < x0 - margin || p.x > x1 + margin || p.y < y0 - margin || p.y > y1 + margin;
}

class LevelWalls : public testing::Test
{
protected:
    // Built as a member so it is in place for every test in the fixture.
    decomposition_test::QuietDecomposition quiet{decomposition_test::QuietDecomposition::ProgressOnly};
    level_walls walls;
    // Each test needs a minimum count, so an oracle that is unsure almost everywhere cannot pass
    // by judging nothing.
    size_t judged = 0;
};

TEST_F(LevelWalls, AVoidAddsTheVoidRectangleOnceAndCutsItsOutlineOutOfIt)
{
    // A width of -1 makes the outline a void. This closed square takes 5 indices, after the
    // rectangle's loop.
    walls.add_barrier(path({vec2(0, 0), vec2(0, 100), vec2(100, 100), vec2(100, 0), vec2(0, 0)}), -1);
    // An open outline as a void is closed by repeating its first point, giving 4 indices.
    walls.add_barrier(path({vec2(300, 0), vec2(400, 0), vec2(400, 100)}), -1);
    EXPECT_TRUE(walls.has_voids);
    ASSERT_EQ(walls.tree.polys.size(), 3u);
    // The rectangle's four corners come first, as indices 0..3, in the reverse order of its first
    // placement.
    EXPECT_EQ(walls.tree.polys[0], (std::vector<int32_t>{0, 3, 2, 1, 0}));
    EXPECT_EQ(walls.tree.polys[1].size(), 5u);
    EXPECT_EQ(walls.tree.polys[2].size(), 4u); // closed by its first point
    // The rectangle winds +1 once placed, the voids -1.
    walls.place_void_rectangle();
    EXPECT_GT(decomposition::signedLoopArea(walls.tree.verts, walls.tree.polys[0]), 0.0);
    for(size_t j = 1; j < 3; j++)
        EXPECT_LT(decomposition::signedLoopArea(walls.tree.verts, walls.tree.polys[j]), 0.0);
    // clear drops the voids flag as well as the geometry.
    walls.clear();
    EXPECT_FALSE(walls.has_voids);
    EXPECT_TRUE(walls.tree.verts.empty());
}

TEST_F(LevelWalls, AClosedWallGrowsOutwardByHalfItsWidth)
{
    // Width 40 grows the square by 20 on each side: centre 50, half-side 50 + 20 = 70 on both axes
    // at each corner.
    walls.add_barrier(path({vec2(0, 0), vec2(100, 0), vec2(100, 100), vec2(0, 100), vec2(0, 0)}), 40);
    ASSERT_EQ(walls.tree.polys.size(), 1u);
    const std::vector<int32_t>& loop = walls.tree.polys[0];
    ASSERT_EQ(loop.size(), 5u);
    EXPECT_EQ(loop.front(), loop.back());
    for(size_t k = 0; k < 4; k++)
    {
        const glm::dvec2 p = walls.tree.verts[size_t(loop[k])];
        EXPECT_NEAR(std::abs(p.x - 50), 70, 1e-3);
        EXPECT_NEAR(std::abs(p.y - 50), 70, 1e-3);
    }
}

TEST_F(LevelWalls, OutlinesWithoutAreaAddNothing)
{
    // Captures the lines logged on the "level_geometry" channel, so each case can count its
    // refusal message.
    channel_messages faults("level_geometry");
    struct Case
    {
        const char* name;
        array<vec2> points;
        float width;
        // The distinct point count that the refusal message must name.
        uint32_t distinct;
    };
    const Case cases[] = {
        {"a closed wall of two equal points", path({vec2(5, 5), vec2(5, 5)}), 40, 1},
        {"a closed wall there and back", path({vec2(0, 0), vec2(100, 0), vec2(0, 0)}), 40, 2},
        {"a closed wall of repeated points", path({vec2(0, 0), vec2(9, 0), vec2(9, 0), vec2(0, 0)}), 40, 2},
        {"a void there and back", path({vec2(0, 0), vec2(100, 0), vec2(0, 0)}), -1, 2},
        {"a void of one point", path({vec2(2, 2), vec2(2, 2), vec2(2, 2)}), -1, 1},
        {"an open wall of one point", path({vec2(1, 1), vec2(1, 1), vec2(1, 1)}), 40, 1},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of 1 belongs to that case alone.
        faults.lines.clear();
        walls.add_barrier(c.points, c.width);
        EXPECT_TRUE(walls.tree.polys.empty());
        EXPECT_TRUE(walls.tree.verts.empty());
        EXPECT_FALSE(walls.has_voids);
        EXPECT_EQ(faults.count("A wall or void outline of " + std::to_string(c.distinct) +
                               " distinct points has no area; it is not added"),
                  1u);
    }
    // A single point adds nothing; no message is checked for it.
    walls.add_barrier(path({vec2(5, 5)}), 40);
    EXPECT_TRUE(walls.tree.polys.empty());
}

TEST_F(LevelWalls, RepeatedNeighbouringPointsAreDropped)
{
    // The repeated (100, 0) is dropped, so the vertices match the plain square's one for one.
    walls.add_barrier(path({vec2(0, 0), vec2(100, 0), vec2(100, 0), vec2(100, 100), vec2(0, 100), vec2(0, 0)}),
                      40);
    level_walls plain;
    plain.add_barrier(path({vec2(0, 0), vec2(100, 0), vec2(100, 100), vec2(0, 100), vec2(0, 0)}), 40);
    ASSERT_EQ(walls.tree.verts.size(), plain.tree.verts.size());
    for(size_t i = 0; i < plain.tree.verts.size(); i++)
        EXPECT_EQ(walls.tree.verts[i], plain.tree.verts[i]);
}

TEST_F(LevelWalls, AnOpenZigZagWallIsOneSimplePolygonAlongOneSideAndBack)
{
    // Four points, walked out along one side and back along the other, give 8 loop entries.
    walls.add_barrier(path({vec2(0, 0), vec2(200, 100), vec2(400, 0), vec2(600, 100)}), 40);
    ASSERT_EQ(walls.tree.polys.size(), 1u);
    const std::vector<int32_t>& loop = walls.tree.polys[0];
    EXPECT_EQ(loop.size(), 8u);
    const size_t n = loop.size();
    // Checks every pair of edges that are not neighbours; j starts at i + 2 to skip the next edge.
    for(size_t i = 0; i < n; i++)
        for(size_t j = i + 2; j < n; j++)
        {
            // The first and last edges meet where the loop wraps around, so they are neighbours
            // too.
            if(i == 0 && j == n - 1)
                continue;
            const auto& v = walls.tree.verts;
            EXPECT_FALSE(decomposition_test::segmentsCrossProperly(v[size_t(loop[i])], v[size_t(loop[(i + 1) % n])],
                                                                   v[size_t(loop[j])], v[size_t(loop[(j + 1) % n])], 1e-9));
        }
}

TEST_F(LevelWalls, VoidsOnly)
{
    // A closed void square, and below an open four-point void that is closed on its own.
    walls.add_barrier(path({vec2(0, 0), vec2(0, 400), vec2(400, 400), vec2(400, 0), vec2(0, 0)}), -1);
    walls.add_barrier(path({vec2(600, 100), vec2(900, 100), vec2(900, 300), vec2(600, 300)}), -1);
    walls.build_mesh();
    // The rectangle reaches 1060 and 795 past the voids.
    EXPECT_EQ(walls.tree.verts[0], glm::dvec2(-1060, -795));
    EXPECT_EQ(walls.tree.verts[2], glm::dvec2(1960, 1195));
    // The sample box reaches past the rectangle so the empty outside is judged too.
    checkRegion(walls.mesh, Rect(vec2(-1200, -900), vec2(2100, 1300)), [](const vec2& p) {
        if(outsideBox(p, -1060, -795, 1960, 1195, 1) || insideBox(p, 0, 0, 400, 400, 1) ||
           insideBox(p, 600, 100, 900, 300, 1))
            return Expect::empty;
        if(insideBox(p, -1060, -795, 1960, 1195, 1) && outsideBox(p, 0, 0, 400, 400, 1) &&
           outsideBox(p, 600, 100, 900, 300, 1))
            return Expect::solid;
        return Expect::unsure;
    }, judged);
    EXPECT_GT(judged, 3000u);
}

TEST_F(LevelWalls, OverlappingClosedWalls)
{
    // Width 20 grows each square by 10, to -10..310 and 190..510; their overlap must still be
    // covered once.
    walls.add_barrier(path({vec2(0, 0), vec2(300, 0), vec2(300, 300), vec2(0, 300), vec2(0, 0)}), 20);
    walls.add_barrier(path({vec2(200, 200), vec2(200, 500), vec2(500, 500), vec2(500, 200), vec2(200, 200)}), 20);
    walls.build_mesh();
    // With no void there is no rectangle; only the grown walls are solid.
    EXPECT_FALSE(walls.has_voids);
    checkRegion(walls.mesh, Rect(vec2(-50, -50), vec2(550, 550)), [](const vec2& p) {
        if(insideBox(p, -10, -10, 310, 310, 1) || insideBox(p, 190, 190, 510, 510, 1))
            return Expect::solid;
        if(outsideBox(p, -10, -10, 310, 310, 1) && outsideBox(p, 190, 190, 510, 510, 1))
            return Expect::empty;
        return Expect::unsure;
    }, judged);
    EXPECT_GT(judged, 3000u);
}

TEST_F(LevelWalls, OpenZigZagWalls)
{
    const array<vec2> first = path({vec2(0, 0), vec2(200, 100), vec2(400, 0), vec2(600, 100)});
    const array<vec2> second = path({vec2(100, 200), vec2(300, -100), vec2(500, 200)});
    walls.add_barrier(first, 40);
    walls.add_barrier(second, 30);
    walls.build_mesh();
    // inside means p is within half − 1 of some segment and projects onto its middle 96%. far
    // means p is more than 3 × half from every segment. Ends and joints are thus left unsure.
    auto near = [](const array<vec2>& line, const vec2& p, float half, bool& inside, bool& far) {
        for(uint32_t i = 0; i + 1 < line.size(); i++)
        {
            const vec2 d = line[i + 1] - line[i];
            const float t = (p - line[i]).dot(d) / d.lenSquared();
            const double distance = distanceToSegment(p, line[i], line[i + 1]);
            inside = inside || (t > 0.02f && t < 0.98f && distance < half - 1);
            far = far && distance > 3 * half;
        }
    };
    checkRegion(walls.mesh, Rect(vec2(-100, -200), vec2(700, 300)), [&](const vec2& p) {
        bool inside = false, far = true;
        // Half of each wall's width: 40 gives 20, and 30 gives 15.
        near(first, p, 20, inside, far);
        near(second, p, 15, inside, far);
        return inside ? Expect::solid : far ? Expect::empty : Expect::unsure;
    }, judged);
    EXPECT_GT(judged, 2000u);
}

TEST_F(LevelWalls, AWallCrossingAVoidCorner)
{
    // Only a void without a wall is open: the part of this wall over the void
    // stands in it, and the part that runs on into the rock stays rock.
    walls.add_barrier(path({vec2(0, 0), vec2(0, 400), vec2(400, 400), vec2(400, 0)}), -1);
    // The wall square grows by 20, to 280..620.
    walls.add_barrier(path({vec2(300, 300), vec2(600, 300), vec2(600, 600), vec2(300, 600), vec2(300, 300)}), 40);
    walls.build_mesh();
    checkRegion(walls.mesh, Rect(vec2(-1100, -900), vec2(1800, 1500)), [](const vec2& p) {
        // The rectangle's far edges lie 1060 and 795 past the grown wall's 620, at 1680 and 1415,
        // rather than past the void's 400.
        if(outsideBox(p, -1060, -795, 1680, 1415, 1))
            return Expect::empty;
        const bool inWall = insideBox(p, 280, 280, 620, 620, 1), outWall = outsideBox(p, 280, 280, 620, 620, 1);
        const bool inVoid = insideBox(p, 0, 0, 400, 400, 1), outVoid = outsideBox(p, 0, 0, 400, 400, 1);
        if(!insideBox(p, -1060, -795, 1680, 1415, 1) || (!inWall && !outWall) || (!inVoid && !outVoid))
            return Expect::unsure;
        // Solid in the wall or outside the void; empty only inside the void and outside the wall.
        return inWall || outVoid ? Expect::solid : Expect::empty;
    }, judged);
    EXPECT_GT(judged, 3000u);
}

// Where a strip of half-width `half` with flat ends along a -> b puts p:
// inside by `margin`, outside by `margin`, or neither.
Expect stripAt(const vec2& p, const vec2& a, const vec2& b, float half, float margin)
{
    const vec2 d = b - a;
    // t is the projection along a -> b; along turns it into a signed length from a.
    const float t = (p - a).dot(d) / d.lenSquared();
    const float along = t * d.len(), length = d.len();
    const double across = distanceToSegment(p, a, b);
    // across is measured to the segment, so it equals the perpendicular distance only where along
    // is within the length; points near the ends are unsure anyway.
    if(along > margin && along < length - margin && across < half - margin)
        return Expect::solid;
    if(along < -margin || along > length + margin || across > half + margin)
        return Expect::empty;
    return Expect::unsure;
}

TEST_F(LevelWalls, WallsMeetingAtSharedPointsTriangulateWithoutARefusal)
{
    // A square arena with a wall strip ending on its edge, a ledge whose outer
    // face lies on the edge, three strips from one point, and two blocks side
    // by side whose grown edges run along one line.
    channel_messages faults("level_geometry");
    struct Strip
    {
        vec2 a, b;
    };
    // The first strip ends on the arena's edge at y 0. The second, at y 2028 with half-width 20,
    // has its outer face on y 2048. The last three start from one point.
    const Strip strips[] = {{vec2(512, 0), vec2(512, 1024)},     {vec2(256, 2028), vec2(768, 2028)},
                            {vec2(1024, 1024), vec2(1536, 1024)}, {vec2(1024, 1024), vec2(1024, 1536)},
                            {vec2(1024, 1024), vec2(1536, 1536)}};
    walls.add_barrier(path({vec2(0, 0), vec2(2048, 0), vec2(2048, 2048), vec2(0, 2048), vec2(0, 0)}), -1);
    for(const Strip& strip : strips)
        walls.add_barrier(path({strip.a, strip.b}), 40);
    walls.add_barrier(path({vec2(1280, 256), vec2(1536, 256), vec2(1536, 512), vec2(1280, 512), vec2(1280, 256)}), 40);
    // The two blocks share the edge x 1536, so their grown top and bottom edges run along y 236
    // and y 532.
    walls.add_barrier(path({vec2(1536, 256), vec2(1792, 256), vec2(1792, 512), vec2(1536, 512), vec2(1536, 256)}), 40);
    walls.build_mesh();
    // An empty channel means no outline or triangulation was refused.
    EXPECT_TRUE(faults.lines.empty()) << faults.lines.front();

    checkRegion(walls.mesh, Rect(vec2(-300, -300), vec2(2348, 2348)), [&](const vec2& p) {
        // The void rectangle reaches more than 300 past the arena, so the whole sampled band
        // outside it is solid.
        if(outsideBox(p, 0, 0, 2048, 2048, 1))
            return Expect::solid;
        if(!insideBox(p, 0, 0, 2048, 2048, 1))
            return Expect::unsure;
        // The two blocks grown by 20 make one box: 1260..1812 by 236..532.
        Expect expect = insideBox(p, 1260, 236, 1812, 532, 1) ? Expect::solid
                        : outsideBox(p, 1260, 236, 1812, 532, 1) ? Expect::empty
                                                                  : Expect::unsure;
        for(const Strip& strip : strips)
        {
            const Expect here = stripAt(p, strip.a, strip.b, 20, 1);
            // Solid from any strip or the blocks wins. Otherwise one unsure strip makes the point
            // unsure, and a point is empty only when every source says so.
            if(here == Expect::solid || expect == Expect::solid)
                expect = Expect::solid;
            else if(here == Expect::unsure)
                expect = Expect::unsure;
        }
        return expect;
    }, judged);
    EXPECT_GT(judged, 3000u);
}

TEST_F(LevelWalls, NoWallsGiveAnEmptyMesh)
{
    walls.build_mesh();
    EXPECT_EQ(walls.mesh.tri_prim.vertex_count, 0u);
    EXPECT_EQ(walls.mesh.prims.size(), 0u);
    // Building a second time on an empty level still leaves no vertices.
    walls.build_mesh();
    EXPECT_EQ(walls.mesh.verts.size(), 0u);
}

} // namespace

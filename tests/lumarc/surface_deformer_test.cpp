// The surface deformer's grid and effects on the CPU, and its drawing calls
// against the GL recorder.
#include "lumarc/canvas.h"
#include "lumarc/surface_deformer.h"
#include "tests/lumarc/gl_recorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvane;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;

namespace
{
// The vertex array is row-major, one row of getGridWidth() vertices after another. On the
// 80-column grid of an 800 x 600 screen, vertex (10, 10) is element 810.
const RenderVertex3T& vertex_at(const SurfaceDeformer& deformer, uint32_t column, uint32_t row)
{
    return deformer.getVertices()[row * deformer.getGridWidth() + column];
}

// Grid place of a vertex.
vec2 place_of(const SurfaceDeformer& deformer, uint32_t column, uint32_t row)
{
    // Column and row become fractions from 0 to 1, with the last column and row landing exactly on
    // 1. On an 80 x 60 grid, vertex (40, 30) is at (40/79, 30/59). The grid is never narrower than
    // 2 vertices either way, so the divisors are never zero.
    return vec2(float(column) / float(deformer.getGridWidth() - 1), float(row) / float(deformer.getGridHeight() - 1));
}

// The texture coordinate a vertex has with no effect.
vec2 undisturbed_tex(const SurfaceDeformer& deformer, uint32_t column, uint32_t row)
{
    // Texture x follows the place, but texture y is flipped because texture rows count upward. Row
    // 0, the top of the screen, therefore reads the texture's top at scale.y.
    const vec2 place = place_of(deformer, column, row);
    const vec2 scale = deformer.getTexScale();
    return vec2(place.x * scale.x, (1 - place.y) * scale.y);
}

::testing::AssertionResult undisturbed(const SurfaceDeformer& deformer, uint32_t column, uint32_t row)
{
    const RenderVertex3T& v = vertex_at(deformer, column, row);
    const vec2 place = place_of(deformer, column, row);
    const vec2 tex = undisturbed_tex(deformer, column, row);
    // The tolerance grows with the texture scale. At 800 texels, 1e-6 allows 0.0008, which absorbs
    // float rounding of coordinates given in texels. At a scale of 1 it stays a plain 1e-6.
    const float scale = std::max(deformer.getTexScale().x, deformer.getTexScale().y);
    // Position must match exactly, since an undisturbed vertex keeps its place unchanged. Texture
    // coordinates only need to fall within the tolerance.
    if(v.pos.x == place.x && v.pos.y == place.y && v.pos.z == 0 && std::fabs(v.tex.x - tex.x) <= 1e-6f * scale &&
       std::fabs(v.tex.y - tex.y) <= 1e-6f * scale)
        return ::testing::AssertionSuccess();
    // The message carries the actual position and texture coordinate, so a failing loop names the
    // first vertex that moved.
    return ::testing::AssertionFailure() << "vertex (" << column << ", " << row << ") at (" << v.pos.x << ", "
                                         << v.pos.y << ", " << v.pos.z << ") tex (" << v.tex.x << ", " << v.tex.y
                                         << "), expected tex (" << tex.x << ", " << tex.y << ")";
}
} // namespace

// ---- The grid ----

TEST(SurfaceDeformerGrid, TheScreenExtentSetsTheGridAndTheTextureScale)
{
    // Columns are the screen width over 10 and rows the height over 10, both truncated and raised
    // to at least 2. For example, 1024 x 512 gives 102 x 51, and 15 gives 1, raised to 2. The
    // texture scale is the screen size, except at 1024 x 512, where it is (1, 1).
    const struct
    {
        unsigned width, height;
        uint32_t columns, rows;
        vec2 tex_scale;
    } cases[] = {
        {1600, 1200, 160, 120, vec2(1600, 1200)},
        {1024, 512, 102, 51, vec2(1, 1)},
        {800, 600, 80, 60, vec2(800, 600)},
        {1200, 900, 120, 90, vec2(1200, 900)},
        // Fewer than 20 pixels wide, or rows rounding to 0 or 1: 2 of each at least.
        {15, 11, 2, 2, vec2(15, 11)},
        {1, 1, 2, 2, vec2(1, 1)},
        {200, 5, 20, 2, vec2(200, 5)},
        {5, 5000, 2, 2, vec2(5, 5000)},
        {0, 600, 2, 2, vec2(0, 600)},
    };
    for(const auto& c : cases)
    {
        SurfaceDeformer deformer;
        deformer.updateScreenExtent(c.width, c.height);
        EXPECT_EQ(deformer.getGridWidth(), c.columns) << c.width << " x " << c.height;
        EXPECT_EQ(deformer.getGridHeight(), c.rows) << c.width << " x " << c.height;
        EXPECT_TRUE(deformer.getTexScale() == c.tex_scale) << c.width << " x " << c.height;
        EXPECT_EQ(deformer.getVertices().size(), c.columns * c.rows);
        // Each cell between four neighbouring vertices takes 6 indices, two triangles of 3.
        EXPECT_EQ(deformer.getIndices().size(), (c.columns - 1) * (c.rows - 1) * 6);
    }
    SurfaceDeformer big;
    big.updateScreenExtent(1600, 1200);
    // 160 x 120 vertices. The indices are 159 x 119 cells x 6 = 113526.
    EXPECT_EQ(big.getVertices().size(), 19200u);
    EXPECT_EQ(big.getIndices().size(), 113526u);
}

TEST(SurfaceDeformerGrid, EveryVertexStartsAtItsGridPlaceShowingItsOwnTexel)
{
    // 1024 x 512 is the extent with a unit texture scale, so this loop checks unit coordinates as
    // well as scaled ones.
    for(unsigned width : {800u, 1024u})
    {
        SurfaceDeformer deformer;
        deformer.updateScreenExtent(width, 512);
        for(uint32_t row = 0; row < deformer.getGridHeight(); row++)
            for(uint32_t column = 0; column < deformer.getGridWidth(); column++)
                ASSERT_TRUE(undisturbed(deformer, column, row));
        // The top-left vertex reads texture coordinate (0, scale.y), the texture's top row.
        EXPECT_TRUE(vertex_at(deformer, 0, 0).tex == vec2(0, deformer.getTexScale().y)) << "top-left: texture top";
        // An update with no effects leaves every vertex as it was built.
        deformer.update(0.01f);
        for(uint32_t row = 0; row < deformer.getGridHeight(); row++)
            for(uint32_t column = 0; column < deformer.getGridWidth(); column++)
                ASSERT_TRUE(undisturbed(deformer, column, row)) << "after an update without effects";
    }
}

TEST(SurfaceDeformerGrid, EachCellIsTwoTrianglesOfItsFourCorners)
{
    SurfaceDeformer deformer;
    // Three columns by two rows: vertices 0, 1 and 2 on the top row, and 3, 4 and 5 below them.
    deformer.init(3, 2);
    // The first cell's corners are 0, 1, 3 and 4, drawn as triangles (0, 1, 3) and (3, 1, 4). The
    // second cell is (1, 2, 4) and (4, 2, 5).
    const uint32_t expected[] = {0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5};
    ASSERT_EQ(deformer.getIndices().size(), 12u);
    for(uint32_t i = 0; i < 12; i++)
        EXPECT_EQ(deformer.getIndices()[i], expected[i]) << i;
    // Sizes below 2, including negative ones, are raised to 2.
    deformer.init(-5, 1);
    EXPECT_EQ(deformer.getGridWidth(), 2u);
    EXPECT_EQ(deformer.getGridHeight(), 2u);
}

TEST(SurfaceDeformerGrid, TheSameExtentAgainRebuildsNothing)
{
    SurfaceDeformer deformer;
    deformer.updateScreenExtent(800, 600);
    deformer.addScreenTeleport();
    deformer.update(0.1f);
    // Vertex (10, 10) is inside the whole-screen ripple, so its depth is nonzero after a tenth of
    // a second.
    const float rippled = vertex_at(deformer, 10, 10).pos.z;
    ASSERT_NE(rippled, 0.0f);
    // An unchanged extent keeps the existing vertices, and with them the ripple's depth.
    deformer.updateScreenExtent(800, 600);
    EXPECT_EQ(vertex_at(deformer, 10, 10).pos.z, rippled) << "not rebuilt";
    // A different extent builds a new grid, so the vertex starts flat again.
    deformer.updateScreenExtent(640, 480);
    EXPECT_EQ(vertex_at(deformer, 10, 10).pos.z, 0.0f) << "rebuilt for a new size";
}

// ---- Effects ----

namespace
{
// A deformer over an 800 x 600 screen showing the world rectangle centred on
// (0, 0), 800 x 600 world units, so world and screen pixels coincide.
struct pixel_world
{
    SurfaceDeformer deformer;
    pixel_world()
    {
        // An 80 x 60 grid whose world origin sits at the middle of the screen.
        deformer.updateScreenExtent(800, 600);
        deformer.setPosition(vec2(0, 0));
        deformer.setExtent(vec2(800, 600));
    }
};
} // namespace

TEST(SurfaceDeformerEffects, AFreshPushMovesAVertexAtHalfItsRadiusHalfwayByTheAmplitude)
{
    // A ship explosion at the world point of grid vertex (40, 30), with a
    // radius of 20 grid columns.
    pixel_world world;
    SurfaceDeformer& deformer = world.deformer;
    const vec2 centre_place = place_of(deformer, 40, 30);
    // Place 0.5 is the world origin. Subtracting it and multiplying by the extent turns the grid
    // place into world units.
    const vec2 centre_world = vec2((centre_place.x - 0.5f) * 800, (centre_place.y - 0.5f) * 600);
    const float radius = place_of(deformer, 20, 0).x;
    // The radius is in world units, 20/79 of the 800-unit width.
    deformer.addShipExplosion(centre_world, radius * 800);
    // A zero-time update draws the effect fresh, with nothing elapsed.
    deformer.update(0);

    const float amplitude = 0.25f;
    // 10 columns to the right is half the radius; 20 is the radius itself.
    const vec2 offset = centre_place - place_of(deformer, 50, 30);
    const vec2 tex = vertex_at(deformer, 50, 30).tex;
    // At half the radius the falloff is 1 - 0.5 = 0.5. The offset points from the vertex to the
    // centre, -10/79 of the width. The texture x therefore shifts by 800 x (-10/79) x 0.25 x 0.5,
    // about -12.66 texels.
    const vec2 expected = undisturbed_tex(deformer, 50, 30) + vec2(800 * offset.x, 0) * (amplitude * 0.5f);
    EXPECT_NEAR(tex.x, expected.x, 1e-3f);
    EXPECT_NEAR(tex.y, expected.y, 1e-3f);
    EXPECT_LT(tex.x, undisturbed_tex(deformer, 50, 30).x) << "toward the centre";
    EXPECT_TRUE(undisturbed(deformer, 40, 30)) << "the centre stays";
    // At the radius itself the falloff reaches 0.
    EXPECT_TRUE(undisturbed(deformer, 60, 30)) << "the radius stays";
    // 28 rows below, about 0.47 of the grid, lies well past the radius of about 0.25.
    EXPECT_TRUE(undisturbed(deformer, 40, 58)) << "beyond the radius";

    // Vertically (rows run down the screen, texture rows up) it also pulls
    // toward the centre: 5 rows below is 5/59 of the grid's height.
    const vec2 below = centre_place - place_of(deformer, 40, 35);
    // below is (0, -5/59), so its length is about 0.085. Against the radius of about 0.253, the
    // falloff is about 0.665.
    const float falloff = 1 - below.len() / radius;
    // below.y is negative, so the texture y grows by about 600 x 0.085 x 0.25 x 0.665, roughly 8.5
    // texels.
    EXPECT_NEAR(vertex_at(deformer, 40, 35).tex.y, undisturbed_tex(deformer, 40, 35).y - 600 * below.y * amplitude * falloff,
                1e-3f);
    EXPECT_GT(vertex_at(deformer, 40, 35).tex.y, undisturbed_tex(deformer, 40, 35).y);
}

TEST(SurfaceDeformerEffects, APushFadesOverItsDurationAndThenEnds)
{
    pixel_world world;
    SurfaceDeformer& deformer = world.deformer;
    deformer.addBurstExplosion(vec2(0, 0), 400);
    ASSERT_EQ(deformer.getEffects().size(), 1u);
    const SurfaceDeformer::Effect& burst = deformer.getEffects()[0];
    // A burst pushes texture coordinates. The flag value is checked as a whole number.
    EXPECT_EQ(burst.mode, uint32_t(SurfaceDeformer::PushTexCoord));
    EXPECT_EQ(burst.flags, 13u);
    EXPECT_EQ(burst.amplitude, 1.5f);
    EXPECT_EQ(burst.duration, 0.5f);

    // Each update draws with the effect's current age and then adds the step to it.
    deformer.update(0.25f); // drawn fresh, then aged to half its life
    const float fresh = vertex_at(deformer, 45, 30).tex.x - undisturbed_tex(deformer, 45, 30).x;
    // The effect is drawn at elapsed 0.25, half of its 0.5 s life, so its push is half the fresh
    // one. It is then aged to 0.5 and removed.
    deformer.update(0.25f); // drawn at half its life, then gone
    const float half = vertex_at(deformer, 45, 30).tex.x - undisturbed_tex(deformer, 45, 30).x;
    EXPECT_NEAR(half, fresh * 0.5f, 1e-3f);
    EXPECT_TRUE(deformer.getEffects().is_empty());
    // With no effects left, the next update puts the vertex back where it started.
    deformer.update(0.01f);
    EXPECT_TRUE(undisturbed(deformer, 45, 30));
}

TEST(SurfaceDeformerEffects, ARadiusZeroReachesEveryVertexAndARadiusOnlyThoseWithinIt)
{
    pixel_world world;
    SurfaceDeformer& deformer = world.deformer;
    deformer.addScreenTeleport();
    deformer.update(0.1f);
    uint32_t moved = 0;
    for(uint32_t row = 0; row < deformer.getGridHeight(); row++)
        for(uint32_t column = 0; column < deformer.getGridWidth(); column++)
            moved += vertex_at(deformer, column, row).pos.z != 0;
    // Most vertices rather than all are required, leaving room for any vertex whose sine term
    // comes out exactly zero.
    EXPECT_GT(moved, deformer.getVertices().size() * 9 / 10) << "a whole-screen ripple";

    SurfaceDeformer limited;
    limited.updateScreenExtent(800, 600);
    // Only the extent is set here, so the radius below is 80 / 800 = 0.1 of the width.
    limited.setExtent(vec2(800, 600));
    limited.addBurstExplosion(vec2(0, 0), 80); // radius 0.1: 8 columns
    limited.update(0);
    for(uint32_t row = 0; row < limited.getGridHeight(); row++)
        for(uint32_t column = 0; column < limited.getGridWidth(); column++)
        {
            // The distance from the middle is measured in grid places, the same units as the
            // radius.
            const vec2 d = vec2(0.5f, 0.5f) - place_of(limited, column, row);
            if(d.lenSquared() > 0.1f * 0.1f)
            {
                ASSERT_TRUE(undisturbed(limited, column, row));
            }
        }
}

TEST(SurfaceDeformerEffects, TheTeleportRippleLastsOneSecondFadingFrom150)
{
    SurfaceDeformer deformer;
    deformer.updateScreenExtent(800, 600);
    deformer.addScreenTeleport();
    // The ripple moves vertex depth and is centred in the middle of the grid. A radius of 0 means
    // it has no distance limit.
    const SurfaceDeformer::Effect& ripple = deformer.getEffects()[0];
    EXPECT_EQ(ripple.mode, uint32_t(SurfaceDeformer::RippleDepth));
    EXPECT_EQ(ripple.flags, 19u);
    EXPECT_TRUE(ripple.center == vec2(0.5f, 0.5f));
    EXPECT_EQ(ripple.frequency, 20.0f);
    EXPECT_EQ(ripple.radius, 0.0f);

    const float steps[] = {0.25f, 0.25f, 0.25f};
    // Each update draws at the age before its step, and the stored amplitude is 150 x (1 - that
    // age). Ages 0, 0.25 and 0.5 give 150, 112.5 and 75.
    const float amplitudes[] = {150, 112.5f, 75};
    for(int i = 0; i < 3; i++)
    {
        deformer.update(steps[i]);
        ASSERT_EQ(deformer.getEffects().size(), 1u);
        EXPECT_FLOAT_EQ(deformer.getEffects()[0].amplitude, amplitudes[i]);
    }
    // The depth at the centre vertex follows sin(-10 t) x amplitude.
    const RenderVertex3T& middle = vertex_at(deformer, 40, 30);
    const float dist = (vec2(0.5f, 0.5f) - place_of(deformer, 40, 30)).len();
    // The last draw was at t = 0.5, with amplitude 75 and a phase of 20 x distance - 10 x t.
    EXPECT_NEAR(middle.pos.z, std::sin(20 * dist - 10 * 0.5f) * 75, 1e-3f);

    // The age reaches 1.0, the full duration, so the ripple is removed.
    deformer.update(0.25f);
    EXPECT_TRUE(deformer.getEffects().is_empty()) << "gone once a whole second has passed";
}

TEST(SurfaceDeformerEffects, ExpiredEffectsAreRemovedAndEveryOtherIsAgedOnce)
{
    SurfaceDeformer deformer;
    deformer.updateScreenExtent(800, 600);
    deformer.addBurstExplosion(vec2(), 100);    // 0.5 s
    deformer.addShipExplosion(vec2(), 100);     // 1 s
    deformer.addBurstExplosion(vec2(), 100);    // 0.5 s
    deformer.addScreenTeleport();               // 1 s
    // Both 0.5 s bursts run out and are removed. The 1 s ship explosion and ripple remain.
    deformer.update(0.5f);
    ASSERT_EQ(deformer.getEffects().size(), 2u);
    for(const SurfaceDeformer::Effect& effect : deformer.getEffects())
    {
        EXPECT_EQ(effect.duration, 1.0f);
        // An effect moved into a freed slot must be aged neither twice nor skipped.
        EXPECT_EQ(effect.elapsed, 0.5f) << "the effect moved into a freed place is aged once";
    }
}

// ---- Drawing ----

TEST(SurfaceDeformerDrawing, AFlatGridIsItsTwoCornerTrianglesADisplacedOneIsDrawnInBandsOfRows)
{
    // The recorder captures the GL calls the canvas makes while it exists.
    gl_recorder gl;
    canvas C;
    SurfaceDeformer deformer;
    // Before any screen extent there is no grid, so render issues no GL calls.
    deformer.render(C);
    EXPECT_TRUE(gl.calls.empty()) << "no grid before the first screen extent";

    deformer.updateScreenExtent(1600, 1200);
    ASSERT_TRUE(deformer.isFlat());
    deformer.render(C);
    const std::vector<std::string> expected = {"glEnableClientState", "glVertexPointer",     "glEnableClientState",
                                               "glTexCoordPointer",   "glDrawElements",      "glDisableClientState",
                                               "glDisableClientState"};
    EXPECT_EQ(gl.names(), expected);
    // A flat grid needs only its outer corners, so it is drawn as one draw of 6 indices: two
    // triangles.
    EXPECT_TRUE(gl.of(gl_entry::glDrawElements)[0].is(gl_entry::glDrawElements, GL_TRIANGLES, 6, GL_UNSIGNED_INT));

    // A ripple displaces every vertex: the whole grid, a band of rows per
    // draw, every index once and in order.
    deformer.addScreenTeleport();
    deformer.update(0.25f);
    ASSERT_FALSE(deformer.isFlat());
    gl.clear();
    deformer.render(C);
    // The texture coordinates come from each vertex's tex member, with the stride of a whole
    // vertex. Client-side arrays pass their address as the pointer.
    EXPECT_TRUE(gl.of(gl_entry::glTexCoordPointer)[0].is(gl_entry::glTexCoordPointer, 2, GL_FLOAT,
                                                          sizeof(RenderVertex3T),
                                                          double(uintptr_t(&deformer.getVertices()[0].tex))));
    const auto draws = gl.of(gl_entry::glDrawElements);
    // 120 rows give 119 rows of cells. At 24 to a band that is four full bands and one of 23 rows.
    EXPECT_EQ(draws.size(), 5u) << "119 rows of cells, 24 to a band of 25 rows of 160 vertices";
    // 24 rows x 159 cells x 6 = 22896 indices.
    EXPECT_EQ(deformer.getBandIndexCount(), 24u * 159 * 6);
    double next = double(uintptr_t(deformer.getIndices().begin()));
    double drawn = 0;
    for(const auto& draw : draws)
    {
        EXPECT_TRUE(draw.is(gl_entry::glDrawElements, GL_TRIANGLES));
        // Each draw starts where the previous one ended, 4 bytes per index past the start of the
        // index array.
        EXPECT_EQ(draw.args[3], next);
        EXPECT_LE(draw.args[1], deformer.getBandIndexCount());
        next += draw.args[1] * sizeof(uint32_t);
        drawn += draw.args[1];
    }
    // The bands together draw all 113526 indices exactly once.
    EXPECT_EQ(drawn, double(deformer.getIndices().size()));

    // Once the effect has run out, the next update lays the grid flat.
    deformer.update(1);
    // With no effects left, this update lays the grid flat.
    deformer.update(0);
    EXPECT_TRUE(deformer.isFlat());
}

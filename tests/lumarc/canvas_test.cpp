// The canvas against the GL recorder: no context needed. Every
// GL call the canvas makes is checked by entry point and arguments.
#include "lumarc/canvas.h"
#include "tests/lumarc/gl_recorder.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace orvane;
using orvane::test::gl_call;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;

namespace
{
using names = std::vector<std::string>;

// Used to check that a NaN channel or viewport value is mapped without undefined behaviour.
const float nan_value = std::numeric_limits<float>::quiet_NaN();

// Members are built in declaration order, so the recorder exists before the canvas and would log
// any GL call made during its construction.
class Canvas : public ::testing::Test
{
protected:
    gl_recorder gl;
    canvas C;
};

// A projection that divides by w = 2 and a model-view that moves by (1, 2):
// a point (x, y) reaches GL as ((x + 1) / 2, (y + 2) / 2).
void load_halving_transform(canvas& target)
{
    // The fourth vector's last entry, 2, makes w = 2 for any point with w = 1, so every coordinate
    // is halved after the translation.
    target.projection.set(mat4(vec4(1, 0, 0, 0), vec4(0, 1, 0, 0), vec4(0, 0, 1, 0), vec4(0, 0, 0, 2)));
    target.modelView.translate(1, 2, 0);
}

template <typename T>
const T* pointer_argument(const gl_call& call, unsigned index)
{
    // The recorder stores every argument as a number, so a pointer argument is turned back into an
    // integer and then into a pointer.
    return reinterpret_cast<const T*>(static_cast<uintptr_t>(call.args[index]));
}
} // namespace

// ---- Construction ----

TEST_F(Canvas, StartsBlackOpaqueInBytesAndZeroInFloats)
{
    // Byte alpha starts at 255 while the colour floats start at all zero, so the two stores begin
    // out of step.
    EXPECT_EQ(C.get_color().r, 0);
    EXPECT_EQ(C.get_color().g, 0);
    EXPECT_EQ(C.get_color().b, 0);
    EXPECT_EQ(C.get_color().a, 255);
    for(int i = 0; i < 4; i++)
    {
        EXPECT_EQ(C.get_color_floats()[i], 0.0f);
        EXPECT_EQ(C.get_viewport()[i], 0);
    }
    EXPECT_EQ(C.get_blend_mode(), blend_mode_off);
    EXPECT_EQ(C.modelView.size(), 1u);
    EXPECT_EQ(C.projection.size(), 1u);
    // This check depends on the fixture building the recorder first.
    EXPECT_TRUE(gl.calls.empty()) << "the canvas is built before the context exists";
}

// ---- Colour ----

TEST_F(Canvas, FloatColourKeepsItsFloatsAndSendsGlColor4f)
{
    // Bytes come from truncating channel times 255: 0.25 gives 63.75, so 63; 0.5 gives 127; 0.75
    // gives 191.
    C.color(Color(0.25f, 0.5f, 1.0f), 0.75f);
    EXPECT_EQ(C.get_color().r, 63);
    EXPECT_EQ(C.get_color().g, 127);
    EXPECT_EQ(C.get_color().b, 255);
    EXPECT_EQ(C.get_color().a, 191);
    EXPECT_EQ(C.get_color_floats()[1], 0.5f);
    ASSERT_EQ(gl.calls.size(), 1u);
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glColor4f, 0.25f, 0.5f, 1.0f, 0.75f)) << gl.dump();
}

TEST_F(Canvas, FloatColourBytesAreClampedAndNanIsZero)
{
    // Keeping only the low 8 bits would turn 1.2 into 50, and converting a
    // negative or NaN channel to an unsigned byte is undefined behaviour.
    C.color(Color(1.2f, -0.5f, nan_value), 1000.0f);
    // 1.2 clamps to 255, -0.5 and NaN to 0, and the alpha of 1000 to 255.
    EXPECT_EQ(C.get_color().r, 255);
    EXPECT_EQ(C.get_color().g, 0);
    EXPECT_EQ(C.get_color().b, 0);
    EXPECT_EQ(C.get_color().a, 255);
    // The float path is unchanged.
    EXPECT_EQ(C.get_color_floats()[0], 1.2f);
    EXPECT_EQ(C.get_color_floats()[1], -0.5f);
    EXPECT_TRUE(std::isnan(C.get_color_floats()[2]));
    // GL receives the raw floats, out of range or not.
    EXPECT_EQ(gl.calls[0].args[0], 1.2f);
    EXPECT_EQ(gl.calls[0].args[3], 1000.0f);
}

TEST_F(Canvas, ByteColourKeepsItsBytesAndSendsGlColor4ub)
{
    C.color(ColorI(255, 128, 0, 1));
    EXPECT_EQ(C.get_color().g, 128);
    // Each float is the byte times 0.003921569, and exact equality requires that very product: 255
    // gives about 1.0, 128 about 0.502.
    EXPECT_EQ(C.get_color_floats()[0], 255 * 0.003921569f);
    EXPECT_EQ(C.get_color_floats()[1], 128 * 0.003921569f);
    EXPECT_EQ(C.get_color_floats()[2], 0.0f);
    EXPECT_EQ(C.get_color_floats()[3], 0.003921569f);
    ASSERT_EQ(gl.calls.size(), 1u);
    // A byte colour goes to GL as glColor4ub, and no glColor4f is sent.
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glColor4ub, 255, 128, 0, 1));
}

TEST_F(Canvas, ColorfIsTheFloatColour)
{
    C.colorf(1, 0, 0, 0.5f);
    EXPECT_EQ(C.get_color().r, 255);
    // 0.5 * 255 = 127.5, truncated to 127.
    EXPECT_EQ(C.get_color().a, 127);
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glColor4f, 1, 0, 0, 0.5f));
}

TEST_F(Canvas, FreeGlColorLeavesTheStoredColourAlone)
{
    glColor(Color(0.1f, 0.2f, 0.3f), 0.4f);
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glColor4f, 0.1f, 0.2f, 0.3f, 0.4f));
    // The free function sends GL the colour but changes neither the canvas's bytes nor its floats.
    EXPECT_EQ(C.get_color().a, 255);
    EXPECT_EQ(C.get_color_floats()[3], 0.0f);
}

TEST_F(Canvas, ClearUsesTheColourFloats)
{
    C.color(ColorI(0, 0, 255, 255));
    // The recorder is emptied so that only the calls made by clear remain.
    gl.clear();
    C.clear();
    ASSERT_EQ(gl.calls.size(), 2u);
    // ClearColor takes the floats derived from the bytes, so blue 255 becomes 255 * 0.003921569.
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glClearColor, 0, 0, 255 * 0.003921569f, 255 * 0.003921569f));
    // Both the colour and the depth buffer are cleared.
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glClear, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

// ---- Viewport ----

TEST_F(Canvas, ViewportIsTruncatedStoredAndApplied)
{
    // Each value is truncated toward zero: 10.9 gives 10 and 799.9 gives 799.
    C.set_viewport(10.9f, 0, 799.9f, 600);
    EXPECT_EQ(C.get_viewport()[0], 10);
    EXPECT_EQ(C.get_viewport()[1], 0);
    EXPECT_EQ(C.get_viewport()[2], 799);
    EXPECT_EQ(C.get_viewport()[3], 600);
    ASSERT_EQ(gl.calls.size(), 1u);
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glViewport, 10, 0, 799, 600));
}

TEST_F(Canvas, ViewportValuesWithoutAnIntAreClamped)
{
    // NaN gives 0, values beyond an int saturate at INT_MIN or INT_MAX, and -0.9 truncates toward
    // zero to 0, not down to -1.
    C.set_viewport(nan_value, -1e20f, 1e20f, -0.9f);
    EXPECT_EQ(C.get_viewport()[0], 0);
    EXPECT_EQ(C.get_viewport()[1], INT_MIN);
    EXPECT_EQ(C.get_viewport()[2], INT_MAX);
    EXPECT_EQ(C.get_viewport()[3], 0);
}

TEST_F(Canvas, SettingTheViewportRecomputesTheCombinedMatrixThoughNoStackChanged)
{
    // draw_prepare computes and caches the combined matrix from the current stacks.
    C.draw_prepare();
    // Change the model-view but hide the change from the canvas.
    C.modelView.translate(3, 0, 0);
    // Clearing the dirty flag hides the translation, so nothing tells the canvas to recompute.
    C.modelView.clear_dirty();
    C.draw_line(vec2(0, 0), vec2(1, 0));
    EXPECT_EQ(gl.vertices()[0].x, 0) << "no stack is dirty, so the old product stays";

    gl.clear();
    C.set_viewport(10.9f, 0, 799.9f, 600);
    C.draw_line(vec2(0, 0), vec2(1, 0));
    // set_viewport forces the product to be rebuilt, so the hidden translation by 3 now appears: 0
    // becomes 3 and 1 becomes 4.
    EXPECT_EQ(gl.vertices()[0].x, 3);
    EXPECT_EQ(gl.vertices()[1].x, 4);
}

// ---- Blending ----

TEST_F(Canvas, BlendModesApplyAsTheTableSays)
{
    // The off case comes last, after alpha modes have enabled blending, so switching it off really
    // changes state.
    const struct
    {
        BlendMode mode;
        names calls;
        GLenum source, destination;
    } cases[] = {
        {blend_mode_alpha, {"glEnable", "glBlendFunc"}, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {blend_mode_additive_alpha, {"glEnable", "glBlendFunc"}, GL_SRC_ALPHA, GL_ONE},
        {blend_mode_additive, {"glEnable", "glBlendFunc"}, GL_ONE, GL_ONE},
        {blend_mode_off, {"glDisable"}, 0, 0},
    };
    for(const auto& c : cases)
    {
        C.set_blend_mode(c.mode);
        // set_blend_mode only records the mode; the GL calls wait for draw_prepare.
        EXPECT_TRUE(gl.calls.empty()) << "nothing reaches GL before the next draw";
        C.draw_prepare();
        EXPECT_EQ(gl.names(), c.calls) << c.mode;
        // Enable and Disable both name GL_BLEND as their first argument.
        EXPECT_EQ(gl.calls[0].args[0], GL_BLEND);
        if(c.calls.size() == 2)
        {
            EXPECT_TRUE(gl.calls[1].is(gl_entry::glBlendFunc, c.source, c.destination)) << gl.dump();
        }
        gl.clear();
    }
}

TEST_F(Canvas, TheStoredModeAgainCausesNoGlCall)
{
    // Off then alpha, each applied by a draw, so the canvas ends with alpha in force in GL.
    C.set_blend_mode(blend_mode_off);
    C.draw_prepare();
    C.set_blend_mode(blend_mode_alpha);
    C.draw_prepare();
    gl.clear();
    C.set_blend_mode(blend_mode_alpha);
    C.draw_line(vec2(0, 0), vec2(1, 1));
    // A draw after setting the mode already in force sends no enable, disable or blend function.
    EXPECT_EQ(gl.count(gl_entry::glEnable) + gl.count(gl_entry::glDisable) + gl.count(gl_entry::glBlendFunc), 0u);
}

TEST_F(Canvas, SwitchingAwayAndBackBeforeADrawAppliesTheModeOnce)
{
    // Alpha is applied first, so the later off and alpha cancel out before any draw.
    C.set_blend_mode(blend_mode_alpha);
    C.draw_prepare();
    gl.clear();
    C.set_blend_mode(blend_mode_off);
    C.set_blend_mode(blend_mode_alpha);
    C.draw_line(vec2(0, 0), vec2(1, 1));
    // The intermediate off never reaches GL; alpha is sent once more with its enable and blend
    // function.
    EXPECT_EQ(gl.count(gl_entry::glDisable), 0u);
    EXPECT_EQ(gl.count(gl_entry::glEnable), 1u);
    ASSERT_EQ(gl.count(gl_entry::glBlendFunc), 1u);
    EXPECT_TRUE(gl.of(gl_entry::glBlendFunc)[0].is(gl_entry::glBlendFunc, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
    gl.clear();
    // Once the pending mode is applied, a second draw sends nothing for blending.
    C.draw_line(vec2(0, 0), vec2(1, 1));
    EXPECT_EQ(gl.count(gl_entry::glBlendFunc), 0u) << "applied once";
}

TEST_F(Canvas, AModeOutsideTheTableLeavesBlendingAsItWas)
{
    // 7 matches no mode in the table; it is stored as given, and no blending call is made for it.
    C.set_blend_mode(static_cast<BlendMode>(7));
    C.draw_line(vec2(0, 0), vec2(1, 1));
    // The draw alone reaches GL: no Enable, Disable or BlendFunc.
    EXPECT_EQ(gl.names(), (names{"glBegin", "glVertex2f", "glVertex2f", "glEnd"}));
    EXPECT_EQ(C.get_blend_mode(), 7);
}

// ---- Immediate mode ----

TEST_F(Canvas, EachPrimitiveOpensItsOwnBeginEndPair)
{
    // Five points suffice for every case; each case takes as many as it needs.
    const vec2 points[5] = {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1), vec2(0.5f, 2)};
    const struct
    {
        const char* operation;
        void (*draw)(canvas&, const vec2*);
        GLenum primitive;
        unsigned vertices;
    } cases[] = {
        {"draw_line", [](canvas& c, const vec2* p) { c.draw_line(p[0], p[1]); }, GL_LINES, 2},
        {"draw_lines", [](canvas& c, const vec2* p) { c.draw_lines(p, 4); }, GL_LINES, 4},
        {"draw_line_strip", [](canvas& c, const vec2* p) { c.draw_line_strip(p, 5); }, GL_LINE_STRIP, 5},
        {"draw_line_loop", [](canvas& c, const vec2* p) { c.draw_line_loop(p, 3); }, GL_LINE_LOOP, 3},
        {"draw_poly", [](canvas& c, const vec2* p) { c.draw_poly(p, 5); }, GL_TRIANGLE_FAN, 5},
        {"draw_circle", [](canvas& c, const vec2* p) { c.draw_circle(p[0], 1); }, GL_LINE_LOOP, 32},
        {"fill_circle", [](canvas& c, const vec2* p) { c.fill_circle(p[0], 1); }, GL_POLYGON, 32},
        {"draw_rect", [](canvas& c, const vec2* p) { c.draw_rect(p[0], p[2]); }, GL_LINE_LOOP, 4},
    };
    for(const auto& c : cases)
    {
        gl.clear();
        c.draw(C, points);
        ASSERT_EQ(gl.count(gl_entry::glBegin), 1u) << c.operation;
        EXPECT_TRUE(gl.calls.front().is(gl_entry::glBegin, c.primitive)) << c.operation;
        EXPECT_EQ(gl.calls.back().entry, gl_entry::glEnd) << c.operation;
        EXPECT_EQ(gl.count(gl_entry::glVertex2f), c.vertices) << c.operation;
        // Vertices plus the glBegin and glEnd pair account for every call, so no colour or blend
        // call slips in.
        EXPECT_EQ(gl.calls.size(), c.vertices + 2) << c.operation << "\n" << gl.dump();
    }
}

TEST_F(Canvas, ACountOfZeroEmitsAnEmptyPair)
{
    // With a count of zero the pointer is never read, so null is accepted, yet each call still
    // opens and closes an empty pair.
    C.draw_lines(nullptr, 0);
    C.draw_line_strip(static_cast<const RenderVertex2C*>(nullptr), 0);
    C.draw_poly(nullptr, 0);
    EXPECT_EQ(gl.names(), (names{"glBegin", "glEnd", "glBegin", "glEnd", "glBegin", "glEnd"}));
}

TEST_F(Canvas, PointsPassThroughTheCombinedMatrixAndAreDividedByW)
{
    load_halving_transform(C);
    const vec2 points[3] = {vec2(1, 2), vec2(-3, 4), vec2(0.5f, -8)};
    // Under the halving transform (1, 2) goes to (2, 4) / 2 = (1, 2), (-3, 4) to (-2, 6) / 2 =
    // (-1, 3), and (0.5, -8) to (1.5, -6) / 2 = (0.75, -3).
    C.draw_lines(points, 3);
    const std::vector<vec2> out = gl.vertices();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0], vec2(1, 2));
    EXPECT_EQ(out[1], vec2(-1, 3));
    EXPECT_EQ(out[2], vec2(0.75f, -3));
}

TEST_F(Canvas, CombinedIsProjectionTimesModelView)
{
    // projection: scale x by 2; model-view: translate x by 3. Projection x
    // model-view moves first, then scales: 1 -> (1 + 3) * 2 = 8. The other
    // order would give 1 * 2 + 3 = 5.
    C.projection.scale(2, 1, 1);
    C.modelView.translate(3, 0, 0);
    C.draw_line(vec2(1, 0), vec2(0, 0));
    EXPECT_EQ(gl.vertices()[0].x, 8);
    // The second point 0 gives (0 + 3) * 2 = 6.
    EXPECT_EQ(gl.vertices()[1].x, 6);
    // Drawing computes the product and clears both stacks' dirty flags.
    EXPECT_FALSE(C.modelView.is_dirty());
    EXPECT_FALSE(C.projection.is_dirty());
}

TEST_F(Canvas, AHandComputedTransformChain)
{
    // translate (100, 50), scale (2, 3), rotate 90 degrees about the
    // unnormalised axis (0, 0, 5): the rotation multiplies x and y by the
    // axis length along the way, as glRotate does with an unnormalised axis:
    // (1, 0) -> (0, 5) -> (0, 15) -> (100, 65).
    C.modelView.translate(100, 50, 0);
    C.modelView.scale(2, 3, 1);
    C.modelView.rotate(90, 0, 0, 5);
    C.draw_line(vec2(1, 0), vec2(0, 0));
    EXPECT_NEAR(gl.vertices()[0].x, 100, 1e-4);
    EXPECT_NEAR(gl.vertices()[0].y, 65, 1e-4);
    // The origin is only translated, to (100, 50), since scaling and rotation leave 0 at 0.
    EXPECT_EQ(gl.vertices()[1], vec2(100, 50));
}

TEST_F(Canvas, TheZOfThreeDimensionalRecordsTakesPart)
{
    // A projection whose w is 1 - z: a record at z = 0.5 lands twice as far
    // from the centre as the same point at z = 0.
    C.projection.set(mat4(vec4(1, 0, 0, 0), vec4(0, 1, 0, 0), vec4(0, 0, 1, -1), vec4(0, 0, 0, 1)));
    RenderVertex3T quad[4];
    for(int i = 0; i < 4; i++)
        quad[i].pos = vec3(float(i), 1, 0.5f * (i % 2));
    C.draw_quad(quad);
    const std::vector<vec2> out = gl.vertices();
    EXPECT_EQ(out[0], vec2(0, 1));
    EXPECT_EQ(out[1], vec2(2, 2));
    EXPECT_EQ(out[2], vec2(2, 1));
    // Record 1 at z = 0.5 has w = 0.5, so (1, 1) becomes (2, 2); record 3 becomes (3, 1) / 0.5 =
    // (6, 2).
    EXPECT_EQ(out[3], vec2(6, 2));
}

TEST_F(Canvas, CircleHasThirtyTwoVerticesForAnyRadius)
{
    for(const float radius : {0.0f, 1.0f, 1e6f})
    {
        gl.clear();
        C.draw_circle(vec2(10, 20), radius);
        const std::vector<vec2> out = gl.vertices();
        ASSERT_EQ(out.size(), 32u) << radius;
        // The first point is the centre plus the radius along x, even at radius 0 and at 1e6.
        EXPECT_EQ(out[0], vec2(10 + radius, 20));
        // The angle runs 0, 0.2, ..., about 6.2: the last point lies just
        // below the start, and the loop closes back to it.
        float angle = 0;
        for(int i = 0; i < 31; i++)
            angle = static_cast<float>(static_cast<double>(angle) + 0.2);
        EXPECT_EQ(out[31], vec2(10 + std::cos(angle) * radius, 20 + std::sin(angle) * radius));
        // After 31 steps the angle is about 6.2, still short of 2 pi, so the last point stops just
        // before the start.
        EXPECT_LT(angle, 6.283f);
    }
}

TEST_F(Canvas, RectCornersGoRoundInOrder)
{
    // The second argument is the size: corner (10, 20) plus (30, 40) reaches (40, 60), walked
    // top-left, top-right, bottom-right, bottom-left.
    C.draw_rect(vec2(10, 20), vec2(30, 40));
    EXPECT_EQ(gl.vertices(), (std::vector<vec2>{vec2(10, 20), vec2(40, 20), vec2(40, 60), vec2(10, 60)}));
}

TEST_F(Canvas, ColouredStripSetsEachVertexColourBeforeItsPosition)
{
    RenderVertex2C strip[2];
    strip[0].pos = vec2(1, 1);
    strip[0].color = ColorI(1, 2, 3, 4);
    strip[1].pos = vec2(2, 2);
    strip[1].color = ColorI(5, 6, 7, 8);
    C.draw_line_strip(strip, 2);
    // Each record's colour is sent just before its position, so it applies to that vertex.
    EXPECT_EQ(gl.names(), (names{"glBegin", "glColor4ub", "glVertex2f", "glColor4ub", "glVertex2f", "glEnd"}));
    EXPECT_TRUE(gl.calls[3].is(gl_entry::glColor4ub, 5, 6, 7, 8));
    // GL's current colour is now the last record's; the canvas's is not.
    EXPECT_EQ(C.get_color().r, 0);
    EXPECT_EQ(C.get_color().a, 255);
}

TEST_F(Canvas, QuadsEmitEachRecordTypesOwnState)
{
    RenderVertex2C coloured[4];
    RenderVertex2T textured[4];
    RenderVertex2TT two_units[4];
    RenderVertex3T textured3[4];
    for(int i = 0; i < 4; i++)
    {
        coloured[i].color = ColorI(10, 20, 30, 40);
        textured[i].tex = vec2(0.25f, 0.5f);
        two_units[i].tex = vec2(1, 2);
        two_units[i].tex1 = vec2(3, 4);
        textured3[i].tex = vec2(0.75f, 1);
    }
    C.draw_quad(coloured);
    EXPECT_EQ(gl.count(gl_entry::glColor4ub), 4u);
    // Call 1 is the first attribute after glBegin.
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glColor4ub, 10, 20, 30, 40));
    gl.clear();
    C.draw_quad(textured);
    EXPECT_EQ(gl.count(gl_entry::glTexCoord2f), 4u);
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glTexCoord2f, 0.25f, 0.5f));
    gl.clear();
    C.draw_quad(two_units);
    EXPECT_EQ(gl.names(), (names{"glBegin", "glTexCoord2f", "glMultiTexCoord2f", "glVertex2f", "glTexCoord2f",
                                 "glMultiTexCoord2f", "glVertex2f", "glTexCoord2f", "glMultiTexCoord2f",
                                 "glVertex2f", "glTexCoord2f", "glMultiTexCoord2f", "glVertex2f", "glEnd"}));
    // The second pair of texture coordinates goes to unit GL_TEXTURE1 through glMultiTexCoord2f.
    EXPECT_TRUE(gl.calls[2].is(gl_entry::glMultiTexCoord2f, GL_TEXTURE1, 3, 4));
    gl.clear();
    C.draw_quad(textured3);
    EXPECT_EQ(gl.count(gl_entry::glTexCoord2f), 4u);
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glTexCoord2f, 0.75f, 1));
}

TEST_F(Canvas, SingleVerticesForOwnBeginEndPairs)
{
    load_halving_transform(C);
    // draw_prepare computes the product, and the recorder is cleared so that only the vertex calls
    // remain.
    C.draw_prepare();
    gl.clear();
    // These helpers send one transformed glVertex2f each and open no glBegin/glEnd pair, so the
    // caller must already be inside one.
    C._glVertexXF(vec2(1, 2));
    C._glVertex2fXF(3, 4);
    EXPECT_EQ(gl.names(), (names{"glVertex2f", "glVertex2f"}));
    // (3, 4) becomes (4, 6) / 2 = (2, 3) under the halving transform.
    EXPECT_EQ(gl.vertices(), (std::vector<vec2>{vec2(1, 2), vec2(2, 3)}));
}

// ---- Client-side vertex arrays ----

namespace
{
// Marks a record type that has no colour or no texture coordinates.
constexpr int absent = -1;

// Enables and disables arrays of one record type and checks the calls; the
// offsets of its colour and texture coordinates, or absent.
template <typename T>
void check_vertex_array(gl_recorder& gl, canvas& C, int colour_offset, int texture_offset)
{
    const bool colour = colour_offset != absent;
    const bool texture = texture_offset != absent;
    // Positions (i, 2i): record 2 at (2, 4) becomes (3, 6) / 2 = (1.5, 3) under the halving
    // transform.
    T records[3] = {};
    for(int i = 0; i < 3; i++)
    {
        records[i].pos.x = float(i);
        records[i].pos.y = 2.0f * i;
    }
    gl.clear();
    C.enable_vertex_array(records, 3);

    names expected = {"glEnableClientState", "glVertexPointer"};
    if(colour)
        expected.insert(expected.end(), {"glEnableClientState", "glColorPointer"});
    if(texture)
        expected.insert(expected.end(), {"glEnableClientState", "glTexCoordPointer"});
    ASSERT_EQ(gl.names(), expected) << gl.dump();
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glEnableClientState, GL_VERTEX_ARRAY));
    // The positions are a separate packed array of transformed vec2s, hence the stride of 0, while
    // colours and texture coordinates point into the records at stride sizeof(T).
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glVertexPointer, 2, GL_FLOAT, 0));
    // The positions handed to GL are the transformed ones (x + 1, y + 2) / 2.
    const vec2* positions = pointer_argument<vec2>(gl.calls[1], 3);
    EXPECT_EQ(positions[2], vec2(1.5f, 3));
    unsigned next = 2;
    if(colour)
    {
        EXPECT_TRUE(gl.calls[next].is(gl_entry::glEnableClientState, GL_COLOR_ARRAY));
        EXPECT_TRUE(gl.calls[next + 1].is(gl_entry::glColorPointer, 4, GL_UNSIGNED_BYTE, sizeof(T)));
        // The colour pointer is the record array's address plus the field's offset, so GL reads
        // the records in place.
        EXPECT_EQ(pointer_argument<char>(gl.calls[next + 1], 3), reinterpret_cast<const char*>(records) + colour_offset);
        next += 2;
    }
    if(texture)
    {
        EXPECT_TRUE(gl.calls[next].is(gl_entry::glEnableClientState, GL_TEXTURE_COORD_ARRAY));
        EXPECT_TRUE(gl.calls[next + 1].is(gl_entry::glTexCoordPointer, 2, GL_FLOAT, sizeof(T)));
        EXPECT_EQ(pointer_argument<char>(gl.calls[next + 1], 3), reinterpret_cast<const char*>(records) + texture_offset);
    }

    gl.clear();
    // Disabling turns off the same arrays in the same order, vertex first.
    C.disable_vertex_array(records);
    names disabled = {"glDisableClientState"};
    if(colour)
        disabled.push_back("glDisableClientState");
    if(texture)
        disabled.push_back("glDisableClientState");
    ASSERT_EQ(gl.names(), disabled);
    EXPECT_EQ(gl.calls[0].args[0], GL_VERTEX_ARRAY);
    if(colour)
    {
        EXPECT_EQ(gl.calls[1].args[0], GL_COLOR_ARRAY);
    }
    if(texture)
    {
        EXPECT_EQ(gl.calls.back().args[0], GL_TEXTURE_COORD_ARRAY);
    }
}
} // namespace

TEST_F(Canvas, EachRecordTypeEnablesItsOwnArrays)
{
    // The halving transform is what the position check inside check_vertex_array expects.
    load_halving_transform(C);
    check_vertex_array<RenderVertex2C>(gl, C, offsetof(RenderVertex2C, color), absent);
    check_vertex_array<RenderVertex2CT>(gl, C, offsetof(RenderVertex2CT, color), offsetof(RenderVertex2CT, tex));
    check_vertex_array<RenderVertex3C>(gl, C, offsetof(RenderVertex3C, color), absent);
    check_vertex_array<RenderVertex3T>(gl, C, absent, offsetof(RenderVertex3T, tex));
    check_vertex_array<RenderVertex3CT>(gl, C, offsetof(RenderVertex3CT, color), offsetof(RenderVertex3CT, tex));
}

TEST_F(Canvas, EnablingPreparesButTheArrayDrawsDoNot)
{
    RenderVertex3C records[3] = {};
    C.set_blend_mode(blend_mode_additive);
    // Enabling runs the draw preparation, so the pending additive mode reaches GL here.
    C.enable_vertex_array(records, 3);
    EXPECT_EQ(gl.count(gl_entry::glBlendFunc), 1u);
    gl.clear();
    // This mode change is never applied, because the array draws below skip preparation.
    C.set_blend_mode(blend_mode_alpha);
    unsigned indices[6] = {0, 1, 2, 2, 1, 0};
    C.draw_array_triangles(1, 2);
    C.draw_array_triangle_strip(0, 3);
    C.draw_array_triangles_indexed(indices, 6);
    C.draw_array_lines_indexed(indices, 4);
    C.draw_array_quads_indexed(indices, 4);
    EXPECT_EQ(gl.names(), (names{"glDrawArrays", "glDrawArrays", "glDrawElements", "glDrawElements", "glDrawElements"}));
    EXPECT_TRUE(gl.calls[0].is(gl_entry::glDrawArrays, GL_TRIANGLES, 1, 2));
    EXPECT_TRUE(gl.calls[1].is(gl_entry::glDrawArrays, GL_TRIANGLE_STRIP, 0, 3));
    EXPECT_TRUE(gl.calls[2].is(gl_entry::glDrawElements, GL_TRIANGLES, 6, GL_UNSIGNED_INT));
    // The index array goes to GL as given, not copied.
    EXPECT_EQ(pointer_argument<unsigned>(gl.calls[2], 3), indices);
    EXPECT_TRUE(gl.calls[3].is(gl_entry::glDrawElements, GL_LINES, 4, GL_UNSIGNED_INT));
    EXPECT_TRUE(gl.calls[4].is(gl_entry::glDrawElements, GL_QUADS, 4, GL_UNSIGNED_INT));
    C.disable_vertex_array(records);
}

TEST_F(Canvas, TheTransformedArrayIsReusedBetweenCalls)
{
    RenderVertex2C records[10] = {};
    C.enable_vertex_array(records, 10);
    const double first = gl.of(gl_entry::glVertexPointer)[0].args[3];
    C.disable_vertex_array(records);
    gl.clear();
    C.enable_vertex_array(records, 4);
    // Enabling again with fewer records hands GL the same transformed buffer address as before, so
    // the buffer outlives disable_vertex_array.
    EXPECT_EQ(gl.of(gl_entry::glVertexPointer)[0].args[3], first);
    C.disable_vertex_array(records);
}

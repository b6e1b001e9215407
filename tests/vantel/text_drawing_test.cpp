// The text operations of the screens without a window: widths and their
// rounding, where drawString puts a glyph (through a GL recorder), the
// centred, right-aligned and formatted forms, renderCenteredString, and the
// pad-button glyphs.

#include "vantel/user_interface.h"

#include "lumarc/stroke_font.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/vantel/screen_rig.h"
#include "vantel/gamepad.h"
#include "vantel/screen_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;
using vantel_test::DrawnText;
using vantel_test::ScreenRig;
using vantel_test::TextSpy;

namespace
{

class TextDrawing : public testing::Test
{
protected:
    ScreenRig rig;
    TextSpy spy;
};

// Nine glyphs of advance 100 each: 150 units at glyph height 20.
const char* const wide_150 = "WWWWWWWWW";

TEST_F(TextDrawing, WidthsSumIntegerAdvancesThenScaleAndTruncate)
{
    // 'A' advances 80.49 and 'B' 83.33 font units: 80 and 83 as integers.
    EXPECT_EQ(UserInterface::getStringWidth(120, "AB", 0), 163u);
    EXPECT_EQ(UserInterface::getStringWidth(120, "AB", 1), 80u) << "n = 1 measures the first character only";
    EXPECT_EQ(UserInterface::getStringWidth(120, "AB", 5), 163u) << "n never reaches past the terminator";
    // 163 x 10 / 120 = 13.58: truncated, not rounded.
    EXPECT_EQ(UserInterface::getStringWidth(10, "AB"), 13u);
    // 24 glyphs whose integer advances sum to 1722: 287 at size 20, where
    // the float advances would give 290.
    EXPECT_EQ(UserInterface::getStringWidth(20, "The quick brown fox 0123"), 287u);
    EXPECT_EQ(UserInterface::getStringWidth(20, wide_150), 150u);
    EXPECT_EQ(UserInterface::getStringWidth(20, ""), 0u);
    EXPECT_EQ(UserInterface::getStringWidth(20, "\xe9\t"), 0u) << "codes outside the font are 0 wide";
    // A character's width keeps its fraction.
    EXPECT_FLOAT_EQ(UserInterface::getCharWidth(20, 'A'), 80.0f * 20 / 120);
    EXPECT_FLOAT_EQ(UserInterface::getCharWidth(18, ' '), 104.0f * 18 / 120);
}

TEST_F(TextDrawing, DrawStringPutsTheBaselineOnTheCellBottomAndAdvancesInFloat)
{
    gl_recorder gl;
    const StrokeFont::Char& bang = StrokeFont::getFont().ch[int('!')];
    const StrokeFont::Coord first = bang.stroke[0].coord[0];
    UserInterface::drawString(10, 20, 60, "!!");
    EXPECT_EQ(rig.C.modelView.size(), 1u) << "the stack is left as it was found";
    const std::vector<vec2> vertices = gl.vertices();
    ASSERT_EQ(vertices.size() % 2, 0u);
    // Translated by (x, y + size), scaled by (size / 120, -size / 120).
    EXPECT_FLOAT_EQ(vertices[0].x, 10 + first.x * 0.5f);
    EXPECT_FLOAT_EQ(vertices[0].y, 80 - first.y * 0.5f);
    // The second '!' starts at the float advance, 26.6238, not at 26.
    const size_t second = vertices.size() / 2;
    EXPECT_NEAR(vertices[second].x, 10 + (bang.right + first.x) * 0.5f, 1e-4);
    EXPECT_EQ(spy.drawn, (std::vector<DrawnText>{{10, 20, 60, "!!"}}));
}

TEST_F(TextDrawing, CentredRightAlignedAndFormattedPlacement)
{
    gl_recorder gl;
    UserInterface::drawCenteredString(100, 20, wide_150);
    // Wider than the 800-unit canvas: 81 glyphs of 100 units, 1350 at size 20.
    const std::string wider(81, 'W');
    UserInterface::drawCenteredString(200, 20, wider.c_str());
    UserInterface::drawRightString(700, 300, 20, wide_150);
    UserInterface::drawCenteredStringf(400, 20, "%d%s", 42, "!");
    UserInterface::drawStringf(5, 6, 7, "%s", "ok");
    ASSERT_EQ(spy.drawn.size(), 5u);
    EXPECT_EQ(spy.drawn[0], (DrawnText{325, 100, 20, wide_150}));
    EXPECT_EQ(spy.drawn[1].x, (800 - 1350) / 2) << "a centred text wider than the canvas starts left of it";
    EXPECT_EQ(spy.drawn[2], (DrawnText{550, 300, 20, wide_150}));
    EXPECT_EQ(spy.drawn[3].text, "42!");
    EXPECT_EQ(spy.drawn[3].x, int(800 - UserInterface::getStringWidth(20, "42!")) / 2);
    EXPECT_EQ(spy.drawn[4], (DrawnText{5, 6, 7, "ok"}));
}

TEST_F(TextDrawing, FormattedTextIsCutAt2048Bytes)
{
    gl_recorder gl(false);
    const std::string long_text(3000, 'x');
    UserInterface::drawStringf(0, 0, 10, "%s", long_text.c_str());
    UserInterface::drawCenteredStringf(0, 10, "%s", long_text.c_str());
    ASSERT_EQ(spy.drawn.size(), 2u);
    EXPECT_EQ(spy.drawn[0].text, std::string(2047, 'x'));
    EXPECT_EQ(spy.drawn[1].text, std::string(2047, 'x'));
}

TEST_F(TextDrawing, RenderCenteredStringCentresOnThePoint)
{
    gl_recorder gl(false);
    renderCenteredString(vec2(400, 300), 20, wide_150);
    // An odd width and a point with a fraction: truncated toward zero.
    renderCenteredString(vec2(10.9f, 5), 15, "A");
    ASSERT_EQ(spy.drawn.size(), 2u);
    EXPECT_EQ(spy.drawn[0], (DrawnText{325, 290, 20, wide_150}));
    // 'A' is 10 wide at size 15: x = 10.9 - 5, y = 5 - 7.5.
    EXPECT_EQ(spy.drawn[1], (DrawnText{5, -2, 15, "A"}));
}

// ---- Pad-button glyphs ----

class ButtonGlyphs : public TextDrawing
{
protected:
    // A pad with these labels on its south, east, west and north buttons,
    // enabled.
    void enable_pad(uint32_t south, uint32_t east, uint32_t west, uint32_t north)
    {
        Gamepad pad;
        pad.id = 7;
        pad.labels[0] = south;
        pad.labels[1] = east;
        pad.labels[2] = west;
        pad.labels[3] = north;
        rig.ui.gamepads.push_back(pad);
        rig.ui.enabledGamepad = 7;
    }

    // The primitives drawn, with the colour each was drawn in:
    // "polygon 0.5 0 0", "loop 1 1 1", "lines 1 1 1".
    static std::vector<std::string> shapes(const gl_recorder& gl)
    {
        std::vector<std::string> result;
        for(const gl_recorder::primitive& p : gl.primitives())
        {
            const char* kind = p.mode == GL_POLYGON     ? "polygon"
                               : p.mode == GL_LINE_LOOP ? "loop"
                               : p.mode == GL_LINES     ? "lines"
                                                        : "other";
            char text[64];
            snprintf(text, sizeof text, "%s %g %g %g", kind, p.colour[0], p.colour[1], p.colour[2]);
            result.push_back(text);
        }
        return result;
    }

    // The primitives up to the first glyph stroke of the text.
    static std::vector<std::string> frame_of(const std::vector<std::string>& all)
    {
        std::vector<std::string> result;
        for(const std::string& shape : all)
        {
            if(shape.rfind("lines", 0) == 0)
                break;
            result.push_back(shape);
        }
        return result;
    }
};

TEST_F(ButtonGlyphs, WithoutAPadTheKeyIsShown)
{
    gl_recorder gl;
    renderGamepadButton(30, 40, GamepadButtonSouth, 'q');
    EXPECT_EQ(spy.drawn, (std::vector<DrawnText>{{30, 40, 15, "q"}}));
    EXPECT_EQ(frame_of(shapes(gl)), std::vector<std::string>{}) << "no disc, no frame";
}

TEST_F(ButtonGlyphs, TheLabelOrTheButtonRowGivesShapeColourAndText)
{
    enum LabelValue : uint32_t
    {
        Unknown = 0, A = 1, B = 2, X = 3, Y = 4, Cross = 5, Circle = 6, Square = 7, Triangle = 8
    };
    const struct
    {
        const char* name;
        uint32_t labels[4];
        unsigned button;
        std::vector<std::string> frame;
        DrawnText text;
    } cases[] = {
        {"a cross on south: a red plus in a circle", {Cross, Circle, Square, Triangle}, GamepadButtonSouth,
         {"polygon 0.5 0 0", "loop 1 1 1"}, {14, 22, 12, "+"}},
        {"a triangle on north", {Cross, Circle, Square, Triangle}, GamepadButtonNorth,
         {"polygon 0.5 0.5 0", "loop 1 1 1"}, {14, 22, 12, "T"}},
        {"east labelled A (the label, not the position)", {B, A, Y, X}, GamepadButtonEast,
         {"polygon 0.5 0 0", "loop 1 1 1"}, {14, 22, 12, "A"}},
        {"an unknown label", {Unknown, Unknown, Unknown, Unknown}, GamepadButtonWest,
         {"polygon 0 0.5 0", "loop 1 1 1"}, {14, 22, 12, "?"}},
        {"the left shoulder: a white frame", {A, B, X, Y}, GamepadButtonLeftShoulder, {"loop 1 1 1"},
         {14, 22, 9, "LS"}},
        {"start", {A, B, X, Y}, GamepadButtonStart, {"polygon 0.125 0.125 0.125", "loop 1 1 1"},
         {14, 22, 9, "ST"}},
        {"d-pad left", {A, B, X, Y}, GamepadButtonDPadLeft, {"polygon 0.125 0.125 0.125", "loop 1 1 1"},
         {14, 22, 12, "L"}},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        rig.ui.gamepads.clear();
        enable_pad(c.labels[0], c.labels[1], c.labels[2], c.labels[3]);
        spy.drawn.clear();
        gl_recorder gl;
        renderGamepadButton(10, 20, c.button, 'k');
        EXPECT_EQ(frame_of(shapes(gl)), c.frame);
        EXPECT_EQ(spy.drawn, std::vector<DrawnText>{c.text});
    }
}

TEST_F(ButtonGlyphs, AnUnlistedPadUsesTheButtonRowsAndTheGuideDrawsNothing)
{
    enable_pad(5, 5, 5, 5);
    rig.ui.enabledGamepad = 9; // enabled, but not among the connected pads
    {
        gl_recorder gl;
        renderGamepadButton(0, 0, GamepadButtonSouth, 'k');
        EXPECT_EQ(frame_of(shapes(gl)), (std::vector<std::string>{"polygon 0 0.5 0", "loop 1 1 1"}));
        EXPECT_EQ(spy.drawn, (std::vector<DrawnText>{{4, 2, 12, "A"}}));
    }
    rig.ui.enabledGamepad = 7;
    spy.drawn.clear();
    for(unsigned button : {unsigned(GamepadButtonGuide), unsigned(GamepadButtonLeftStick), 15u, 1000u})
    {
        gl_recorder gl;
        renderGamepadButton(0, 0, button, 'k');
        EXPECT_TRUE(gl.calls.empty()) << button;
    }
    EXPECT_TRUE(spy.drawn.empty());
}

} // namespace

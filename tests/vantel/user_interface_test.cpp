// The screen framework without a window: the letterboxed viewport, the canvas
// mapping, one frame through a GL recorder, screen switching, the pad-button
// keys and the UI globals.

#include "vantel/user_interface.h"

#include "lumarc/canvas.h"
#include "lumarc/model_viewport.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/vantel/screen_rig.h"
#include "tests/vantel/spy_screen.h"
#include "vantel/key_codes.h"
#include "vantel/ui_globals.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;
using vantel_test::SpyScreen;

namespace
{

using Calls = std::vector<std::string>;
using vantel_test::FakeWindow;

// Each test gets its own canvas, fake window and UI globals. C and window are declared before ui,
// so they are built before ui is constructed from them.
class ScreenFramework : public testing::Test
{
protected:
    ScreenFramework() : ui(C, window) {}

    // Sets the size on the globals directly, so viewport queries see it without any window event.
    void set_window(int width, int height)
    {
        ui.windowWidth = width;
        ui.windowHeight = height;
    }

    canvas C;
    FakeWindow window;
    UIGlobals ui;
};

struct Viewport
{
    float x, y, w, h;
};

Viewport viewport_of()
{
    Viewport v;
    UserInterface::getViewport(v.x, v.y, v.w, v.h);
    return v;
}

} // namespace

TEST_F(ScreenFramework, TheViewportIsTheLargestCentredFourByThree)
{
    struct Row
    {
        int width, height;
        Viewport expected;
    };
    // 1600 x 900 is bound by its height: 900 x 4 / 3 = 1200 wide at x = (1600 - 1200) / 2 = 200.
    // 1000 x 1000 is bound by its width: 750 high at y = 125. 1601 x 1200 keeps the 0.5 offset
    // rather than rounding it.
    const Row rows[] = {
        {1600, 900, {200, 0, 1200, 900}},   {1000, 1000, {0, 125, 1000, 750}}, {800, 600, {0, 0, 800, 600}},
        {1600, 1200, {0, 0, 1600, 1200}},   {0, 0, {0, 0, 0, 0}},              {1601, 1200, {0.5f, 0, 1600, 1200}},
        {400, 0, {0, 0, 400, 0}},
    };
    for(const Row& row : rows)
    {
        set_window(row.width, row.height);
        const Viewport v = viewport_of();
        SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
        EXPECT_FLOAT_EQ(v.x, row.expected.x);
        EXPECT_FLOAT_EQ(v.y, row.expected.y);
        EXPECT_FLOAT_EQ(v.w, row.expected.w);
        EXPECT_FLOAT_EQ(v.h, row.expected.h);
        // The model viewport width must agree with the viewport derived from the same window size.
        EXPECT_FLOAT_EQ(getModelViewportWidth(), row.expected.w);
    }
}

// Canvas points go through the projection and model-view a frame loads to
// the viewport's corners and centre (window pixels, y up as GL counts).
TEST_F(ScreenFramework, TheCanvasFillsTheViewport)
{
    gl_recorder gl;
    set_window(1600, 900);
    // The frame loads the projection and model-view; draw_prepare then makes the canvas viewport
    // and transform readable below.
    UserInterface::renderCurrent(16);
    C.draw_prepare();
    const int32_t* viewport = C.get_viewport();
    EXPECT_EQ(std::vector<int32_t>(viewport, viewport + 4), (std::vector<int32_t>{200, 0, 1200, 900}));
    // Maps normalised device coordinates to window pixels: (ndc + 1) / 2 times the viewport
    // extent, plus the viewport origin.
    auto to_window = [&](float x, float y) {
        const vec2 ndc = C.transform(x, y, 0);
        return vec2(viewport[0] + (ndc.x + 1) * 0.5f * viewport[2], viewport[1] + (ndc.y + 1) * 0.5f * viewport[3]);
    };
    // Canvas y grows downward while GL window y grows upward. So canvas (0, 0) lands at the
    // viewport's top-left corner (200, 900), and (800, 600) lands at its bottom-right corner
    // (1400, 0).
    const struct
    {
        vec2 canvas, window;
    } rows[] = {{vec2(0, 0), vec2(200, 900)}, {vec2(800, 600), vec2(1400, 0)}, {vec2(400, 300), vec2(800, 450)}};
    for(const auto& row : rows)
    {
        const vec2 at = to_window(row.canvas.x, row.canvas.y);
        EXPECT_NEAR(at.x, row.window.x, 0.01) << row.canvas.x << ", " << row.canvas.y;
        EXPECT_NEAR(at.y, row.window.y, 0.01) << row.canvas.x << ", " << row.canvas.y;
    }
}

TEST_F(ScreenFramework, AFrameClearsLetterboxesAndDrawsTheCurrentScreen)
{
    gl_recorder gl;
    // init runs before the frame so the scene and glow surfaces checked below exist;
    // releaseGraphics pairs with it at the end.
    ui.init();
    SpyScreen spy;
    spy.activate();
    set_window(1600, 900);
    UserInterface::renderCurrent(33);

    EXPECT_EQ(ui.lastFrameMilliseconds, 33u);
    EXPECT_EQ(spy.renders, 1);
    const auto viewports = gl.of(gl_entry::glViewport);
    // The full window first, then the centred 4:3 area the screen draws in.
    ASSERT_EQ(viewports.size(), 2u) << gl.dump();
    EXPECT_TRUE(viewports[0].is(gl_entry::glViewport, 0, 0, 1600, 900));
    EXPECT_TRUE(viewports[1].is(gl_entry::glViewport, 200, 0, 1200, 900));
    ASSERT_EQ(gl.count(gl_entry::glClearColor), 1u);
    EXPECT_TRUE(gl.of(gl_entry::glClearColor)[0].is(gl_entry::glClearColor, 0, 0, 0, 1));
    EXPECT_EQ(gl.count(gl_entry::glClear), 1u);
    EXPECT_EQ(ui.sceneSurface->getWidth(), 1200u);
    EXPECT_EQ(ui.sceneSurface->getHeight(), 900u);
    // The glow surface is half the scene size in each dimension: 600 x 450 for 1200 x 900.
    EXPECT_EQ(ui.glowSurface->getWidth(), 600u);
    EXPECT_EQ(ui.glowSurface->getHeight(), 450u);
    EXPECT_EQ(ui.surfaceDeformer.getTexScale(), vec2(1200, 900));
    // White for the screen.
    const ColorI& colour = C.get_color();
    EXPECT_EQ(std::vector<int>({colour.r, colour.g, colour.b, colour.a}), std::vector<int>({255, 255, 255, 255}));

    // A window of no size: the surfaces keep their size, the screen still
    // draws.
    set_window(0, 0);
    UserInterface::renderCurrent(10);
    EXPECT_EQ(ui.sceneSurface->getWidth(), 1200u);
    EXPECT_EQ(spy.renders, 2);
    ui.releaseGraphics();
}

TEST_F(ScreenFramework, AFrameWithoutAScreenStillClears)
{
    gl_recorder gl;
    // No screen was activated in this fixture, yet the frame must still clear exactly once.
    UserInterface::renderCurrent(10);
    EXPECT_EQ(gl.count(gl_entry::glClear), 1u);
}

TEST_F(ScreenFramework, ActivationRunsTheHooksInOrder)
{
    SpyScreen a, b;
    a.activate();
    EXPECT_EQ(a.take(), Calls{"activate"});
    b.activate();
    EXPECT_EQ(a.take(), Calls{"deactivate"});
    EXPECT_EQ(b.take(), Calls{"activate"});
    EXPECT_EQ(ui.currentInterface, &b);
    // Re-activating the current screen still runs its deactivate and then its activate hook.
    b.activate();
    EXPECT_EQ(b.take(), (Calls{"deactivate", "activate"}));
    EXPECT_EQ(ui.currentInterface, &b);
}

TEST_F(ScreenFramework, PadButtonsArriveAsKeys)
{
    const struct
    {
        unsigned button;
        Calls down, up;
    } rows[] = {
        {GamepadButtonSouth, {"keydown 0xd"}, {"keyup 0xd"}},
        {GamepadButtonStart, {"keydown 0xd"}, {"keyup 0xd"}},
        {GamepadButtonEast, {"keydown 0x1b"}, {"keyup 0x1b"}},
        {GamepadButtonBack, {"keydown 0x1b"}, {"keyup 0x1b"}},
        {GamepadButtonDPadUp, {"specialdown 0x40000052"}, {"specialup 0x40000052"}},
        {GamepadButtonDPadDown, {"specialdown 0x40000051"}, {"specialup 0x40000051"}},
        {GamepadButtonDPadLeft, {"specialdown 0x40000050"}, {"specialup 0x40000050"}},
        {GamepadButtonDPadRight, {"specialdown 0x4000004f"}, {"specialup 0x4000004f"}},
        {GamepadButtonWest, {}, {}},
        {GamepadButtonNorth, {}, {}},
        {GamepadButtonGuide, {}, {}},
        {GamepadButtonLeftShoulder, {}, {}},
        {99, {}, {}},
    };
    // Only the mapped buttons produce key hooks. West, north, guide, a shoulder and the unknown 99
    // record nothing either way.
    SpyScreen spy;
    for(const auto& row : rows)
    {
        spy.onGamepadButtonDown(row.button);
        EXPECT_EQ(spy.take(), row.down) << row.button;
        spy.onGamepadButtonUp(row.button);
        EXPECT_EQ(spy.take(), row.up) << row.button;
    }

    // A screen that overrides the pad hook receives the button itself, and no key hook is called.
    struct OwnPadButtons : SpyScreen
    {
        void onGamepadButtonDown(unsigned) override { calls.push_back("own"); }
    } own;
    own.onGamepadButtonDown(GamepadButtonSouth);
    EXPECT_EQ(own.take(), Calls{"own"});
}

TEST_F(ScreenFramework, TheGlobalsSwitchFullscreenAndKnowTheEnabledPad)
{
    // Each toggle flips the fake window's fullscreen flag, and the window size on the globals
    // follows the switch.
    ui.toggleFullscreen();
    EXPECT_TRUE(window.fullscreen);
    EXPECT_EQ(ui.windowWidth, 1920);
    EXPECT_EQ(ui.windowHeight, 1080);
    ui.toggleFullscreen();
    EXPECT_FALSE(window.fullscreen);
    EXPECT_EQ(ui.windowWidth, 1024);

    EXPECT_FALSE(ui.gamepadEnabled());
    EXPECT_EQ(ui.getEnabledGamepad(), nullptr);
    Gamepad pad;
    pad.id = 5;
    ui.gamepads.push_back(pad);
    // A connected pad counts as enabled only once enabledGamepad holds its id.
    EXPECT_EQ(ui.getEnabledGamepad(), nullptr);
    ui.enabledGamepad = 5;
    EXPECT_TRUE(ui.gamepadEnabled());
    // The lookup returns the stored element itself, not a copy.
    EXPECT_EQ(ui.getEnabledGamepad(), &ui.gamepads[0]);

    ui.modifierKeys = modifier_shift & 0x0002;
    EXPECT_TRUE(UserInterface::isShiftKeyDown());
    EXPECT_FALSE(UserInterface::isCtrlKeyDown());
}

TEST(UIGlobalsInForce, TheViewportQueryLeavesWithTheGlobals)
{
    {
        canvas C;
        FakeWindow window;
        UIGlobals ui(C, window);
        ui.windowWidth = 1600;
        ui.windowHeight = 900;
        EXPECT_FLOAT_EQ(getModelViewportWidth(), 1200);
        EXPECT_EQ(&UIGlobals::get(), &ui);
    }
    // Once ui is destroyed, the query falls back to model_canvas_width, so one test's window size
    // cannot reach later ones.
    EXPECT_FLOAT_EQ(getModelViewportWidth(), model_canvas_width);
}

#pragma once
// The program harness: the game's window tested as a player meets it, on a
// private X server, with real input and the screen read back.
//
// Pieces (each header says more):
//   private_xvfb.h  (tests/lumarc) the process's own Xvfb, 1600 x 1200 x 24,
//                   Mesa's llvmpipe; started once per test program
//   x_screen.h      find a window by title and process, its geometry, and
//                   the pixels the screen shows (capture_window,
//                   capture_screen, capture)
//   x_input.h       keys, text, mouse motion (absolute and relative) and
//                   buttons through XTEST (xdotool); focus and resize a window
//   program_run.h   build/orvane started with arguments in a scratch folder:
//                   wait_for_log, wait_for_window, stop (SIGTERM), wait_exit;
//                   killed and cleaned up by its destructor
//   gl_test_rig.h   (tests/lumarc) rgba_image, find_ink, write_png,
//                   matches_golden
//
// Here: the fixture and the checks.
//
//   class title_screen : public orvane::test::window_test {};
//   TEST_F(title_screen, the_window_opens_black)
//   {
//       program_run game;
//       std::string error;
//       ASSERT_TRUE(game.start({"-name", "Bob"}, error)) << error;
//       ASSERT_TRUE(game.wait_for_window(10000));
//       ASSERT_TRUE(x_input::key("Return"));
//       EXPECT_TRUE(wait_for_frame(game.window(), 5000, [](const rgba_image& frame) {
//           return frame.width == 1600 && !frame.is_ink(10, 10);
//       }));
//       EXPECT_TRUE(region_has_colour(frame(), 0, 0, 200, 900, black));
//       EXPECT_EQ(game.stop(5000), 0);
//   }
//
// A window test keeps the last frame it captured; when the test fails,
// TearDown writes that frame as a PNG beside the test program
// (pixel-failures/<suite>.<test>.png, or under $ORVANE_PIXEL_FAILURES) and
// names it in the output. With ORVANE_KEEP_FRAMES set it writes it for a
// test that passed too. Look at them.
//
// Waiting: every wait polls with a bound (wait_until, wait_for_frame,
// program_run's waits); nothing sleeps for a fixed time. A program on the
// same process (a test that drives the application object itself) passes a
// step function that pumps its events and ticks between polls.
//
// Registering: window test programs are tests/<folder>/*_window_test.cpp,
// made by orvane_window_tests (window_harness.cmake); each runs as one ctest
// entry, so one Xvfb serves all its tests. Main thread only.

#include "tests/harness/program_run.h"
#include "tests/harness/x_input.h"
#include "tests/harness/x_screen.h"
#include "tests/lumarc/gl_test_rig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace orvane::test
{

struct rgb
{
    uint8_t r = 0, g = 0, b = 0;
};
constexpr rgb black{0, 0, 0};
constexpr rgb white{255, 255, 255};

// Whether the pixel at (x, y) is colour, each channel within tolerance.
bool pixel_is(const rgba_image& image, int x, int y, rgb colour, int tolerance = 8);
// Every pixel of the rectangle is colour (within tolerance); on failure, the
// first one that is not, with its colour and the count of such pixels.
::testing::AssertionResult region_has_colour(const rgba_image& image, int x, int y, int width, int height,
                                             rgb colour, int tolerance = 8);

// Calls condition until it answers true or timeout_ms pass, running step
// (when given) between calls, and sleeping 5 ms otherwise; the last answer.
bool wait_until(const std::function<bool()>& condition, int timeout_ms,
                const std::function<void()>& step = nullptr);

class window_test : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The window's pixels now; kept as the frame for the failure PNG.
    const rgba_image& capture(unsigned long window);
    // Captures the window until accept answers true for a frame, or
    // timeout_ms pass (step runs between captures, as in wait_until).
    bool wait_for_frame(unsigned long window, int timeout_ms, const std::function<bool(const rgba_image&)>& accept,
                        const std::function<void()>& step = nullptr);
    // The frame captured last.
    const rgba_image& frame() const { return last_frame; }

    x_screen* screen = nullptr;

private:
    rgba_image last_frame;
    bool captured = false;
};

} // namespace orvane::test

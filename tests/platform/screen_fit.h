#pragma once
// The program on a screen smaller than the window's largest opening size,
// as a player starts it there with no window manager (the private X server
// has none): the window opens at the largest 4:3 size the screen holds,
// centred and whole on the screen, and draws its screen whole; fullscreen
// (Alt+Return) takes the whole screen, though nobody grants the request,
// and leaving it gives the window its size back. Each
// *_screen_window_test.cpp program chooses its screen size
// (set_private_xvfb_screen) and the size the window should take.

#include "tests/harness/program_harness.h"
#include "tests/lumarc/private_xvfb.h"

#include <string>

namespace orvane::test
{

class ScreenFit : public window_test
{
protected:
    void checkWindowFits(int screenWidth, int screenHeight, int fittedWidth, int fittedHeight)
    {
        program_run game;
        std::string error;
        ASSERT_TRUE(game.start({"-name", "Bob"}, error)) << error;
        ASSERT_TRUE(game.wait_for_window(patience_ms));
        const unsigned long window = game.window();
        window_geometry where;
        // Without a window manager a new size and a new place are two
        // requests the X server may carry out apart: wait for both.
        const auto sized = [&](int width, int height) {
            return wait_until(
                [&] {
                    return screen->geometry(window, where) && where.width == width && where.height == height &&
                           onScreen(where, screenWidth, screenHeight);
                },
                patience_ms);
        };
        ASSERT_TRUE(sized(fittedWidth, fittedHeight)) << where.width << " x " << where.height;
        EXPECT_TRUE(onScreen(where, screenWidth, screenHeight));
        const int centred = (screenWidth - fittedWidth) / 2;
        EXPECT_TRUE(wait_until([&] { return screen->geometry(window, where) && where.x == centred; }, patience_ms))
            << "centred at " << centred << ", not " << where.x;
        // The main menu drawn, black in the window's corners.
        EXPECT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
            return frame.width == fittedWidth && frame.height == fittedHeight && count_ink(frame) > 500 &&
                   !frame.is_ink(2, 2) && !frame.is_ink(fittedWidth - 3, fittedHeight - 3);
        }));

        ASSERT_TRUE(x_input::key("alt+Return"));
        EXPECT_TRUE(sized(screenWidth, screenHeight)) << "fullscreen: " << where.width << " x " << where.height;
        EXPECT_TRUE(onScreen(where, screenWidth, screenHeight));
        ASSERT_TRUE(x_input::key("alt+Return"));
        EXPECT_TRUE(sized(fittedWidth, fittedHeight)) << "back: " << where.width << " x " << where.height;
        EXPECT_TRUE(onScreen(where, screenWidth, screenHeight));
        EXPECT_EQ(game.stop(patience_ms), 0);
    }

    static ::testing::AssertionResult onScreen(const window_geometry& where, int width, int height)
    {
        if(where.x >= 0 && where.y >= 0 && where.x + where.width <= width && where.y + where.height <= height)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << where.width << " x " << where.height << " at " << where.x << ", "
                                             << where.y << " on a " << width << " x " << height << " screen";
    }
};

} // namespace orvane::test

// The program as a player starts it (build/orvane through the program
// harness): without a display it says so and stops at once; with one it
// opens its 1600 x 1200 window, draws its first screen (the name prompt in
// the middle, black above it), follows a resize and ends cleanly on SIGTERM.

#include "tests/harness/program_harness.h"

#include <chrono>
#include <string>
#include <vector>

using namespace orvane::test;

namespace
{

class Program : public window_test
{
protected:
    bool log_has(const program_run& game, const std::string& text)
    {
        for(const std::string& line : game.log_lines())
            if(line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

} // namespace

// Without a display a player's run fails at once: no window system, no
// crash, no loop waiting for an event that never comes.
TEST_F(Program, WithoutADisplayTheStartFailsAtOnce)
{
    program_run game;
    std::string error;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(game.start({}, error, {"DISPLAY", "WAYLAND_DISPLAY"})) << error;
    // A start that waited for a display would never end; a slow start of
    // the sanitizer build on a busy machine still ends well within this.
    const int status = game.wait_exit(patience_ms);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(log_has(game, "vantel Error: SDL/GL init failed: "));
    EXPECT_TRUE(log_has(game, "orvane_game Render Init Fail."));
    std::printf("the failed start took %lld ms\n",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

TEST_F(Program, TheWindowOpensDrawsFollowsAResizeAndEndsOnSigterm)
{
    program_run game;
    std::string error;
    ASSERT_TRUE(game.start({}, error)) << error;
    ASSERT_TRUE(game.wait_for_window(patience_ms));
    window_geometry where;
    ASSERT_TRUE(screen->geometry(game.window(), where));
    EXPECT_EQ(where.width, 1600);
    EXPECT_EQ(where.height, 1200);
    EXPECT_TRUE(game.wait_for_log("orvane_game Render Init.", patience_ms));
    // The prompt is drawn across the middle, nothing above it.
    const auto prompt_drawn = [](int width, int height) {
        return [=](const rgba_image& frame) {
            return frame.width == width && frame.height == height &&
                   !region_has_colour(frame, 0, height / 3, width, height / 3, black) &&
                   region_has_colour(frame, 0, 0, width, height / 4, black);
        };
    };
    EXPECT_TRUE(wait_for_frame(game.window(), patience_ms, prompt_drawn(1600, 1200)));

    ASSERT_TRUE(x_input::resize(game.window(), 1600, 900));
    EXPECT_TRUE(wait_for_frame(game.window(), patience_ms, prompt_drawn(1600, 900)));
    ASSERT_TRUE(x_input::key("shift+a"));
    ASSERT_TRUE(x_input::mouse_move_relative(5, 5));
    ASSERT_TRUE(x_input::click(1));

    EXPECT_EQ(game.stop(patience_ms), 0);
    EXPECT_EQ(screen->find_window("Orvane Core"), 0u);
}

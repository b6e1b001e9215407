// The program as a player starts it (build/orvane through the program
// harness): without a display it says so and stops at once; with one it
// opens its 1600 x 1200 window, draws its first screen (the name prompt in
// the middle, black above it), follows a resize, runs on after a SIGPIPE and
// ends cleanly on SIGTERM; a run whose display goes away keeps a journal
// that replays.

#include "tests/harness/program_harness.h"
#include "tests/lumarc/private_xvfb.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

using namespace orvane::test;

namespace
{

// Whether the screen of the X server display shows anything but black: a
// program there has drawn and shown a frame. The connection is closed again,
// so the server can go away under the program alone.
bool screen_shows_a_frame(const std::string& display_name)
{
    Display* const display = XOpenDisplay(display_name.c_str());
    if(!display)
        return false;
    const int screen = DefaultScreen(display);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XImage* const image = XGetImage(display, RootWindow(display, screen), 0, 0, unsigned(width), unsigned(height),
                                    AllPlanes, ZPixmap);
    bool ink = false;
    for(int y = 0; image && !ink && y < height; y += 2)
        for(int x = 0; !ink && x < width; x += 2)
            ink = (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    if(image)
        XDestroyImage(image);
    XCloseDisplay(display);
    return ink;
}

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

    // A write to a closed socket (the X server's, when the display goes
    // away) raises SIGPIPE: the program takes it as that write's error and
    // runs on, so the display's loss ends it through Xlib's exit().
    ASSERT_EQ(kill(game.pid(), SIGPIPE), 0);
    EXPECT_TRUE(wait_for_frame(game.window(), patience_ms, prompt_drawn(1600, 900)));

    EXPECT_EQ(game.stop(patience_ms), 0);
    EXPECT_EQ(screen->find_window("Orvane Core"), 0u);
}

// Xlib ends a program whose display goes away with exit(), from inside the
// step that was drawing; the destructors then tear the program down inside
// that step. The journal keeps the run up to there and replays to its end on
// a display that stays; a replay that loses its display in turn stops there
// without taking that for a damaged journal.
TEST_F(Program, ARunThatLosesItsDisplayKeepsAJournalThatReplays)
{
    const std::string journal = testing::TempDir() + "lost_display_" + std::to_string(getpid()) + ".journal";
    // Runs the program on a display of its own until drawing (the condition
    // given) and takes the display away.
    const auto lose_the_display = [&](const std::vector<std::string>& arguments,
                                      const std::function<bool(const std::string& display)>& drawing) {
        own_xvfb display;
        std::string error;
        ASSERT_TRUE(display.start(error)) << error;
        program_run game;
        ASSERT_TRUE(game.start(arguments, error, {"DISPLAY=" + display.display()})) << error;
        ASSERT_TRUE(game.wait_for_log("orvane_game Render Init.", patience_ms));
        ASSERT_TRUE(wait_until([&] { return drawing(display.display()); }, patience_ms));
        display.stop();
        game.wait_exit(patience_ms);
        EXPECT_EQ(game.pid(), -1) << "the program ends without its display";
        EXPECT_FALSE(log_has(game, "journal playback failed"));
    };
    // Every step of a recording adds to its journal: a few hundred steps.
    lose_the_display({"-jsave", journal, "-name", "Bob"}, [&](const std::string&) {
        std::error_code ignored;
        return std::filesystem::file_size(journal, ignored) >= 32 * 1024;
    });

    program_run replay;
    std::string error;
    ASSERT_TRUE(replay.start({"-jplay", journal}, error)) << error;
    EXPECT_EQ(replay.wait_exit(patience_ms), 0);
    EXPECT_TRUE(log_has(replay, "vantel end of journal"));
    EXPECT_FALSE(log_has(replay, "journal playback failed"));

    lose_the_display({"-jplay", journal}, screen_shows_a_frame);
    unlink(journal.c_str());
}

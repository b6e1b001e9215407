// Roads back to the main menu that a game, or an attempt to join one, still
// runs behind, taken as a player takes them in the real window: each ends
// that game first, and HOST GAME and JOIN then run on (the program neither
// stops nor holds two games):
//   - hosting with -password, the player's own server asks for the
//     password; Escape, then HOST GAME;
//   - -connect to an address that never answers, F1 on "Connecting to
//     server...", Escape from the instructions, then HOST GAME.
// Each program runs in a network namespace of its own, as hosting binds
// port 28000. The window is 1600 x 1200: two pixels per canvas unit.

#include "tests/harness/program_harness.h"
#include "tests/ui/screen_ink.h"

#include <string>

using namespace orvane::test;
using namespace ui_test;

namespace
{

class MenuRoadsWindow : public window_test
{
protected:
    bool waitTitle(const char* text)
    {
        return wait_for_frame(window, 20000, [&](const rgba_image& frame) { return bool(titleShows(frame, text)); });
    }
    bool waitShows(int y, int size, const char* text)
    {
        return wait_for_frame(window, 20000,
                              [&](const rgba_image& frame) { return bool(shows(frame, y, size, text)); });
    }
    // The main menu, opened on JOIN: Down to HOST GAME and Return.
    void hostGame()
    {
        ASSERT_TRUE(waitTitle("ORVANE CORE:"));
        ASSERT_TRUE(wait_for_frame(window, 20000, [](const rgba_image& frame) { return barOn(frame, rowY(6, 2)); }));
        ASSERT_TRUE(x_input::key("Down"));
        ASSERT_TRUE(wait_for_frame(window, 20000, [](const rgba_image& frame) { return barOn(frame, rowY(6, 3)); }));
        ASSERT_TRUE(x_input::key("Return"));
    }
    // The player's ship at the centre with its energy bar.
    bool waitPlaying()
    {
        return wait_for_frame(window, 20000, [](const rgba_image& frame) {
            return energyBarEnd(frame) > 0 && bright_pixels(frame, 760, 560, 80, 80) > 40 &&
                   !titleShows(frame, "ORVANE CORE:");
        });
    }
    // From the game: the game menu, LEAVE GAME (its last row, one up from
    // the first), then JOIN, which the main menu opens on: the server
    // browser.
    void leaveAndJoin()
    {
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(waitTitle("GAME MENU:"));
        ASSERT_TRUE(x_input::key("Up"));
        ASSERT_TRUE(x_input::key("Return"));
        ASSERT_TRUE(waitTitle("ORVANE CORE:"));
        ASSERT_TRUE(x_input::key("Return"));
        ASSERT_TRUE(waitShows(15, 25, "CHOOSE A SERVER TO JOIN:")) << "the server browser";
    }

    unsigned long window = 0;
};

TEST_F(MenuRoadsWindow, EscapeFromTheOwnServersPasswordEndsTheHostedGame)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; hosting binds port 28000 only inside one";
    program_run game;
    std::string error;
    ASSERT_TRUE(game.start_in_own_network({"-name", "Bob", "-password", "pw"}, error)) << error;
    ASSERT_TRUE(game.wait_for_window(20000));
    window = game.window();

    hostGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitShows(280, 20, "ENTER SERVER PASSWORD:")) << "the own server asks";
    ASSERT_TRUE(x_input::key("Escape"));
    hostGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitShows(280, 20, "ENTER SERVER PASSWORD:")) << "hosted again: the program ran on";
    ASSERT_TRUE(x_input::type("pw"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitPlaying());
    leaveAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(game.stop(20000), 0);
}

TEST_F(MenuRoadsWindow, EscapeFromTheInstructionsEndsTheAttemptToJoin)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; hosting binds port 28000 only inside one";
    program_run game;
    std::string error;
    // Nothing listens on this port inside the program's own network.
    ASSERT_TRUE(game.start_in_own_network({"-name", "Bob", "-connect", "IP:127.0.0.1:28555"}, error)) << error;
    ASSERT_TRUE(game.wait_for_window(20000));
    window = game.window();

    ASSERT_TRUE(waitShows(290, 30, "Connecting to server..."));
    ASSERT_TRUE(x_input::key("F1"));
    ASSERT_TRUE(wait_for_frame(window, 20000, [](const rgba_image& frame) {
        return !shows(frame, 290, 30, "Connecting to server...");
    })) << "the instructions";
    ASSERT_TRUE(x_input::key("Escape"));
    hostGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPlaying()) << "hosted: the program ran on";
    leaveAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(game.stop(20000), 0);
}

} // namespace

// Roads back to the main menu that a game, or an attempt to join one, still
// runs behind, taken as a player takes them in the real window: each ends
// that game first, and HOST GAME and JOIN then run on (the program neither
// stops nor holds two games):
//   - hosting with -password, the player's own server asks for the
//     password; Escape, then HOST GAME;
//   - -connect to an address that never answers, F1 on "Connecting to
//     server...", Escape from the instructions, then HOST GAME;
//   - a player who joined the host's game as administrator kicks the host
//     from the host's own game (the host's connection is disconnected),
//     then the host's HOST GAME;
//   - HOST GAME while a dedicated server holds port 28000: the main menu
//     says so, with the address and the reason, and stays usable.
// Each program runs in a network namespace of its own, as hosting binds
// port 28000. The window is 1600 x 1200: two pixels per canvas unit.

#include "game/main.h"
#include "notify_sockets/address.h"
#include "tests/harness/program_harness.h"
#include "tests/ui/screen_ink.h"
#include "ui/main_menu_user_interface.h"
#include "vantel/text_wrap.h"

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
        return wait_for_frame(window, patience_ms,
                              [&](const rgba_image& frame) { return bool(titleShows(frame, text)); });
    }
    bool waitShows(int y, int size, const char* text)
    {
        return wait_for_frame(window, patience_ms,
                              [&](const rgba_image& frame) { return bool(shows(frame, y, size, text)); });
    }
    // The main menu, opened on JOIN: Down to HOST GAME and Return.
    void hostGame()
    {
        ASSERT_TRUE(waitTitle("ORVANE CORE:"));
        ASSERT_TRUE(
            wait_for_frame(window, patience_ms, [](const rgba_image& frame) { return barOn(frame, rowY(6, 2)); }));
        ASSERT_TRUE(x_input::key("Down"));
        ASSERT_TRUE(
            wait_for_frame(window, patience_ms, [](const rgba_image& frame) { return barOn(frame, rowY(6, 3)); }));
        ASSERT_TRUE(x_input::key("Return"));
    }
    // The player's ship at the centre with its energy bar.
    bool waitPlaying()
    {
        return wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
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

    // Row `row` of a menu of `rows` rows reads text: the selection moves
    // down to it from the first row, and chooses it.
    void choose(int rows, int row, const char* text)
    {
        ASSERT_TRUE(waitShows(rowY(rows, row), 25, text)) << text;
        for(int i = 0; i < row; i++)
            ASSERT_TRUE(x_input::key("Down"));
        ASSERT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
            return barOn(frame, rowY(rows, row));
        })) << text;
        ASSERT_TRUE(x_input::key("Return"));
    }
    // The game menu's rows: five with CHANGE TEAMS (a game of two teams),
    // else four.
    int gameMenuRows() { return shows(frame(), rowY(5, 2), 25, "CHANGE TEAMS") ? 5 : 4; }

    unsigned long window = 0;
};

TEST_F(MenuRoadsWindow, EscapeFromTheOwnServersPasswordEndsTheHostedGame)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; hosting binds port 28000 only inside one";
    program_run game;
    std::string error;
    ASSERT_TRUE(game.start_in_own_network({"-name", "Bob", "-password", "pw"}, error)) << error;
    ASSERT_TRUE(game.wait_for_window(patience_ms));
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
    EXPECT_EQ(game.stop(patience_ms), 0);
}

TEST_F(MenuRoadsWindow, EscapeFromTheInstructionsEndsTheAttemptToJoin)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; hosting binds port 28000 only inside one";
    program_run game;
    std::string error;
    // Nothing listens on this port inside the program's own network.
    ASSERT_TRUE(game.start_in_own_network({"-name", "Bob", "-connect", "IP:127.0.0.1:28555"}, error)) << error;
    ASSERT_TRUE(game.wait_for_window(patience_ms));
    window = game.window();

    ASSERT_TRUE(waitShows(290, 30, "Connecting to server..."));
    ASSERT_TRUE(x_input::key("F1"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
        return !shows(frame, 290, 30, "Connecting to server...");
    })) << "the instructions";
    ASSERT_TRUE(x_input::key("Escape"));
    hostGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPlaying()) << "hosted: the program ran on";
    leaveAndJoin();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(game.stop(patience_ms), 0);
}

TEST_F(MenuRoadsWindow, AHostKickedFromTheOwnGameHostsAgain)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; hosting binds port 28000 only inside one";
    const char* const adminPassword = "k9Vw2q";
    program_run bob;
    std::string error;
    ASSERT_TRUE(bob.start_in_own_network({"-name", "Bob", "-adminpassword", adminPassword}, error)) << error;
    ASSERT_TRUE(bob.wait_for_window(patience_ms));
    const unsigned long bobWindow = bob.window();
    window = bobWindow;
    hostGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPlaying());

    // Alice joins Bob's game inside Bob's network and becomes its
    // administrator. Two windows in one place: Bob's steps aside while
    // Alice's is used.
    ASSERT_TRUE(x_input::xdotool({"windowunmap", "--sync", std::to_string(bobWindow)}));
    program_run alice;
    const std::vector<std::string> intoBobsNetwork = {
        "/usr/bin/nsenter", "-t", std::to_string(bob.pid()), "-U", "-n", "--preserve-credentials", "--"};
    ASSERT_TRUE(alice.start({"-name", "Alice", "-connect", "IP:127.0.0.1:28000"}, error, {}, intoBobsNetwork))
        << error;
    ASSERT_TRUE(alice.wait_for_window(patience_ms));
    window = alice.window();
    ASSERT_TRUE(waitPlaying()) << "Alice plays in Bob's game";
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(waitTitle("GAME MENU:"));
    const int rows = gameMenuRows();
    choose(rows, rows - 2, "ENTER ADMIN PASSWORD");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitShows(280, 20, "ENTER ADMIN PASSWORD:"));
    ASSERT_TRUE(x_input::type(adminPassword));
    ASSERT_TRUE(x_input::key("Return"));

    // ADMIN, once the server's answer has come (the game menu is built when
    // it opens: it is opened again until it lists ADMIN, a bounded number of
    // times), then KICK A PLAYER and Bob.
    bool admin = false;
    for(int attempt = 0; attempt < 20 && !admin; attempt++)
    {
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(waitTitle("GAME MENU:"));
        admin = wait_for_frame(window, 2000, [&](const rgba_image& frame) {
            return bool(shows(frame, rowY(rows, rows - 2), 25, "ADMIN"));
        });
        if(admin)
            break;
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(wait_for_frame(window, patience_ms,
                                   [](const rgba_image& frame) { return !titleShows(frame, "GAME MENU:"); }));
    }
    ASSERT_TRUE(admin) << "the administrator's menu item";
    choose(rows, rows - 2, "ADMIN");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitTitle("ADMINISTRATOR OPTIONS:"));
    choose(3, 2, "KICK A PLAYER");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitTitle("CHOOSE PLAYER TO KICK:"));
    // The players in the scoreboard's order: Bob joined first.
    ASSERT_TRUE(waitShows(rowY(2, 1), 25, "Alice"));
    choose(2, 0, "Bob");
    ASSERT_FALSE(HasFatalFailure());

    // Bob, kicked from his own game, is on the main menu; his game ended
    // with it, and HOST GAME hosts a new one.
    window = bobWindow;
    ASSERT_TRUE(x_input::xdotool({"windowunmap", "--sync", std::to_string(alice.window())}));
    ASSERT_TRUE(x_input::xdotool({"windowmap", "--sync", std::to_string(bobWindow)}));
    ASSERT_TRUE(x_input::focus(bobWindow));
    hostGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(waitPlaying()) << "hosted again: the program ran on";
    EXPECT_EQ(alice.stop(patience_ms), 0);
    EXPECT_EQ(bob.stop(patience_ms), 0);
}

TEST_F(MenuRoadsWindow, HostGameOnABusyPortSaysWhyAndTheMenuStaysUsable)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; hosting binds port 28000 only inside one";
    // A dedicated server holds port 28000 in a network of its own, and Bob
    // runs in that network.
    program_run server;
    std::string error;
    ASSERT_TRUE(server.start_in_own_network({"-master", "IP:127.0.0.1:29001", "-dedicated"}, error)) << error;
    ASSERT_TRUE(server.wait_for_log("Dedicated server", patience_ms));
    program_run bob;
    const std::vector<std::string> intoServersNetwork = {
        "/usr/bin/nsenter", "-t", std::to_string(server.pid()), "-U", "-n", "--preserve-credentials", "--"};
    ASSERT_TRUE(bob.start({"-name", "Bob", "-master", "IP:127.0.0.1:29001"}, error, {}, intoServersNetwork)) << error;
    ASSERT_TRUE(bob.wait_for_window(patience_ms));
    window = bob.window();

    hostGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(bob.wait_for_log("Cannot host a game on any:28000", patience_ms));
    char said[256];
    orvane::hostFailureText(said, sizeof said, orvane::address(orvane::named_address::none, 28000));
    orvane::array<orvane::TextRow> rows;
    orvane::wrapText(orvane::MainMenuUserInterface::message_size, 740, said, rows);
    ASSERT_GE(rows.size(), 1u);
    const std::string first = std::string(said).substr(rows[0].start, rows[0].length);
    EXPECT_NE(first.find("any:28000"), std::string::npos) << first;
    EXPECT_TRUE(waitShows(orvane::MainMenuUserInterface::message_y, orvane::MainMenuUserInterface::message_size,
                          first.c_str()))
        << "the main menu says it: " << said;
    ASSERT_TRUE(titleShows(frame(), "ORVANE CORE:")) << "the main menu stays";

    // The menu still answers: Up to JOIN and Return, the server browser.
    ASSERT_TRUE(x_input::key("Up"));
    ASSERT_TRUE(
        wait_for_frame(window, patience_ms, [](const rgba_image& frame) { return barOn(frame, rowY(6, 2)); }));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitShows(15, 25, "CHOOSE A SERVER TO JOIN:")) << "the server browser";
    EXPECT_EQ(bob.stop(patience_ms), 0);
    EXPECT_EQ(server.stop(patience_ms), 0);
}

} // namespace

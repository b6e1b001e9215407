// The menus as a player meets them, on the private X server:
//   - the main menu opens on JOIN, wraps, and Escape keeps the name; the
//     options switch the controls and the window; HOST GAME plays (in a
//     network namespace of the program's own, as hosting binds port 28000),
//     Escape shows the game menu over the darkened game, F1 the
//     instructions, whose pages wrap, and LEAVE GAME returns to the main
//     menu;
//   - against a dedicated server with a password and an administrator
//     password on 127.0.0.1: the password screen masks what is typed, the
//     administrator password brings the ADMIN item, and the level menus
//     change the server's level; neither password reaches a log.
// The window is 1600 x 1200: two pixels per canvas unit.

#include "tests/harness/program_harness.h"
#include "tests/support/taken_port.h"
#include "tests/ui/screen_ink.h"
#include "vantel/text_wrap.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <cmath>

using namespace orvane::test;
using namespace ui_test;

namespace
{

// Cyan text (a server's notice to its administrator) spans text drawn at
// the left margin, glyph height 20, on one of the four message rows.
bool cyanMessage(const rgba_image& frame, const char* text)
{
    const Span expected = at(15, 20, text);
    for(int row = 0; row < 4; row++)
    {
        const int top = (15 + 24 * row) * pixels_per_unit;
        int low = -1, high = -1;
        for(int y = top; y < top + 24 * pixels_per_unit; y++)
            for(int x = 0; x < 780 * pixels_per_unit; x++)
            {
                const uint8_t* p = frame.at(x, y);
                if(p[0] < 60 && p[1] > 200 && p[2] > 200)
                {
                    low = low < 0 ? x : std::min(low, x);
                    high = std::max(high, x);
                }
            }
        if(low >= 0 && std::abs(float(low) / pixels_per_unit - expected.low) <= 1.5f &&
           std::abs(float(high) / pixels_per_unit - expected.high) <= 1.5f)
            return true;
    }
    return false;
}

std::string fileText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MenusWindow : public window_test
{
protected:
    // Waits for a frame that shows text centred at y.
    bool waitShows(unsigned long window, int y, int size, const char* text)
    {
        return wait_for_frame(window, patience_ms,
                              [&](const rgba_image& frame) { return bool(shows(frame, y, size, text)); });
    }
    bool waitTitle(unsigned long window, const char* text)
    {
        return wait_for_frame(window, patience_ms,
                              [&](const rgba_image& frame) { return bool(titleShows(frame, text)); });
    }
    bool waitBar(unsigned long window, int y)
    {
        return wait_for_frame(window, patience_ms, [&](const rgba_image& frame) { return barOn(frame, y); });
    }
};

TEST_F(MenusWindow, TheMainMenuOptionsAHostedGameAndItsMenus)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; hosting binds port 28000 only inside one";
    program_run game;
    std::string error;
    ASSERT_TRUE(game.start_in_own_network({}, error)) << error;
    ASSERT_TRUE(game.wait_for_window(patience_ms));
    const unsigned long window = game.window();

    // The name, then the main menu on JOIN, the third of six rows (bar from
    // canvas y 253 to 285).
    ASSERT_TRUE(x_input::type("Bob"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitTitle(window, "ORVANE CORE:"));
    ASSERT_TRUE(waitBar(window, rowY(6, 2))) << "the bar on JOIN";
    EXPECT_EQ(rowY(6, 2) - 2, 253);
    EXPECT_TRUE(shows(frame(), rowY(6, 2), 25, "JOIN LAN/INTERNET GAME"));
    EXPECT_FALSE(barOn(frame(), rowY(6, 0)));
    // Down four times: HOST, OPTIONS, QUIT, then round to BACKSTORY.
    for(int i = 0; i < 4; i++)
        ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(waitBar(window, rowY(6, 0))) << "wrapped to the first row";
    EXPECT_TRUE(shows(frame(), rowY(6, 0), 25, "BACKSTORY"));
    // Escape: the name entry with the name kept.
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
        return !cell_ink(frame, 280, 20).empty && cell_ink(frame, 15, 30).empty;
    }));
    EXPECT_NEAR(float(cell_ink(frame(), 325, 30).min_x) / pixels_per_unit, centred(30, "Bob").low, 1);

    // OPTIONS: the controls switch, the window goes fullscreen and back.
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitBar(window, rowY(6, 2)));
    ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitTitle(window, "OPTIONS MENU:"));
    EXPECT_TRUE(shows(frame(), rowY(6, 2), 25, "CONTROLS: ABSOLUTE"));
    EXPECT_TRUE(shows(frame(), rowY(6, 3), 25, "VIDEO: WINDOW"));
    ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitShows(window, rowY(6, 2), 25, "CONTROLS: RELATIVE"));
    ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitShows(window, rowY(6, 3), 25, "VIDEO: FULLSCREEN"));
    ASSERT_TRUE(x_input::key("alt+Return"));
    ASSERT_TRUE(waitShows(window, rowY(6, 3), 25, "VIDEO: WINDOW")) << "Alt+Return: the item follows";

    // HOST GAME: the ship at the centre, with its energy bar (the text of
    // "Connecting to server..." lies there too, and Escape would abort it).
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(waitTitle(window, "ORVANE CORE:"));
    ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
        return energyBarEnd(frame) > 0 && bright_pixels(frame, 760, 560, 80, 80) > 40 &&
               !titleShows(frame, "ORVANE CORE:");
    })) << "the ship";
    // The world right of the ship and below the menu's rows.
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
        return energyBarEnd(frame) > 0 && bright_pixels(frame, 760, 560, 80, 80) > 40 &&
               brightest(frame, 1000, 720, 400, 350) > 0;
    }));

    // Escape: the game menu over the darkened game.
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(waitTitle(window, "GAME MENU:"));
    EXPECT_TRUE(shows(frame(), rowY(4, 0), 25, "OPTIONS"));
    EXPECT_TRUE(shows(frame(), rowY(4, 2), 25, "ENTER ADMIN PASSWORD"));
    EXPECT_TRUE(shows(frame(), rowY(4, 3), 25, "LEAVE GAME"));
    // Darkened by 0.6: nothing of the game behind is brighter than 0.4.
    EXPECT_GT(brightest(frame(), 1000, 720, 400, 350), 0) << "the game drawn behind the menu";
    EXPECT_LE(brightest(frame(), 1000, 720, 400, 350), 103) << "and darkened";

    // F1 in the game: page 1; Right five times comes round to page 1.
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(
        wait_for_frame(window, patience_ms, [](const rgba_image& frame) { return !titleShows(frame, "GAME MENU:"); }));
    ASSERT_TRUE(x_input::key("F1"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms,
                               [](const rgba_image& frame) { return bool(instructionsTitle(frame, "CONTROLS")); }));
    const char* const titles[] = {"LOADOUT SELECTION", "WEAPON PROJECTILES", "GAME OBJECTS", "GAME OBJECTS",
                                  "CONTROLS"};
    for(uint32_t page = 2; page <= 6; page++)
    {
        const char* const title = titles[page - 2];
        ASSERT_TRUE(x_input::key("Right"));
        ASSERT_TRUE(wait_for_frame(window, patience_ms,
                                   [&](const rgba_image& frame) { return bool(instructionsTitle(frame, title)); }))
            << title << ": " << instructionsTitle(frame(), title).message();
        if(page != 5)
            continue;
        // Page 5: the teleporter at canvas (200, 90), the flag at (600, 90),
        // nothing on the rows below. Pages 4 and 5 share their title, so a
        // frame of page 4 drawn late is told apart by its lower rows.
        EXPECT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
            return bright_pixels(frame, 300, 100, 200, 160) > 100 && bright_pixels(frame, 1100, 140, 200, 80) > 10 &&
                   bright_pixels(frame, 0, 400, 1600, 600) == 0;
        })) << "the teleporter left, the flag right, one row of objects; below the row: "
            << bright_pixels(frame(), 0, 400, 1600, 600) << " bright pixels";
    }

    // Back to the game, the game menu, and up round to LEAVE GAME.
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms,
                               [](const rgba_image& frame) { return !instructionsTitle(frame, "CONTROLS"); }));
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(waitTitle(window, "GAME MENU:"));
    ASSERT_TRUE(x_input::key("Up"));
    ASSERT_TRUE(waitBar(window, rowY(4, 3)));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitTitle(window, "ORVANE CORE:"));
    EXPECT_TRUE(barOn(frame(), rowY(6, 2)));
    EXPECT_EQ(game.stop(patience_ms), 0);
}

TEST_F(MenusWindow, TheAdministratorChangesTheLevelOfADedicatedServer)
{
    const char* const password = "s3cret";
    const char* const adminPassword = "k9Vw2q";
    test_support::taken_port silentMaster;
    const uint16_t port = test_support::free_port();
    const std::string master = "IP:127.0.0.1:" + std::to_string(silentMaster.port());
    const std::string serverAddress = "IP:127.0.0.1:" + std::to_string(port);
    program_run server;
    std::string error;
    ASSERT_TRUE(server.start({"-master", master, "-levels", "ctf1.txt ctf2.txt zm1.txt", "-hostname", "admin",
                              "-password", password, "-adminpassword", adminPassword, "-dedicated", serverAddress},
                             error))
        << error;
    ASSERT_TRUE(server.wait_for_log("Dedicated server", patience_ms));
    program_run bob;
    ASSERT_TRUE(bob.start({"-name", "Bob", "-master", master, "-connect", serverAddress}, error)) << error;
    ASSERT_TRUE(bob.wait_for_window(patience_ms));
    const unsigned long window = bob.window();

    // The server asks for its password; what is typed shows as asterisks.
    ASSERT_TRUE(waitShows(window, 280, 20, "ENTER SERVER PASSWORD:"));
    ASSERT_TRUE(x_input::type(password));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
        // With the blinking cursor after the asterisks, or without it.
        const Span stars = centred(30, "******");
        const int end = centredX(30, "******") + int(std::ceil(orvane::drawnTextWidth(30, "******", 6)));
        const Span cursor = at(end, 30, "_");
        const ink_box ink = cell_ink(frame, 325, 30);
        return spans(ink, stars) || spans(ink, Span{stars.low, cursor.high});
    })) << spans(cell_ink(frame(), 325, 30), centred(30, "******")).message();
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
        return bright_pixels(frame, 760, 560, 80, 80) > 40 && !shows(frame, 280, 20, "ENTER SERVER PASSWORD:");
    })) << "joined: the ship";

    // A game of two teams: the game type's CHANGE TEAMS, then ENTER ADMIN
    // PASSWORD.
    // The game menu is built when it opens, and CHANGE TEAMS is there once
    // the client holds the game type and its two teams: on a loaded machine
    // that can come a little after the ship shows, so the menu is opened
    // again until it has five rows (a bounded number of times).
    bool fiveRows = false;
    for(int attempt = 0; attempt < 20 && !fiveRows; attempt++)
    {
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(waitTitle(window, "GAME MENU:"));
        fiveRows = shows(frame(), rowY(5, 2), 25, "CHANGE TEAMS");
        if(fiveRows)
            break;
        ASSERT_TRUE(x_input::key("Escape"));
        ASSERT_TRUE(
            wait_for_frame(window, patience_ms,
                           [](const rgba_image& frame) { return !titleShows(frame, "GAME MENU:"); }));
    }
    ASSERT_TRUE(fiveRows) << "CHANGE TEAMS in the game menu";
    EXPECT_TRUE(shows(frame(), rowY(5, 3), 25, "ENTER ADMIN PASSWORD"));
    for(int i = 0; i < 3; i++)
        ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitShows(window, 280, 20, "ENTER ADMIN PASSWORD:"));
    ASSERT_TRUE(x_input::type(adminPassword));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
        return cyanMessage(frame, "Administrator access granted.");
    }));

    // The game menu now offers ADMIN: CHANGE LEVEL, the first type (Capture
    // the Flag), its second level.
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(waitTitle(window, "GAME MENU:"));
    ASSERT_TRUE(waitShows(window, rowY(5, 3), 25, "ADMIN"));
    for(int i = 0; i < 3; i++)
        ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitTitle(window, "ADMINISTRATOR OPTIONS:"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitTitle(window, "CHOOSE LEVEL TYPE:"));
    EXPECT_TRUE(shows(frame(), rowY(2, 0), 25, "Capture the Flag"));
    EXPECT_TRUE(shows(frame(), rowY(2, 1), 25, "KrizzMatch"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(waitShows(window, rowY(2, 1), 25, "Long Hall"));
    EXPECT_TRUE(shows(frame(), rowY(2, 0), 25, "Twin Bases"));
    ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(bob.wait_for_log("load level Long Hall", patience_ms));
    ASSERT_TRUE(server.wait_for_log("Bob changed the level to Long Hall", patience_ms));

    EXPECT_EQ(bob.stop(patience_ms), 0);
    EXPECT_EQ(server.stop(patience_ms), 0);
    for(const std::string& log : {server.folder() + "/orvane.log", bob.folder() + "/orvane.log"})
    {
        const std::string text = fileText(log);
        EXPECT_EQ(text.find(password), std::string::npos) << log;
        EXPECT_EQ(text.find(adminPassword), std::string::npos) << log;
    }
}

} // namespace

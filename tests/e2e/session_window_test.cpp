// The playable client end to end, as players and an operator meet it, on the
// test's private X server (1600 x 1200, llvmpipe) and inside a network
// namespace of the test's own whose one device is its loopback (the server
// browser's broadcast stays in it); every process is the test's own and
// every wait has a bound.
//   - `make run ARGS='-name Bob'` on the built tree opens on the main menu.
//   - The road: a dedicated server (build/orvane) on a level of two teams
//     of one spawn each registers with the test master; Bob's program, given
//     only the master, is driven through XTEST: his name, the main menu, the
//     browser (the server's row), the game (his ship, the energy bar, the
//     wall where the level puts it, the grid), a second player, Alice, joining
//     (her ship and name on his screen, both on his scoreboard, her chat in
//     his message area), flight, fire (shots, a shorter bar, their sound),
//     chat, the game menu over the darkened game, LEAVE GAME, QUIT, the
//     credits, a key: status 0. The server ends on SIGTERM with status 0
//     and its log has both players coming and going. Then Bob's journal
//     replays with no server: the same log after start-up, the same status
//     and the same frames.
// Bob's program is the test build's variant with a frame reader fitted
// (orvane_frame_reader): it writes every 25th frame as it drew it.
// The window is 1600 x 1200: two pixels per canvas unit.

#include "core/context.h"
#include "game/scoreboard.h"
#include "tests/e2e/wave_writer.h"
#include "tests/harness/program_harness.h"
#include "tests/lumarc/shipped_art.h"
#include "tests/master/test_master.h"
#include "tests/support/net_namespace.h"
#include "tests/support/taken_port.h"
#include "tests/ui/screen_ink.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::test;
using namespace ui_test;

namespace
{

const char* const level = "../tests/e2e/levels/session.txt";
const char* const server_name = "Session Arena";
// Bob's run and its replay read every 10th frame back, the same ones.
const char* const frame_stride = "ORVANE_FRAME_STRIDE=10";
// Window pixels per world unit in the normal view: 600 world units either
// side of the ship across 800 pixels.
constexpr float pixels_per_world_unit = 800.0f / 600.0f;
constexpr float grid = 256;

std::string binaryFolder()
{
    const std::string& program = program_run::program_path();
    return program.substr(0, program.rfind('/'));
}

// The first process whose parent is parent and whose name is name; -1.
pid_t childNamed(pid_t parent, const std::string& name)
{
    DIR* const proc = opendir("/proc");
    pid_t found = -1;
    while(dirent* entry = proc ? readdir(proc) : nullptr)
    {
        const pid_t pid = pid_t(atoi(entry->d_name));
        if(pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (name) state ppid ...
        const size_t open = line.find('('), close = line.rfind(')');
        if(open == std::string::npos || close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if(ppid == parent && line.substr(open + 1, close - open - 1) == name)
        {
            found = pid;
            break;
        }
    }
    if(proc)
        closedir(proc);
    return found;
}

// The log's lines after start-up: from the first line the program writes
// once its arguments are read, with the folder it ran in taken out (the
// recorded and the replayed runs run in scratch folders of their own). The
// puzzle worker's timing line is left out: the worker runs beside the
// journaled program (its result reaches it through the journal), and a
// replay does not run it.
std::vector<std::string> afterStartUp(const std::vector<std::string>& lines, const std::string& folder)
{
    std::vector<std::string> kept;
    bool started = false;
    for(std::string line : lines)
    {
        started = started || line.find("init sfx:") != std::string::npos;
        if(!started)
            continue;
        if(line.find("Client puzzle solved in") != std::string::npos)
            continue;
        for(size_t at; (at = line.find(folder)) != std::string::npos;)
            line.replace(at, folder.size(), "<folder>");
        kept.push_back(line);
    }
    return kept;
}

// The PNG files a frame reader wrote, by frame index.
std::map<int, std::string> framesIn(const std::string& folder)
{
    std::map<int, std::string> frames;
    for(const auto& entry : std::filesystem::directory_iterator(folder))
    {
        const std::string name = entry.path().filename().string();
        if(name.rfind("frame_", 0) == 0)
            frames[atoi(name.c_str() + 6)] = entry.path().string();
    }
    return frames;
}

std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The centres of the vertical grid lines that cross window row y between
// columns left and right: runs of columns whose blue stands out from the
// darkest of the row by more than half its range, and whose red does not
// (a star is white).
std::vector<float> gridLinesAcross(const rgba_image& frame, int y, int left, int right)
{
    int low = 255, high = 0;
    for(int x = left; x <= right; x++)
    {
        low = std::min(low, int(frame.at(x, y)[2]));
        high = std::max(high, int(frame.at(x, y)[2]));
    }
    std::vector<float> centres;
    if(high - low < 40)
        return centres;
    const int threshold = (low + high) / 2;
    for(int x = left; x <= right;)
    {
        if(frame.at(x, y)[2] <= threshold || frame.at(x, y)[0] > 100)
        {
            x++;
            continue;
        }
        const int start = x;
        while(x <= right && frame.at(x, y)[2] > threshold && frame.at(x, y)[0] <= 100)
            x++;
        // A run cut by the range's ends is no whole line.
        if(start > left && x <= right)
            centres.push_back(float(start + x - 1) / 2);
    }
    return centres;
}

// Grey to white ink (text) in a window rectangle: every channel above
// threshold, and the three close to each other.
ink_box greyInk(const rgba_image& frame, int left, int top, int right, int bottom, int threshold)
{
    return ink_where(frame, left, right, top, bottom, [&](const uint8_t* p) {
        return p[0] > threshold && std::abs(p[0] - p[1]) < 24 && std::abs(p[1] - p[2]) < 24;
    });
}

// The scoreboard of two teams of one player each: a panel per team, centred
// on the canvas, 4 apart, the first (Blue) above the second (Red), each in
// its team's colour; its row from 33 below its top, the name at x 65 (the
// panel's left plus 4), glyph height 0.8 of the row's.
::testing::AssertionResult scoreboardLists(const rgba_image& frame)
{
    const int h = Scoreboard::rowHeight(2, 1, 600);
    const int panel = 32 + 2 * h;
    const int top = 300 - (2 * panel + 4) / 2;
    const int size = int(float(h) * 0.8f);
    std::string names;
    for(int team = 0; team < 2; team++)
    {
        const int panelTop = top + team * (panel + 4);
        const uint8_t* const colour = frame.at(300 * pixels_per_unit, (panelTop + panel - 6) * pixels_per_unit);
        const bool blue = colour[2] > 90 && colour[0] < 40;
        const bool red = colour[0] > 90 && colour[2] < 40;
        if(team == 0 ? !blue : !red)
            return ::testing::AssertionFailure()
                   << "panel " << team << " is " << int(colour[0]) << ", " << int(colour[1]) << ", " << int(colour[2]);
        const int y = panelTop + 33;
        // White in every channel: the teams' glows on the grid show through
        // the panels.
        const ink_box ink = greyInk(frame, 62 * pixels_per_unit, y * pixels_per_unit, 500 * pixels_per_unit,
                                    (y + h - 3) * pixels_per_unit, 160);
        const char* const found = spans(ink, at(65, size, "Bob"))     ? "Bob"
                                  : spans(ink, at(65, size, "Alice")) ? "Alice"
                                                                      : "?";
        names += std::string(team ? " " : "") + found;
        if(*found == '?')
            names += "(ink from " + std::to_string(ink.min_x) + " to " + std::to_string(ink.max_x) + ", rows " +
                     std::to_string(ink.min_y) + " to " + std::to_string(ink.max_y) + ")";
    }
    if(names == "Bob Alice" || names == "Alice Bob")
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the rows read " << names;
}

class Session : public window_test
{
protected:
    void SetUp() override
    {
        window_test::SetUp();
        std::string why;
        if(!net_namespace::in_own_network(why))
            GTEST_SKIP() << "no network namespace could be made here (" << why
                         << "); the browser broadcasts, so the session runs only inside one";
        char pattern[] = "/tmp/orvane_session_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        window_test::TearDown();
        std::error_code ignored;
        if(!folder.empty() && !HasFailure())
            std::filesystem::remove_all(folder, ignored);
        else if(!folder.empty())
            printf("the session's files are kept in %s\n", folder.c_str());
    }

    // Waits, ticking the master between looks.
    bool until(const std::function<bool()>& condition, int timeout_ms)
    {
        return wait_until(condition, timeout_ms, [this] { tick(); });
    }
    bool frameWhere(unsigned long window, const std::function<bool(const rgba_image&)>& accept,
                    int timeout_ms = 20000)
    {
        return wait_for_frame(window, timeout_ms, accept, [this] { tick(); });
    }
    // The same with a step of the caller's between looks.
    bool frameWhere(unsigned long window, const std::function<bool(const rgba_image&)>& accept,
                    const std::function<void()>& step)
    {
        return wait_for_frame(window, patience_ms, accept, step);
    }
    void tick()
    {
        if(master)
            master->tick();
    }
    bool logHas(program_run& run, const std::string& text)
    {
        for(const std::string& line : run.log_lines())
            if(line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string folder;
    // The test master's strings live in it.
    context engine;
    std::unique_ptr<test_master::TestMaster> master;
};

// ---- make run -------------------------------------------------------------

TEST_F(Session, MakeRunOpensTheGameOnTheMainMenu)
{
    e2e::child_process make("make");
    ASSERT_TRUE(make.start({"/usr/bin/make", "--no-print-directory", "-C", repository_root(), "run",
                            "BUILD=" + binaryFolder(), "JOBS=2", "ARGS=-name Bob"},
                           {"ALSOFT_DRIVERS=null"}, folder));
    unsigned long window = 0;
    std::string line;
    // make checks the packages and the build first.
    ASSERT_TRUE(wait_until(
        [&] {
            make.read_line(line, e2e::now_ms() + 10);
            window = screen->find_window("Orvane Core");
            return window != 0;
        },
        120000))
        << "no game window";
    const pid_t game = childNamed(make.pid(), "orvane");
    ASSERT_GT(game, 0) << "the program is make's child";
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) {
        return titleShows(frame, "ORVANE CORE:") && barOn(frame, rowY(6, 2));
    })) << "the main menu, JOIN selected";
    EXPECT_TRUE(shows(frame(), rowY(6, 2), 25, "JOIN LAN/INTERNET GAME"));
    kill(game, SIGTERM);
    EXPECT_EQ(make.wait_exit(e2e::now_ms() + e2e::patience_ms), 0) << "the game ended cleanly, and make with it";
}

// ---- The road ---------------------------------------------------------------

class Road : public Session
{
protected:
    // The wave file grows by about a second of sound per second: waits until
    // its last quarter second is silent (what played before has ended); the
    // offset where the silence ends.
    size_t quietMark()
    {
        size_t mark = 0;
        until(
            [&] {
                const e2e::written_wave wave(soundFile);
                const size_t quarter = wave.bytes_per_second / 4 & ~size_t(3);
                mark = wave.end();
                return quarter && mark > wave.samples + quarter && wave.peak(mark - quarter, mark) < quiet;
            },
            20000);
        return mark;
    }
    // Waits until the wave file holds sound after mark.
    bool soundAfter(size_t mark)
    {
        return until([&] { return e2e::written_wave(soundFile).peak(mark) >= loud; }, 20000);
    }

    std::string soundFile;
    static constexpr int quiet = 64;
    static constexpr int loud = 1000;
};

TEST_F(Road, ThePlayersRoadFromTheNameToTheCreditsAndItsReplay)
{
    const int64_t began = e2e::now_ms();
    engine.set_current_on_thread();
    master = std::make_unique<test_master::TestMaster>();
    const uint16_t port = test_support::free_port();
    const std::string serverAddress = "IP:127.0.0.1:" + std::to_string(port);

    // The server, registered with the master.
    program_run server;
    std::string error;
    ASSERT_TRUE(server.start({"-master", master->getAddress().to_string().c_str(), "-levels", level, "-hostname",
                              server_name, "-maxplayers", "8", "-dedicated", serverAddress},
                             error))
        << error;
    ASSERT_TRUE(until([&] { return logHas(server, "Dedicated server"); }, 20000));
    ASSERT_TRUE(until([&] { return master->firstGame(true) != nullptr; }, 20000)) << "registered with the master";

    // Bob: only the master, sound into a wave file, the run recorded.
    soundFile = folder + "/bob.wav";
    const std::string journal = folder + "/bob.journal";
    const std::string recordedFrames = folder + "/recorded";
    std::filesystem::create_directory(recordedFrames);
    std::vector<std::string> bobEnvironment = e2e::wave_writer(folder, "bob", soundFile, false);
    bobEnvironment.push_back("ORVANE_FRAME_READS=" + recordedFrames);
    bobEnvironment.push_back(frame_stride);
    program_run bob(ORVANE_FRAME_READER_PATH);
    ASSERT_TRUE(bob.start({"-master", master->getAddress().to_string().c_str(), "-jsave", journal}, error,
                          bobEnvironment))
        << error;
    ASSERT_TRUE(bob.wait_for_window(patience_ms));
    const unsigned long window = bob.window();

    // The name entry, then the main menu with the bar on JOIN, the third
    // row; its text where the font puts it.
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) { return !cell_ink(frame, 280, 20).empty; }))
        << "the name entry";
    ASSERT_TRUE(x_input::type("Bob"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) {
        return titleShows(frame, "ORVANE CORE:") && barOn(frame, rowY(6, 2));
    })) << titleShows(frame(), "ORVANE CORE:").message();
    const char* const mainItems[] = {"BACKSTORY", "INSTRUCTIONS", "JOIN LAN/INTERNET GAME", "HOST GAME", "OPTIONS",
                                     "QUIT"};
    for(int row = 0; row < 6; row++)
        EXPECT_TRUE(shows(frame(), rowY(6, row), 25, mainItems[row])) << mainItems[row];

    // JOIN: the browser lists the server the master knows, under its name,
    // nobody there yet; the choice is heard.
    const size_t beforeJoin = quietMark();
    ASSERT_TRUE(x_input::key("Return"));
    const int first_row_y = 90;
    ASSERT_TRUE(frameWhere(window, [&](const rgba_image& frame) {
        return spans(ink_in(frame, 0, 250 * pixels_per_unit, first_row_y * pixels_per_unit,
                            (first_row_y + 24) * pixels_per_unit, white_ink),
                     at(3, 21, server_name));
    })) << "the server's row";
    int yellow = 0;
    for(int y = first_row_y * pixels_per_unit; y < (first_row_y + 21) * pixels_per_unit; y++)
        for(int x = 420 * pixels_per_unit; x < 480 * pixels_per_unit; x++)
            yellow += pixel_is(frame(), x, y, {255, 255, 0}, 40);
    EXPECT_GT(yellow, 20) << "0 / 8 in yellow";
    EXPECT_TRUE(spans(ink_in(frame(), 420 * pixels_per_unit, 500 * pixels_per_unit, first_row_y * pixels_per_unit,
                             (first_row_y + 24) * pixels_per_unit, 200),
                      at(420, 21, "0 / 8")));
    EXPECT_TRUE(soundAfter(beforeJoin)) << "the menu's choice is heard";

    // Return joins: the ship at the centre, the energy bar, the reticle.
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) {
        return energyBarEnd(frame) > 0 && bright_pixels(frame, 760, 560, 80, 80) > 40;
    })) << "the ship";
    // The level's information lies over the field below the wall for its
    // first seconds ("Game Type: KrizzMatch" centred at canvas y 145); the
    // field is looked at once it has gone.
    const int wallY = int(600 - grid * pixels_per_world_unit);
    ASSERT_TRUE(frameWhere(window, [&](const rgba_image& frame) {
        return bright_pixels(frame, 600, wallY + 60, 400, 100) < 60;
    })) << "the level's information fades";
    const rgba_image still = frame();
    // The energy bar: from the margin, canvas y 565 to 585, blue at its
    // left end shading to cyan at its right.
    const int barEnd = energyBarEnd(still);
    {
        const int y = 575 * pixels_per_unit;
        const uint8_t* left = still.at(17 * pixels_per_unit, y);
        const uint8_t* right = still.at(barEnd - 4, y);
        EXPECT_LT(left[1], right[1]) << "green grows along the bar";
        EXPECT_GT(left[2], 200);
        EXPECT_GT(right[2], 200);
        EXPECT_LT(still.at(17 * pixels_per_unit, 562 * pixels_per_unit)[2], 150) << "nothing of the bar above y 565";
        EXPECT_GT(still.at(17 * pixels_per_unit, 567 * pixels_per_unit)[2], 200) << "the bar from y 565";
    }
    // The wall across the view one grid step above the spawns: at the
    // centre column, a band of wall where the level puts it, open field
    // between it and the ship.
    {
        int wallInk = 0;
        for(int y = wallY - 20; y <= wallY + 20; y++)
            wallInk += still.is_ink(800, y, 40);
        EXPECT_GT(wallInk, 20) << "the wall at window y " << wallY;
        EXPECT_LT(bright_pixels(still, 600, wallY + 60, 400, 100), 60) << "open field below the wall (stars)";
    }

    // The grid: the ship's glow lights the level's grid lines, every 16
    // world units, on rows above the ship between two horizontal lines
    // (three rows 5 pixels apart: a star may sit on one).
    {
        std::string seen;
        bool even = false;
        for(const int y : {500, 505, 510})
        {
            const std::vector<float> lines = gridLinesAcross(still, y, 620, 980);
            even = lines.size() >= 8;
            seen += "row " + std::to_string(y) + ":";
            for(size_t i = 0; i < lines.size(); i++)
            {
                seen += " " + std::to_string(int(lines[i]));
                even = even && (i == 0 || std::abs(lines[i] - lines[i - 1] - 16 * pixels_per_world_unit) <= 2);
            }
            seen += "; ";
            if(even)
                break;
        }
        EXPECT_TRUE(even) << "grid lines every 16 world units round the ship: " << seen;
    }

    // Alice joins by address; her window opens over Bob's, which comes back
    // on top while she keeps the keyboard.
    program_run alice;
    ASSERT_TRUE(alice.start({"-name", "Alice", "-master", master->getAddress().to_string().c_str(), "-connect",
                             serverAddress},
                            error))
        << error;
    ASSERT_TRUE(alice.wait_for_window(patience_ms));
    // There is no window manager: her window moves off the screen, where it
    // keeps drawing and taking keys (and back off it, should her program
    // place it again while it settles).
    const auto aliceAside = [&] {
        tick();
        window_geometry where;
        if(screen->geometry(alice.window(), where) && where.x < 1600)
            x_input::xdotool({"windowmove", "--sync", std::to_string(alice.window()), "1600", "0"});
    };
    aliceAside();
    // Her ship one grid step left or right of Bob's, her name under it. A
    // ship enters a little off its spawn point, drifting, so each of the two
    // may lie up to about 15 world units from its own.
    const int aside = int(std::lround(grid * pixels_per_world_unit));
    const int driftRoom = 40;
    float nameLow, nameHigh;
    stroke_extent(0, 18, "Alice", nameLow, nameHigh);
    const float nameWidth = (nameHigh - nameLow) * pixels_per_world_unit;
    ASSERT_TRUE(frameWhere(window, [&](const rgba_image& shown) {
        for(const int side : {-1, 1})
            for(int dy = -driftRoom; dy <= driftRoom; dy += 4)
                for(int dx = -driftRoom; dx <= driftRoom; dx += 4)
                {
                    const int x = 800 + side * aside + dx;
                    const int y = 600 + dy;
                    if(bright_pixels(shown, x - 40, y - 40, 80, 80) <= 40)
                        continue;
                    // A pilot's name: white at 0.8 over the dark field.
                    const ink_box name = greyInk(shown, x - 60, y + 30, x + 60, y + 70, 120);
                    if(!name.empty && std::abs(float(name.width()) - nameWidth) <= 4)
                        return true;
                }
        return false;
    }, aliceAside)) << "Alice's ship with her name";
    // Both on Bob's scoreboard (Tab held): a panel per team in its colour,
    // one name in each.
    ASSERT_TRUE(x_input::focus(window));
    ASSERT_TRUE(x_input::key_down("Tab"));
    EXPECT_TRUE(frameWhere(window, [](const rgba_image& frame) { return bool(scoreboardLists(frame)); }, aliceAside))
        << scoreboardLists(frame()).message();
    ASSERT_TRUE(x_input::key_up("Tab"));
    // Alice says hello; it reaches Bob's message area.
    ASSERT_TRUE(x_input::focus(alice.window()));
    ASSERT_TRUE(x_input::key("g"));
    ASSERT_TRUE(x_input::type("hi Bob"));
    ASSERT_TRUE(x_input::key("Return"));
    EXPECT_TRUE(frameWhere(
        window, [](const rgba_image& frame) { return messageRowWith(frame, "Alice: hi Bob") >= 0; }, aliceAside))
        << "her chat in his message area";
    EXPECT_EQ(alice.stop(patience_ms), 0);
    ASSERT_TRUE(x_input::focus(window));

    // W held for a second: the world moves under the ship.
    const rgba_image before = capture(window);
    ASSERT_TRUE(x_input::key_down("w"));
    const int64_t start = e2e::now_ms();
    EXPECT_TRUE(frameWhere(window, [&](const rgba_image& frame) {
        return e2e::now_ms() - start > 1000 && changedPixels(before, frame, 1000, 100, 500, 300) > 500;
    })) << "the world moved";
    ASSERT_TRUE(x_input::key_up("w"));

    // Fire (the burst, E twice from the phaser: it costs more than the ship
    // recharges): shots ahead of the ship, a shorter bar, and their sound.
    ASSERT_TRUE(x_input::key("e"));
    ASSERT_TRUE(x_input::key("e"));
    const rgba_image aiming = capture(window);
    const int fullBar = energyBarEnd(aiming);
    const size_t beforeShot = quietMark();
    ASSERT_TRUE(x_input::mouse_down(1));
    EXPECT_TRUE(frameWhere(window, [&](const rgba_image& frame) {
        return bright_pixels(frame, 900, 560, 500, 80) > bright_pixels(aiming, 900, 560, 500, 80) + 20 &&
               energyBarEnd(frame) < fullBar - 4;
    })) << "shots ahead of the ship; the bar was " << fullBar << ", is " << energyBarEnd(frame());
    ASSERT_TRUE(x_input::mouse_up(1));
    EXPECT_TRUE(soundAfter(beforeShot)) << "the shots are heard";

    // Chat: Bob's line at the top left.
    ASSERT_TRUE(x_input::key("g"));
    ASSERT_TRUE(x_input::type("hello"));
    ASSERT_TRUE(x_input::key("Return"));
    EXPECT_TRUE(frameWhere(window, [](const rgba_image& frame) { return messageRowWith(frame, "Bob: hello") >= 0; }));

    // Escape: the game menu over the game darkened to 0.4; two teams, so
    // CHANGE TEAMS is there.
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) { return bool(titleShows(frame, "GAME MENU:")); }));
    const char* const gameItems[] = {"OPTIONS", "INSTRUCTIONS", "CHANGE TEAMS", "ENTER ADMIN PASSWORD", "LEAVE GAME"};
    for(int row = 0; row < 5; row++)
        EXPECT_TRUE(shows(frame(), rowY(5, row), 25, gameItems[row])) << gameItems[row];
    EXPECT_GT(brightest(frame(), 1000, 720, 400, 350), 0) << "the game drawn behind the menu";
    EXPECT_LE(brightest(frame(), 1000, 720, 400, 350), 103) << "and darkened";
    // LEAVE GAME (the last row, up from the first): the main menu.
    const size_t beforeLeave = quietMark();
    ASSERT_TRUE(x_input::key("Up"));
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) { return barOn(frame, rowY(5, 4)); }));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) { return bool(titleShows(frame, "ORVANE CORE:")); }));
    EXPECT_TRUE(soundAfter(beforeLeave)) << "the menu's choices are heard";
    // QUIT: the credits, then any key ends the run.
    for(int i = 0; i < 3; i++)
        ASSERT_TRUE(x_input::key("Down"));
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) { return barOn(frame, rowY(6, 5)); }));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(frameWhere(window, [](const rgba_image& frame) { return !titleShows(frame, "ORVANE CORE:"); }));
    ASSERT_TRUE(x_input::key("space"));
    EXPECT_EQ(bob.wait_exit(patience_ms), 0) << "the credits end the run";

    // The server ends on SIGTERM; its log has both players coming and going.
    EXPECT_EQ(server.stop(patience_ms), 0);
    std::map<std::string, std::string> addressOf;
    std::set<std::string> gone;
    for(const std::string& line : server.log_lines())
    {
        for(const char* name : {"Bob", "Alice"})
            if(size_t at = line.find(std::string(" - client \"") + name + "\" connected."); at != std::string::npos)
                addressOf[name] = line.substr(line.rfind(' ', at - 1) + 1, at - line.rfind(' ', at - 1) - 1);
        if(size_t at = line.find(" disconnected"); at != std::string::npos)
            gone.insert(line.substr(line.rfind(' ', at - 1) + 1, at - line.rfind(' ', at - 1) - 1));
    }
    for(const char* name : {"Bob", "Alice"})
    {
        ASSERT_TRUE(addressOf.count(name)) << name << " connected";
        EXPECT_TRUE(gone.count(addressOf[name])) << name << " left";
    }
    const int64_t played = e2e::now_ms() - began;

    // The replay: no server, no master; the recorded start-up, input and
    // network; the same log after start-up, the same status, the same frames.
    master.reset();
    const std::string replayedFrames = folder + "/replayed";
    std::filesystem::create_directory(replayedFrames);
    program_run replay(ORVANE_FRAME_READER_PATH);
    ASSERT_TRUE(replay.start({"-jplay", journal}, error,
                             {"ALSOFT_DRIVERS=null", "ORVANE_FRAME_READS=" + replayedFrames, frame_stride}))
        << error;
    EXPECT_EQ(replay.wait_exit(240000), 0);
    EXPECT_EQ(afterStartUp(replay.log_lines(), replay.folder()), afterStartUp(bob.log_lines(), bob.folder()));
    const std::map<int, std::string> recorded = framesIn(recordedFrames);
    const std::map<int, std::string> replayed = framesIn(replayedFrames);
    // How many frames a run draws depends on the machine's speed, so only a
    // few are asked for.
    EXPECT_GE(recorded.size(), 5u);
    EXPECT_EQ(replayed.size(), recorded.size());
    for(const auto& [index, path] : recorded)
    {
        ASSERT_TRUE(replayed.count(index)) << "frame " << index << " replayed";
        ASSERT_EQ(fileBytes(path), fileBytes(replayed.at(index)))
            << "frame " << index << ": " << path << " and " << replayed.at(index);
    }
    printf("the session took %.1f s, its replay %.1f s\n", double(played) / 1000,
           double(e2e::now_ms() - began - played) / 1000);
}

} // namespace

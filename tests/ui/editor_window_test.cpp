// The level editor as a player meets it, on the private X server, run from
// a folder of the test's own (a copy of the program beside the game's data
// and a levels folder of its own, so nothing is written into the build):
// -edit opens a level; right click, right click, left click and "g" add a
// wall and a spawn where the pointer was; SAVE LEVEL writes them; a
// dedicated server reads the saved level; TEST LEVEL hosts it (in a network
// namespace of the program's own, as hosting binds port 28000) and shows
// the new wall in the game; LEAVE GAME returns to the editor, whose SAVE
// LEVEL still writes the level it opened.
// The window is 1600 x 1200: two pixels per canvas unit, and at the
// editor's first view 200 pixels per grid unit from the top-left corner.

#include "tests/harness/program_harness.h"
#include "tests/support/net_namespace.h"
#include "tests/support/taken_port.h"
#include "tests/ui/screen_ink.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace orvane::test;
using namespace ui_test;

namespace
{

namespace fs = std::filesystem;

// Both of team Blue's spawns, the one written here and the one the test
// adds, are near enough the wall it draws for the test game's view to show
// it.
constexpr const char* fixture = "CTFGameType 8 5\n"
                                "Team Blue 0 0 1\n"
                                "# the spawns of both teams\n"
                                "Spawn 0 2 1\n"
                                "Team Red 1 0 0\n"
                                "Spawn 1 -2 -1\n";
constexpr const char* saved = "CTFGameType 8 5\n"
                              "Team Blue 0 0 1\n"
                              "Team Red 1 0 0\n"
                              "Spawn 0 2 1\n"
                              "Spawn 1 -2 -1\n"
                              "BarrierMaker 50 1 2 3 2\n"
                              "Spawn 0 2.5 3.5\n";

std::string fileText(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A copy of the program in a folder of its own, with links to the game's
// data and a levels folder it may write.
class ProgramFolder
{
public:
    ProgramFolder()
    {
        std::string pattern = ::testing::TempDir() + "orvane_editor_XXXXXX";
        if(!mkdtemp(pattern.data()))
            return;
        folder = pattern;
        const fs::path build = fs::path(program_run::program_path()).parent_path();
        std::error_code failed;
        fs::copy_file(program_run::program_path(), folder / "orvane", failed);
        for(const char* data : {"models", "sfx", "images"})
            if(!failed)
                fs::create_directory_symlink(fs::canonical(build / data), folder / data, failed);
        if(!failed)
            fs::create_directory(folder / "levels", failed);
        ready = !failed;
    }
    ~ProgramFolder()
    {
        std::error_code ignored;
        if(!folder.empty())
            fs::remove_all(folder, ignored);
    }

    fs::path level(const char* name) const { return folder / "levels" / name; }
    std::string program() const { return (folder / "orvane").string(); }

    fs::path folder;
    bool ready = false;
};

// What the game shows of the wall: its green top (above or below the ship,
// by the spawn the player got), every second pixel.
int wallTopPixels(const rgba_image& frame)
{
    int count = 0;
    for(int y = 0; y < frame.height; y += 2)
        for(int x = 0; x < frame.width; x += 2)
        {
            const uint8_t* p = frame.at(x, y);
            count += p[1] > 60 && p[1] > p[2] + 20 && p[1] > p[0];
        }
    return count;
}

// The editor's first view: the coarse grid line of x = 1 at window x 200
// (give or take the pixel it falls on).
bool editorShowsTheGrid(const rgba_image& frame)
{
    for(int x = 198; x <= 202; x++)
        if(pixel_is(frame, x, 301, rgb{102, 102, 102}, 30))
            return true;
    return false;
}

// And the new wall's blue line at window y 400, from x 200 to 600.
bool editorShowsTheWall(const rgba_image& frame)
{
    return editorShowsTheGrid(frame) && pixel_is(frame, 400, 400, rgb{0, 0, 255}, 40);
}

// The editor's message line: text centred at canvas y 570, size 15, red
// when something failed or ended, green when it went as asked.
bool redInk(const uint8_t* p)
{
    return p[0] > 200 && p[1] < 160 && p[2] < 160;
}
bool greenInk(const uint8_t* p)
{
    return p[1] > 200 && p[0] < 160 && p[2] < 160;
}
bool saysOnItsMessageLine(const rgba_image& frame, const char* text, bool (*ink)(const uint8_t*))
{
    const ink_box box = ink_where(frame, 0, frame.width - 1, 568 * pixels_per_unit, 592 * pixels_per_unit, ink);
    return bool(spans(box, centred(15, text)));
}

class EditorWindow : public window_test
{
protected:
    bool menuChoice(int downs)
    {
        bool ok = x_input::key("Escape");
        for(int i = 0; i < downs; i++)
            ok = ok && x_input::key("Down");
        return ok && x_input::key("Return");
    }
    bool waitForFile(const fs::path& path, const std::string& text)
    {
        return wait_until([&] { return fileText(path) == text; }, patience_ms);
    }
    // Starts the folder's copy of the program on the editor with level t1.txt
    // (text), in a network namespace of its own (the harness starts the
    // build's program after the launcher; the shell skips it), and waits
    // for the editor's grid.
    void startEditor(const ProgramFolder& home, const std::string& text, program_run& editor)
    {
        std::ofstream(home.level("t1.txt")) << text;
        const std::vector<std::string> launcher = {
            "/usr/bin/unshare", "-rn", "/bin/sh", "-c",
            "PATH=$PATH:/usr/sbin:/sbin; ip link set lo up && shift && exec \"$0\" \"$@\"", home.program()};
        std::string error;
        ASSERT_TRUE(editor.start({"-edit", "t1.txt"}, error, {}, launcher)) << error;
        ASSERT_TRUE(editor.wait_for_window(patience_ms));
        ASSERT_TRUE(wait_for_frame(editor.window(), patience_ms, editorShowsTheGrid)) << "the editor's grid";
    }
};

TEST_F(EditorWindow, AnEditedLevelIsSavedPlayedAndEditedOn)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; a test run binds port 28000 only inside one";
    ProgramFolder home;
    ASSERT_TRUE(home.ready) << "cannot make the program's folder";
    program_run editor;
    ASSERT_NO_FATAL_FAILURE(startEditor(home, fixture, editor));
    const unsigned long window = editor.window();

    // A wall from (1, 2) to (3, 2), finished by a left click on empty space;
    // a spawn at (2.5, 3.5). The pointer's positions snap to 0.1.
    ASSERT_TRUE(x_input::mouse_move(203, 405));
    ASSERT_TRUE(x_input::click(3));
    ASSERT_TRUE(x_input::mouse_move(604, 406));
    ASSERT_TRUE(x_input::click(3));
    ASSERT_TRUE(x_input::mouse_move(1300, 1100));
    ASSERT_TRUE(x_input::click(1));
    ASSERT_TRUE(x_input::mouse_move(500, 700));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, editorShowsTheWall)) << "the new wall in the editor";
    ASSERT_TRUE(x_input::key("g"));
    ASSERT_TRUE(menuChoice(3)) << "SAVE LEVEL";
    ASSERT_TRUE(waitForFile(home.level("t1.txt"), saved)) << fileText(home.level("t1.txt"));
    EXPECT_EQ(fileText(home.level("t1.txt.bak")), fixture);

    // A dedicated server reads the saved level.
    {
        test_support::taken_port silentMaster;
        const std::string serverAddress = "IP:127.0.0.1:" + std::to_string(test_support::free_port());
        program_run server;
        std::string error;
        ASSERT_TRUE(server.start({"-master", "IP:127.0.0.1:" + std::to_string(silentMaster.port()), "-levels",
                                  "t1.txt", "-dedicated", serverAddress},
                                 error, {}, {"/bin/sh", "-c", "shift && exec \"$0\" \"$@\"", home.program()}))
            << error;
        std::string added;
        EXPECT_TRUE(server.wait_for_log("Added level", patience_ms, &added));
        EXPECT_NE(added.find("Capture the Flag"), std::string::npos) << added;
        EXPECT_EQ(server.stop(patience_ms), 0);
    }

    // TEST LEVEL: the level is written as editor.tmp and played, the new
    // wall below the ship.
    ASSERT_TRUE(menuChoice(2)) << "TEST LEVEL";
    ASSERT_TRUE(
        wait_for_frame(window, patience_ms, [](const rgba_image& frame) { return wallTopPixels(frame) > 2000; }))
        << "the wall in the game: " << wallTopPixels(frame()) << " of its pixels";
    EXPECT_EQ(fileText(home.level("editor.tmp")), saved);

    // LEAVE GAME, the last item of the game menu: back in the editor.
    ASSERT_TRUE(x_input::key("Escape"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
        return bool(spans(title_ink(frame, 200), centred(30, "GAME MENU:")));
    })) << "the game menu";
    ASSERT_TRUE(x_input::key("Up"));
    ASSERT_TRUE(x_input::key("Return"));
    ASSERT_TRUE(wait_for_frame(window, patience_ms, editorShowsTheWall)) << "the editor again";

    // SAVE LEVEL writes the level it opened, not the test file.
    fs::remove(home.level("t1.txt"));
    ASSERT_TRUE(menuChoice(3)) << "SAVE LEVEL";
    ASSERT_TRUE(waitForFile(home.level("t1.txt"), saved)) << fileText(home.level("t1.txt"));
    EXPECT_EQ(fileText(home.level("editor.tmp")), saved);
    EXPECT_EQ(editor.stop(patience_ms), 0);
}

// The test game's server goes away (the network under the program is taken
// down, so its connection times out): the editor comes back with the level
// as it was left, the spawn added and never saved, and says the game ended;
// SAVE LEVEL then writes that spawn.
TEST_F(EditorWindow, ATestRunWhoseServerGoesAwayReturnsToTheEditorWithTheUnsavedEdit)
{
    if(!program_run::own_network_available())
        GTEST_SKIP() << "no network namespace can be made here; a test run binds port 28000 only inside one";
    ProgramFolder home;
    ASSERT_TRUE(home.ready) << "cannot make the program's folder";
    const std::string level = "CTFGameType 8 5\nTeam Blue 0 0 1\nSpawn 0 2 1\nTeam Red 1 0 0\nSpawn 1 -2 -1\n";
    program_run editor;
    ASSERT_NO_FATAL_FAILURE(startEditor(home, level, editor));
    const unsigned long window = editor.window();

    // A spawn of team Blue at (3.5, 2.5), not saved.
    ASSERT_TRUE(x_input::mouse_move(700, 500));
    ASSERT_TRUE(x_input::key("g"));
    auto showsTheSpawn = [](const rgba_image& frame) {
        return editorShowsTheGrid(frame) && pixel_is(frame, 688, 512, rgb{0, 0, 255}, 40);
    };
    ASSERT_TRUE(wait_for_frame(window, patience_ms, showsTheSpawn)) << "the new spawn in the editor";

    ASSERT_TRUE(menuChoice(2)) << "TEST LEVEL";
    ASSERT_TRUE(editor.wait_for_log("connected to server.", patience_ms)) << "the test game is joined";

    // The network under the program goes: its own server no longer answers.
    const std::vector<std::string> down = {"/usr/bin/nsenter", "--preserve-credentials", "-U", "-n",
                                           "-t", std::to_string(editor.pid()), "/usr/sbin/ip", "link",
                                           "set", "lo", "down"};
    ASSERT_EQ(net_namespace::run_command(down), 0) << "taking the program's network down";
    // The player's connection times out by the program's own clock (five
    // unanswered pings, 5 s apart).
    ASSERT_TRUE(editor.wait_for_log(":28000 - connection timed out.", 2 * patience_ms))
        << "the connection to the test game timed out";
    ASSERT_TRUE(wait_for_frame(window, patience_ms, [&](const rgba_image& frame) {
        return showsTheSpawn(frame) &&
               saysOnItsMessageLine(frame, "The connection to the server at localhost:28000 timed out.", redInk);
    })) << "the editor with the unsaved spawn, saying why the game ended";
    EXPECT_EQ(fileText(home.level("t1.txt")), level) << "nothing was saved";

    ASSERT_TRUE(menuChoice(3)) << "SAVE LEVEL";
    const std::string saved = "CTFGameType 8 5\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 2 1\nSpawn 1 -2 -1\n"
                              "Spawn 0 3.5 2.5\n";
    EXPECT_TRUE(waitForFile(home.level("t1.txt"), saved)) << fileText(home.level("t1.txt"));
    EXPECT_TRUE(wait_for_frame(window, patience_ms, [](const rgba_image& frame) {
        return saysOnItsMessageLine(frame, "Saved levels/t1.txt", greenInk);
    })) << "the editor says it saved";
    EXPECT_EQ(editor.stop(patience_ms), 0);
}

} // namespace

// The editor's test run: the level is written as editor.tmp and hosted on
// port 28000 with that file as the only level, and the player joins it; the
// level list and the name the editor saves under are as they were after.
// However the test game ends, the editor comes back with its level as it was
// left, unsaved edits and all. Hosting binds the fixed port, so the tests
// first move this process into a network namespace of its own (and skip,
// saying why, where the kernel refuses one).

#include "core/bit_stream.h"
#include "game/game_net_interface.h"
#include "game/main.h"
#include "game/server_game.h"
#include "notify_sockets/notify_socket.h"
#include "tests/e2e/test_client.h"
#include "tests/support/net_namespace.h"
#include "tests/support/real_time_ticks.h"
#include "tests/ui/client_game_fixture.h"
#include "tests/ui/level_folder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orvane;
using namespace ui_test;

namespace
{

using EditorTestRun = ClientGameScreensTest;

TEST_F(EditorTestRun, TheLevelIsHostedAsEditorTmpAndTheSettingsComeBack)
{
    std::string why;
    if(!net_namespace::in_own_network(why))
        GTEST_SKIP() << "no network namespace: " << why;
    LevelFolder folder;
    LevelFolder::write("t1.txt", "CTFGameType 8 5\nTeam Blue 0 0 1\nSpawn 0 1 1\n");
    EditorUserInterface& editor = screens.editor;
    editor.setEditName("t1.txt");
    editor.onKeyDown('g');
    const char* const list = "ctf1.txt zm1.txt";
    gameServices().settings.levelList = list;
    server = nullptr; // no connection before the test run

    editor.testLevel();
    ServerGame* const hosted = static_cast<ServerGame*>(gameServices().serverGame);
    ASSERT_NE(hosted, nullptr) << editor.message.c_str();
    ASSERT_EQ(hosted->getLevelCount(), 1u);
    EXPECT_STREQ(hosted->getLevelFileName(0).c_str(), "editor.tmp");
    EXPECT_EQ(gameServices().settings.levelList, list);
    EXPECT_STREQ(editor.editName.c_str(), "t1.txt");
    EXPECT_EQ(LevelFolder::read("editor.tmp"), "CTFGameType 8 5\nTeam Blue 0 0 1\nSpawn 0 1 1\nSpawn 0 0 0\n");
    EXPECT_EQ(LevelFolder::read("t1.txt"), "CTFGameType 8 5\nTeam Blue 0 0 1\nSpawn 0 1 1\n");
    EXPECT_EQ(hosted->getNetInterface()->get_socket()->get_first_bound_interface_address().get_port(), 28000);
    EXPECT_NE(client->getConnectionToServer(), nullptr) << "the player joins it";
    EXPECT_TRUE(editor.inTestRun());

    endGame();
    gameServices().settings.levelList = "";
}

// A test run over real UDP in this process: the real screens, the editor
// with an edit not saved, and the program's client game. Public: the roads
// below are free functions.
class TestRunRoads : public ScreensTest
{
public:
    using ScreensTest::current;
    using ScreensTest::screens;

    TestRunRoads() { gameServices().screens = &screens; }
    ~TestRunRoads() override
    {
        endGame();
        gameServices().settings.serverPassword = "";
    }

    static ServerGame* hosted() { return static_cast<ServerGame*>(gameServices().serverGame); }

    // The level opened, one spawn added and not saved, then TEST LEVEL.
    void startTestRun()
    {
        LevelFolder::write("t1.txt", level);
        editor.setEditName("t1.txt");
        editor.activate();
        moveTo(vec2(2, 3));
        editor.onKeyDown('g');
        edited = editor.items.size();
        screens.editorMenu.activate();
        screens.editorMenu.processSelection(EditorMenuUserInterface::Test);
    }
    void moveTo(const vec2& level)
    {
        const vec2 w = editor.convertLevelToCanvasCoord(level) * 2.0f;
        editor.onMouseMoved(int(w.x), int(w.y), 0, 0);
    }

    // Ticks the hosted game and the client by the real time that passes
    // until done() or 20 s.
    bool runUntil(const std::function<bool()>& done)
    {
        return orvane::test::tick_real_time_until(
            done,
            [&](uint32_t ms) {
                if(ServerGame* const server = hosted())
                    server->idle(ms);
                client.game->idle(ms);
            },
            20000);
    }
    bool joined()
    {
        return runUntil([&] { return client.established() && hosted() && hosted()->getPlayerCount() == 1; });
    }

    static constexpr const char* level = "CTFGameType 8 5\nTeam Blue 0 0 1\nSpawn 0 1 1\n";
    // The process moves into its own network before the client game binds
    // its socket, so that the client and the test game share one loopback.
    std::string networkRefusal;
    const bool ownNetwork = net_namespace::in_own_network(networkRefusal);
    LevelFolder folder;
    e2e::TestClient client{"Bob"};
    EditorUserInterface& editor = screens.editor;
    uint32_t edited = 0;
};

// A way a test run ends, and words of what the editor then says: why the
// game ended where the road knows, else that it ended (the designer who
// leaves on purpose is told nothing).
struct Road
{
    const char* name;
    std::function<void(TestRunRoads&)> take;
    const char* told;
};

class TestRunRoadsTable : public TestRunRoads, public testing::WithParamInterface<Road>
{
};

void leaveGame(TestRunRoads& t)
{
    ASSERT_TRUE(t.joined());
    t.screens.gameMenu.activate();
    const MenuItem& leave = t.screens.gameMenu.menuItems.last();
    ASSERT_STREQ(leave.text.c_str(), "LEAVE GAME");
    t.screens.gameMenu.processSelection(leave.index);
}

void escapeWhileConnecting(TestRunRoads& t)
{
    ASSERT_EQ(t.current(), &t.screens.gameScreen);
    t.screens.gameScreen.onKeyDown(key_escape);
}

void serverDisconnects(TestRunRoads& t)
{
    ASSERT_TRUE(t.joined());
    ASSERT_NE(GameConnection::getClientList(), nullptr);
    GameConnection::getClientList()->disconnectFromServer(GameConnection::kick_reason);
    ASSERT_TRUE(t.runUntil([&] { return t.current() != &t.screens.gameScreen; }));
}

void serverTimesOut(TestRunRoads& t)
{
    ASSERT_TRUE(t.joined());
    t.client.connection()->on_connection_timed_out();
}

void serverRejects(TestRunRoads& t)
{
    ASSERT_NE(t.client.connection(), nullptr);
    uint8_t none[4] = {};
    bit_stream reason(none, sizeof none);
    t.client.connection()->on_connection_rejected(reason);
}

// The connection ends itself (as it does on a call it cannot take).
void connectionEnds(TestRunRoads& t)
{
    ASSERT_TRUE(t.joined());
    t.client.connection()->end_at_next_send("a test");
    ASSERT_TRUE(t.runUntil([&] { return t.current() != &t.screens.gameScreen; }));
}

// What the master server's refused arranged connection does.
void sessionBackToMainMenu(TestRunRoads& t)
{
    ASSERT_TRUE(t.joined());
    t.client.game->returnToMainMenu("The server refused the connection the master server arranged.");
}

void instructionsWhileConnecting(TestRunRoads& t)
{
    t.screens.gameScreen.onSpecialKeyDown(key_f1);
    ASSERT_EQ(t.current(), &t.screens.instructions);
    t.screens.instructions.onKeyDown(key_escape);
}

void passwordEscaped(TestRunRoads& t)
{
    ASSERT_TRUE(t.runUntil([&] { return t.current() == &t.screens.passwordEntry; }));
    t.screens.passwordEntry.onKeyDown(key_escape);
}

void levelMenuWithoutConnection(TestRunRoads& t)
{
    t.screens.levelMenu.activate();
    t.screens.levelMenu.processSelection(5);
}

TEST_P(TestRunRoadsTable, TheEditorComesBackWithItsLevelAsItWasLeft)
{
    if(!ownNetwork)
        GTEST_SKIP() << "no network namespace: " << networkRefusal;
    const bool password = std::string(GetParam().name) == "PasswordEscaped";
    gameServices().settings.serverPassword = password ? "pw" : "";
    startTestRun();
    ASSERT_NE(hosted(), nullptr) << editor.message.c_str();
    ASSERT_TRUE(editor.inTestRun());
    GetParam().take(*this);
    ASSERT_FALSE(HasFatalFailure());

    EXPECT_EQ(current(), &editor);
    EXPECT_FALSE(editor.inTestRun());
    EXPECT_EQ(gameServices().serverGame, nullptr) << "the test game ended";
    EXPECT_EQ(client.connection(), nullptr);
    ASSERT_EQ(editor.items.size(), edited) << "the edit not saved is there";
    EXPECT_EQ(editor.items.last().vertices[0], vec2(2, 3));
    EXPECT_EQ(LevelFolder::read("t1.txt"), level) << "and not saved";
    EXPECT_STREQ(editor.editName.c_str(), "t1.txt");
    if(GetParam().told[0])
        EXPECT_THAT(editor.message.c_str(), testing::HasSubstr(GetParam().told));
    else
        EXPECT_STREQ(editor.message.c_str(), "");

    // The designer edits on and tests again.
    gameServices().settings.serverPassword = "";
    editor.onKeyDown('g');
    screens.editorMenu.activate();
    screens.editorMenu.processSelection(EditorMenuUserInterface::Test);
    EXPECT_TRUE(joined());
    EXPECT_EQ(current(), &screens.gameScreen);
}

INSTANTIATE_TEST_SUITE_P(
    Roads, TestRunRoadsTable,
    testing::Values(Road{"LeaveGame", leaveGame, ""}, Road{"EscapeWhileConnecting", escapeWhileConnecting, ""},
                    Road{"ServerDisconnects", serverDisconnects, "ended the connection"},
                    Road{"ServerTimesOut", serverTimesOut, "timed out"},
                    Road{"ServerRejects", serverRejects, "refused the connection"},
                    Road{"ConnectionEnds", connectionEnds, "a test"},
                    Road{"SessionBackToMainMenu", sessionBackToMainMenu, "the master server arranged"},
                    Road{"InstructionsWhileConnecting", instructionsWhileConnecting, "The test game ended"},
                    Road{"PasswordEscaped", passwordEscaped, "The test game ended"},
                    Road{"LevelMenuWithoutConnection", levelMenuWithoutConnection, "The test game ended"}),
    [](const testing::TestParamInfo<Road>& info) { return std::string(info.param.name); });

// Outside a test run the roads lead where they always did: a game the
// editor never hosted ends in the main menu.
TEST_F(TestRunRoads, WithoutATestRunTheMainMenuComes)
{
    screens.returnToMainMenu();
    EXPECT_EQ(current(), &screens.mainMenu);
    EXPECT_FALSE(editor.inTestRun());
}

} // namespace

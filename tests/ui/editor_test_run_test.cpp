// The editor's test run: the level is written as editor.tmp and hosted on
// port 28000 with that file as the only level, and the player joins it; the
// level list and the name the editor saves under are as they were after.
// Hosting binds the fixed port, so the test first moves this process into a
// network namespace of its own (and skips, saying why, where the kernel
// refuses one).

#include "game/game_net_interface.h"
#include "game/main.h"
#include "game/server_game.h"
#include "notify_sockets/notify_socket.h"
#include "tests/support/net_namespace.h"
#include "tests/ui/client_game_fixture.h"
#include "tests/ui/level_folder.h"

#include <gtest/gtest.h>

using namespace orvane;
using namespace ui_test;

namespace
{

bool inOwnNetwork(std::string& why)
{
    static std::string refusal;
    static const bool entered = net_namespace::enter_new_network(refusal);
    why = refusal;
    return entered;
}

using EditorTestRun = ClientGameScreensTest;

TEST_F(EditorTestRun, TheLevelIsHostedAsEditorTmpAndTheSettingsComeBack)
{
    std::string why;
    if(!inOwnNetwork(why))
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

    endGame();
    gameServices().settings.levelList = "";
}

} // namespace

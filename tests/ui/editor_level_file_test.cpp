// The level editor's file: which lines become items, teams and the game
// type, what is written back and in which order, that every saved line
// reads back as it was, and that a save never loses the file it replaces.

#include "core/string.h"
#include "game/game_services.h"
#include "tests/support/file_permissions.h"
#include "tests/ui/editor_fixture.h"
#include "tests/support/log_lines.h"
#include "tests/ui/level_folder.h"
#include "vantel/key_codes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace orvane;
using namespace ui_test;

namespace
{

class EditorLevelFile : public EditorTest
{
protected:
    // Loads text as levels/<name> and saves it back; the saved text.
    std::string roundTrip(const std::string& text, const char* name = "t1.txt")
    {
        LevelFolder::write(name, text);
        editor.setEditName(name);
        EXPECT_TRUE(editor.saveLevel()) << editor.message.c_str();
        return LevelFolder::read(name);
    }
    bool showsMessage() const { return editor.messageTimeLeft > 0 && editor.message.length() > 0; }

    LevelFolder folder;
};

TEST_F(EditorLevelFile, EachLineIsWrittenBackAsItWasRead)
{
    const std::string blue = "Team Blue 0 0 1\n";
    struct Case
    {
        std::string line;
        std::string saved;
    };
    const Case cases[] = {
        {"CTFGameType 8 5", "CTFGameType 8 5\n" + blue},
        {"Team Red 1 0 0", "GameType\nTeam Red 1 0 0\n"},
        {"Team Red 1 0", "GameType\n" + blue + "Team Red 1 0\n"},
        {"GridSize 128", "GameType\n" + blue + "GridSize 128\n"},
        {"BarrierMaker 40 0 0 10 0", "GameType\n" + blue + "BarrierMaker 40 0 0 10 0\n"},
        {"Spawn 1 2.5 -4", "GameType\n" + blue + "Spawn 1 2.5 -4\n"},
        {"Turret $t1 0 3 4", "GameType\n" + blue + "Turret $t1 0 3 4\n"},
        {"BarrierMaker $a $b 40 0 0 10 0", "GameType\n" + blue + "BarrierMaker $a $b 40 0 0 10 0\n"},
        {"FlagHomePoint 1 2", "GameType\n" + blue + "FlagHomePoint 1 2\n"},
        {"LevelName \"two words\"", "GameType\n" + blue + "LevelName \"two words\"\n"},
        {"spawn 0 1 1", "GameType\n" + blue + "spawn 0 1 1\n"},
        {"Spawn 0 1 1 # home", "GameType\n" + blue + "Spawn 0 1 1\n"},
        // Names and words with blanks, quotes and backslashes.
        {"Team \"Red Team\" 1 0.5 0", "GameType\nTeam \"Red Team\" 1 0.5 0\n"},
        {"LevelDescription \"say \\\"hi\\\" a\\\\b\"", "GameType\n" + blue + "LevelDescription \"say \\\"hi\\\" a\\\\b\"\n"},
        {"Note a\\b", "GameType\n" + blue + "Note a\\b\n"},
        {"LevelName \"\"", "GameType\n" + blue + "LevelName \"\"\n"},
        {"\"Hunt BigGameType\" \"8 min\" 5", "\"Hunt BigGameType\" \"8 min\" 5\n" + blue},
        // Every digit of a number survives.
        {"Spawn 0 1234567 -0.1", "GameType\n" + blue + "Spawn 0 1234567 -0.1\n"},
        {"BarrierMaker 40.125 0.333333343 1e-07 3 1", "GameType\n" + blue + "BarrierMaker 40.125 0.33333334 1e-07 3 1\n"},
        // Too few vertices for the kind: kept as a line.
        {"BarrierMaker 40 0 0 10", "GameType\n" + blue + "BarrierMaker 40 0 0 10\n"},
        {"Teleporter 1 1 2", "GameType\n" + blue + "Teleporter 1 1 2\n"},
        {"GoalZone 0 0 0 1 0 1 1", "GameType\n" + blue + "GoalZone 0 0 0 1 0 1 1\n"},
    };
    for(const Case& c : cases)
    {
        EXPECT_EQ(roundTrip(c.line + "\n"), c.saved) << c.line;
        // Saved once more, the text stays.
        EXPECT_EQ(roundTrip(c.saved), c.saved) << c.line;
    }
}

// "$" words are not counted toward what an item line needs: a line is an
// item when the words after its "$" words are enough for its kind, and is
// written back as it was read either way, in its place among the items or
// with the lines of text, the first save and the second alike. A last
// coordinate without its pair is kept too.
TEST_F(EditorLevelFile, ItemLinesWithDollarWordsAreSavedAsRead)
{
    const struct
    {
        const char* line;
        bool item;
    } cases[] = {
        {"FlagHomePoint $x 0 3 4", false},
        {"FlagHomePoint $x 0 3 4 5", true},
        {"FlagHomePoint $x 0 3 4 5 6", true},
        {"Turret $t 0 3", false},
        {"Turret $t 0 3 4", true},
        {"Turret $a $b 0 1 2 3", true},
        {"Spawn $s 1 2", false},
        {"Spawn $s 1 2 3", true},
        {"Spawn 0 1 2 3", true},
        {"BarrierMaker $w 40 0 0 10", false},
        {"BarrierMaker $w 40 0 0 10 0", true},
        {"BarrierMaker $w 40 0 0 10 0 7", true},
        {"GoalZone $g 1 0 0 1 0 1", false},
        {"GoalZone $g 1 0 0 1 0 1 1 2", true},
        {"Teleporter $p 0 0 5", false},
        {"Teleporter $p 0 0 5 5 9", true},
        {"Void $v 0 0 1", false},
        {"Void $v $w 0 0 1 1", true},
    };
    const std::string head = "GameType\nTeam Blue 0 0 1\n";
    const std::string other = "Spawn 0 1 1\n";
    for(const auto& c : cases)
    {
        const std::string line = std::string(c.line) + "\n";
        // A line of text is written before the items.
        const std::string after = c.item ? other + line : line + other;
        const struct
        {
            const char* where;
            std::string read;
            std::string saved;
        } places[] = {{"after an item", other + line, head + after},
                      {"before an item", line + other, head + line + other}};
        for(const auto& place : places)
        {
            SCOPED_TRACE(std::string(c.line) + ", " + place.where);
            EXPECT_EQ(roundTrip(place.read), place.saved);
            EXPECT_EQ(editor.items.size(), c.item ? 2u : 1u);
            EXPECT_EQ(roundTrip(place.saved), place.saved) << "the second save";
            EXPECT_EQ(editor.items.size(), c.item ? 2u : 1u);
        }
    }
}

// A line the level reader cuts, or one the game drops or changes, leaves a
// log line naming it when the editor reads it too.
TEST_F(EditorLevelFile, LinesTheGameWouldDropOrChangeAreLogged)
{
    std::string words = "LevelDescription";
    for(int i = 1; i < 130; i++)
        words += " w";
    const struct
    {
        std::string line;
        std::string said;
    } cases[] = {
        {"Spawn 0 1 1", ""},
        {"Void 1 1", "Void 1 1: too few words or points for a Void; the line is kept as text, not as an item"},
        {"Void 1 1 2", "Void 1 1 2: too few words or points for a Void; the line is kept as text, not as an item"},
        {"SpeedZone 1 1 1 1", "SpeedZone 1 1 1 1: the zone's two points are one; the game launches it along +x"},
        {"Note " + std::string(120, 'x'),
         "levels/t1.txt line 2: a word is cut to 99 characters; read as: Note " + std::string(99, 'x')},
        {words, "levels/t1.txt line 2: the words after the 128-th are dropped; read as: " + words.substr(0, 255)},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        LevelFolder::write("t1.txt", "GameType\n" + c.line + "\n");
        test_support::channel_messages log("orvane_game");
        ORVANE_LOG_ENABLE("orvane_game");
        editor.setEditName("t1.txt");
        EXPECT_EQ(log.lines, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
    }
}

// SAVE LEVEL says that it saved, and where, for a while; a message about
// the level as it was opened waits for the designer's next key or click
// before its time starts to run.
TEST_F(EditorLevelFile, SavingSaysSoAndAMessageAtStartWaitsForTheDesigner)
{
    LevelFolder::write("t1.txt", "Spawn 0 1 1\n");
    editor.setEditName("t1.txt");
    EXPECT_FALSE(showsMessage()) << "a level read whole says nothing";
    ASSERT_TRUE(editor.saveLevel());
    EXPECT_STREQ(editor.message.c_str(), "Saved levels/t1.txt");
    EXPECT_TRUE(showsMessage());
    editor.idle(EditorUserInterface::message_time);
    EXPECT_FALSE(showsMessage());

    const std::function<void()> inputs[] = {
        [&] { editor.onKeyDown('w'); },
        [&] { editor.onSpecialKeyDown(key_right); },
        [&] { leftClick(vec2(3, 3)); },
        [&] { rightClick(vec2(3, 3)); },
    };
    // Cut when read, a name too long, a file that cannot be read.
    LevelFolder::write("cut.txt", "Note " + std::string(120, 'x') + "\n");
    mkdir("levels/dir.txt", 0700);
    for(const std::string& name : {std::string("cut.txt"), std::string(250, 'n'), std::string("dir.txt")})
    {
        for(const std::function<void()>& input : inputs)
        {
            SCOPED_TRACE(name.substr(0, 10));
            editor.setEditName(name.c_str());
            const std::string shown = editor.message.c_str();
            for(int i = 0; i < 5; i++)
                editor.idle(EditorUserInterface::message_time);
            EXPECT_TRUE(showsMessage()) << "still there for one who looked away";
            moveTo(vec2(1, 1));
            editor.idle(EditorUserInterface::message_time);
            EXPECT_TRUE(showsMessage()) << "a move of the mouse is no answer";
            input();
            EXPECT_STREQ(editor.message.c_str(), shown.c_str());
            EXPECT_TRUE(showsMessage()) << "still there just after the key or click";
            editor.idle(EditorUserInterface::message_time);
            EXPECT_FALSE(showsMessage());
        }
    }
}

TEST_F(EditorLevelFile, LinesBecomeItemsTeamsAndTheGameType)
{
    LevelFolder::write("t1.txt", "CTFGameType 8 5\nTeam Red 1 0 0\nGridSize 128\nBarrierMaker 40 0 0 10 0\n"
                                 "Spawn 1 2.5 -4\nTurret $t1 0 3 4\nFlagHomePoint 1 2\nTeam Red 1 0\n");
    editor.setEditName("t1.txt");
    EXPECT_STREQ(editor.gameTypeName.c_str(), "CTF");
    ASSERT_EQ(editor.gameTypeArgs.size(), 2u);
    ASSERT_EQ(editor.teams.size(), 1u);
    EXPECT_STREQ(editor.teams[0].name.c_str(), "Red");
    EXPECT_EQ(editor.gridSize, 128);
    EXPECT_EQ(editor.extraLines.size(), 3u);
    ASSERT_EQ(editor.items.size(), 3u);
    EXPECT_EQ(editor.items[0].kind, ItemBarrierMaker);
    EXPECT_EQ(editor.items[0].width, 40);
    EXPECT_EQ(editor.items[0].vertices.size(), 2u);
    EXPECT_EQ(editor.items[1].kind, ItemSpawn);
    EXPECT_EQ(editor.items[1].team, 1);
    EXPECT_EQ(editor.items[1].vertices[0], vec2(2.5f, -4));
    EXPECT_EQ(editor.items[2].kind, ItemTurret);
    ASSERT_EQ(editor.items[2].extraArgs.size(), 1u);
    EXPECT_STREQ(editor.items[2].extraArgs[0].c_str(), "$t1");
    EXPECT_EQ(editor.items[2].vertices[0], vec2(3, 4));
    EXPECT_EQ(editor.undoItems.size(), 3u);
    EXPECT_EQ(editor.zoom, 100);
    EXPECT_EQ(editor.currentTeam, 0);
    EXPECT_STREQ(editor.editName.c_str(), "t1.txt");
}

// A number the server would refuse never becomes an item the designer could
// move about: the line stays text, written back as it was, and the designer
// is told.
TEST_F(EditorLevelFile, ANumberNoItemMayHoldKeepsItsLineAsText)
{
    const struct
    {
        const char* line;
        uint32_t items;
    } cases[] = {
        {"Spawn 0 nan 4", 0},
        {"BarrierMaker inf 0 0 10 0", 0},
        {"Turret 0 3 -inf", 0},
        {"Spawn 0 1e39 4", 0},
        {"GridSize 0", 0},
        {"GridSize -16", 0},
        {"GridSize nan", 0},
        {"Spawn 0 1 4", 1}, // a plain line: no message
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        const std::string text = std::string("Team Blue 0 0 1\n") + c.line + "\n";
        LevelFolder::write("n.txt", text);
        editor.setEditName("n.txt");
        EXPECT_EQ(editor.items.size(), c.items);
        EXPECT_EQ(editor.gridSize, EditorUserInterface::default_grid_size);
        EXPECT_EQ(showsMessage(), c.items == 0);
        EXPECT_TRUE(editor.saveLevel()) << editor.message.c_str();
        EXPECT_EQ(LevelFolder::read("n.txt"), "GameType\n" + text) << "written back as read";
    }
}

// "levels/" and a name of 249 to 255 characters is no path a level may have:
// refused when loaded, and never saved over the file of that name (nor read
// from or written to a path cut short).
TEST_F(EditorLevelFile, ANameTooLongForALevelPathIsRefused)
{
    const std::string original = "GameType\nTeam Blue 0 0 1\nSpawn 0 1 1\n";
    for(size_t length : {size_t(249), size_t(255)})
    {
        const std::string name(length, 'n');
        LevelFolder::write(name, original);
        LevelFolder::write(name.substr(0, LevelLoader::max_path_length - 7), "Spawn 0 5 5\n");
        editor.setEditName(name.c_str());
        EXPECT_TRUE(showsMessage());
        EXPECT_TRUE(editor.items.is_empty()) << "nothing read from a path cut short";
        EXPECT_FALSE(editor.saveLevel());
        EXPECT_TRUE(showsMessage());
        EXPECT_EQ(LevelFolder::read(name), original);
        EXPECT_EQ(LevelFolder::read(name.substr(0, LevelLoader::max_path_length - 7)), "Spawn 0 5 5\n");
        EXPECT_FALSE(LevelFolder::exists(name + ".bak"));
    }
    // 248 characters fit.
    const std::string longest(248, 'n');
    LevelFolder::write(longest, original);
    editor.setEditName(longest.c_str());
    EXPECT_EQ(editor.items.size(), 1u);
    EXPECT_TRUE(editor.saveLevel()) << editor.message.c_str();
    EXPECT_EQ(LevelFolder::read(longest), original);
}

TEST_F(EditorLevelFile, AHandWrittenLevelIsSavedInTheFixedOrderAndThenStaysAsItIs)
{
    const std::string written = "# A hand-written level\n"
                                "Spawn 0 -3 0   # the first spawn\n"
                                "Team Blue 0 0 1\n"
                                "\n"
                                "BarrierMaker 40 -5 -5 5 -5 5 5\n"
                                "CTFGameType 8 5\n"
                                "GridSize 128\n"
                                "LevelName \"Two words\"\n"
                                "Team Red 1 0 0\n"
                                "FlagItem 1 3 0\n"
                                "Spawn 1 3 0.25\n"
                                "FlagItem 0 -3 0\n";
    const std::string normalised = "CTFGameType 8 5\n"
                                   "Team Blue 0 0 1\n"
                                   "Team Red 1 0 0\n"
                                   "GridSize 128\n"
                                   "LevelName \"Two words\"\n"
                                   "Spawn 0 -3 0\n"
                                   "BarrierMaker 40 -5 -5 5 -5 5 5\n"
                                   "FlagItem 1 3 0\n"
                                   "Spawn 1 3 0.25\n"
                                   "FlagItem 0 -3 0\n";
    EXPECT_EQ(roundTrip(written), normalised);
    EXPECT_EQ(LevelFolder::read("t1.txt.bak"), written);
    const uint32_t items = editor.items.size();
    EXPECT_EQ(roundTrip(normalised), normalised);
    EXPECT_EQ(editor.items.size(), items);
    // Only the first overwrite of the run keeps a backup.
    EXPECT_EQ(LevelFolder::read("t1.txt.bak"), written);
    EXPECT_FALSE(LevelFolder::exists("t1.txt.tmp"));
}

TEST_F(EditorLevelFile, AMissingFileStartsANewLevel)
{
    editor.setEditName("new.txt");
    EXPECT_TRUE(editor.items.is_empty());
    ASSERT_EQ(editor.teams.size(), 1u);
    EXPECT_STREQ(editor.teams[0].name.c_str(), "Blue");
    EXPECT_TRUE(editor.saveLevel());
    EXPECT_EQ(LevelFolder::read("new.txt"), "GameType\nTeam Blue 0 0 1\n");
    EXPECT_FALSE(LevelFolder::exists("new.txt.bak"));
}

TEST_F(EditorLevelFile, AFileCutOrUnreadableOnLoadIsNeverSavedOver)
{
    std::string long_level = "GameType\n";
    while(long_level.size() <= LevelLoader::max_file_size)
        long_level += "Spawn 0 1 1\n";
    std::string many_words = "LevelDescription";
    for(int i = 0; i < 130; i++)
        many_words += " w";
    const std::string cases[] = {long_level, "Note " + std::string(120, 'x') + "\n", many_words + "\n"};
    for(const std::string& text : cases)
    {
        LevelFolder::write("cut.txt", text);
        editor.setEditName("cut.txt");
        EXPECT_TRUE(showsMessage());
        EXPECT_FALSE(editor.saveLevel());
        EXPECT_TRUE(showsMessage());
        EXPECT_EQ(LevelFolder::read("cut.txt"), text);
    }
    // A directory where the file should be cannot be read; neither can a
    // file without read permission.
    mkdir("levels/dir.txt", 0700);
    editor.setEditName("dir.txt");
    EXPECT_FALSE(editor.saveLevel());
    EXPECT_TRUE(showsMessage());
    LevelFolder::write("locked.txt", "Spawn 0 1 1\n");
    chmod("levels/locked.txt", 0);
    {
        test_support::file_permissions_hold hold;
        ASSERT_TRUE(hold.active()) << hold.error();
        editor.setEditName("locked.txt");
        EXPECT_FALSE(editor.saveLevel());
    }
    chmod("levels/locked.txt", 0600);
    EXPECT_EQ(LevelFolder::read("locked.txt"), "Spawn 0 1 1\n");
}

TEST_F(EditorLevelFile, ALineTheReaderWouldCutIsRefused)
{
    LevelFolder::write("t1.txt", "Spawn 0 1 1\n");
    editor.setEditName("t1.txt");
    WorldItem wall;
    wall.kind = ItemBarrierMaker;
    wall.width = 50;
    for(int i = 0; i < 64; i++)
        wall.addVertex(vec2(float(i), 0));
    editor.items.push_back(wall);
    EXPECT_FALSE(editor.saveLevel());
    EXPECT_TRUE(showsMessage());
    EXPECT_EQ(LevelFolder::read("t1.txt"), "Spawn 0 1 1\n");
    // 63 vertices fit one line.
    editor.items.last().removeVertex(63);
    EXPECT_TRUE(editor.saveLevel());
}

TEST_F(EditorLevelFile, AFailedWriteLeavesTheOriginalAndSaysSo)
{
    const std::string original = "GameType\nTeam Blue 0 0 1\nSpawn 0 1 1\n";
    LevelFolder::write("t1.txt", original);
    editor.setEditName("t1.txt");
    for(int i = 0; i < 40; i++)
        editor.onKeyDown('g');

    // The file size limit stops the write part way.
    rlimit held;
    getrlimit(RLIMIT_FSIZE, &held);
    const sighandler_t signal_held = signal(SIGXFSZ, SIG_IGN);
    rlimit small = held;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = editor.saveLevel();
    setrlimit(RLIMIT_FSIZE, &held);
    signal(SIGXFSZ, signal_held);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(showsMessage());
    EXPECT_EQ(LevelFolder::read("t1.txt"), original);
    EXPECT_FALSE(LevelFolder::exists("t1.txt.tmp"));

    // Something in the way of the temporary file.
    mkdir("levels/t1.txt.tmp", 0700);
    EXPECT_FALSE(editor.saveLevel());
    EXPECT_EQ(LevelFolder::read("t1.txt"), original);
    rmdir("levels/t1.txt.tmp");

    // A folder that cannot be written.
    chmod("levels", 0500);
    {
        test_support::file_permissions_hold hold;
        ASSERT_TRUE(hold.active()) << hold.error();
        EXPECT_FALSE(editor.saveLevel());
    }
    chmod("levels", 0700);
    EXPECT_EQ(LevelFolder::read("t1.txt"), original);
    EXPECT_TRUE(editor.saveLevel());
    EXPECT_NE(LevelFolder::read("t1.txt"), original);
    EXPECT_EQ(LevelFolder::read("t1.txt.bak"), original);
}

TEST_F(EditorLevelFile, ATestRunThatCannotSaveHostsNothingAndChangesNothing)
{
    LevelFolder::write("t1.txt", "Spawn 0 1 1\n");
    editor.setEditName("t1.txt");
    gameServices().settings.levelList = "a.txt b.txt";
    mkdir("levels/editor.tmp.tmp", 0700);
    editor.testLevel();
    EXPECT_TRUE(showsMessage());
    EXPECT_EQ(gameServices().serverGame, nullptr);
    EXPECT_STREQ(gameServices().settings.levelList, "a.txt b.txt");
    EXPECT_STREQ(editor.editName.c_str(), "t1.txt");
    EXPECT_FALSE(LevelFolder::exists("editor.tmp"));
    gameServices().settings.levelList = "";
}

} // namespace

/*
 * Checks the level reader in two ways: parseArgs on text held in memory, and initLevelFromFile on
 * a temporary file, with RecordingLoader keeping each line's words for comparison. Table cases fix
 * how words, quotes, escapes, comments and line ends split, and the limit tests fix where a word,
 * a line and a file are cut. GameLog is made before each read so that it catches the lines the
 * reader logs, and levelWasCut is checked both after a file read and after parsing the same text
 * again.
 */
#include "game/level_loader.h"

#include "tests/game/game_test_support.h"
#include "tests/game/level_lines.h"

#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

using namespace game_test;

namespace
{

using Line = LevelLine;

// A fresh loader for each call, so no lines or cut flag carry over between cases.
std::vector<Line> parse(const std::string& text)
{
    RecordingLoader loader;
    loader.parseArgs(text.c_str());
    return loader.lines;
}

TEST(LevelTokenizer, Table)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<Line> lines;
    } const cases[] = {
        {"plain words", "Team Blue 0 0 1\n", {{"Team", "Blue", "0", "0", "1"}}},
        {"blanks and tabs", " \t GridSize\t\t128  \n", {{"GridSize", "128"}}},
        {"empty and comment lines", "\n   \n# all comment\n  # indented\nA\n", {{"A"}}},
        {"quoted text", "LevelName \"My Level\"", {{"LevelName", "My Level"}}},
        {"escaped quotes", "LevelName \"say \\\"hi\\\"\"", {{"LevelName", "say \"hi\""}}},
        {"escapes", "X \"a\\nb\\tc\\\\d\\qe\"", {{"X", "a\nb\tc\\dqe"}}},
        {"empty quotes", "X \"\" Y", {{"X", "", "Y"}}},
        {"quote after a word", "abc\"def ghi\"", {{"abc", "def ghi"}}},
        {"word after a closing quote", "\"ab\"cd", {{"ab", "cd"}}},
        {"hash inside a word", "wo#rd #comment here", {{"wo#rd"}}},
        {"hash inside quotes", "X \"a # b\"", {{"X", "a # b"}}},
        {"hash after a closing quote", "X \"a\"# gone", {{"X", "a"}}},
        {"line end inside quotes", "X \"open\nY", {{"X", "open"}, {"Y"}}},
        {"line end after a backslash", "X \"ab\\\nY", {{"X", "ab"}, {"Y"}}},
        {"carriage returns dropped", "A B\r\nC\"x\ry\"\r\n", {{"A", "B"}, {"C", "xy"}}},
        {"no final line end", "A\nB", {{"A"}, {"B"}}},
    };
    // The case name is streamed into each failure so that a failing row can be found.
    for(const Case& c : cases)
        EXPECT_EQ(parse(c.text), c.lines) << c.name;
}

TEST(LevelTokenizer, LongArgumentsAndLinesAreCut)
{
    // 120 'w's become 99, and the word after the cut one still arrives as its own word.
    const std::string long_word(120, 'w');
    EXPECT_EQ(parse(long_word + " next"), (std::vector<Line>{{std::string(99, 'w'), "next"}}));
    EXPECT_EQ(parse("X \"" + long_word + "\""), (std::vector<Line>{{"X", std::string(99, 'w')}}));

    // 200 words on one line; only the first 128 are kept, so the last kept word is "127" (words 0
    // to 127), and the following line is read as normal.
    std::string many;
    for(int i = 0; i < 200; i++)
        many += std::to_string(i) + " ";
    const std::vector<Line> lines = parse(many + "\nAfter");
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[0].size(), 128u);
    EXPECT_EQ(lines[0][127], "127");
    EXPECT_EQ(lines[1], Line{"After"});
}

// Gives each test its own file path and deletes the file when the test ends, even if the test
// fails.
class LevelFile : public testing::Test
{
protected:
    // The process id in the name keeps test runs that share /tmp from writing to each other's
    // file.
    LevelFile() { snprintf(path, sizeof path, "/tmp/orvane_level_test_%d.txt", int(getpid())); }
    ~LevelFile() override { remove(path); }

    // Binary mode writes the bytes exactly as given, so "\r" and an embedded NUL reach the reader
    // unchanged.
    void write_file(const std::string& text)
    {
        FILE* const file = fopen(path, "wb");
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    char path[128];
};

TEST_F(LevelFile, OnlyTheFirst32768BytesAreRead)
{
    // 40,000 bytes of 7-byte lines "L nnnn": 4681 whole lines fit, and the
    // next is cut after its first byte.
    std::string text;
    for(int i = 0; text.size() < 40000; i++)
    {
        char line[16];
        snprintf(line, sizeof line, "L %04d\n", i);
        text += line;
    }
    write_file(text);
    // Made before the read so that it holds the line the reader logs about the cut.
    GameLog log;
    RecordingLoader loader;
    loader.initLevelFromFile(path);
    ASSERT_EQ(loader.lines.size(), 4682u);
    EXPECT_EQ(loader.lines[4680], (Line{"L", "4680"}));
    EXPECT_EQ(loader.lines[4681], Line{"L"});
    // One line says the level is played cut, naming the file and its size.
    EXPECT_TRUE(log.has("Level file " + std::string(path) + " has " + std::to_string(text.size()) +
                        " bytes; only its first 32768 are read"))
        << testing::PrintToString(log.lines);

    // A file of exactly the limit is read whole, and nothing is said.
    write_file(text.substr(0, orvane::LevelLoader::max_file_size));
    // The cut text ends in "L" with no line end; a new log shows that reading exactly
    // max_file_size bytes logs nothing.
    GameLog quiet;
    RecordingLoader whole;
    whole.initLevelFromFile(path);
    EXPECT_TRUE(quiet.lines.empty()) << testing::PrintToString(quiet.lines);
}

TEST_F(LevelFile, MissingFileIsLogged)
{
    GameLog log;
    RecordingLoader loader;
    loader.initLevelFromFile("/nonexistent/levels/x.txt");
    EXPECT_TRUE(loader.lines.empty());
    EXPECT_TRUE(log.has("Unable to open level file /nonexistent/levels/x.txt!!"));
}

} // namespace

namespace
{

using orvane::LevelLoader;

// What the limits cut is told twice: levelWasCut() afterwards, and one log
// line for each line or file they cut, naming it.
TEST_F(LevelFile, TheReaderTellsAFileItCutFromOneItReadWhole)
{
    // The longest word kept whole; one more character is cut.
    const std::string token99(99, 'x');
    // "W" plus 127 " w" makes exactly 128 words, the most a line keeps.
    std::string words128 = "W";
    for(int i = 1; i < 128; i++)
        words128 += " w";
    // 4681 lines of 7 bytes fill 32767 bytes; one '#' then brings the file to exactly 32768 bytes,
    // and that last line is only a comment.
    std::string at_limit;
    while(at_limit.size() + 7 <= LevelLoader::max_file_size)
        at_limit += "L 1234\n";
    at_limit += std::string(LevelLoader::max_file_size - at_limit.size(), '#');
    const std::string file = path;
    struct Case
    {
        const char* name;
        std::string text;
        bool cut;
        // The one line logged, or none.
        std::string said;
    };
    const Case cases[] = {
        {"plain", "Spawn 0 1 1\n# comment\n", false, ""},
        {"a word of 99", "A " + token99 + "\n", false, ""},
        {"a word of 100", "B 1\nA " + token99 + "y\n", true,
         file + " line 2: a word is cut to 99 characters; read as: A " + token99},
        {"a quoted word of 100", "A \"" + token99 + "y\"\n", true,
         file + " line 1: a word is cut to 99 characters; read as: A " + token99},
        {"128 words", words128 + "\n", false, ""},
        {"129 words", words128 + " w\n", true,
         file + " line 1: the words after the 128-th are dropped; read as: " + words128},
        {"129 words, the last empty", "\n\n" + words128 + " \"\"\n", true,
         file + " line 3: the words after the 128-th are dropped; read as: " + words128},
        // The words named are cut to 255 characters.
        {"both, on a line after a quoted line end", "X \"a\nb\"\nC " + token99 + "yz " + words128 + "\n", true,
         file + " line 3: a word is cut to 99 characters and the words after the 128-th are dropped; read as: " +
             ("C " + token99 + " " + words128).substr(0, 255)},
        {"exactly the limit", at_limit, false, ""},
        {"one byte past the limit", at_limit + "\n", true,
         "Level file " + file + " has 32769 bytes; only its first 32768 are read"},
        {"a NUL inside", std::string("A 1\n\0B 2\n", 9), true,
         "Level file " + file + " holds a NUL byte after 4 bytes; the rest is not read"},
    };
    for(const Case& c : cases)
    {
        write_file(c.text);
        RecordingLoader loader;
        GameLog log;
        // Read is expected even when the file was cut; Missing and Unreadable are kept for files
        // that cannot be opened.
        EXPECT_EQ(loader.initLevelFromFile(path), LevelLoader::FileStatus::Read) << c.name;
        EXPECT_EQ(loader.levelWasCut(), c.cut) << c.name;
        EXPECT_EQ(log.lines, c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said})
            << c.name;
        // Parsing the same text again on the same loader must set the cut flag afresh.
        loader.parseArgs(c.text.c_str());
        // Only word and line cuts come from parsing; the file-size cut and the NUL cut belong to
        // the file read, and c_str() stops at the NUL anyway, so those cases parse without a cut.
        EXPECT_EQ(loader.levelWasCut(), c.cut && c.text.size() <= LevelLoader::max_file_size &&
                                            c.text.find('\0') == std::string::npos)
            << c.name;
    }
}

TEST_F(LevelFile, AMissingFileIsToldFromOneThatCannotBeRead)
{
    RecordingLoader loader;
    EXPECT_EQ(loader.initLevelFromFile("/nonexistent/levels/x.txt"), LevelLoader::FileStatus::Missing);
    // A directory opens as a path but cannot be read as a file, so it gives Unreadable rather than
    // Missing.
    EXPECT_EQ(loader.initLevelFromFile("/tmp"), LevelLoader::FileStatus::Unreadable);
    EXPECT_FALSE(loader.levelWasCut());
}

} // namespace

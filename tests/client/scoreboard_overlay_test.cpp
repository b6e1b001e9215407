// The scoreboard overlay: its score texts, the row height per board, the
// panels' places and titles, the order of the rows (as GL calls and drawn
// strings), and the panels as pixels under the graphics rig.
#include "game/scoreboard.h"

#include "core/context.h"
#include "game/intern.h"
#include "vantel/user_interface.h"

#include "tests/lumarc/gl_recorder.h"
#include "tests/lumarc/gl_test_rig.h"
#include "tests/vantel/screen_rig.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

using namespace orvane;
using namespace orvane::test;

namespace
{

std::string formatted(int32_t score)
{
    // The buffer is sized by Scoreboard::score_text_size; the cases below include INT_MIN, whose
    // text "-2,147,483,648" takes 14 characters plus the terminator.
    char text[Scoreboard::score_text_size];
    Scoreboard::formatScore(score, text);
    return text;
}

// The score defaults to 0, so callers that only need a titled, coloured team can pass two
// arguments.
Team makeTeam(const char* name, const Color& colour, int32_t score = 0)
{
    Team team;
    team.name = intern(name);
    team.color = colour;
    team.score = score;
    return team;
}

void addPlayer(Scoreboard& board, const std::string& name, int32_t team, int32_t score)
{
    // The record from addClient is filled in place; team is an index into the teams added with
    // addTeam, and the tests also pass indexes that name no team.
    ClientRef* const record = board.addClient();
    record->name = intern(name.c_str());
    record->team = team;
    record->score = score;
}

// The strings drawn with size, top to bottom as drawn.
std::vector<vantel_test::DrawnText> rowsOfSize(const vantel_test::TextSpy& spy, int size)
{
    // Keeps the spy's draw order, so the text of each row is followed by its score; the tests pick
    // 14 for a one-team board and 9 for a two-team board.
    std::vector<vantel_test::DrawnText> rows;
    for(const vantel_test::DrawnText& drawn : spy.drawn)
        if(drawn.size == size)
            rows.push_back(drawn);
    return rows;
}

TEST(ScoreText, ThreeDigitGroupsAreSeparatedByCommas)
{
    // INT_MIN has no positive int32 counterpart, so this case checks that its digits don't come
    // from negating it in 32 bits.
    const std::pair<int32_t, const char*> cases[] = {
        {1234567, "1,234,567"}, {-1234, "-1,234"},         {-123, "-123"},
        {999, "999"},           {0, "0"},                  {1000, "1,000"},
        {-100000, "-100,000"},  {INT_MIN, "-2,147,483,648"}, {INT_MAX, "2,147,483,647"},
    };
    for(const auto& [score, text] : cases)
        EXPECT_EQ(formatted(score), text) << score;
}

TEST(ScoreRows, RowsAre12To18High)
{
    struct Case
    {
        uint32_t teams;
        int32_t players;
        int32_t height;
    };
    // The last argument to rowHeight is 600; one team of 3 gets 18, of 30 gets 15, of 60 gets 12,
    // and more teams reach 12 with fewer players (4 teams of 8).
    const Case cases[] = {{2, 20, 12}, {1, 3, 18}, {1, 30, 15}, {1, 60, 12}, {4, 2, 18}, {4, 6, 15}, {4, 8, 12}};
    for(const Case& c : cases)
        EXPECT_EQ(Scoreboard::rowHeight(c.teams, c.players, 600), c.height) << c.teams << " x " << c.players;
}

class ScoreboardOverlay : public testing::Test
{
protected:
    // Members are constructed before this body runs, so only the later render calls see the engine
    // context as current.
    ScoreboardOverlay() { engine.set_current_on_thread(); }

    context engine;
    gl_recorder gl;
    vantel_test::ScreenRig rig;
    vantel_test::TextSpy spy;
    Scoreboard board;
};

TEST_F(ScoreboardOverlay, NothingIsDrawnWithoutTeamsOrPlayers)
{
    board.render();
    board.addTeam(makeTeam("Blue", Color(0, 0, 1)));
    // Team -1 and team 7 name no added team, so neither player counts and both render calls leave
    // no GL call and no text.
    addPlayer(board, "Nobody", -1, 5);
    addPlayer(board, "Lost", 7, 5);
    board.render();
    EXPECT_TRUE(gl.calls.empty());
    EXPECT_TRUE(spy.drawn.empty());
}

TEST_F(ScoreboardOverlay, ATeamOf3AloneGetsRowsOf18SortedByScore)
{
    // A one-team board gets the single title "Combatants" instead of a team title.
    board.reset(intern("Level"), intern(""), intern("Bitmatch"), intern(""), 1, 10);
    board.addTeam(makeTeam("Blue", Color(0, 0, 1)));
    addPlayer(board, "Low", 0, -1234);
    addPlayer(board, "High", 0, 1234567);
    addPlayer(board, "Mid", 0, 999);
    // Team 3 was never added, so Outsider draws no row: 3 rows, 6 strings.
    addPlayer(board, "Outsider", 3, 50);
    board.render();

    // One panel 32 + 3 x 18 high, centred: its top at 300 - 43.
    EXPECT_EQ(spy.find("Combatants"), (vantel_test::DrawnText{71, 259, 24, "Combatants"}));
    // The panel spans x 61 to 739 (61 + 678); the title sits 10 in and 2 below the top, 257 + 2 =
    // 259.
    EXPECT_EQ(spy.find("Pts").x, 61 + 678 - 40);
    const std::vector<vantel_test::DrawnText> rows = rowsOfSize(spy, 14);
    ASSERT_EQ(rows.size(), 6u) << "a name and a score per row";
    const char* const expected[6] = {"High", "1,234,567", "Mid", "999", "Low", "-1,234"};
    for(int i = 0; i < 6; i++)
    {
        EXPECT_EQ(rows[i].text, expected[i]);
        // Rows start 33 below the panel top and step by the row height: 290, 308, 326, name and
        // score sharing a y.
        EXPECT_EQ(rows[i].y, 257 + 33 + 18 * (i / 2)) << expected[i];
    }
    EXPECT_EQ(rows[0].x, 61 + 4);
    // Names start 4 right of the panel's left edge and scores end 4 left of its right edge, 735.
    EXPECT_EQ(rows[1].x + int(UserInterface::getStringWidth(14, "1,234,567")), 61 + 678 - 4) << "right-aligned";

    // The panel: the team colour x 0.75 at 0.6, blended.
    const std::vector<gl_recorder::primitive> shapes = gl.primitives();
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes[0].mode, GLenum(GL_TRIANGLE_FAN));
    EXPECT_FLOAT_EQ(shapes[0].colour[2], 0.75f);
    EXPECT_FLOAT_EQ(shapes[0].colour[3], 0.6f);
}

TEST_F(ScoreboardOverlay, ATeamOf20OnATwoTeamBoardGetsRowsOf12)
{
    // The last argument, 8, is the limit shown after each team's score in its title, as in "Blue:
    // 3/8".
    board.reset(intern("Level"), intern(""), intern("CTF"), intern(""), 16, 8);
    board.addTeam(makeTeam("Blue", Color(0, 0, 1), 3));
    board.addTeam(makeTeam("Red", Color(1, 0, 0), 5));
    for(int i = 0; i < 20; i++)
        addPlayer(board, "b" + std::to_string(i), 0, 100 - i);
    addPlayer(board, "r", 1, 0);
    board.render();

    // Panels 32 + 20 x 12 high, 4 apart, centred: 2 x 272 + 4 = 548.
    const vantel_test::DrawnText blue = spy.find("Blue: 3/8");
    const vantel_test::DrawnText red = spy.find("Red: 5/8");
    EXPECT_EQ(blue.y, 300 - 274 + 2);
    EXPECT_EQ(red.y, blue.y + 272 + 4);
    const std::vector<vantel_test::DrawnText> rows = rowsOfSize(spy, 9);
    // 21 players with a name and a score each; both panels are 272 high, set by the larger team,
    // not just the one with 20 players.
    ASSERT_EQ(rows.size(), 42u);
    EXPECT_EQ(rows[2].y - rows[0].y, 12);
    // Entries 0 to 39 are the blue players, so Red's panel is drawn after Blue's.
    EXPECT_EQ(rows[40].text, "r");
}

TEST_F(ScoreboardOverlay, HuntersTitlesCarryNoScoreLimit)
{
    board.reset(intern("Level"), intern(""), intern("Hunters"), intern(""), 2, 8);
    board.addTeam(makeTeam("Gold", Color(1, 1, 0), 12));
    addPlayer(board, "Ann", 0, 3);
    board.render();
    EXPECT_EQ(spy.find("Gold:").x, 71);
    // Without a limit in the titles, "Pts" moves 14 further left than on the Bitmatch board.
    EXPECT_EQ(spy.find("Pts").x, 61 + 678 - 54);
}

class ScoreboardPixels : public gl_pixel_test
{
protected:
    ScoreboardPixels() { engine.set_current_on_thread(); }

    context engine;
    vantel_test::FakeWindow fakeWindow;
    // Declared after fakeWindow because members are initialised in declaration order and ui takes
    // it.
    UIGlobals ui{C, fakeWindow};
    Scoreboard board;
};

TEST_F(ScoreboardPixels, TwoTeamsMatchTheirReviewedPicture)
{
    load_screen_view(C);
    board.reset(intern("Level"), intern(""), intern("CTF"), intern(""), 16, 8);
    board.addTeam(makeTeam("Blue", Color(0, 0, 1), 3));
    board.addTeam(makeTeam("Red", Color(1, 0, 0), 5));
    const char* const names[] = {"Ann", "Bob", "Cleo", "Dax", "Eve"};
    for(int i = 0; i < 5; i++)
        addPlayer(board, names[i], i % 2, (i - 1) * 1234);
    board.render();
    const rgba_image& image = read_frame();
    // The red panel, as blended over black: about (0.45, 0, 0).
    const uint8_t* inside = image.at(300, 380);
    // Red 1 x 0.75 at alpha 0.6 over black gives 0.45, and 0.45 x 255 = 114.75, so 115 within 3.
    EXPECT_NEAR(inside[0], 115, 3);
    EXPECT_EQ(inside[2], 0);
    EXPECT_TRUE(matches_golden(image, __FILE__, "scoreboard_two_teams.png"));
}

} // namespace

// The in-game screen's heads-up layers without a server: the message area
// (adding, ageing, drawing, colours and sounds), the chat line, the frame-
// rate line, the reticle at the canvas centre plus the aim, and the
// connecting notice.

#include "game/game_services.h"
#include "game/game_sound.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/ui/screens_fixture.h"
#include "vantel/text_wrap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace orvane;
using namespace ui_test;
using orvane::test::gl_recorder;
using vantel_test::DrawnText;
using vantel_test::TextSpy;

namespace
{

class GameScreenFrame : public ScreensTest
{
protected:
    GameScreenFrame() { gameServices().screens = &screens; }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> result;
        for(uint32_t i = 0; i < GameMessageArea::line_count; i++)
            result.push_back(game.getMessages().line(i));
        return result;
    }
    // The strings drawn at glyph height size, in order, but for the notice
    // that no server is connected.
    static std::vector<DrawnText> ofSize(const TextSpy& spy, int size)
    {
        std::vector<DrawnText> result;
        for(const DrawnText& drawn : spy.drawn)
            if(drawn.size == size && drawn.text != "Press <ESC> to abort")
                result.push_back(drawn);
        return result;
    }

    GameUserInterface& game = screens.gameScreen;
};

TEST_F(GameScreenFrame, FiveMessagesKeepTheLastFourNewestDrawnLast)
{
    for(const char* text : {"one", "two", "three", "four", "five"})
        game.displayMessage(Color(1, 1, 1), "%s", text);
    EXPECT_EQ(lines(), (std::vector<std::string>{"five", "four", "three", "two"}));
    TextSpy spy;
    game.render();
    EXPECT_EQ(ofSize(spy, 20), (std::vector<DrawnText>{
                                   {15, 15, 20, "two"}, {15, 39, 20, "three"}, {15, 63, 20, "four"}, {15, 87, 20, "five"}}));
}

TEST_F(GameScreenFrame, AFullAreaEmptiesOneLinePerTwoAndAHalfSeconds)
{
    for(const char* text : {"a", "b", "c", "d"})
        game.displayMessage(Color(1, 1, 1), "%s", text);
    game.idle(2500);
    EXPECT_EQ(lines(), (std::vector<std::string>{"d", "c", "b", "a"})) << "not yet: the time left is not exceeded";
    game.idle(1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"", "d", "c", "b"}));
    for(int i = 0; i < 3; i++)
        game.idle(2501);
    EXPECT_EQ(lines(), (std::vector<std::string>{"", "", "", ""}));

    // A new line restarts the timer.
    game.displayMessage(Color(1, 1, 1), "x");
    game.idle(2000);
    game.displayMessage(Color(1, 1, 1), "y");
    game.idle(2500);
    EXPECT_EQ(lines(), (std::vector<std::string>{"y", "x", "", ""}));
    game.idle(1);
    EXPECT_EQ(lines(), (std::vector<std::string>{"", "y", "x", ""}));
    TextSpy spy;
    game.render();
    EXPECT_EQ(ofSize(spy, 20), (std::vector<DrawnText>{{15, 15, 20, "x"}, {15, 39, 20, "y"}})) << "no gaps";
}

TEST_F(GameScreenFrame, TheServersMessagesTakeColourRowsAndSounds)
{
    EXPECT_EQ(sounds(), 0u);
    screens.displayMessage(6, SFXNone, "%s%n%d takes no format");
    EXPECT_EQ(sounds(), 0u) << "row 1 plays nothing";
    EXPECT_EQ(std::string(game.getMessages().line(0)), "%s%n%d takes no format");
    const Color pale = game.getMessages().lineColor(0);
    EXPECT_TRUE(pale.r == 0.6f && pale.g == 1 && pale.b == 0.8f);
    screens.displayMessage(2, 24, "captured");
    EXPECT_EQ(sounds(), 1u);
    const Color green = game.getMessages().lineColor(0);
    EXPECT_TRUE(green.r == 0 && green.g == 1 && green.b == 0);
    const Color past = GameMessageArea::messageColor(7);
    EXPECT_TRUE(past.r == 1 && past.g == 1 && past.b == 1) << "a colour past the table shows white";

    screens.displayColoredMessage(teamChatColor(), "Bob: 100% team");
    EXPECT_EQ(std::string(game.getMessages().line(0)), "Bob: 100% team");
    game.displayMessage(globalChatColor(), "%s: %d", "Al", 7);
    EXPECT_EQ(std::string(game.getMessages().line(0)), "Al: 7");
    EXPECT_EQ(game.getMessages().lineColor(0).r, 0.9f);
}

TEST_F(GameScreenFrame, TheChatLineShowsThePromptTheTextAndTheCursor)
{
    tapKey(game, 't');
    type(game, "gg");
    TextSpy spy;
    game.render();
    const int textX = 15 + int(UserInterface::getStringWidth(20, "(Team): "));
    const int cursorX = textX + int(std::ceil(drawnTextWidth(20, "gg", 2)));
    EXPECT_EQ(ofSize(spy, 20), (std::vector<DrawnText>{
                                   {15, 110, 20, "(Team): "}, {textX, 110, 20, "gg"}, {cursorX, 110, 20, "_"}}));
    game.idle(101);
    spy.drawn.clear();
    game.render();
    EXPECT_EQ(ofSize(spy, 20).size(), 2u) << "the cursor blinks off";
    tapKey(game, key_escape);
    tapKey(game, 'g');
    spy.drawn.clear();
    game.render();
    EXPECT_EQ(spy.find("(Global): ").y, 110);
}

// The cursor sits where the drawn text ends, not over its last character:
// the whole-unit widths the layout sums fall short of the drawn advances,
// by several units on a full line of 48.
TEST_F(GameScreenFrame, TheChatCursorFollowsTheDrawnEndOfTheLine)
{
    const std::string lines[] = {"gg", std::string(47, 'a') + "t", "hello everyone this is a rather long chat line t"};
    for(const std::string& text : lines)
    {
        SCOPED_TRACE(text);
        tapKey(game, 'g');
        type(game, text);
        TextSpy spy;
        game.render();
        const DrawnText cursor = spy.find("_");
        EXPECT_GE(float(cursor.x), spy.drawnEnd(text));
        EXPECT_LT(float(cursor.x), spy.drawnEnd(text) + 1);
        EXPECT_EQ(cursor.y, spy.find(text).y);
        tapKey(game, key_escape);
    }
}

// A line wider than the canvas between its margins wraps: every row starts
// at the left margin and ends inside the right one (canvas x 785), the rows
// hold the whole line, the typed chat line wraps the same way below them,
// and with four such lines the newest is whole and the oldest give way.
TEST_F(GameScreenFrame, LongLinesWrapInsideTheMargins)
{
    const std::string line = "Bartholomew_the_Magnificent: " + std::string(48, 'W') + " and a few more words";
    screens.displayColoredMessage(globalChatColor(), line.c_str());
    tapKey(game, 'g');
    type(game, std::string(48, 'M'));
    TextSpy spy;
    game.render();

    std::string shown;
    int lastMessageY = 0;
    int typedRows = 0;
    for(const DrawnText& drawn : ofSize(spy, 20))
    {
        EXPECT_LE(float(drawn.x) + drawnTextWidth(20, drawn.text.c_str(), uint32_t(drawn.text.size())), 785.0f)
            << drawn.text;
        if(drawn.x == 15 && drawn.text != "(Global): ")
        {
            EXPECT_EQ(drawn.y, shown.empty() ? 15 : lastMessageY + 24) << "row under row";
            shown += drawn.text;
            lastMessageY = drawn.y;
        }
        else if(drawn.text != "(Global): " && drawn.text != "_")
        {
            EXPECT_GT(drawn.y, lastMessageY) << "the typed line comes below the messages";
            typedRows++;
        }
    }
    std::string blankless = line;
    blankless.erase(std::remove(blankless.begin(), blankless.end(), ' '), blankless.end());
    shown.erase(std::remove(shown.begin(), shown.end(), ' '), shown.end());
    EXPECT_EQ(shown, blankless) << "the whole line, in order";
    EXPECT_GE(lastMessageY, 39) << "two rows at least";
    EXPECT_GE(typedRows, 2) << "the typed line wraps too";

    const uint32_t perLine = uint32_t(lastMessageY - 15) / 24 + 1;
    for(int i = 0; i < 3; i++)
        screens.displayColoredMessage(globalChatColor(), line.c_str());
    spy.drawn.clear();
    game.render();
    uint32_t messageRows = 0;
    for(const DrawnText& drawn : ofSize(spy, 20))
        messageRows += drawn.x == 15 && drawn.text != "(Global): ";
    EXPECT_LE(messageRows, GameMessageArea::max_rows);
    EXPECT_EQ(messageRows % perLine, 0u) << "whole lines only";
    EXPECT_GE(messageRows, perLine) << "the newest line at least";
}

// The line ends at the right margin (canvas x 785) whatever its numbers: a
// slow machine's "4.67" or a fast one's "1000.00" never runs off the edge.
TEST_F(GameScreenFrame, TheFrameRateLineEndsAtTheRightMargin)
{
    game.onKeyDown('p');
    const struct
    {
        const char* keys;
        unsigned tickMs;
        const char* line;
    } cases[] = {
        {"", 0, "0 0 20.00 fps"},
        {"dw", 0, "1 -1 20.00 fps"},
        {"", 214, "1 -1 4.67 fps"},
        {"", 1, "1 -1 1000.00 fps"},
    };
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        for(const char* key = c.keys; *key; key++)
            game.onKeyDown(unsigned(*key));
        if(c.tickMs)
            for(uint32_t i = 0; i < GameUserInterface::frame_ring_size; i++)
                game.idle(c.tickMs);
        TextSpy spy;
        game.render();
        const DrawnText drawn = spy.find(c.line);
        EXPECT_EQ(drawn.y, 15);
        EXPECT_EQ(drawn.size, 30);
        EXPECT_EQ(drawn.x + int(UserInterface::getStringWidth(30, c.line)), 785);
        EXPECT_GE(drawn.x, 15);
    }
}

TEST_F(GameScreenFrame, WithoutAGameTheNoticeAndTheReticleAtTheCentrePlusTheAim)
{
    game.onMouseMoved(0, 0, 30, -40);
    TextSpy spy;
    gl_recorder gl;
    game.render();
    EXPECT_EQ(spy.find("Connecting to server...").y, 290);
    EXPECT_EQ(spy.find("Connecting to server...").size, 30);
    EXPECT_EQ(spy.find("Press <ESC> to abort").y, 370);

    // The cross through the reticle point at alpha 0.19, the line to the
    // centre at 0.4, in canvas units through the frame's model-view.
    canvas& C = rig.ui.C;
    const vec2 p(430, 260);
    auto at = [&](float x, float y) { return C.transform(x, y, 0); };
    std::vector<std::vector<vec2>> cross, toCentre;
    for(const gl_recorder::primitive& primitive : gl.primitives())
        if(primitive.colour[0] == 0 && primitive.colour[1] == 1 && primitive.colour[2] == 0)
            (std::fabs(primitive.colour[3] - 0.19f) < 1e-6f ? cross : toCentre).push_back(primitive.vertices);
    const std::vector<std::vector<vec2>> expectedCross = {{at(p.x - 10, p.y), at(p.x + 10, p.y)},
                                                          {at(p.x, p.y - 10), at(p.x, p.y + 10)}};
    const std::vector<std::vector<vec2>> expectedLine = {{at(p.x, p.y), at(400, 300)}};
    auto same = [](const std::vector<std::vector<vec2>>& a, const std::vector<std::vector<vec2>>& b) {
        if(a.size() != b.size())
            return false;
        for(size_t i = 0; i < a.size(); i++)
        {
            if(a[i].size() != b[i].size())
                return false;
            for(size_t k = 0; k < a[i].size(); k++)
                if((a[i][k] - b[i][k]).len() > 1e-5f)
                    return false;
        }
        return true;
    };
    EXPECT_TRUE(same(cross, expectedCross));
    EXPECT_TRUE(same(toCentre, expectedLine));
    EXPECT_EQ(C.modelView.size(), 1u);
    EXPECT_EQ(C.projection.size(), 1u);

    // A pad aims: no reticle.
    rig.ui.enabledGamepad = 0;
    gl_recorder padded;
    game.render();
    for(const gl_recorder::primitive& primitive : padded.primitives())
        EXPECT_FALSE(primitive.colour[0] == 0 && primitive.colour[1] == 1 && primitive.colour[2] == 0);
}

} // namespace

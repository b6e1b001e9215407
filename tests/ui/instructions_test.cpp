// The instructions screen: turning its pages both ways, the ways out in and
// out of a game, the controls page for the keyboard and for a pad, the
// cloak demonstration's fade, and where the objects of a page sit.

#include "tests/lumarc/gl_recorder.h"
#include "tests/ui/client_game_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using namespace ui_test;
using vantel_test::DrawnText;
using vantel_test::TextSpy;

namespace
{

// Tests the instructions screen on the client game screens fixture: page turning by keyboard and
// pad, leaving by F1, Return or Escape, the controls table for the keyboard or an enabled pad, the
// cloak's fade timing and where object names are drawn. drawn() renders one frame of the current
// page under a text spy and a GL recorder, and returns every string drawn with its place and size.
// at() picks one column out of those strings. Several tests set mCurPage directly before
// rendering, so they do not depend on how the page was reached.
class Instructions : public ClientGameScreensTest
{
protected:
    InstructionsUserInterface& page() { return screens.instructions; }

    // The strings one frame of the current page draws.
    std::vector<DrawnText> drawn()
    {
        TextSpy spy;
        orvane::test::gl_recorder gl(false);
        page().render();
        return spy.drawn;
    }
    // Keeps only the texts drawn at exactly x whose y lies strictly between 31 and 569. The title
    // at y 3 falls out, so a column holds its heading and its rows only.
    static std::vector<DrawnText> at(const std::vector<DrawnText>& texts, int x)
    {
        std::vector<DrawnText> column;
        for(const DrawnText& text : texts)
            if(text.x == x && text.y > 31 && text.y < 569)
                column.push_back(text);
        return column;
    }
};

TEST_F(Instructions, PagesTurnBothWaysAndWrap)
{
    page().activate();
    EXPECT_EQ(page().mCurPage, 1u);
    std::vector<uint32_t> pages;
    // From page 1, five Rights give 2, 3, 4, 5 and then wrap to 1. The two Lefts then wrap back to
    // 5 and step down to 4.
    for(unsigned key : {key_right, key_right, key_right, key_right, key_right, key_left, key_left})
    {
        page().onSpecialKeyDown(key);
        pages.push_back(page().mCurPage);
    }
    EXPECT_EQ(pages, (std::vector<uint32_t>{2, 3, 4, 5, 1, 5, 4}));
    page().mCurPage = 5;
    // Space acts like Right, so on the last page it wraps to the first.
    page().onKeyDown(key_space);
    EXPECT_EQ(page().mCurPage, 1u) << "Space on page 5";
    page().onSpecialKeyDown(key_left);
    EXPECT_EQ(page().mCurPage, 5u) << "Left on page 1";
    page().onGamepadButtonDown(GamepadButtonDPadRight);
    EXPECT_EQ(page().mCurPage, 1u) << "the pad's d-pad";
    page().mCurPage = 3;
    page().activate();
    EXPECT_EQ(page().mCurPage, 1u) << "every activation opens page 1";
}

TEST_F(Instructions, F1ReturnAndEscapeLeaveToTheGameOrTheMainMenu)
{
    for(const bool connected : {true, false})
        for(const unsigned key : {key_f1, key_return, key_escape})
        {
            // The connection state picks where each key leads: established goes back to the game
            // screen, while connection_start goes to the main menu.
            server->set_connection_state(connected ? connection_established : connection_start);
            page().activate();
            // F1 goes through the special-key handler, and Return and Escape through the plain-key
            // handler.
            if(key == key_f1)
                page().onSpecialKeyDown(key);
            else
                page().onKeyDown(key);
            EXPECT_EQ(current(), connected ? static_cast<UserInterface*>(&screens.gameScreen)
                                           : static_cast<UserInterface*>(&screens.mainMenu))
                << "key " << key << (connected ? " in a game" : "");
        }
}

TEST_F(Instructions, TheControlsPageShowsTheKeyboardOrThePadTable)
{
    page().activate();
    std::vector<DrawnText> texts = drawn();
    EXPECT_EQ(texts[0], (DrawnText{3, 3, 25, "INSTRUCTIONS - CONTROLS"}));
    EXPECT_EQ(texts[1], (DrawnText{650, 3, 25, "PAGE 1/5"}));
    std::vector<DrawnText> actions = at(texts, 50);
    std::vector<DrawnText> controls = at(texts, 400);
    // The rows are 26 apart from y 103, so the sixteenth row, TAB, sits at 103 + 15 * 26 = 493.
    ASSERT_EQ(actions.size(), 17u) << "the heading and sixteen rows";
    ASSERT_EQ(controls.size(), 17u);
    EXPECT_EQ(actions[0], (DrawnText{50, 75, 20, "Action"}));
    EXPECT_EQ(controls[0], (DrawnText{400, 75, 20, "Control"}));
    EXPECT_EQ(actions[1], (DrawnText{50, 103, 20, "Move ship up (forward)"}));
    EXPECT_EQ(controls[16], (DrawnText{400, 103 + 15 * 26, 20, "TAB"}));
    EXPECT_EQ(controls[15].text, "R");

    Gamepad pad;
    pad.id = 4;
    pad.name = "Pad";
    // SDL's labels A, B, X and Y on the south, east, west and north buttons.
    pad.labels[0] = 1;
    pad.labels[1] = 2;
    pad.labels[2] = 3;
    pad.labels[3] = 4;
    // Enabling pad id 4 switches the page from the keyboard table to the pad table.
    rig.ui.gamepads.push_back(pad);
    rig.ui.enabledGamepad = 4;
    texts = drawn();
    actions = at(texts, 50);
    controls = at(texts, 400);
    const std::vector<DrawnText> glyphs = at(texts, 404);
    ASSERT_EQ(actions.size(), 13u) << "the heading and twelve rows";
    // Only six of the twelve rows put text at x 400. The other six draw a button glyph at x 404
    // instead.
    EXPECT_EQ(controls.size(), 7u) << "six rows name their control";
    EXPECT_EQ(controls[3], (DrawnText{400, 155, 20, "Right Trigger"})) << "primary module";
    EXPECT_EQ(controls[4], (DrawnText{400, 181, 20, "Left Trigger"})) << "secondary module";
    ASSERT_EQ(glyphs.size(), 6u) << "six button glyphs";
    std::vector<std::string> buttons;
    for(uint32_t i = 0; i < 6; i++)
    {
        // Glyph i belongs to row 4 + i and sits 6 below its row's top. For i = 0 that is 103 + 4 *
        // 26 + 6 = 213.
        EXPECT_EQ(glyphs[i].y, 103 + int(4 + i) * 26 + 4 + 2) << "row " << 4 + i;
        buttons.push_back(glyphs[i].text);
    }
    EXPECT_EQ(buttons, (std::vector<std::string>{"A", "B", "X", "Y", "RS", "LS"}));
}

TEST_F(Instructions, TheCloakFadesOutAndInOverASecondEachWay)
{
    const struct
    {
        uint32_t ms;
        float alpha;
    } fades[] = {{0, 1}, {512, 0.488f}, {1023, 1 - 1.023f}, {1024, 0}, {1536, 0.512f}, {2047, 1.023f},
                 {2048, 1}};
    for(const auto& fade : fades)
        EXPECT_NEAR(InstructionsUserInterface::cloakAlpha(fade.ms), fade.alpha, 1e-5f) << fade.ms;
}

TEST_F(Instructions, ObjectPagesSitInTwoColumnsAndTheLastHoldsTheTeleporterAndTheFlag)
{
    page().activate();
    page().mCurPage = 5;
    const std::vector<DrawnText> texts = drawn();
    // Builds the text a size-20 string centred on point would draw: x moved left by half its width
    // and y up by 10.
    auto centredOn = [](vec2 point, const char* text) {
        return DrawnText{int(point.x - UserInterface::getStringWidth(20, text) / 2.0), int(point.y - 10), 20, text};
    };
    EXPECT_EQ(texts[0].text, "INSTRUCTIONS - GAME OBJECTS");
    // Skips the first three strings drawn, which sit ahead of the object names. The rest are the
    // two lines under each of the two objects, centred on x 200 and x 600.
    const std::vector<DrawnText> objects(texts.begin() + 3, texts.end());
    EXPECT_EQ(objects, (std::vector<DrawnText>{
                           centredOn(vec2(200, 145), "Teleporter"),
                           centredOn(vec2(200, 170), "Warps ship to another location"),
                           centredOn(vec2(600, 145), "Flag"),
                           centredOn(vec2(600, 170), "Objective item in some game types"),
                       }));
    EXPECT_EQ(InstructionsUserInterface::objectPosition(5), vec2(600, 420));

    std::vector<std::string> names;
    for(uint32_t p = 3; p <= 4; p++)
    {
        // On pages 3 and 4, only size-20 strings at y 135, 300 or 465 are taken as names. This
        // yields six per page in drawing order, and any labels the drawings add at other heights
        // are left out.
        page().mCurPage = p;
        const std::vector<DrawnText> shown = drawn();
        // The names, centred 55 below each object's row (the drawings may
        // add labels of their own).
        for(const DrawnText& text : shown)
            if(text.size == 20 && (text.y == 135 || text.y == 300 || text.y == 465))
                names.push_back(text.text);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Phaser", "Bouncer", "Triple", "Burst", "Friendly Mine",
                                               "Opponent Mine", "RepairItem", "Loadout Zone", "Neutral Turret",
                                               "Active Turret", "Neutral Emitter", "Force Field Emitter"}));
}

} // namespace

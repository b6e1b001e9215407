// The text screens: the line-entry base and its three screens (name, server
// password, administrator password), and the scrollers (credits, backstory).

#include "tests/lumarc/gl_recorder.h"
#include "tests/ui/screens_fixture.h"
#include "vantel/gamepad.h"
#include "vantel/text_wrap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace orvane;
using namespace ui_test;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;
using vantel_test::DrawnText;
using vantel_test::TextSpy;

namespace
{

// A line-entry screen that keeps what it is handed.
class LineEntry : public TextEntryUserInterface
{
public:
    explicit LineEntry(bool masked = false) : TextEntryUserInterface("TYPE:", masked, true) {}
    void onAccept(const char* text) override { accepted.push_back(text); }
    void onEscape() override { escapes++; }
    std::vector<std::string> accepted;
    int escapes = 0;
};

using LineEntryTest = ScreensTest;

// Typing stops at 31 characters while setText accepts 32, so this test checks both limits and the
// keys that type nothing.
TEST_F(LineEntryTest, TakesPrintableAsciiUpTo31TypedCharacters)
{
    LineEntry entry;
    // Of the 40 typed characters only the first 31 are kept; the other nine are dropped without
    // error.
    type(entry, std::string(40, 'a'));
    EXPECT_EQ(entry.getCount(), 31u);
    EXPECT_EQ(std::string(entry.getText()), std::string(31, 'a'));

    // The 40-character string is cut to 32 characters, one more than typing alone can reach.
    entry.setText(std::string(40, 'b').c_str());
    EXPECT_EQ(entry.getCount(), 32u) << "setText fills all 32";
    EXPECT_EQ(std::string(entry.getText()), std::string(32, 'b'));
    // At 32 characters a typed "c" is refused; after a backspace to 31, typing is still refused,
    // because the limit on typed keys is 31, not 32.
    type(entry, "c");
    EXPECT_EQ(entry.getCount(), 32u);
    entry.onKeyDown(key_backspace);
    type(entry, "c");
    EXPECT_EQ(entry.getCount(), 31u) << "31 characters take no more keys";

    // Backspace and Delete on an empty line leave the count at 0 instead of going below it.
    entry.setText("");
    entry.onKeyDown(key_backspace);
    entry.onKeyDown(key_delete);
    EXPECT_EQ(entry.getCount(), 0u);
    // These cover codes below 32, codes from 128 up, and function, keypad and modifier keys; none
    // of them may add a character.
    const unsigned refused[] = {0, 9, 10, 31, 128, 200, 0x161, key_f2, key_f1, key_keypad_1, key_left_shift};
    for(unsigned key : refused)
        entry.onKeyDown(key);
    EXPECT_EQ(entry.getCount(), 0u) << "control, function and non-ASCII codes type nothing";
    // Space and tilde are the two ends of the printable range 32..126, so both must be typed.
    type(entry, " ~Zz0");
    EXPECT_EQ(std::string(entry.getText()), " ~Zz0");
    // Delete removes the last character here, like Backspace.
    entry.onKeyDown(key_delete);
    EXPECT_EQ(std::string(entry.getText()), " ~Zz");

    // Return passes the line to onAccept once, and Escape calls onEscape once; neither clears the
    // text.
    entry.onKeyDown(key_return);
    entry.onKeyDown(key_escape);
    EXPECT_EQ(entry.accepted, std::vector<std::string>{" ~Zz"});
    EXPECT_EQ(entry.escapes, 1);
    EXPECT_EQ(std::string(entry.getText()), " ~Zz") << "accepting keeps the line";
    // Activation clears the line whatever was accepted before.
    entry.activate();
    EXPECT_EQ(entry.getCount(), 0u) << "cleared on activation";
}

// A long name is centred by summed whole-unit widths, which fall short of
// the drawn line; the cursor still goes where the drawn line ends.
TEST_F(LineEntryTest, TheCursorFollowsTheDrawnEndOfALongLine)
{
    LineEntry entry;
    const std::string name = "Wilhelmina Longname the Third";
    type(entry, name);
    // 100 ms is the first blink, so the cursor is drawn by the render below.
    entry.idle(100);
    ASSERT_TRUE(entry.isCursorVisible());
    TextSpy spy;
    entry.render();
    const DrawnText cursor = spy.find("_");
    // The cursor's x must be at or just past the drawn end, within one unit, and not at the end
    // given by the summed whole-unit widths.
    EXPECT_GE(float(cursor.x), spy.drawnEnd(name));
    EXPECT_LT(float(cursor.x), spy.drawnEnd(name) + 1);
}

// The prompt is drawn at size 20 at y 280 and the line at size 30 at y 325, each centred on 800
// units: x = (800 - width) / 2.
TEST_F(LineEntryTest, ShowsThePromptTheLineAndABlinkingCursorAfterIt)
{
    LineEntry masked(true);
    type(masked, "abc");
    TextSpy spy;
    gl_recorder gl(false);
    masked.render();
    // With masking on, the three typed letters are drawn as "***", so the line is centred by the
    // width of the stars.
    const int stars = int(UserInterface::getStringWidth(30, "***"));
    const int prompt = int(UserInterface::getStringWidth(20, "TYPE:"));
    EXPECT_EQ(spy.drawn, (std::vector<DrawnText>{{(800 - prompt) / 2, 280, 20, "TYPE:"},
                                                 {(800 - stars) / 2, 325, 30, "***"}}))
        << "masked, and no cursor before the first blink";

    // At 99 ms the cursor is still hidden, and at 100 ms in total it shows, so the blink period is
    // 100 ms counted across calls.
    masked.idle(99);
    EXPECT_FALSE(masked.isCursorVisible());
    masked.idle(1);
    EXPECT_TRUE(masked.isCursorVisible());
    spy.drawn.clear();
    masked.render();
    ASSERT_EQ(spy.drawn.size(), 3u);
    // starsEnd is the drawn width of the three stars rounded up, so the cursor sits at the line's
    // left edge plus that width.
    const int starsEnd = int(std::ceil(drawnTextWidth(30, "***", 3)));
    EXPECT_EQ(spy.drawn[2], (DrawnText{(800 - stars) / 2 + starsEnd, 325, 30, "_"})) << "the cursor follows the third star";
    // A 250 ms tick flips the cursor once, not once per 100 ms, so it goes from shown to hidden.
    masked.idle(250);
    EXPECT_FALSE(masked.isCursorVisible()) << "a long tick flips it once";
    masked.idle(100);
    EXPECT_TRUE(masked.isCursorVisible());
}

// Each accepted name sets the voice pack and the default colour to the same index, and control
// then moves to the main menu.
TEST_F(LineEntryTest, TheNamePicksVoicePackAndColourThenTheMainMenu)
{
    const struct
    {
        const char* name;
        uint32_t choice;
    } names[] = {{"Bob", 0}, {"Alice", 3}, {"Zed", 1}, {"", 0}};
    for(const auto& row : names)
    {
        screens.nameEntry.activate();
        screens.nameEntry.setText(row.name);
        // Both fields are set to 4 before Return, so a matching value after Return shows the name
        // wrote it.
        screens.optionsMenu.mVoicePack = 4;
        screens.optionsMenu.mDefaultColor = 4;
        screens.nameEntry.onKeyDown(key_return);
        EXPECT_EQ(screens.optionsMenu.mVoicePack, row.choice) << row.name;
        EXPECT_EQ(screens.optionsMenu.mDefaultColor, row.choice) << row.name;
        EXPECT_EQ(current(), &screens.mainMenu);
    }
}

TEST_F(LineEntryTest, TheNameSurvivesAReturnAndEscapeDoesNothing)
{
    // Here the text is set before activation, and activating the name screen keeps it: "Bob" plus
    // "by" minus one Backspace gives "Bobb".
    screens.nameEntry.setText("Bob");
    screens.nameEntry.activate();
    type(screens.nameEntry, "by");
    screens.nameEntry.onKeyDown(key_backspace);
    // The player name is read from the entry as it is typed, with no Return needed.
    EXPECT_STREQ(screens.getPlayerName(), "Bobb");
    // On the name screen Escape leaves the current screen unchanged.
    screens.nameEntry.onKeyDown(key_escape);
    EXPECT_EQ(current(), &screens.nameEntry);
    screens.mainMenu.activate();
    // Escape on the main menu goes back to the name screen, and the typed name is still there.
    screens.mainMenu.onKeyDown(key_escape);
    EXPECT_EQ(current(), &screens.nameEntry) << "the main menu's Escape";
    EXPECT_STREQ(screens.nameEntry.getText(), "Bobb");
}

// A name given at start-up keeps its bytes (the server cleans what it is
// sent); the entry shows each byte outside 32..126 as "X", as the game
// names the player.
TEST_F(LineEntryTest, ANameWithControlBytesShowsThemAsTheGameDoes)
{
    // 0x7f, 0x01 and each of the two bytes 0xc3 and 0xa9 fall outside 32..126, so "Bo", X, "b", X,
    // X, X gives "BoXbXXX".
    screens.nameEntry.setText("Bo\x7f" "b\x01\xc3\xa9");
    TextSpy spy;
    screens.nameEntry.render();
    // The replaced text is drawn on the line row at y 325.
    EXPECT_EQ(spy.find("BoXbXXX").y, 325);
    // The name itself keeps the raw bytes; only the drawn text replaces them.
    EXPECT_STREQ(screens.getPlayerName(), "Bo\x7f" "b\x01\xc3\xa9");
}

TEST_F(LineEntryTest, APasswordIsForTheServerThatAskedForIt)
{
    // Both addresses are on the local host and differ only in port, so the password must be tied
    // to the whole address.
    const address first(named_address::localhost, 28001);
    const address second(named_address::localhost, 28002);
    EXPECT_STREQ(screens.getServerPassword(first), "") << "no server asked yet";
    screens.showPasswordEntry(first);
    EXPECT_EQ(current(), &screens.passwordEntry);
    EXPECT_EQ(screens.passwordEntry.getConnectServer(), first);
    // Typing into the entry sets the password of the server that asked, with no Return needed.
    type(screens.passwordEntry, "s3cret");
    EXPECT_STREQ(screens.getServerPassword(first), "s3cret");
    // A different port, and port 0, both get the empty password.
    EXPECT_STREQ(screens.getServerPassword(second), "");
    EXPECT_STREQ(screens.getServerPassword(address(named_address::localhost, 0)), "");

    // Escape on the password screen returns to the main menu.
    screens.passwordEntry.onKeyDown(key_escape);
    EXPECT_EQ(current(), &screens.mainMenu);
    screens.showPasswordEntry(second);
    // Asking for a second server clears the line, and the first server's password is no longer
    // returned.
    EXPECT_EQ(screens.passwordEntry.getCount(), 0u) << "each server's password is typed afresh";
    EXPECT_STREQ(screens.getServerPassword(first), "");
}

TEST_F(LineEntryTest, TheAdminPasswordIsTypedOverTheDarkenedGame)
{
    screens.adminPasswordEntry.activate();
    type(screens.adminPasswordEntry, "adm");
    TextSpy spy;
    {
        gl_recorder gl;
        screens.adminPasswordEntry.render();
        // The game screen draws first; the dark quad comes over it.
        bool darkened = false;
        // Any black glColor4f with alpha 0.5 among all recorded colour calls counts as the dark
        // quad.
        for(const orvane::test::gl_call& colour : gl.of(gl_entry::glColor4f))
            darkened = darkened || colour.is(gl_entry::glColor4f, 0, 0, 0, 0.5);
        EXPECT_TRUE(darkened);
        EXPECT_GE(gl.count(gl_entry::glEnable), 1u) << "blending on for the dark quad";
    }
    // After the game screen's own (without a server: the connecting notice).
    const std::vector<std::string> texts = spy.texts();
    // The prompt and the masked line are the last two texts drawn, after whatever the game screen
    // drew.
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()),
              (std::vector<std::string>{"ENTER ADMIN PASSWORD:", "***"}));
    // Without a connection to a server nothing is sent.
    screens.adminPasswordEntry.onKeyDown(key_return);
    // Without a server, Return leaves the game screen showing.
    EXPECT_EQ(current(), &screens.gameScreen);
    screens.adminPasswordEntry.activate();
    // Activating again clears the typed password.
    EXPECT_EQ(screens.adminPasswordEntry.getCount(), 0u);
    // Escape also returns to the game screen.
    screens.adminPasswordEntry.onKeyDown(key_escape);
    EXPECT_EQ(current(), &screens.gameScreen);
}

// ---- Scrollers ----

using Scrollers = ScreensTest;

TEST_F(Scrollers, RiseFromTheBottomAndStartAgainOnceGone)
{
    // A scroller starts at 600, the bottom of the screen.
    screens.credits.activate();
    EXPECT_EQ(screens.credits.getPosition(), 600);
    screens.credits.idle(1000);
    // After 1000 ms the credits have risen 100 units.
    EXPECT_FLOAT_EQ(screens.credits.getPosition(), 500) << "100 units a second";
    const float height = float(screens.credits.getFormatter().getHeight());
    ASSERT_GT(height, 600) << "the credits are longer than the screen";
    // To 5 units above the end, then past it.
    screens.credits.idle(unsigned((500 + height - 5) * 10));
    // At 100 units a second, (500 + height - 5) × 10 ms moves the text 500 + height - 5 units,
    // from 500 to -height + 5.
    EXPECT_NEAR(screens.credits.getPosition(), -height + 5, 0.1);
    // 100 ms more moves it 10 units, below -height, so the position resets to 600.
    screens.credits.idle(100);
    EXPECT_EQ(screens.credits.getPosition(), 600) << "below -height it starts again";

    screens.backstory.activate();
    screens.backstory.idle(1000);
    // The backstory rises only 35 units in 1000 ms.
    EXPECT_FLOAT_EQ(screens.backstory.getPosition(), 565) << "35 units a second";
    screens.backstory.idle(1000);
    // Activating again resets the position to 600, even though the scroller had already moved to
    // 530.
    screens.backstory.activate();
    EXPECT_EQ(screens.backstory.getPosition(), 600) << "each activation starts from the bottom";
}

TEST_F(Scrollers, CreditsEndTheRunOnAKeyOrAnyPadButtonButNotOnSpecialKeys)
{
    // Special keys, modifier keys and key releases must not end the run; only the key press below
    // does.
    screens.credits.activate();
    screens.credits.onSpecialKeyDown(key_up);
    screens.credits.onSpecialKeyDown(key_f1);
    screens.credits.onSpecialKeyDown(key_page_down);
    screens.credits.onModifierKeyDown(ModifierShift);
    screens.credits.onKeyUp('a');
    EXPECT_EQ(host.quits, 0);
    screens.credits.onKeyDown('a');
    EXPECT_EQ(host.quits, 1);
    // The guide button ends the run as well, so the credits react to gamepad buttons directly.
    screens.credits.onGamepadButtonDown(GamepadButtonGuide);
    EXPECT_EQ(host.quits, 2) << "a button without a key of its own too";
}

TEST_F(Scrollers, TheBackstoryGoesBackToTheMainMenu)
{
    screens.backstory.activate();
    // Any key press on the backstory returns to the main menu.
    screens.backstory.onKeyDown('x');
    EXPECT_EQ(current(), &screens.mainMenu);
    screens.backstory.activate();
    // The east button acts as Escape.
    screens.backstory.onGamepadButtonDown(GamepadButtonEast);
    EXPECT_EQ(current(), &screens.mainMenu) << "east is Escape";
    screens.backstory.activate();
    // The guide button maps to no key, so the backstory stays up.
    screens.backstory.onGamepadButtonDown(GamepadButtonGuide);
    EXPECT_EQ(current(), &screens.backstory) << "the guide button maps to no key";
}

// The texts as the formatter shows them: every line's ink fits the 700 units,
// no markup shows, the credits are centred and the backstory's paragraphs
// are left-justified body text under a centred title.
TEST_F(Scrollers, TheTextsAreLaidOutAsTheirMarkupSays)
{
    // Both scrollers must pass the same checks: the title, its sizes, the width limit and no
    // markup shown.
    for(TextScrollerUserInterface* scroller : {static_cast<TextScrollerUserInterface*>(&screens.credits),
                                               static_cast<TextScrollerUserInterface*>(&screens.backstory)})
    {
        scroller->activate();
        const array<TextFormatter::TextFragment>& fragments = scroller->getFormatter().getFragments();
        ASSERT_GT(fragments.size(), 5u);
        // The first fragment is the title at size 80, and the next one is at size 32.
        EXPECT_STREQ(fragments[0].text.c_str(), "ORVANE CORE");
        EXPECT_EQ(fragments[0].size, 80u);
        EXPECT_EQ(fragments[1].size, 32u);
        for(const TextFormatter::TextFragment& fragment : fragments)
        {
            // A line's last blank may hang past the edge; its ink may not.
            std::string shown = fragment.text.c_str();
            // Trailing blanks are stripped, so only the ink is measured against the 700 units.
            while(!shown.empty() && shown.back() == ' ')
                shown.pop_back();
            // The fragment's x plus its ink width must fit within 700.
            EXPECT_LE(fragment.x + UserInterface::getStringWidth(int(fragment.size), shown.c_str()), 700u) << shown;
            // A "<" left in the text would mean markup was drawn as text.
            EXPECT_EQ(shown.find('<'), std::string::npos);
        }
    }
    screens.credits.activate();
    for(const TextFormatter::TextFragment& fragment : screens.credits.getFormatter().getFragments())
        EXPECT_EQ(fragment.x, (700 - fragment.width) / 2) << fragment.text.c_str();
    screens.backstory.activate();
    const array<TextFormatter::TextFragment>& story = screens.backstory.getFormatter().getFragments();
    uint32_t body = 0;
    for(const TextFormatter::TextFragment& fragment : story)
        if(fragment.size == 18)
        {
            EXPECT_EQ(fragment.x, 0u);
            body++;
        }
    // More than ten body lines means the paragraphs were wrapped and not kept as one long line
    // each.
    EXPECT_GT(body, 10u) << "several wrapped paragraphs";
}

} // namespace

// A key acts once per press. Held past the keyboard's repeat delay, its
// repeats open, close and pick nothing on any screen, and reach only the
// screen it was pressed on: they only type into the line that took the
// press and move a selection under a held arrow. A
// key a menu left alone is play's when the menu closes; a pad taken away
// lets go of all it held; nothing held carries from one game into the
// next. Input goes through the screen input door, as the journal's entry
// points send it.

#include "tests/ui/held_controls_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

using namespace orvane;
using namespace held_test;

namespace
{

struct HeldKey
{
    const char* name;
    // From play, to where the key is pressed.
    std::function<void(UIGlobals&)> before;
    uint32_t code;
    // What must hold after the press and its repeats, and after its
    // release; empty when it does.
    std::function<std::string(Screens&, const UserInterface*)> after;
};

void PrintTo(const HeldKey& row, std::ostream* out)
{
    *out << row.name;
}

std::string expectScreen(const UserInterface* current, const UserInterface& wanted, const char* name)
{
    return current == &wanted ? "" : std::string("the screen is not ") + name;
}

// The Escape that closed a menu of the game screen leaves play as it is.
std::string expectPlay(Screens& s, const UserInterface* current)
{
    if(s.gameScreen.getMode() != GameUserInterface::PlayMode)
        return "not in play";
    return expectScreen(current, s.gameScreen, "the game");
}

const HeldKey heldKeys[] = {
    // The game menu opens on OPTIONS.
    {"ReturnOnOptions", [](UIGlobals& ui) { tap(ui, key_escape); }, key_return,
     [](Screens& s, const UserInterface* current) {
         if(s.optionsMenu.mVoicePack != 0)
             return std::string("a repeat changed the voice pack");
         return expectScreen(current, s.optionsMenu, "the options menu");
     }},
    // Up from OPTIONS wraps to LEAVE GAME, the last item.
    {"ReturnOnLeaveGame", [](UIGlobals& ui) { taps(ui, {key_escape, key_up}); }, key_return,
     [](Screens& s, const UserInterface* current) { return expectScreen(current, s.mainMenu, "the main menu"); }},
    {"EscapeInPlay", [](UIGlobals&) {}, key_escape,
     [](Screens& s, const UserInterface* current) { return expectScreen(current, s.gameMenu, "the game menu"); }},
    {"EscapeInTheOptionsMenu", [](UIGlobals& ui) { taps(ui, {key_escape, key_return}); }, key_escape,
     [](Screens& s, const UserInterface* current) {
         if(s.gameScreen.getMode() != GameUserInterface::PlayMode)
             return std::string("not in play");
         return expectScreen(current, s.gameScreen, "the game");
     }},
    // Out of the game: the main menu opens on JOIN, two below it OPTIONS.
    {"EscapeInTheOptionsMenuOutOfTheGame",
     [](UIGlobals& ui) { taps(ui, {key_escape, key_up, key_return, key_down, key_down, key_return}); }, key_escape,
     [](Screens& s, const UserInterface* current) { return expectScreen(current, s.mainMenu, "the main menu"); }},
    {"F1InPlay", [](UIGlobals&) {}, key_f1,
     [](Screens& s, const UserInterface* current) {
         return expectScreen(current, s.instructions, "the instructions");
     }},
    {"AQuickChatGroupKey", [](UIGlobals& ui) { tap(ui, 'v'); }, 's',
     [](Screens& s, const UserInterface*) {
         return s.gameScreen.getMode() == GameUserInterface::VChatMode ? "" : "the menu closed";
     }},
    {"TheKeyThatOpensQuickChat", [](UIGlobals&) {}, 'v',
     [](Screens& s, const UserInterface*) {
         return s.gameScreen.getMode() == GameUserInterface::VChatMode ? "" : "the menu closed";
     }},
    {"ALetterInTheChatLine", [](UIGlobals& ui) { tap(ui, 't'); }, 'x',
     [](Screens& s, const UserInterface*) {
         return std::string(s.gameScreen.getChatText()) == "xxx" ? "" : "it did not type on";
     }},
    {"BackspaceInTheChatLine", [](UIGlobals& ui) { taps(ui, {'t', 'a', 'b', 'c'}); }, key_backspace,
     [](Screens& s, const UserInterface*) {
         return std::string(s.gameScreen.getChatText()).empty() ? "" : "it did not erase on";
     }},
    {"DownInTheGameMenu", [](UIGlobals& ui) { tap(ui, key_escape); }, key_down,
     [](Screens& s, const UserInterface* current) {
         if(s.gameMenu.selectionIndex != 3)
             return std::string("the selection did not move on");
         return expectScreen(current, s.gameMenu, "the game menu");
     }},
    {"EscapeClosingTheChatLine", [](UIGlobals& ui) { tap(ui, 't'); }, key_escape, expectPlay},
    {"EscapeClosingQuickChat", [](UIGlobals& ui) { tap(ui, 'v'); }, key_escape, expectPlay},
    {"EscapeClosingTheLoadoutMenu", [](UIGlobals& ui) { tap(ui, 'q'); }, key_escape, expectPlay},
};

class HeldKeys : public HeldControlsTest, public testing::WithParamInterface<HeldKey>
{
};

TEST_P(HeldKeys, ARepeatOpensClosesAndPicksNothing)
{
    const HeldKey& row = GetParam();
    UIGlobals& ui = rig.ui;
    row.before(ui);
    for(int down = 0; down < 3; down++)
        key(ui, row.code, true);
    EXPECT_EQ(row.after(screens, current()), "") << "held";
    key(ui, row.code, false);
    EXPECT_EQ(row.after(screens, current()), "") << "let go";
    EXPECT_EQ(callsOf(&GameConnection::rpc_c2sSendChatSTE), 0u) << "no quick-chat phrase went out";
}

INSTANTIATE_TEST_SUITE_P(Keys, HeldKeys, testing::ValuesIn(heldKeys),
                         [](const testing::TestParamInfo<HeldKey>& info) { return std::string(info.param.name); });

// An arrow pressed in play, where it does nothing, held while another key
// opens a screen that takes held arrows: its repeats are play's, and move
// nothing there.
TEST_F(HeldControlsTest, RepeatsStayWithTheScreenTheKeyWasPressedOn)
{
    UIGlobals& ui = rig.ui;
    key(ui, key_down, true);
    tap(ui, key_escape);
    ASSERT_EQ(current(), &screens.gameMenu);
    key(ui, key_down, true);
    EXPECT_EQ(screens.gameMenu.selectionIndex, 0u);
    key(ui, key_down, false);
    tap(ui, key_escape);

    key(ui, key_right, true);
    tap(ui, key_f1);
    ASSERT_EQ(current(), &screens.instructions);
    key(ui, key_right, true);
    EXPECT_EQ(screens.instructions.mCurPage, 1u);
}

// A key that a menu of the game screen did not act on is play's: it thrusts
// once the menu closes (in the loadout menu, which is play, at once).
struct IgnoredKey
{
    const char* name;
    std::function<void(UIGlobals&)> open;
    std::function<void(HeldControlsTest&, UIGlobals&)> close;
};

void PrintTo(const IgnoredKey& row, std::ostream* out)
{
    *out << row.name;
}

const IgnoredKey ignoredKeys[] = {
    {"QuickChatClosedByBackspace", [](UIGlobals& ui) { tap(ui, 'v'); },
     [](HeldControlsTest&, UIGlobals& ui) { tap(ui, key_backspace); }},
    {"QuickChatTimedOut", [](UIGlobals& ui) { tap(ui, 'v'); },
     [](HeldControlsTest& t, UIGlobals&) { t.idleGame(3500); }},
    // The Global group has no phrase on W.
    {"QuickChatGroupThenBackspace", [](UIGlobals& ui) { taps(ui, {'v', 'g'}); },
     [](HeldControlsTest&, UIGlobals& ui) { tap(ui, key_backspace); }},
    {"LoadoutClosedByEscape", [](UIGlobals& ui) { tap(ui, 'q'); },
     [](HeldControlsTest&, UIGlobals& ui) { tap(ui, key_escape); }},
};

class KeysAMenuIgnored : public HeldControlsTest, public testing::WithParamInterface<IgnoredKey>
{
};

TEST_P(KeysAMenuIgnored, ArePlaysWhenItCloses)
{
    const IgnoredKey& row = GetParam();
    UIGlobals& ui = rig.ui;
    row.open(ui);
    ASSERT_NE(screens.gameScreen.getMode(), GameUserInterface::PlayMode);
    key(ui, 'w', true);
    const bool loadout = screens.gameScreen.getMode() == GameUserInterface::LoadoutMode;
    EXPECT_EQ(acting(screens), loadout ? "up" : "") << "W while the menu is open";
    row.close(*this, ui);
    ASSERT_EQ(screens.gameScreen.getMode(), GameUserInterface::PlayMode);
    EXPECT_EQ(acting(screens), "up") << "W once the menu closed";
    key(ui, 'w', false);
    EXPECT_EQ(acting(screens), "");
}

INSTANTIATE_TEST_SUITE_P(Menus, KeysAMenuIgnored, testing::ValuesIn(ignoredKeys),
                         [](const testing::TestParamInfo<IgnoredKey>& info) { return std::string(info.param.name); });

// A pad taken away while it holds a control lets go of it, whatever it is.
class PadRemoval : public HeldControlsTest, public testing::WithParamInterface<Control>
{
};

TEST_P(PadRemoval, LetsGoOfWhatThePadHeld)
{
    const Control& control = GetParam();
    UIGlobals& ui = rig.ui;
    enablePad();
    control.hold(ui, true);
    ASSERT_TRUE(control.acts(screens));
    routePadRemoved(ui, pad_id);
    EXPECT_FALSE(control.acts(screens));
    EXPECT_EQ(acting(screens), "");
}

INSTANTIATE_TEST_SUITE_P(PadControls, PadRemoval,
                         testing::Values(named("LeftStick"), named("RightStick"), named("LeftTrigger"),
                                         named("RightTrigger"), named("LeftShoulder"), named("RightShoulder")),
                         [](const testing::TestParamInfo<Control>& info) { return std::string(info.param.name); });

// The loadout menu's last choice made with the right shoulder, held while
// the pad goes: the next pad's first press of it shows the scoreboard.
TEST_F(HeldControlsTest, ThePadAfterARemovedOneHasEveryButtonFree)
{
    UIGlobals& ui = rig.ui;
    enablePad();
    padTaps(ui, {GamepadButtonNorth, GamepadButtonSouth, GamepadButtonEast, GamepadButtonSouth, GamepadButtonWest});
    routePadButton(ui, pad_id, GamepadButtonRightShoulder, true);
    ASSERT_EQ(screens.gameScreen.getMode(), GameUserInterface::PlayMode) << "the shoulder made the last choice";
    EXPECT_EQ(acting(screens), "");
    routePadRemoved(ui, pad_id);
    routePadAdded(ui, padRecord(pad_id + 1));
    routePadButton(ui, pad_id + 1, GamepadButtonRightShoulder, true);
    EXPECT_EQ(acting(screens), "scoreboard");
}

// A second pad plugged in while the first holds talk becomes the enabled
// one: the first's push-to-talk, whose release would no longer arrive,
// lets go.
TEST_F(HeldControlsTest, APadNoLongerEnabledLetsGo)
{
    UIGlobals& ui = rig.ui;
    enablePad();
    routePadButton(ui, pad_id, GamepadButtonLeftShoulder, true);
    ASSERT_EQ(acting(screens), "recording");
    routePadAdded(ui, padRecord(pad_id + 1));
    EXPECT_EQ(acting(screens), "");
}

// The game ends under an open chat line, the left button and W held: the
// next game starts in play with an empty line, and neither acts until
// pressed again in it.
TEST_F(HeldControlsTest, NothingCarriesIntoTheNextGame)
{
    UIGlobals& ui = rig.ui;
    routeMouseButton(ui, 1, true, 400, 300);
    key(ui, 'w', true);
    taps(ui, {'t', 'h', 'i'});
    screens.showMainMenu("Kicked");
    ASSERT_EQ(current(), &screens.mainMenu);

    server = new(__FILE__, __LINE__) game_test::RecordingConnection();
    client->setConnectionToServer(server);
    connect();
    screens.showGameScreen();
    EXPECT_EQ(screens.gameScreen.getMode(), GameUserInterface::PlayMode);
    EXPECT_STREQ(screens.gameScreen.getChatText(), "");
    EXPECT_EQ(acting(screens), "");
    key(ui, 'w', false);
    key(ui, 'w', true);
    EXPECT_EQ(acting(screens), "up") << "pressed again in the new game";
}

} // namespace

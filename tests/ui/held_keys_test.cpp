// Every control that acts while held (the move keys, both mouse buttons,
// the module keys, talk, the scoreboard, the pad's sticks, triggers and
// shoulder buttons) lets go when play gives way to chat, quick chat, the
// game menu, the instructions or the options: its release goes to a mode or
// a screen that ignores it. Back in play, what the devices really hold at
// that moment acts: a control let go while away stays let go, one still
// held acts again. Input goes through the screen input door, as the
// journal's entry points send it.

#include "tests/ui/held_controls_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>

using namespace orvane;
using namespace held_test;

namespace
{

struct WayOut
{
    const char* name;
    std::function<void(UIGlobals&)> out;
    // Whether play gave way to it: a mode or the current screen.
    std::function<bool(Screens&, const UserInterface*)> away;
    std::function<void(UIGlobals&)> back;
};

const WayOut waysOut[] = {
    {"Chat", [](UIGlobals& ui) { tap(ui, 't'); },
     [](Screens& s, const UserInterface*) { return s.gameScreen.getMode() == GameUserInterface::ChatMode; },
     [](UIGlobals& ui) { tap(ui, key_escape); }},
    {"QuickChat", [](UIGlobals& ui) { tap(ui, 'v'); },
     [](Screens& s, const UserInterface*) { return s.gameScreen.getMode() == GameUserInterface::VChatMode; },
     [](UIGlobals& ui) { tap(ui, key_backspace); }},
    {"GameMenu", [](UIGlobals& ui) { tap(ui, key_escape); },
     [](Screens& s, const UserInterface* current) { return current == &s.gameMenu; },
     [](UIGlobals& ui) { tap(ui, key_escape); }},
    {"Instructions", [](UIGlobals& ui) { tap(ui, key_f1); },
     [](Screens& s, const UserInterface* current) { return current == &s.instructions; },
     [](UIGlobals& ui) { tap(ui, key_f1); }},
    // The game menu opens on OPTIONS.
    {"Options",
     [](UIGlobals& ui) {
         tap(ui, key_escape);
         tap(ui, key_return);
     },
     [](Screens& s, const UserInterface* current) { return current == &s.optionsMenu; },
     [](UIGlobals& ui) { tap(ui, key_escape); }},
};

class HeldControls : public HeldControlsTest, public testing::WithParamInterface<std::tuple<Control, WayOut, bool>>
{
};

TEST_P(HeldControls, LetGoWhileAwayAndFollowWhatIsHeldOnReturn)
{
    const Control& control = std::get<0>(GetParam());
    const WayOut& way = std::get<1>(GetParam());
    const bool heldThrough = std::get<2>(GetParam());
    UIGlobals& ui = rig.ui;
    if(control.pad)
        enablePad();

    control.hold(ui, true);
    ASSERT_TRUE(control.acts(screens)) << "held in play";

    way.out(ui);
    ASSERT_TRUE(way.away(screens, current()));
    EXPECT_FALSE(control.acts(screens)) << "let go when play gave way";
    if(std::string(control.name) == "Tab" || std::string(control.name) == "RightShoulder")
        EXPECT_EQ(lastScoreboardRequest(), "false") << "the server stops sending the scores";

    if(!heldThrough)
        control.hold(ui, false);
    way.back(ui);
    ASSERT_EQ(current(), &screens.gameScreen);
    ASSERT_EQ(screens.gameScreen.getMode(), GameUserInterface::PlayMode);
    EXPECT_EQ(control.acts(screens), heldThrough) << (heldThrough ? "still held: it acts again"
                                                                    : "let go while away: it stays let go");

    control.hold(ui, false);
    EXPECT_FALSE(control.acts(screens)) << "let go in play";

    way.out(ui);
    EXPECT_TRUE(way.away(screens, current())) << "the key that opened the way out opens it again";
}

INSTANTIATE_TEST_SUITE_P(ControlsWaysOut, HeldControls,
                         testing::Combine(testing::ValuesIn(controls), testing::ValuesIn(waysOut), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<Control, WayOut, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Into" +
                                    std::get<1>(info.param).name +
                                    (std::get<2>(info.param) ? "HeldThrough" : "LetGoAway");
                         });

// A menu of the game screen closed by a press that is a control in play:
// a quick-chat phrase's key or pad button, the loadout menu's last choice on
// the pad, the last letter of a chat line still down at Return. The menu
// took that press: it is no control, neither by its key's repeats nor when
// play gives way and comes back, until it is let go and pressed again. A
// control held from before the menu opened acts throughout.
struct MenuPick
{
    const char* name;
    // Opens the menu and walks it up to the pick.
    std::function<void(UIGlobals&)> open;
    // The pick, held down: as a control, what it would do in play.
    Control control;
    // After the pick, what closes the menu (nothing for a menu the pick
    // closes).
    std::function<void(UIGlobals&)> close;
};

void PrintTo(const MenuPick& pick, std::ostream* out)
{
    *out << pick.name;
}

const auto nothing = [](UIGlobals&) {};

const MenuPick menuPicks[] = {
    // Incoming from above, from the left; return our flag.
    {"QuickChatW", [](UIGlobals& ui) { taps(ui, {'v', 's'}); }, named("W"), nothing},
    {"QuickChatA", [](UIGlobals& ui) { taps(ui, {'v', 's'}); }, named("A"), nothing},
    {"QuickChatR", [](UIGlobals& ui) { taps(ui, {'v', 'f'}); }, named("R"), nothing},
    // The pad's Global group (right shoulder), then Shazbot (left shoulder).
    {"QuickChatLeftShoulder",
     [](UIGlobals& ui) { padTaps(ui, {GamepadButtonWest, GamepadButtonRightShoulder}); }, named("LeftShoulder"),
     nothing},
    // Boost and shield, phaser and three-way, then the mine dropper.
    {"LoadoutRightShoulder",
     [](UIGlobals& ui) {
         padTaps(ui, {GamepadButtonNorth, GamepadButtonSouth, GamepadButtonEast, GamepadButtonSouth,
                      GamepadButtonWest});
     },
     named("RightShoulder"), nothing},
    {"ChatLineEndingInW", [](UIGlobals& ui) { taps(ui, {'t', 'h', 'i'}); }, named("W"),
     [](UIGlobals& ui) { tap(ui, key_return); }},
};

class MenuPicks : public HeldControlsTest, public testing::WithParamInterface<MenuPick>
{
};

TEST_P(MenuPicks, ThePickIsNoControlUntilPressedAgain)
{
    const MenuPick& pick = GetParam();
    const Control& control = pick.control;
    UIGlobals& ui = rig.ui;
    // Held from before the menu: the left button, or on the pad (whose
    // sticks fire while it is enabled) the right trigger.
    const Control& before = named(control.pad ? "RightTrigger" : "LeftButton");
    const std::string beforeActs = control.pad ? "module0" : "fire";
    if(control.pad)
        enablePad();
    before.hold(ui, true);

    pick.open(ui);
    ASSERT_NE(screens.gameScreen.getMode(), GameUserInterface::PlayMode);
    control.hold(ui, true);
    pick.close(ui);
    ASSERT_EQ(screens.gameScreen.getMode(), GameUserInterface::PlayMode) << "the menu closed";
    EXPECT_EQ(acting(screens), beforeActs) << "the pick, still down, is no control; what was held before acts";

    if(!control.pad)
        control.hold(ui, true);
    EXPECT_EQ(acting(screens), beforeActs) << "nor by its key's repeats";
    taps(ui, {key_escape, key_escape});
    ASSERT_EQ(current(), &screens.gameScreen);
    EXPECT_EQ(acting(screens), beforeActs) << "nor when play gives way and comes back";

    control.hold(ui, false);
    control.hold(ui, true);
    EXPECT_TRUE(control.acts(screens)) << "let go and pressed again, it acts";
    control.hold(ui, false);
    EXPECT_FALSE(control.acts(screens));
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuPicks, testing::ValuesIn(menuPicks),
                         [](const testing::TestParamInfo<MenuPick>& info) { return std::string(info.param.name); });

// A key pressed while another screen is current is that screen's (a letter
// of the administrator password, say): held back into play it does not
// thrust until pressed again. A pick let go on another screen is free
// again: pressed back in play, it thrusts.
TEST_F(HeldControlsTest, APressIsTheScreensItWasMadeOn)
{
    UIGlobals& ui = rig.ui;
    tap(ui, key_escape);
    ASSERT_EQ(current(), &screens.gameMenu);
    key(ui, 'w', true);
    tap(ui, key_escape);
    ASSERT_EQ(current(), &screens.gameScreen);
    key(ui, 'w', true);
    EXPECT_EQ(acting(screens), "") << "pressed in the game menu";
    key(ui, 'w', false);
    key(ui, 'w', true);
    EXPECT_EQ(acting(screens), "up") << "pressed again in play";
    key(ui, 'w', false);

    taps(ui, {'v', 's'});
    key(ui, 'w', true);
    ASSERT_EQ(screens.gameScreen.getMode(), GameUserInterface::PlayMode) << "W sent the phrase";
    tap(ui, key_escape);
    key(ui, 'w', false);
    tap(ui, key_escape);
    key(ui, 'w', true);
    EXPECT_EQ(acting(screens), "up") << "let go in the game menu, pressed again in play";
}

// The key that opens chat types nothing however long it is held, and does
// not open chat again once the line is closed under it; a key pressed after
// the line opened types, its repeats too.
TEST_F(HeldControlsTest, TheKeyThatOpensChatIsNoTextNorOpensItAgainUntilPressedAgain)
{
    UIGlobals& ui = rig.ui;
    for(int press = 0; press < 4; press++)
        key(ui, 't', true);
    ASSERT_EQ(screens.gameScreen.getMode(), GameUserInterface::ChatMode);
    EXPECT_STREQ(screens.gameScreen.getChatText(), "") << "its repeats are not text";
    for(int press = 0; press < 3; press++)
        key(ui, 'x', true);
    key(ui, 'x', false);
    EXPECT_STREQ(screens.gameScreen.getChatText(), "xxx") << "a key pressed in the line types, repeats included";

    tap(ui, key_escape);
    ASSERT_EQ(screens.gameScreen.getMode(), GameUserInterface::PlayMode);
    key(ui, 't', true);
    EXPECT_EQ(screens.gameScreen.getMode(), GameUserInterface::PlayMode) << "its repeat does not open chat again";
    key(ui, 't', false);
    key(ui, 't', true);
    EXPECT_EQ(screens.gameScreen.getMode(), GameUserInterface::ChatMode) << "pressed again, it opens chat";
    EXPECT_TRUE(screens.gameScreen.isTeamChat());
}

// The loadout menu is play: a held key or button goes on acting there and
// its release there counts.
TEST_F(HeldControlsTest, TheLoadoutMenuKeepsTheControlsAndSeesTheirRelease)
{
    UIGlobals& ui = rig.ui;
    key(ui, 'w', true);
    routeMouseButton(ui, 1, true, 400, 300);
    tap(ui, 'q');
    ASSERT_EQ(screens.gameScreen.getMode(), GameUserInterface::LoadoutMode);
    EXPECT_EQ(move(screens).up, 1.0f);
    EXPECT_TRUE(move(screens).fire);
    key(ui, 'w', false);
    routeMouseButton(ui, 1, false, 400, 300);
    EXPECT_EQ(move(screens).up, 0.0f);
    EXPECT_FALSE(move(screens).fire);
}

// A pad that is not the enabled one holds nothing the game takes up.
TEST_F(HeldControlsTest, OnlyTheEnabledPadsHoldIsTakenUp)
{
    UIGlobals& ui = rig.ui;
    enablePad();
    routePadAxis(ui, pad_id + 1, 1, -1.0f);
    tap(ui, key_escape);
    tap(ui, key_escape);
    EXPECT_EQ(move(screens).up, 0.0f);
    routePadAxis(ui, pad_id, 1, -1.0f);
    EXPECT_EQ(move(screens).up, 1.0f);
}

} // namespace

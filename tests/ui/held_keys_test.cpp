// Every control that acts while held (the move keys, both mouse buttons,
// the module keys, talk, the scoreboard, the pad's sticks, triggers and
// shoulder buttons) lets go when play gives way to chat, quick chat, the
// game menu, the instructions or the options: its release goes to a mode or
// a screen that ignores it. Back in play, what the devices really hold at
// that moment acts: a control let go while away stays let go, one still
// held acts again. Input goes through the screen input door, as the
// journal's entry points send it.

#include "game/move.h"
#include "tests/modes/match_runner.h"
#include "tests/ui/client_game_fixture.h"
#include "tests/vantel/fake_capture.h"
#include "vantel/gamepad.h"
#include "vantel/key_codes.h"
#include "vantel/screen_input.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

using namespace orvane;
using namespace ui_test;

namespace
{

constexpr uint32_t pad_id = 7;

void key(UIGlobals& ui, uint32_t code, bool down)
{
    routeKey(ui, code, down, 0);
}

void tap(UIGlobals& ui, uint32_t code)
{
    key(ui, code, true);
    key(ui, code, false);
}

struct Control
{
    const char* name;
    // Whether the control is on the pad (enabled for its rows only: while
    // one is, its sticks overwrite the keys' thrust).
    bool pad;
    // Holds (true) or lets go (false) of the control through the door.
    std::function<void(UIGlobals&, bool)> hold;
    // Whether it acts: the move the client game takes, the recorder, the
    // scoreboard.
    std::function<bool(Screens&)> acts;
};

Move move(Screens& s)
{
    return s.getCurrentMove();
}

std::function<void(UIGlobals&, bool)> keyHold(uint32_t code)
{
    return [code](UIGlobals& ui, bool down) { key(ui, code, down); };
}

std::function<void(UIGlobals&, bool)> mouseHold(int button)
{
    return [button](UIGlobals& ui, bool down) { routeMouseButton(ui, button, down, 400, 300); };
}

std::function<void(UIGlobals&, bool)> axisHold(uint32_t axis, float value)
{
    return [axis, value](UIGlobals& ui, bool down) { routePadAxis(ui, pad_id, axis, down ? value : 0.0f); };
}

std::function<void(UIGlobals&, bool)> buttonHold(uint32_t button)
{
    return [button](UIGlobals& ui, bool down) { routePadButton(ui, pad_id, button, down); };
}

bool recording(Screens& s)
{
    return s.gameScreen.getVoiceRecorder().isRecording();
}

bool scoreboard(Screens& s)
{
    return s.gameScreen.isScoreboardShown();
}

const Control controls[] = {
    {"W", false, keyHold('w'), [](Screens& s) { return move(s).up == 1.0f; }},
    {"A", false, keyHold('a'), [](Screens& s) { return move(s).left == 1.0f; }},
    {"S", false, keyHold('s'), [](Screens& s) { return move(s).down == 1.0f; }},
    {"D", false, keyHold('d'), [](Screens& s) { return move(s).right == 1.0f; }},
    {"LeftButton", false, mouseHold(1), [](Screens& s) { return bool(move(s).fire); }},
    {"RightButton", false, mouseHold(3), [](Screens& s) { return bool(move(s).module1); }},
    {"Space", false, keyHold(key_space), [](Screens& s) { return bool(move(s).module0); }},
    {"Shift", false, keyHold(key_left_shift), [](Screens& s) { return bool(move(s).module1); }},
    {"R", false, keyHold('r'), recording},
    {"Tab", false, keyHold(key_tab), scoreboard},
    {"LeftStick", true, axisHold(1, -1.0f), [](Screens& s) { return move(s).up == 1.0f; }},
    {"RightStick", true, axisHold(2, 1.0f), [](Screens& s) { return bool(move(s).fire); }},
    {"LeftTrigger", true, axisHold(4, 1.0f), [](Screens& s) { return bool(move(s).module1); }},
    {"RightTrigger", true, axisHold(5, 1.0f), [](Screens& s) { return bool(move(s).module0); }},
    {"LeftShoulder", true, buttonHold(GamepadButtonLeftShoulder), recording},
    {"RightShoulder", true, buttonHold(GamepadButtonRightShoulder), scoreboard},
};

const Control& named(const std::string& name)
{
    for(const Control& control : controls)
        if(name == control.name)
            return control;
    std::abort();
}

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

class HeldControlsTest : public ClientGameScreensTest
{
protected:
    HeldControlsTest()
    {
        sound.set_capture(microphone);
        connect();
        screens.gameScreen.activate();
    }

    void enablePad()
    {
        Gamepad& pad = rig.ui.gamepads.push_back(Gamepad());
        pad.id = pad_id;
        rig.ui.enabledGamepad = int32_t(pad_id);
    }

    // The last scoreboard request sent to the server, as its argument.
    std::string lastScoreboardRequest() const
    {
        for(uint32_t i = server->calls.size(); i > 0; i--)
        {
            functor& call = *server->calls[i - 1];
            if(call._functor_hash == hash_method(&GameConnection::rpc_c2sRequestScoreboardUpdates))
                return match_test::describeArguments(&GameConnection::rpc_c2sRequestScoreboardUpdates, call);
        }
        return "none";
    }

    test_sfx::scripted_capture microphone;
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

// Everything that acts now, by name: thrust, fire, the modules, the
// recorder, the scoreboard.
std::string acting(Screens& s)
{
    const Move m = move(s);
    const std::pair<bool, const char*> effects[] = {
        {m.left != 0, "left"},        {m.right != 0, "right"},     {m.up != 0, "up"},
        {m.down != 0, "down"},        {bool(m.fire), "fire"},      {bool(m.module0), "module0"},
        {bool(m.module1), "module1"}, {recording(s), "recording"}, {scoreboard(s), "scoreboard"},
    };
    std::string names;
    for(const auto& [on, name] : effects)
        if(on)
            names += names.empty() ? name : std::string(" ") + name;
    return names;
}

void taps(UIGlobals& ui, std::initializer_list<uint32_t> codes)
{
    for(uint32_t code : codes)
        tap(ui, code);
}

void padTaps(UIGlobals& ui, std::initializer_list<uint32_t> buttons)
{
    for(uint32_t button : buttons)
    {
        routePadButton(ui, pad_id, button, true);
        routePadButton(ui, pad_id, button, false);
    }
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

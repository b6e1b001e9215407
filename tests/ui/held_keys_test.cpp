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

#include <functional>
#include <string>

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

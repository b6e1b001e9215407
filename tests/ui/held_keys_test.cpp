// A key or pad button held while the in-game screen leaves play mode (for
// chat, quick chat, the game menu or any other screen) lets go of what it
// holds there: its release goes to a mode or a screen that ignores it, and
// would leave the microphone open, a module draining energy or the
// scoreboard up.

#include "tests/modes/match_runner.h"
#include "tests/ui/client_game_fixture.h"
#include "tests/vantel/fake_capture.h"
#include "vantel/gamepad.h"
#include "vantel/key_codes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orvane;
using namespace ui_test;

namespace
{

struct Hold
{
    const char* name;
    std::function<void(GameUserInterface&)> press;
    std::function<void(GameUserInterface&)> release;
    std::function<bool(const GameUserInterface&)> holds;
};

struct Leave
{
    const char* name;
    std::function<void(GameUserInterface&)> leave;
    // The screen or mode the release then reaches, from the screens and
    // the current screen.
    std::function<bool(Screens&, const UserInterface*)> left;
};

const Hold holds[] = {
    {"R", [](GameUserInterface& g) { g.onKeyDown('r'); }, [](GameUserInterface& g) { g.onKeyUp('r'); },
     [](const GameUserInterface& g) { return g.getVoiceRecorder().isRecording(); }},
    {"Space", [](GameUserInterface& g) { g.onKeyDown(key_space); },
     [](GameUserInterface& g) { g.onKeyUp(key_space); },
     [](const GameUserInterface& g) { return bool(g.getInputMove().module0); }},
    {"Shift", [](GameUserInterface& g) { g.onModifierKeyDown(ModifierShift); },
     [](GameUserInterface& g) { g.onModifierKeyUp(ModifierShift); },
     [](const GameUserInterface& g) { return bool(g.getInputMove().module1); }},
    {"Tab", [](GameUserInterface& g) { g.onKeyDown(key_tab); }, [](GameUserInterface& g) { g.onKeyUp(key_tab); },
     [](const GameUserInterface& g) { return g.isScoreboardShown(); }},
    {"LeftShoulder", [](GameUserInterface& g) { g.onGamepadButtonDown(GamepadButtonLeftShoulder); },
     [](GameUserInterface& g) { g.onGamepadButtonUp(GamepadButtonLeftShoulder); },
     [](const GameUserInterface& g) { return g.getVoiceRecorder().isRecording(); }},
};

const Leave leaves[] = {
    {"Chat", [](GameUserInterface& g) { g.onKeyDown('t'); },
     [](Screens& s, const UserInterface*) { return s.gameScreen.getMode() == GameUserInterface::ChatMode; }},
    {"QuickChat", [](GameUserInterface& g) { g.onKeyDown('v'); },
     [](Screens& s, const UserInterface*) { return s.gameScreen.getMode() == GameUserInterface::VChatMode; }},
    {"GameMenu", [](GameUserInterface& g) { g.onKeyDown(key_escape); },
     [](Screens& s, const UserInterface* current) { return current == &s.gameMenu; }},
    {"AnotherScreen", [](GameUserInterface& g) { g.onSpecialKeyDown(key_f1); },
     [](Screens& s, const UserInterface* current) { return current == &s.instructions; }},
};

class HeldKeys : public ClientGameScreensTest, public testing::WithParamInterface<std::tuple<Hold, Leave>>
{
protected:
    HeldKeys()
    {
        sound.set_capture(microphone);
        connect();
        screens.gameScreen.activate();
    }

    test_sfx::scripted_capture microphone;
};

TEST_P(HeldKeys, LeavingPlayLetsGo)
{
    const Hold& hold = std::get<0>(GetParam());
    const Leave& leave = std::get<1>(GetParam());
    GameUserInterface& game = screens.gameScreen;
    hold.press(game);
    ASSERT_TRUE(hold.holds(game));

    leave.leave(game);
    ASSERT_TRUE(leave.left(screens, current()));
    EXPECT_FALSE(hold.holds(game)) << "let go on leaving play";
    // The release, where it now goes, changes nothing.
    hold.release(game);
    EXPECT_FALSE(hold.holds(game));
    if(std::string(hold.name) == "Tab")
    {
        ASSERT_FALSE(server->calls.empty());
        functor& last = *server->calls.back();
        EXPECT_EQ(last._functor_hash, hash_method(&GameConnection::rpc_c2sRequestScoreboardUpdates));
        EXPECT_EQ(match_test::describeArguments(&GameConnection::rpc_c2sRequestScoreboardUpdates, last), "false")
            << "the server stops sending the scores";
    }
}

INSTANTIATE_TEST_SUITE_P(HoldsAndLeaves, HeldKeys,
                         testing::Combine(testing::ValuesIn(holds), testing::ValuesIn(leaves)),
                         [](const testing::TestParamInfo<std::tuple<Hold, Leave>>& info) {
                             return std::string(std::get<0>(info.param).name) + "Into" +
                                    std::get<1>(info.param).name;
                         });

// The pad's releases count in the loadout menu as the keys' do.
TEST_F(ClientGameScreensTest, TheLeftShoulderReleasedInTheLoadoutMenuStopsTheRecorder)
{
    test_sfx::scripted_capture microphone;
    sound.set_capture(microphone);
    GameUserInterface& game = screens.gameScreen;
    game.onGamepadButtonDown(GamepadButtonLeftShoulder);
    game.onGamepadButtonDown(GamepadButtonNorth);
    ASSERT_EQ(game.getMode(), GameUserInterface::LoadoutMode);
    EXPECT_TRUE(game.getVoiceRecorder().isRecording()) << "loadout mode is still play";
    game.onGamepadButtonUp(GamepadButtonLeftShoulder);
    EXPECT_FALSE(game.getVoiceRecorder().isRecording());
}

} // namespace

// The in-game screen's input without a server: the sticks' shaping, the
// triggers, the right stick's aim and fire, relative controls, chat typing,
// the mouse aim and pointer, the key tables by mode, and the remote calls
// that wait for an established connection.

#include "game/game_connection.h"
#include "game/main.h"
#include "tests/e2e/test_client.h"
#include "tests/support/taken_port.h"
#include "tests/ui/screens_fixture.h"
#include "vantel/gamepad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace orvane;
using namespace ui_test;

namespace
{

// Single-precision pi, used only to compare aim angles within 1e-5.
constexpr float pi = 3.14159265f;

// Drives the shared screens' game screen with no server. Stick values go in through
// onControllerAxis, and the pad's effect is read back by overlaying the pad on a copy of the
// current move.
class GameScreenInput : public ScreensTest
{
protected:
    GameUserInterface& game = screens.gameScreen;

    // Sticks: left x, left y, right x, right y.
    void sticks(float lx, float ly, float rx = 0, float ry = 0)
    {
        // Only axes 0 to 3 are set here. The trigger axes 4 and 5 keep whatever value they last
        // had.
        game.onControllerAxis(0, lx);
        game.onControllerAxis(1, ly);
        game.onControllerAxis(2, rx);
        game.onControllerAxis(3, ry);
    }
    // The copy is what gets updated, so the move held by the screen is not passed to
    // updateMoveFromGamepad.
    Move padMove()
    {
        Move move = *game.getCurrentMove();
        game.updateMoveFromGamepad(&move);
        return move;
    }
    // Fire, modules and angle are not checked. All four thrust directions must be exactly zero.
    static bool thrustIsZero(const Move& move)
    {
        return float(move.left) == 0 && float(move.right) == 0 && float(move.up) == 0 && float(move.down) == 0;
    }
};

// A left-stick position and the four thrust components expected from it. Negative x gives left,
// positive x right, negative y up and positive y down.
struct StickCase
{
    float x, y;
    float left, right, up, down;
};

TEST_F(GameScreenInput, TheLeftStickIsShapedAndHasADeadZone)
{
    // r = |v| x 1.25 capped at 1 on the main axis, then (a - 0.25) / 0.75.
    const float diagonal = (std::fmin(std::hypot(0.7f, 0.7f) * 1.25f, 1.0f) - 0.25f) / 0.75f;
    // (0.5, 0): 0.5 x 1.25 = 0.625, and (0.625 - 0.25) / 0.75 = 0.5. (0.2, 0): 0.25 becomes 0, the
    // edge of the dead zone. The diagonal: hypot 0.99 x 1.25 = 1.24, capped at 1, giving (1 -
    // 0.25) / 0.75 = 1 on both axes.
    const StickCase cases[] = {
        {0.5f, 0, 0, 0.5f, 0, 0},
        {0.2f, 0, 0, 0, 0, 0},
        {-1, -1, 1, 0, 1, 0},
        {0.7f, 0.7f, 0, diagonal, 0, diagonal},
        {0, 0.5f, 0, 0, 0, 0.5f},
    };
    // sticks() zeroes the right stick for each case, so only the left stick shapes the thrust.
    for(const StickCase& c : cases)
    {
        sticks(c.x, c.y);
        const Move move = padMove();
        EXPECT_NEAR(float(move.left), c.left, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(float(move.right), c.right, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(float(move.up), c.up, 1e-5f) << c.x << ", " << c.y;
        EXPECT_NEAR(float(move.down), c.down, 1e-5f) << c.x << ", " << c.y;
    }
}

TEST_F(GameScreenInput, ACentredStickGivesNoThrustAfterAnyAxis)
{
    sticks(0.9f, 0.4f);
    // Axis 7 lies past the sticks and triggers. Sending zero on it must leave the centred sticks
    // centred, just like axes 0 to 3.
    for(unsigned axis : {0u, 1u, 2u, 3u, 7u})
    {
        sticks(0, 0);
        game.onControllerAxis(axis, 0);
        const Move move = padMove();
        EXPECT_TRUE(thrustIsZero(move)) << "after axis " << axis;
        for(int i = 0; i < 4; i++)
            EXPECT_EQ(game.getAdjustedAxes()[i], 0.0f) << "axis " << i << " after axis " << axis;
    }
    // A NaN from the pad is stored as 0 in the adjusted axes, not passed through.
    game.onControllerAxis(0, std::nanf(""));
    EXPECT_EQ(game.getAdjustedAxes()[0], 0.0f) << "a non-number from the pad";
    EXPECT_TRUE(thrustIsZero(padMove()));
}

// The right trigger drives the primary module, the left the secondary; a
// trigger leaves the sticks alone.
TEST_F(GameScreenInput, TriggersSwitchTheirModuleAboveFivePercent)
{
    // The left stick at 0.5 checks that trigger input does not disturb the stick axes. The last
    // assertion confirms it.
    sticks(0.5f, 0);
    game.onControllerAxis(5, 0.05f);
    EXPECT_FALSE(game.getInputMove().module0);
    // 0.05 is not enough and 0.06 is, so the threshold is strictly above 5 percent.
    game.onControllerAxis(5, 0.06f);
    EXPECT_TRUE(game.getInputMove().module0);
    EXPECT_FALSE(game.getInputMove().module1);
    game.onControllerAxis(4, 0.06f);
    EXPECT_TRUE(game.getInputMove().module1);
    game.onControllerAxis(4, 0.05f);
    EXPECT_FALSE(game.getInputMove().module1);
    EXPECT_NEAR(game.getAdjustedAxes()[0], 0.5f, 1e-5f);
}

// The client game's move: the keyboard's, with the sticks over it while a
// pad is enabled.
TEST_F(GameScreenInput, TheClientGamesMoveTakesThePadWhileOneIsEnabled)
{
    // No pad is enabled yet, so the sticks set here do not reach the client game's move.
    game.onKeyDown('w');
    sticks(-0.5f, 0, 0.6f, 0);
    Move move = screens.getCurrentMove();
    EXPECT_EQ(float(move.up), 1.0f);
    EXPECT_EQ(float(move.left), 0.0f);
    EXPECT_FALSE(move.fire);
    // The left stick at -0.5 shapes to left 0.5, and the right stick at 0.6 is past the fire
    // threshold.
    rig.ui.enabledGamepad = 3;
    move = screens.getCurrentMove();
    EXPECT_EQ(float(move.up), 0.0f) << "the stick's thrust replaces the keys'";
    EXPECT_NEAR(float(move.left), 0.5f, 1e-5f);
    EXPECT_TRUE(move.fire);
}

TEST_F(GameScreenInput, TheRightStickAimsThenFiresAndKeepsTheAim)
{
    // Positive y aims at pi / 2, which is down, matching the stick's down thrust.
    sticks(0, 0, 0, 0.4f);
    Move move = padMove();
    EXPECT_NEAR(move.angle, pi / 2, 1e-5f);
    EXPECT_FALSE(move.fire) << "0.4 aims without firing";

    sticks(0, 0, -0.6f, 0);
    move = padMove();
    EXPECT_NEAR(move.angle, pi, 1e-5f);
    EXPECT_TRUE(move.fire);

    // The kept move is passed in directly, so the angle it already holds is the one a 0.2
    // deflection must leave untouched while fire is cleared.
    Move kept = move;
    sticks(0, 0, 0, 0.2f);
    game.updateMoveFromGamepad(&kept);
    EXPECT_FALSE(kept.fire);
    EXPECT_NEAR(kept.angle, pi, 1e-5f) << "the aim stays";
}

struct RelativeCase
{
    float angle;
    char key;
    float left, right, up, down;
};

// With relative controls on, W pushes toward the aim, S away from it, and D and A to either side.
// At angle 0, W gives right and D gives down.
TEST_F(GameScreenInput, RelativeControlsTurnTheThrustToTheAim)
{
    screens.optionsMenu.mRelativeControls = true;
    const float h = std::sqrt(0.5f);
    const RelativeCase cases[] = {
        {0, 'w', 0, 1, 0, 0},        {0, 's', 1, 0, 0, 0},        {0, 'd', 0, 0, 0, 1},
        {0, 'a', 0, 0, 1, 0},        {pi / 2, 'w', 0, 0, 0, 1},   {pi / 2, 'd', 1, 0, 0, 0},
        {pi / 2, 'a', 0, 1, 0, 0},   {pi / 2, 's', 0, 0, 1, 0},   {pi / 4, 'w', 0, h, 0, h},
        {pi / 4, 'd', h, 0, 0, h},   {pi / 4, 's', h, 0, h, 0},   {pi / 4, 'a', 0, h, h, 0},
    };
    for(const RelativeCase& c : cases)
    {
        // The delta is the target minus the current relative mouse, so the aim lands at 100 units
        // along c.angle. That is below the 200-unit cap tested later.
        game.onMouseMoved(0, 0, std::cos(c.angle) * 100 - game.getRelativeMouse().x,
                          std::sin(c.angle) * 100 - game.getRelativeMouse().y);
        game.onKeyDown(unsigned(c.key));
        const Move move = *game.getCurrentMove();
        // Releasing the key lets the next case start with no keys held.
        game.onKeyUp(unsigned(c.key));
        const std::string which = std::string(1, c.key) + " at " + std::to_string(c.angle);
        EXPECT_NEAR(float(move.left), c.left, 1e-5f) << which;
        EXPECT_NEAR(float(move.right), c.right, 1e-5f) << which;
        EXPECT_NEAR(float(move.up), c.up, 1e-5f) << which;
        EXPECT_NEAR(float(move.down), c.down, 1e-5f) << which;
    }
    // W and D together at 45 degrees: (sqrt 2, 0) before the clamp.
    game.onKeyDown('w');
    // At 45 degrees W gives (h, h) and D gives (-h, h) as right and down. They sum to 0 across and
    // sqrt 2 down, and down is then clamped to 1.
    game.onKeyDown('d');
    const Move both = *game.getCurrentMove();
    EXPECT_NEAR(float(both.left), 0.0f, 1e-5f);
    EXPECT_NEAR(float(both.right), 0.0f, 1e-5f);
    EXPECT_NEAR(float(both.up), 0.0f, 1e-5f);
    EXPECT_EQ(float(both.down), 1.0f) << "each component at most 1";
    // The rotation is applied only to the current move. The input move keeps the raw key state.
    EXPECT_EQ(float(game.getInputMove().up), 1.0f) << "the input move is not changed";
}

TEST_F(GameScreenInput, ChatKeepsFortyEightPrintableCharacters)
{
    game.onKeyDown('g');
    ASSERT_EQ(game.getMode(), GameUserInterface::ChatMode);
    EXPECT_FALSE(game.isTeamChat());
    game.onKeyDown(key_backspace);
    EXPECT_EQ(game.getChatLength(), 0u) << "Backspace on an empty line";
    // The 49th character is dropped. Delete then removes one character, leaving 47.
    type(game, std::string(48, 'x') + "y");
    EXPECT_EQ(std::string(game.getChatText()), std::string(48, 'x'));
    game.onKeyDown(key_delete);
    EXPECT_EQ(game.getChatLength(), 47u);
    // Keys whose low byte is no printable character type nothing.
    game.onKeyDown(key_f2);
    game.onKeyDown(key_keypad_1);
    game.onKeyDown(0x100);
    game.onKeyDown(key_tab);
    EXPECT_EQ(game.getChatLength(), 47u);
    // Escape leaves chat and also empties the typed line.
    game.onKeyDown(key_escape);
    EXPECT_EQ(game.getMode(), GameUserInterface::PlayMode);
    EXPECT_EQ(game.getChatLength(), 0u);
    EXPECT_EQ(std::string(game.getChatText()), "");
}

// Thrust keys and the space module are all held before chat starts. Entering chat must clear all
// of them, since key releases are not processed as play input while typing.
TEST_F(GameScreenInput, EnteringChatStopsTheThrustAndLetsGoOfTheModule)
{
    game.onKeyDown('w');
    game.onKeyDown('d');
    game.onKeyDown(key_space);
    game.onKeyDown('t');
    EXPECT_TRUE(game.isTeamChat());
    EXPECT_TRUE(thrustIsZero(game.getInputMove()));
    EXPECT_FALSE(game.getInputMove().module0) << "its release would not be seen while typing";
    game.onKeyUp(key_space);
    EXPECT_FALSE(game.getInputMove().module0);
    game.onKeyDown(key_return);
    EXPECT_EQ(game.getMode(), GameUserInterface::PlayMode) << "Return on an empty line";
    EXPECT_TRUE(game.isTeamChat()) << "until the next key in play";
    game.onKeyDown('w');
    EXPECT_FALSE(game.isTeamChat());
    EXPECT_EQ(float(game.getInputMove().up), 1.0f);
}

TEST_F(GameScreenInput, TheChatCursorBlinksEveryHundredMilliseconds)
{
    // The cursor starts on and flips only after more than 100 ms: on at 100, off at 101, and on
    // again after another 101.
    game.onKeyDown('g');
    EXPECT_TRUE(game.isChatCursorOn());
    game.idle(100);
    EXPECT_TRUE(game.isChatCursorOn());
    game.idle(1);
    EXPECT_FALSE(game.isChatCursorOn());
    game.idle(101);
    EXPECT_TRUE(game.isChatCursorOn());
}

// The delta (180, 240) has length 300 and is capped to 200 along the same direction, so x / y
// stays 0.75.
TEST_F(GameScreenInput, TheMouseAimIsCappedAndThePointerClamped)
{
    // The 1600 x 1200 window is all viewport.
    game.onMouseMoved(800, 600, 180, 240);
    EXPECT_NEAR(game.getRelativeMouse().len(), 200, 1e-3f);
    EXPECT_NEAR(game.getRelativeMouse().x / game.getRelativeMouse().y, 0.75f, 1e-5f) << "the same direction";
    EXPECT_NEAR(game.getInputMove().angle, std::atan2(240.0f, 180.0f), 1e-5f);
    // The window maps to the 800 x 600 canvas at half scale, measured from its centre. Window
    // (800, 600) becomes (0, 0), and a drag to (5000, -30) clamps to (400, -300).
    EXPECT_NEAR(game.getMousePoint().x, 0, 1e-5f);
    EXPECT_NEAR(game.getMousePoint().y, 0, 1e-5f);

    game.onMouseDragged(5000, -30, 0, 0);
    EXPECT_NEAR(game.getMousePoint().x, 400, 1e-3f) << "clamped to the viewport's right edge";
    EXPECT_NEAR(game.getMousePoint().y, -300, 1e-3f);

    // From the centre again: motion of 0.1 or less leaves the aim alone.
    game.onMouseMoved(0, 0, -game.getRelativeMouse().x, -game.getRelativeMouse().y);
    const float aim = game.getInputMove().angle;
    game.onMouseMoved(0, 0, 0.05f, -0.05f);
    EXPECT_EQ(game.getInputMove().angle, aim);
    // The 0.05 step still moved the relative mouse. It now sits at (0.05, 0.15), which is why the
    // expected angle is atan2(0.15, 0.05).
    game.onMouseMoved(0, 0, 0, 0.2f);
    EXPECT_NEAR(game.getInputMove().angle, std::atan2(0.15f, 0.05f), 1e-3f);

    // A wide window: the pointer maps through the 4:3 viewport between bars.
    rig.ui.windowWidth = 1600;
    rig.ui.windowHeight = 900;
    game.onMouseMoved(100, 450, 0, 0);
    EXPECT_NEAR(game.getMousePoint().x, -400, 1e-3f) << "the left bar is clamped to the viewport";
    game.onMouseMoved(800, 675, 0, 0);
    EXPECT_NEAR(game.getMousePoint().x, 0, 1e-3f);
    EXPECT_NEAR(game.getMousePoint().y, 150, 1e-3f);
}

// The left button fires, and either the right button or Shift drives module1. Ctrl does not, and
// in chat mode Shift has no effect.
TEST_F(GameScreenInput, ButtonsAndShiftDriveFireAndTheModules)
{
    game.onMouseDown(0, 0);
    game.onRightMouseDown(0, 0);
    EXPECT_TRUE(game.getInputMove().fire);
    EXPECT_TRUE(game.getInputMove().module1);
    game.onMouseUp(0, 0);
    game.onRightMouseUp(0, 0);
    EXPECT_FALSE(game.getInputMove().fire);
    EXPECT_FALSE(game.getInputMove().module1);
    game.onModifierKeyDown(ModifierShift);
    EXPECT_TRUE(game.getInputMove().module1);
    game.onModifierKeyUp(ModifierShift);
    game.onModifierKeyDown(ModifierCtrl);
    EXPECT_FALSE(game.getInputMove().module1);
    game.onKeyDown('g');
    game.onModifierKeyDown(ModifierShift);
    EXPECT_FALSE(game.getInputMove().module1) << "not while typing";
}

TEST_F(GameScreenInput, QInTheLoadoutMenuDoesNotOpenItAgain)
{
    game.onKeyDown('q');
    ASSERT_EQ(game.getMode(), GameUserInterface::LoadoutMode);
    EXPECT_EQ(sounds(), 1u) << "the menu sound";
    game.onKeyDown('Q');
    EXPECT_EQ(game.getMode(), GameUserInterface::LoadoutMode);
    EXPECT_EQ(sounds(), 0u) << "not entered again";
    // In the loadout menu, G, T and V do not switch to chat or voice-chat mode, yet the W key
    // still changes thrust.
    for(char key : {'g', 't', 'v'})
    {
        game.onKeyDown(unsigned(key));
        EXPECT_EQ(game.getMode(), GameUserInterface::LoadoutMode) << key;
    }
    game.onKeyDown('w');
    EXPECT_EQ(float(game.getInputMove().up), 1.0f) << "W still thrusts";
    game.onKeyUp('w');
    EXPECT_EQ(float(game.getInputMove().up), 0.0f) << "releases count in the loadout menu";
    game.cancelLoadout();
    EXPECT_EQ(game.getMode(), GameUserInterface::PlayMode);
    game.onKeyDown('v');
    EXPECT_EQ(game.getMode(), GameUserInterface::VChatMode);
    game.cancelLoadout();
    EXPECT_EQ(game.getMode(), GameUserInterface::VChatMode) << "cancelLoadout leaves other modes alone";
}

// The right shoulder shows the scoreboard only while held. North opens loadout and West opens
// voice chat, but in chat mode the shoulder neither shows the scoreboard nor types.
TEST_F(GameScreenInput, PadButtonsInPlay)
{
    game.onGamepadButtonDown(GamepadButtonRightShoulder);
    EXPECT_TRUE(game.isScoreboardShown());
    game.onGamepadButtonUp(GamepadButtonRightShoulder);
    EXPECT_FALSE(game.isScoreboardShown());
    game.onGamepadButtonDown(GamepadButtonNorth);
    EXPECT_EQ(game.getMode(), GameUserInterface::LoadoutMode);
    game.setPlayMode();
    game.onGamepadButtonDown(GamepadButtonWest);
    EXPECT_EQ(game.getMode(), GameUserInterface::VChatMode);
    game.setPlayMode();
    game.onKeyDown('g');
    game.onGamepadButtonDown(GamepadButtonRightShoulder);
    EXPECT_FALSE(game.isScoreboardShown()) << "ignored while typing";
    EXPECT_EQ(game.getChatLength(), 0u);
}

TEST_F(GameScreenInput, PAndTheFrameRing)
{
    // The ring starts with 32 slots of 50 ms, and 32000 / (32 x 50) = 20.
    EXPECT_FLOAT_EQ(game.getFrameRate(), 20.0f) << "32 ticks of 50 ms";
    for(int i = 0; i < 32; i++)
        game.idle(10);
    EXPECT_FLOAT_EQ(game.getFrameRate(), 100.0f);
    // Replacing one 10 ms slot with 330 ms gives 320 - 10 + 330 = 640 ms over 32 frames, or 50
    // fps.
    game.idle(330);
    EXPECT_FLOAT_EQ(game.getFrameRate(), 32000.0f / 640.0f) << "the oldest slot replaced";
    // P toggles the frame-rate line in either letter case.
    game.onKeyDown('p');
    EXPECT_TRUE(game.isFPSShown());
    game.onKeyDown('P');
    EXPECT_FALSE(game.isFPSShown());
}

// Without an established connection the local effects happen and nothing
// is queued for the server.
TEST_F(GameScreenInput, KeysSendNothingWhileNotConnected)
{
    e2e::TestClient client("Bob");
    gameServices().screens = &screens;
    const test_support::taken_port silent;
    // The join targets the port held by taken_port. The assertions below confirm the connection is
    // not established when the keys are sent.
    joinGame(address(named_address::localhost, silent.port()), 0, false);
    GameConnection* const pending = client.connection();
    ASSERT_NE(pending, nullptr);
    ASSERT_FALSE(client.established());
    game.activate();

    // Tab still shows the scoreboard locally, but E and sent chat queue no calls on the pending
    // connection.
    game.onKeyDown(key_tab);
    EXPECT_TRUE(game.isScoreboardShown());
    game.onKeyUp(key_tab);
    EXPECT_FALSE(game.isScoreboardShown());
    game.onKeyDown('e');
    game.onKeyDown('g');
    type(game, "hello");
    game.onKeyDown(key_return);
    EXPECT_EQ(game.getMode(), GameUserInterface::PlayMode);
    EXPECT_EQ(pending->get_queued_call_count(), 0u);

    // While connecting, Escape drops the connection and returns to the main menu, unlike the game
    // menu opened when connected.
    game.onKeyDown(key_escape);
    EXPECT_EQ(client.connection(), nullptr) << "Escape ends the attempt";
    EXPECT_EQ(current(), &screens.mainMenu);
}

} // namespace

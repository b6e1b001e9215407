// The journaled input entry points of the application: what each window,
// key, mouse and pad call does to the UI globals and which hook of the
// current screen it reaches. No window is open: the calls are made as the
// journal makes them.

#include "platform/orvane_core.h"

#include "tests/platform/platform_test_support.h"
#include "tests/vantel/spy_screen.h"
#include "vantel/key_codes.h"

#include <memory>
#include <string>
#include <vector>

using namespace orvane;
using vantel_test::SpyScreen;

namespace
{

using Calls = std::vector<std::string>;

// The fixture gives each test a scratch folder, an OrvaneCore that logs into it, and a SpyScreen
// that records each hook call as a string.
class InputRouting : public testing::Test
{
public:
    // Members are initialized in declaration order, so folder exists before core reads its path.
    InputRouting() : folder(), core(std::make_unique<OrvaneCore>((folder.path + "/orvane.log").c_str())) {}

    // Sends one key event through the journal object J with the given modifier mask, none by
    // default.
    void key(unsigned code, bool down, unsigned modifiers = 0) { core->J.key(code, down, modifiers); }
    // Adds a pad named "Pad". The last of the four trailing values reads back as labels[3] in
    // RemovingAPadThatIsNotEnabledChangesOnlyTheList.
    void pad_added(unsigned id) { core->J.gamepad_added(id, string("Pad"), string(""), 1, 2, 3, 4); }

    // Destroyed in reverse order: spy first, then core, then the folder its log is in.
    platform_test::ScratchFolder folder;
    std::unique_ptr<OrvaneCore> core;
    SpyScreen spy;
};

} // namespace

// A row gives a description, key code, down or up, modifier mask and the hook calls expected.
TEST_F(InputRouting, KeysReachTheirHooks)
{
    struct Row
    {
        const char* what;
        unsigned code;
        bool down;
        unsigned modifiers;
        Calls calls;
    };
    // With the mask of the Shift rows, a key-down upper-cases a letter ('a' 0x61 is reported as
    // 0x41), but its release keeps 0x61 and digits keep their code. Return, F1, page and arrow
    // keys go to the special hooks, while F2, Home and shifted F5 or keypad keys go to keydown.
    // Modifier keys report an index: Shift 0, Ctrl 1, Alt 2.
    const Row rows[] = {
        {"Shift+a down is a capital", 'a', true, 0x0001, {"keydown 0x41"}},
        {"... its release is not", 'a', false, 0x0001, {"keyup 0x61"}},
        {"right Shift too", 'z', true, 0x0002, {"keydown 0x5a"}},
        {"a digit keeps its code", '1', true, 0x0001, {"keydown 0x31"}},
        {"Return", key_return, true, 0, {"keydown 0xd"}},
        {"Return up", key_return, false, 0, {"keyup 0xd"}},
        {"Alt+Return down toggles fullscreen only", key_return, true, 0x0100, {}},
        {"... its release reaches the screen", key_return, false, 0x0100, {"keyup 0xd"}},
        {"F1", key_f1, true, 0, {"specialdown 0x4000003a"}},
        {"F1 up", key_f1, false, 0, {"specialup 0x4000003a"}},
        {"Page Up", key_page_up, true, 0, {"specialdown 0x4000004b"}},
        {"Page Down", key_page_down, false, 0, {"specialup 0x4000004e"}},
        {"right", key_right, true, 0, {"specialdown 0x4000004f"}},
        {"left", key_left, true, 0, {"specialdown 0x40000050"}},
        {"down", key_down, true, 0, {"specialdown 0x40000051"}},
        {"up", key_up, false, 0, {"specialup 0x40000052"}},
        {"F2 is an ordinary key", key_f2, true, 0, {"keydown 0x4000003b"}},
        {"Home too", key_home, true, 0, {"keydown 0x4000004a"}},
        {"Shift+F5 arrives unchanged", key_f5, true, 0x0001, {"keydown 0x4000003e"}},
        {"Shift+keypad 1 too", key_keypad_1, true, 0x0001, {"keydown 0x40000059"}},
        {"left Ctrl", key_left_ctrl, true, 0x0040, {"modifierdown 1"}},
        {"right Ctrl up", key_right_ctrl, false, 0, {"modifierup 1"}},
        {"left Shift", key_left_shift, true, 0x0001, {"modifierdown 0"}},
        {"right Shift up", key_right_shift, false, 0, {"modifierup 0"}},
        {"left Alt", key_left_alt, true, 0x0100, {"modifierdown 2"}},
        {"right Alt up", key_right_alt, false, 0, {"modifierup 2"}},
    };
    // Activating records an "activate" call, and take clears it so the first row sees only its own
    // calls.
    spy.activate();
    spy.take();
    for(const Row& row : rows)
    {
        key(row.code, row.down, row.modifiers);
        EXPECT_EQ(spy.take(), row.calls) << row.what;
        // modifierKeys holds the mask of the last call, even on a release; "right Ctrl up" passes
        // 0 and reads back 0.
        EXPECT_EQ(core->ui.modifierKeys, row.modifiers) << row.what;
    }
}

// A down of a key, button or pad button already held is a repeat: keys
// reach the repeat hooks, a modifier key, Alt+Return, a mouse or a pad
// button nothing.
TEST_F(InputRouting, ARepeatIsToldFromAPress)
{
    // Rows run in order on one fixture and depend on each other. For example, "w again" is a
    // repeat only because the row before left w held.
    struct Row
    {
        const char* what;
        // A captureless lambda converts to this plain function pointer.
        void (*act)(InputRouting&);
        Calls calls;
    };
    const Row rows[] = {
        {"w pressed", [](InputRouting& t) { t.key('w', true); }, {"keydown 0x77"}},
        {"w again: a repeat", [](InputRouting& t) { t.key('w', true); }, {"keyrepeat 0x77"}},
        {"with Shift, upper-cased", [](InputRouting& t) { t.key('w', true, 0x0001); }, {"keyrepeat 0x57"}},
        {"w let go", [](InputRouting& t) { t.key('w', false); }, {"keyup 0x77"}},
        {"w pressed again: a press", [](InputRouting& t) { t.key('w', true); }, {"keydown 0x77"}},
        {"Down", [](InputRouting& t) { t.key(key_down, true); }, {"specialdown 0x40000051"}},
        {"Down held", [](InputRouting& t) { t.key(key_down, true); }, {"specialrepeat 0x40000051"}},
        {"Shift", [](InputRouting& t) { t.key(key_left_shift, true, 0x0001); }, {"modifierdown 0"}},
        {"Shift held: nothing", [](InputRouting& t) { t.key(key_left_shift, true, 0x0001); }, {}},
        {"Alt+Return held: no second toggle", [](InputRouting& t) {
             // Neither the first nor the second down of Alt+Return reaches the screen.
             t.key(key_return, true, 0x0100);
             t.key(key_return, true, 0x0100);
         }, {}},
        {"a mouse button down twice", [](InputRouting& t) {
             // The second down of a held mouse button adds no call.
             t.core->J.mouseButton(1, true, 1, 2);
             t.core->J.mouseButton(1, true, 1, 2);
         }, {"mousedown 1 2"}},
        {"a pad button down twice", [](InputRouting& t) {
             // The pad must be added for its button to count. Button 0 reports keydown 0xd, the
             // code Return gives in the keys test, and the second down adds nothing.
             t.pad_added(5);
             t.core->J.gamepad_buttondown(5, 0);
             t.core->J.gamepad_buttondown(5, 0);
         }, {"padconnected 5", "keydown 0xd"}},
    };
    spy.activate();
    spy.take();
    for(const Row& row : rows)
    {
        row.act(*this);
        EXPECT_EQ(spy.take(), row.calls) << row.what;
    }
}

// A key's repeats belong to the screen it was pressed on; its release goes
// to the screen current then.
TEST_F(InputRouting, RepeatsReachOnlyTheScreenTheKeyWasPressedOn)
{
    // Return is pressed while spy is current, then other becomes current.
    SpyScreen other;
    spy.activate();
    key(key_return, true);
    other.activate();
    // Clears the activation calls both screens recorded.
    spy.take();
    other.take();
    key(key_return, true);
    key(key_up, true);
    key(key_up, true);
    key(key_return, false);
    // The Return repeat reaches neither screen. Up, pressed on other, gets its down and repeat
    // there, and the Return release goes to other.
    EXPECT_EQ(other.take(), (Calls{"specialdown 0x40000052", "specialrepeat 0x40000052", "keyup 0xd"}));
    EXPECT_EQ(spy.take(), Calls{});
}

// Alt+Return switches the window; without one open the size reads 0 by 0.
TEST_F(InputRouting, AltReturnTogglesFullscreenThroughTheGlobals)
{
    // The mask 0x0200 is passed with Return. With no window the size stays 0 by 0 and the window
    // does not become fullscreen.
    spy.activate();
    key(key_return, true, 0x0200);
    EXPECT_EQ(core->ui.windowWidth, 0);
    EXPECT_EQ(core->ui.windowHeight, 0);
    EXPECT_FALSE(core->platform.is_fullscreen());
}

TEST_F(InputRouting, WithoutAScreenInputIsDroppedButTheStateIsKept)
{
    // No screen is current, yet the mask 0x0040, labeled left Ctrl in the keys test, is stored and
    // read back by the static isCtrlKeyDown.
    key('a', true, 0x0040);
    EXPECT_EQ(core->ui.modifierKeys, 0x0040u);
    EXPECT_TRUE(UserInterface::isCtrlKeyDown());
    EXPECT_FALSE(UserInterface::isShiftKeyDown());
    // The resize, the pad, the mouse press and the pad button are all tracked although no screen
    // receives them.
    core->J.windowResized(1000, 700);
    EXPECT_EQ(core->ui.windowWidth, 1000);
    EXPECT_EQ(core->ui.windowHeight, 700);
    pad_added(3);
    EXPECT_EQ(core->ui.enabledGamepad, 3);
    core->J.mouseButton(1, true, 5, 5);
    core->J.gamepad_buttondown(3, 0);
    core->J.mouseMoved(1, 2, 3, 4);
    EXPECT_TRUE(core->ui.held.isKeyHeld('a'));
    EXPECT_TRUE(core->ui.held.isMouseButtonHeld(1));
    EXPECT_TRUE(core->ui.held.isPadButtonHeld(3, 0));

    // The button was held, so its release reaches the screen current now.
    spy.activate();
    // Activation itself is recorded as "activate".
    EXPECT_EQ(spy.take(), Calls{"activate"});
    core->J.mouseButton(1, false, 5, 5);
    EXPECT_EQ(spy.take(), Calls{"mouseup 5 5"});
    // The first release cleared the held state, so the second release reaches no hook.
    core->J.mouseButton(1, false, 5, 5);
    EXPECT_EQ(spy.take(), Calls{}) << "a release of a button not held";
}

TEST_F(InputRouting, WindowSizeChangesTellNoScreen)
{
    spy.activate();
    spy.take();
    // A resize changes only the size globals and calls no hook.
    core->J.windowResized(1600, 900);
    EXPECT_EQ(core->ui.windowWidth, 1600);
    EXPECT_EQ(core->ui.windowHeight, 900);
    EXPECT_EQ(spy.take(), Calls{});
}

// Only button 1 (mouse) and button 3 (right) reach hooks. Buttons 2 and 4 reach nothing, and a
// release without a press is dropped.
TEST_F(InputRouting, MouseButtonsAndMotion)
{
    struct Row
    {
        const char* what;
        int button;
        bool down;
        Calls calls;
    };
    const Row rows[] = {
        {"a release without a press", 1, false, {}},
        {"left press", 1, true, {"mousedown 10 20"}},
        {"left release", 1, false, {"mouseup 10 20"}},
        {"again: no press before it", 1, false, {}},
        {"right press", 3, true, {"rightdown 10 20"}},
        {"right release", 3, false, {"rightup 10 20"}},
        {"right release without a press", 3, false, {}},
        {"middle press", 2, true, {}},
        {"middle release", 2, false, {}},
        {"an extra button", 4, true, {}},
    };
    spy.activate();
    spy.take();
    for(const Row& row : rows)
    {
        core->J.mouseButton(row.button, row.down, 10, 20);
        EXPECT_EQ(spy.take(), row.calls) << row.what;
    }
    // Motion and drag values reach the screen in call order, with 1.5 printed as given.
    core->J.mouseMoved(7, 8, -3, 4);
    core->J.mouseDragged(9, 10, 1.5f, 0);
    EXPECT_EQ(spy.take(), (Calls{"moved 7 8 -3 4", "dragged 9 10 1.5 0"}));
}

TEST_F(InputRouting, TheNewestPadIsEnabledAndRemovalsFallBack)
{
    spy.activate();
    spy.take();
    // A step gives an action, the enabled pad id and list size expected after it, and the hook
    // calls it makes.
    struct Step
    {
        const char* what;
        void (*act)(InputRouting&);
        int32_t enabled;
        uint32_t listed;
        Calls calls;
    };
    // The newest pad becomes enabled, and only its input reaches the screen. Removing the enabled
    // pad releases what it held (Return up, axis 4 back to 0) and falls back to the other pad
    // without a padconnected call. Removing the last pad reports paddisconnected and leaves
    // no_gamepad.
    const Step steps[] = {
        {"add A", [](InputRouting& t) { t.pad_added(10); }, 10, 1, {"padconnected 10"}},
        {"add B: B enabled", [](InputRouting& t) { t.pad_added(20); }, 20, 2, {"padconnected 20"}},
        {"A's button is not B's", [](InputRouting& t) { t.core->J.gamepad_buttondown(10, 0); }, 20, 2, {}},
        {"A's axis neither", [](InputRouting& t) { t.core->J.gamepad_axis(10, 1, 0.5f); }, 20, 2, {}},
        {"B's south button is Return", [](InputRouting& t) { t.core->J.gamepad_buttondown(20, 0); }, 20, 2,
         {"keydown 0xd"}},
        {"B's d-pad up", [](InputRouting& t) { t.core->J.gamepad_buttonup(20, 11); }, 20, 2,
         {"specialup 0x40000052"}},
        {"B's axis", [](InputRouting& t) { t.core->J.gamepad_axis(20, 4, -1); }, 20, 2, {"axis 4 -1"}},
        {"remove an unknown pad", [](InputRouting& t) { t.core->J.gamepad_removed(99); }, 20, 2, {}},
        {"remove B: what it held lets go, then A, silently", [](InputRouting& t) { t.core->J.gamepad_removed(20); },
         10, 1, {"keyup 0xd", "axis 4 0"}},
        {"remove A: none", [](InputRouting& t) { t.core->J.gamepad_removed(10); }, no_gamepad, 0,
         {"paddisconnected 10"}},
        {"a button of no pad", [](InputRouting& t) { t.core->J.gamepad_buttondown(10, 0); }, no_gamepad, 0, {}},
    };
    // After each step the recorded calls, the enabled id and the list size are all checked.
    for(const Step& step : steps)
    {
        step.act(*this);
        EXPECT_EQ(spy.take(), step.calls) << step.what;
        EXPECT_EQ(core->ui.enabledGamepad, step.enabled) << step.what;
        EXPECT_EQ(core->ui.gamepads.size(), step.listed) << step.what;
    }
}

// Removing pad 1 while pad 2 is enabled makes no hook call. Pad 2 stays enabled, and it still has
// the name and labels that pad_added gave it.
TEST_F(InputRouting, RemovingAPadThatIsNotEnabledChangesOnlyTheList)
{
    spy.activate();
    pad_added(1);
    pad_added(2);
    spy.take();
    core->J.gamepad_removed(1);
    EXPECT_EQ(spy.take(), Calls{});
    EXPECT_EQ(core->ui.enabledGamepad, 2);
    ASSERT_EQ(core->ui.gamepads.size(), 1u);
    const Gamepad* pad = core->ui.getEnabledGamepad();
    ASSERT_NE(pad, nullptr);
    EXPECT_STREQ(pad->name.c_str(), "Pad");
    EXPECT_EQ(pad->labels[3], 4u);
    EXPECT_TRUE(core->ui.gamepadEnabled());
}

// The rules of presses, repeats and releases, over seeded random sequences
// of a player's keys, mouse buttons and pad through the screen input door,
// wherever they lead among the game screen, its menus and the screens they
// open (never out of the game). After every step:
//   - the device record holds exactly what the devices hold (so no claim
//     outlives its press: a claim lives on the record's press);
//   - no control acts that is not held;
//   - a repeat changed neither the screen nor the game screen's mode, and
//     one whose key was pressed on another screen changed nothing shown;
//   - with nothing held in play, a fresh F1, Escape, T, G, V or Q opens its
//     screen or menu, and a fresh W, left button or Tab acts.
// A failure names the seed and the step, and lists the steps before it.

#include "tests/ui/held_controls_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace orvane;
using namespace held_test;

namespace
{

constexpr int steps_per_sequence = 4000;

const uint32_t keyboard[] = {'w', 'a', 's', 'd', 'r', 't', 'g', 'v', 'q', 'e', 'c', 'p', 'x', '1', key_f1, key_escape,
                             key_return, key_up, key_down, key_left, key_right, key_tab, key_left_shift, key_right_shift,
                             key_space, key_backspace};
const int mouse_buttons[] = {HeldInput::mouse_left, HeldInput::mouse_right};
const uint32_t pad_buttons[] = {GamepadButtonSouth,        GamepadButtonEast,         GamepadButtonWest,
                                GamepadButtonNorth,        GamepadButtonLeftShoulder, GamepadButtonRightShoulder,
                                GamepadButtonRightStick,   GamepadButtonStart,        GamepadButtonDPadUp};
// Left stick up and the right trigger.
constexpr uint32_t stick_y_axis = 1;
constexpr uint32_t right_trigger_axis = 5;

// What the player's devices hold, as the test pressed them.
struct Devices
{
    std::set<uint32_t> keys;
    // The screen current at each held key's press.
    std::map<uint32_t, const UserInterface*> pressedOn;
    std::set<int> buttons;
    std::set<uint32_t> padButtons;
    bool stickUp = false;
    bool trigger = false;
    // The pads plugged in, and the next id.
    std::vector<uint32_t> pads;
    uint32_t nextPad = 20;
    int32_t enabledWhenLastSeen = no_gamepad;

    bool nothingHeld() const
    {
        return keys.empty() && buttons.empty() && padButtons.empty() && !stickUp && !trigger;
    }
    bool holdsKey(uint32_t code) const { return keys.count(upperCaseLetter(code)) != 0; }
};

class InputProperty : public HeldControlsTest, public testing::WithParamInterface<uint32_t>
{
protected:
    UIGlobals& ui = rig.ui;
    Devices devices;
    std::mt19937 random{GetParam()};
    std::vector<std::string> story;

    uint32_t below(size_t n) { return uint32_t(std::uniform_int_distribution<size_t>(0, n - 1)(random)); }
    bool chance(int percent) { return below(100) < uint32_t(percent); }

    int32_t enabledPad() const { return ui.enabledGamepad; }

    // ---- The player's acts ----
    void pressKey(uint32_t code)
    {
        note("press " + std::to_string(code));
        devices.keys.insert(upperCaseLetter(code));
        devices.pressedOn[upperCaseLetter(code)] = current();
        routeKey(ui, code, true, modifiers());
    }
    void repeatKey(uint32_t code)
    {
        note("repeat " + std::to_string(code));
        const Shown before = shown();
        routeKey(ui, code, true, modifiers());
        const Shown after = shown();
        if(after.screen != before.screen || after.mode != before.mode)
            repeatFault = "a repeat changed the screen or the game screen's mode";
        else if(devices.pressedOn[upperCaseLetter(code)] != before.screen && !(after == before))
            repeatFault = "a repeat of a key pressed on another screen changed what this one shows";
    }
    void releaseKey(uint32_t code)
    {
        note("release " + std::to_string(code));
        devices.keys.erase(upperCaseLetter(code));
        devices.pressedOn.erase(upperCaseLetter(code));
        routeKey(ui, code, false, modifiers());
    }

    // What the screens of the walk show that a key can change.
    struct Shown
    {
        const UserInterface* screen;
        uint32_t mode;
        uint32_t gameMenuSelection;
        uint32_t optionsSelection;
        uint32_t page;
        std::string chatLine;
        std::string adminPassword;

        bool operator==(const Shown&) const = default;
    };
    Shown shown() const
    {
        return {current(),
                screens.gameScreen.getMode(),
                screens.gameMenu.selectionIndex,
                screens.optionsMenu.selectionIndex,
                screens.instructions.mCurPage,
                screens.gameScreen.getChatText(),
                screens.adminPasswordEntry.getText()};
    }
    // Set by the first repeat that broke the rules.
    std::string repeatFault;
    uint32_t modifiers() const
    {
        return (devices.holdsKey(key_left_shift) ? 0x0001 : 0) | (devices.holdsKey(key_right_shift) ? 0x0002 : 0);
    }

    template <typename Value>
    static void track(std::set<Value>& held, Value which, bool down)
    {
        if(down)
            held.insert(which);
        else
            held.erase(which);
    }
    void button(int which, bool down)
    {
        note(std::string(down ? "press" : "release") + " mouse " + std::to_string(which));
        track(devices.buttons, which, down);
        routeMouseButton(ui, which, down, 400, 300);
    }
    void padButton(uint32_t which, bool down)
    {
        note(std::string(down ? "press" : "release") + " pad " + std::to_string(which));
        track(devices.padButtons, which, down);
        routePadButton(ui, uint32_t(enabledPad()), which, down);
    }
    void axis(uint32_t which, bool on)
    {
        note(std::string(on ? "push" : "centre") + " axis " + std::to_string(which));
        (which == stick_y_axis ? devices.stickUp : devices.trigger) = on;
        routePadAxis(ui, uint32_t(enabledPad()), which, on ? (which == stick_y_axis ? -1.0f : 1.0f) : 0.0f);
    }
    void plugPad()
    {
        const uint32_t id = devices.nextPad++;
        note("plug pad " + std::to_string(id));
        devices.pads.push_back(id);
        routePadAdded(ui, padRecord(id));
    }
    void unplugPad()
    {
        const uint32_t id = devices.pads[below(devices.pads.size())];
        note("unplug pad " + std::to_string(id));
        devices.pads.erase(std::find(devices.pads.begin(), devices.pads.end(), id));
        routePadRemoved(ui, id);
    }
    // The window loses the focus: the platform sends a release of all.
    void loseFocus()
    {
        note("focus lost");
        for(uint32_t code : std::set<uint32_t>(devices.keys))
            releaseKey(code);
        for(int which : std::set<int>(devices.buttons))
            button(which, false);
        for(uint32_t which : std::set<uint32_t>(devices.padButtons))
            padButton(which, false);
        if(devices.stickUp)
            axis(stick_y_axis, false);
        if(devices.trigger)
            axis(right_trigger_axis, false);
    }
    void tick()
    {
        note("tick");
        screens.gameScreen.idle(700);
        screens.getCurrentMove();
    }

    // A pad that stops being the enabled one let go of what it held.
    void followTheEnabledPad()
    {
        if(enabledPad() == devices.enabledWhenLastSeen)
            return;
        devices.padButtons.clear();
        devices.stickUp = false;
        devices.trigger = false;
        devices.enabledWhenLastSeen = enabledPad();
    }

    // Return on the game menu's LEAVE GAME would end the game.
    bool leavesTheGame(bool isReturn) const
    {
        const MenuUserInterface& menu = screens.gameMenu;
        return isReturn && current() == &menu && menu.selectionIndex < menu.menuItems.size() &&
               std::string(menu.menuItems[menu.selectionIndex].text.c_str()) == "LEAVE GAME";
    }

    void randomStep()
    {
        switch(below(12))
        {
        case 0:
        case 1:
        case 2:
        {
            const uint32_t code = keyboard[below(std::size(keyboard))];
            if(devices.holdsKey(code))
                releaseKey(code);
            else if(!leavesTheGame(code == key_return))
                pressKey(code);
            break;
        }
        case 3:
        case 4:
            if(!devices.keys.empty())
            {
                auto it = devices.keys.begin();
                std::advance(it, below(devices.keys.size()));
                repeatKey(*it);
            }
            break;
        case 5:
        {
            const int which = mouse_buttons[below(2)];
            button(which, devices.buttons.count(which) == 0);
            break;
        }
        case 6:
        case 7:
        {
            if(enabledPad() == no_gamepad)
                break;
            const uint32_t which = pad_buttons[below(std::size(pad_buttons))];
            const bool returnLike = which == GamepadButtonSouth || which == GamepadButtonStart;
            if(devices.padButtons.count(which))
                padButton(which, false);
            else if(!leavesTheGame(returnLike))
                padButton(which, true);
            break;
        }
        case 8:
            if(enabledPad() != no_gamepad)
            {
                const uint32_t which = chance(50) ? stick_y_axis : right_trigger_axis;
                axis(which, !(which == stick_y_axis ? devices.stickUp : devices.trigger));
            }
            break;
        case 9:
            if(devices.pads.empty() || chance(40))
                plugPad();
            else
                unplugPad();
            break;
        case 10:
            if(chance(15))
                loseFocus();
            break;
        case 11:
            tick();
            break;
        }
        followTheEnabledPad();
    }

    // ---- The rules ----
    void note(const std::string& what)
    {
        story.push_back(what + "  (on " + screenName() + ", mode " + std::to_string(screens.gameScreen.getMode()) +
                        ")");
    }

    std::string storyTail() const
    {
        std::string tail = std::string("now: ") + screenName() + ", mode " +
                           std::to_string(screens.gameScreen.getMode()) + ", enabled pad " +
                           std::to_string(ui.enabledGamepad) + "\n";
        for(size_t i = story.size() > 40 ? story.size() - 40 : 0; i < story.size(); i++)
            tail += story[i] + "\n";
        return tail;
    }

    void expectTheRecordHoldsWhatIsHeld(int step)
    {
        for(uint32_t code : keyboard)
            ASSERT_EQ(ui.held.isKeyHeld(code), devices.holdsKey(code))
                << "key " << code << " at step " << step << "\n" << storyTail();
        for(int which : mouse_buttons)
            ASSERT_EQ(ui.held.isMouseButtonHeld(which), devices.buttons.count(which) != 0)
                << "mouse " << which << " at step " << step << "\n" << storyTail();
        for(uint32_t which : pad_buttons)
            ASSERT_EQ(ui.held.isPadButtonHeld(enabledPad(), which), devices.padButtons.count(which) != 0)
                << "pad " << which << " at step " << step << "\n" << storyTail();
    }

    void expectNothingActsUnheld(int step)
    {
        // The move as the keys, buttons and pad hold it, after a tick's
        // take (relative controls, which the options may turn on, turn
        // only what the client game takes).
        screens.getCurrentMove();
        const Move m = screens.gameScreen.getInputMove();
        const bool pad = enabledPad() != no_gamepad;
        const struct
        {
            bool acts;
            bool held;
            const char* what;
        } effects[] = {
            {m.up != 0, devices.holdsKey('w') || (pad && devices.stickUp), "up"},
            {m.down != 0, devices.holdsKey('s'), "down"},
            {m.left != 0, devices.holdsKey('a'), "left"},
            {m.right != 0, devices.holdsKey('d'), "right"},
            {bool(m.fire), devices.buttons.count(HeldInput::mouse_left) != 0, "fire"},
            {bool(m.module0), devices.holdsKey(key_space) || (pad && devices.trigger), "module0"},
            {bool(m.module1),
             devices.holdsKey(key_left_shift) || devices.holdsKey(key_right_shift) ||
                 devices.buttons.count(HeldInput::mouse_right) != 0,
             "module1"},
            {recording(screens), devices.holdsKey('r') || devices.padButtons.count(GamepadButtonLeftShoulder) != 0,
             "recording"},
            {scoreboard(screens), devices.holdsKey(key_tab) || devices.padButtons.count(GamepadButtonRightShoulder) != 0,
             "scoreboard"},
        };
        for(const auto& effect : effects)
            ASSERT_FALSE(effect.acts && !effect.held)
                << effect.what << " acts with nothing held for it, at step " << step << "\n" << storyTail();
    }

    const char* screenName() const
    {
        const UserInterface* const screen = current();
        const std::pair<const UserInterface*, const char*> names[] = {
            {&screens.gameScreen, "game"},          {&screens.gameMenu, "game menu"},
            {&screens.optionsMenu, "options"},      {&screens.instructions, "instructions"},
            {&screens.adminPasswordEntry, "admin password"},
        };
        for(const auto& [known, name] : names)
            if(screen == known)
                return name;
        return "another screen";
    }

    bool inPlay() const
    {
        return current() == &screens.gameScreen && screens.gameScreen.getMode() == GameUserInterface::PlayMode;
    }

    // With nothing held in play, one fresh press of an opener or a control,
    // checked, then let go.
    void expectAFreshPressActs(int step)
    {
        struct Fresh
        {
            uint32_t code;
            int mouse;
            std::function<bool(Screens&, const UserInterface*)> acted;
        };
        const Fresh fresh[] = {
            {key_f1, 0, [](Screens& s, const UserInterface* c) { return c == &s.instructions; }},
            {key_escape, 0, [](Screens& s, const UserInterface* c) { return c == &s.gameMenu; }},
            {'t', 0,
             [](Screens& s, const UserInterface*) {
                 return s.gameScreen.getMode() == GameUserInterface::ChatMode && s.gameScreen.isTeamChat();
             }},
            {'g', 0, [](Screens& s, const UserInterface*) { return s.gameScreen.getMode() == GameUserInterface::ChatMode; }},
            {'v', 0, [](Screens& s, const UserInterface*) { return s.gameScreen.getMode() == GameUserInterface::VChatMode; }},
            {'q', 0,
             [](Screens& s, const UserInterface*) { return s.gameScreen.getMode() == GameUserInterface::LoadoutMode; }},
            // The input move, before an enabled pad's sticks replace it.
            {'w', 0, [](Screens& s, const UserInterface*) { return s.gameScreen.getInputMove().up != 0; }},
            {key_tab, 0, [](Screens& s, const UserInterface*) { return scoreboard(s); }},
            {0, HeldInput::mouse_left,
             [](Screens& s, const UserInterface*) { return bool(s.gameScreen.getInputMove().fire); }},
        };
        const Fresh& press = fresh[below(std::size(fresh))];
        if(press.mouse != 0)
            button(press.mouse, true);
        else
            pressKey(press.code);
        ASSERT_TRUE(press.acted(screens, current()))
            << "a fresh press did not act, at step " << step << "\n" << storyTail();
        if(press.mouse != 0)
            button(press.mouse, false);
        else
            releaseKey(press.code);
    }
};

TEST_P(InputProperty, EveryPressActsOnceAndNothingOutlivesItsRelease)
{
    for(int step = 0; step < steps_per_sequence; step++)
    {
        if(devices.nothingHeld() && inPlay() && chance(30))
            ASSERT_NO_FATAL_FAILURE(expectAFreshPressActs(step));
        else
            randomStep();
        ASSERT_TRUE(client->getConnectionToServer()) << "the walk left the game at step " << step << "\n"
                                                      << storyTail();
        ASSERT_EQ(repeatFault, "") << "at step " << step << "\n" << storyTail();
        ASSERT_NO_FATAL_FAILURE(expectTheRecordHoldsWhatIsHeld(step));
        ASSERT_NO_FATAL_FAILURE(expectNothingActsUnheld(step));
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, InputProperty, testing::Values(1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u));

} // namespace

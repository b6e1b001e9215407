#pragma once
// The in-game screen connected to a recording server, driven through the
// screen input door as the journal's entry points drive it, with the
// controls that act while held (the move keys, both mouse buttons, the
// module keys, talk, the scoreboard, the pad's sticks, triggers and
// shoulder buttons) and ways to read what acts.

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
#include <string>
#include <utility>

namespace held_test
{

using namespace orvane;

constexpr uint32_t pad_id = 7;

inline void key(UIGlobals& ui, uint32_t code, bool down)
{
    routeKey(ui, code, down, 0);
}

inline void tap(UIGlobals& ui, uint32_t code)
{
    key(ui, code, true);
    key(ui, code, false);
}

inline void taps(UIGlobals& ui, std::initializer_list<uint32_t> codes)
{
    for(uint32_t code : codes)
        tap(ui, code);
}

inline void padTaps(UIGlobals& ui, std::initializer_list<uint32_t> buttons)
{
    for(uint32_t button : buttons)
    {
        routePadButton(ui, pad_id, button, true);
        routePadButton(ui, pad_id, button, false);
    }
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

inline Move move(Screens& s)
{
    return s.getCurrentMove();
}

inline std::function<void(UIGlobals&, bool)> keyHold(uint32_t code)
{
    return [code](UIGlobals& ui, bool down) { key(ui, code, down); };
}

inline std::function<void(UIGlobals&, bool)> mouseHold(int button)
{
    return [button](UIGlobals& ui, bool down) { routeMouseButton(ui, button, down, 400, 300); };
}

inline std::function<void(UIGlobals&, bool)> axisHold(uint32_t axis, float value)
{
    return [axis, value](UIGlobals& ui, bool down) { routePadAxis(ui, pad_id, axis, down ? value : 0.0f); };
}

inline std::function<void(UIGlobals&, bool)> buttonHold(uint32_t button)
{
    return [button](UIGlobals& ui, bool down) { routePadButton(ui, pad_id, button, down); };
}

inline bool recording(Screens& s)
{
    return s.gameScreen.getVoiceRecorder().isRecording();
}

inline bool scoreboard(Screens& s)
{
    return s.gameScreen.isScoreboardShown();
}

inline const Control controls[] = {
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

inline const Control& named(const std::string& name)
{
    for(const Control& control : controls)
        if(name == control.name)
            return control;
    std::abort();
}

// Everything that acts now, by name: thrust, fire, the modules, the
// recorder, the scoreboard.
inline std::string acting(Screens& s)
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

class HeldControlsTest : public ui_test::ClientGameScreensTest
{
public:
    // A tick of the game screen (its menus' timers run).
    void idleGame(unsigned ms) { screens.gameScreen.idle(ms); }

protected:
    HeldControlsTest()
    {
        sound.set_capture(microphone);
        connect();
        screens.gameScreen.activate();
    }

    // The pad pad_id connects and is enabled, as the journal adds it.
    void enablePad() { routePadAdded(rig.ui, padRecord(pad_id)); }

    static Gamepad padRecord(uint32_t id)
    {
        Gamepad pad;
        pad.id = id;
        return pad;
    }

    // The calls of method sent to the server so far.
    template <typename Method>
    uint32_t callsOf(Method method) const
    {
        uint32_t count = 0;
        for(uint32_t i = 0; i < server->calls.size(); i++)
            if(server->calls[i]->_functor_hash == hash_method(method))
                count++;
        return count;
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

} // namespace held_test

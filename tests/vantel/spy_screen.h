/*
 * Records each input or activation hook a screen receives as one formatted line in calls.
 * Meanwhile render only counts into renders and idle keeps each millisecond value in idles. A test
 * drives a screen or the routing code, then reads and clears the record with take and compares it
 * with strings such as "keydown 0xd" for key code 13. Hooks not overridden here run the base
 * versions, which may in turn reach the recording ones.
 */
#pragma once
// A screen that notes every hook it receives, as text ("keydown 0x41",
// "mousedown 10 20", "padconnected 7"), for routing tests. The pad-button
// hooks are the base's, so pad buttons arrive as the keys they map to.

#include "tests/support/format.h"
#include "vantel/user_interface.h"

#include <string>
#include <vector>

namespace vantel_test
{

using test_support::format;

class SpyScreen : public orvane::UserInterface
{
public:
    // Counted rather than recorded, so frame tests can check how many renders ran without render
    // entries mixing into calls.
    void render() override { renders++; }
    void idle(unsigned ms) override { idles.push_back(ms); }
    void onActivate() override { note("activate"); }
    void onDeactivate() override { note("deactivate"); }
    void onMouseDown(int x, int y) override { note(format("mousedown %d %d", x, y)); }
    void onMouseUp(int x, int y) override { note(format("mouseup %d %d", x, y)); }
    void onRightMouseDown(int x, int y) override { note(format("rightdown %d %d", x, y)); }
    void onRightMouseUp(int x, int y) override { note(format("rightup %d %d", x, y)); }
    void onMouseMoved(int x, int y, float dx, float dy) override
    {
        note(format("moved %d %d %g %g", x, y, dx, dy));
    }
    void onMouseDragged(int x, int y, float dx, float dy) override
    {
        note(format("dragged %d %d %g %g", x, y, dx, dy));
    }
    void onKeyDown(unsigned key) override { note(format("keydown %#x", key)); }
    void onKeyUp(unsigned key) override { note(format("keyup %#x", key)); }
    void onSpecialKeyDown(unsigned key) override { note(format("specialdown %#x", key)); }
    void onSpecialKeyUp(unsigned key) override { note(format("specialup %#x", key)); }
    void onModifierKeyDown(unsigned which) override { note(format("modifierdown %u", which)); }
    void onModifierKeyUp(unsigned which) override { note(format("modifierup %u", which)); }
    void onControllerAxis(unsigned axis, float value) override { note(format("axis %u %g", axis, value)); }
    void onGamepadConnected(unsigned id) override { note(format("padconnected %u", id)); }
    void onGamepadDisconnected(unsigned id) override { note(format("paddisconnected %u", id)); }
    void onKeyRepeat(unsigned key) override { note(format("keyrepeat %#x", key)); }
    void onSpecialKeyRepeat(unsigned key) override { note(format("specialrepeat %#x", key)); }

    // The calls noted since the last take, which forgets them.
    std::vector<std::string> take()
    {
        std::vector<std::string> taken;
        // Swapping leaves calls empty, so each take returns only what arrived since the previous
        // take.
        taken.swap(calls);
        return taken;
    }

    // Public so a derived test screen can push its own entries, as the pad-button override in the
    // routing test does.
    std::vector<std::string> calls;
    std::vector<unsigned> idles;
    int renders = 0;

private:
    void note(const std::string& call) { calls.push_back(call); }
};

} // namespace vantel_test

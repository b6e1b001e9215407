// OrvaneCoreJournal's ten input entry points: where the journaled window,
// mouse, keyboard and gamepad calls reach the UI globals and the current
// screen (the routing is drawn in orvane_core_journal.h).

#include "platform/orvane_core_journal.h"

#include "core/log.h"
#include "platform/orvane_core.h"
#include "vantel/key_codes.h"
#include "vantel/user_interface.h"

namespace orvane
{

namespace
{

constexpr int left_button = 1;
constexpr int right_button = 3;

bool isSpecialKey(uint32_t code)
{
    switch(code)
    {
    case key_right:
    case key_left:
    case key_down:
    case key_up:
    case key_f1:
    case key_page_up:
    case key_page_down:
        return true;
    }
    return false;
}

// Which modifier key the code is; false for any other key.
bool modifierKeyOf(uint32_t code, unsigned& which)
{
    switch(code)
    {
    case key_left_ctrl:
    case key_right_ctrl:
        which = ModifierCtrl;
        return true;
    case key_left_shift:
    case key_right_shift:
        which = ModifierShift;
        return true;
    case key_left_alt:
    case key_right_alt:
        which = ModifierAlt;
        return true;
    }
    return false;
}

} // namespace

UIGlobals& OrvaneCoreJournal::ui()
{
    return app.ui;
}

UserInterface* OrvaneCoreJournal::screen()
{
    return app.ui.currentInterface;
}

void OrvaneCoreJournal::windowResized(int width, int height)
{
    ui().windowWidth = width;
    ui().windowHeight = height;
}

void OrvaneCoreJournal::mouseDragged(int x, int y, float relative_x, float relative_y)
{
    if(UserInterface* const current = screen())
        current->onMouseDragged(x, y, relative_x, relative_y);
}

void OrvaneCoreJournal::mouseMoved(int x, int y, float relative_x, float relative_y)
{
    if(UserInterface* const current = screen())
        current->onMouseMoved(x, y, relative_x, relative_y);
}

void OrvaneCoreJournal::key(unsigned int key_code, bool down, unsigned int modifiers)
{
    ui().modifierKeys = modifiers;
    UserInterface* const current = screen();
    if(!current)
        return;
    if(down)
        keyDown(*current, key_code, modifiers);
    else
        keyUp(*current, key_code);
}

void OrvaneCoreJournal::keyDown(UserInterface& current, unsigned int key_code, unsigned int modifiers)
{
    unsigned which;
    if(key_code == key_return && (modifiers & modifier_alt))
        ui().toggleFullscreen();
    else if(isSpecialKey(key_code))
        current.onSpecialKeyDown(key_code);
    else if(modifierKeyOf(key_code, which))
        current.onModifierKeyDown(which);
    else
        current.onKeyDown((modifiers & modifier_shift) ? upperCaseLetter(key_code) : key_code);
}

void OrvaneCoreJournal::keyUp(UserInterface& current, unsigned int key_code)
{
    unsigned which;
    if(isSpecialKey(key_code))
        current.onSpecialKeyUp(key_code);
    else if(modifierKeyOf(key_code, which))
        current.onModifierKeyUp(which);
    else
        current.onKeyUp(key_code);
}

void OrvaneCoreJournal::mouseButton(int button, bool down, int x, int y)
{
    UserInterface* const current = screen();
    if(!current)
        return;
    if(button == left_button)
    {
        if(down)
            current->onMouseDown(x, y);
        else if(leftButtonHeld)
            current->onMouseUp(x, y);
        leftButtonHeld = down;
    }
    else if(button == right_button)
    {
        if(down)
            current->onRightMouseDown(x, y);
        else if(rightButtonHeld)
            current->onRightMouseUp(x, y);
        rightButtonHeld = down;
    }
}

void OrvaneCoreJournal::gamepad_added(unsigned int instance_id, string name, string mapping, unsigned int label_0,
                                      unsigned int label_1, unsigned int label_2, unsigned int label_3)
{
    ORVANE_LOG("LogGamepad", "gamepad added %u %s", instance_id, name.c_str());
    Gamepad& pad = ui().gamepads.push_back(Gamepad());
    pad.id = instance_id;
    pad.name = name;
    pad.mapping = mapping;
    pad.labels[0] = label_0;
    pad.labels[1] = label_1;
    pad.labels[2] = label_2;
    pad.labels[3] = label_3;
    ui().enabledGamepad = int32_t(instance_id);
    if(UserInterface* const current = screen())
        current->onGamepadConnected(instance_id);
}

void OrvaneCoreJournal::gamepad_removed(unsigned int instance_id)
{
    ORVANE_LOG("LogGamepad", "gamepad removed %u", instance_id);
    array<Gamepad>& pads = ui().gamepads;
    uint32_t index = 0;
    while(index < pads.size() && pads[index].id != instance_id)
        index++;
    if(index == pads.size())
        return;
    pads.erase(index);
    if(ui().enabledGamepad != int32_t(instance_id))
        return;
    if(!pads.is_empty())
    {
        ui().enabledGamepad = int32_t(pads[0].id);
        return;
    }
    ui().enabledGamepad = no_gamepad;
    if(UserInterface* const current = screen())
        current->onGamepadDisconnected(instance_id);
}

void OrvaneCoreJournal::gamepad_buttondown(unsigned int instance_id, unsigned int button)
{
    ORVANE_LOG("LogGamepad", "gamepad buttondown %u", button);
    UserInterface* const current = screen();
    if(current && int32_t(instance_id) == ui().enabledGamepad)
        current->onGamepadButtonDown(button);
}

void OrvaneCoreJournal::gamepad_buttonup(unsigned int instance_id, unsigned int button)
{
    ORVANE_LOG("LogGamepad", "gamepad buttonup %u", button);
    UserInterface* const current = screen();
    if(current && int32_t(instance_id) == ui().enabledGamepad)
        current->onGamepadButtonUp(button);
}

void OrvaneCoreJournal::gamepad_axis(unsigned int instance_id, unsigned int axis, float value)
{
    ORVANE_LOG("LogGamepadAxis", "gamepad axis %u %g", axis, value);
    UserInterface* const current = screen();
    if(current && int32_t(instance_id) == ui().enabledGamepad)
        current->onControllerAxis(axis, value);
}

} // namespace orvane

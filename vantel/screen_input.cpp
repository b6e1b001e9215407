#include "vantel/screen_input.h"

#include "vantel/key_codes.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

namespace orvane
{

namespace
{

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

void keyDown(UIGlobals& ui, UserInterface& current, uint32_t code, uint32_t modifiers)
{
    unsigned which;
    if(code == key_return && (modifiers & modifier_alt))
        ui.toggleFullscreen();
    else if(isSpecialKey(code))
        current.onSpecialKeyDown(code);
    else if(modifierKeyOf(code, which))
        current.onModifierKeyDown(which);
    else
        current.onKeyDown((modifiers & modifier_shift) ? upperCaseLetter(code) : code);
}

void keyUp(UserInterface& current, uint32_t code)
{
    unsigned which;
    if(isSpecialKey(code))
        current.onSpecialKeyUp(code);
    else if(modifierKeyOf(code, which))
        current.onModifierKeyUp(which);
    else
        current.onKeyUp(code);
}

bool isEnabledPad(const UIGlobals& ui, uint32_t pad)
{
    return int32_t(pad) == ui.enabledGamepad;
}

} // namespace

void routeKey(UIGlobals& ui, uint32_t code, bool down, uint32_t modifiers)
{
    ui.modifierKeys = modifiers;
    ui.held.setKey(code, down);
    UserInterface* const current = ui.currentInterface;
    if(!current)
        return;
    if(down)
        keyDown(ui, *current, code, modifiers);
    else
        keyUp(*current, code);
}

void routeMouseButton(UIGlobals& ui, int button, bool down, int x, int y)
{
    if(button != HeldInput::mouse_left && button != HeldInput::mouse_right)
        return;
    const bool wasHeld = ui.held.isMouseButtonHeld(button);
    ui.held.setMouseButton(button, down);
    UserInterface* const current = ui.currentInterface;
    if(!current || (!down && !wasHeld))
        return;
    if(button == HeldInput::mouse_left)
    {
        if(down)
            current->onMouseDown(x, y);
        else
            current->onMouseUp(x, y);
    }
    else if(down)
        current->onRightMouseDown(x, y);
    else
        current->onRightMouseUp(x, y);
}

void routePadButton(UIGlobals& ui, uint32_t pad, uint32_t button, bool down)
{
    if(!isEnabledPad(ui, pad))
        return;
    ui.held.setPadButton(int32_t(pad), button, down);
    if(UserInterface* const current = ui.currentInterface)
    {
        if(down)
            current->onGamepadButtonDown(button);
        else
            current->onGamepadButtonUp(button);
    }
}

void routePadAxis(UIGlobals& ui, uint32_t pad, uint32_t axis, float value)
{
    if(!isEnabledPad(ui, pad))
        return;
    ui.held.setPadAxis(int32_t(pad), axis, value);
    if(UserInterface* const current = ui.currentInterface)
        current->onControllerAxis(axis, value);
}

} // namespace orvane

/*
 * Routes each platform input call to the current screen after HeldInput has classified it. Keys
 * split into the fullscreen toggle, special keys, modifiers and typed keys. Repeats reach a screen
 * only when it got the fresh press, and pad input counts only from the enabled pad. Enabling
 * another pad, or removing the enabled one, first routes releases of everything it holds, so
 * screens see a matching up. RoutedCall saves and restores the event around each call.
 */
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

bool togglesFullscreen(uint32_t code, uint32_t modifiers)
{
    // Alt+Return toggles fullscreen instead of reaching the screen, and its repeats are swallowed,
    // yet its release still goes to onKeyUp.
    return code == key_return && (modifiers & modifier_alt);
}

uint32_t typedCode(uint32_t code, uint32_t modifiers)
{
    // Shift upper-cases letters only for downs and repeats; keyUp gets the code unchanged.
    return (modifiers & modifier_shift) ? upperCaseLetter(code) : code;
}

void keyDown(UIGlobals& ui, UserInterface& current, uint32_t code, uint32_t modifiers)
{
    unsigned which;
    if(togglesFullscreen(code, modifiers))
        ui.toggleFullscreen();
    else if(isSpecialKey(code))
        current.onSpecialKeyDown(code);
    else if(modifierKeyOf(code, which))
        current.onModifierKeyDown(which);
    else
        current.onKeyDown(typedCode(code, modifiers));
}

void keyRepeat(UserInterface& current, uint32_t code, uint32_t modifiers)
{
    unsigned which;
    // Modifier keys get no repeat hook at all.
    if(togglesFullscreen(code, modifiers) || modifierKeyOf(code, which))
        return;
    if(isSpecialKey(code))
        current.onSpecialKeyRepeat(code);
    else
        current.onKeyRepeat(typedCode(code, modifiers));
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

// The record's event lasts while one call's hooks run; a call routed from
// inside a hook (a menu choice that changes the enabled pad) gives the
// outer call its event back when it ends.
class RoutedCall
{
public:
    explicit RoutedCall(HeldInput& held) : mHeld(held), mOuter(held.event()) {}
    ~RoutedCall() { mHeld.restoreEvent(mOuter); }
    RoutedCall(const RoutedCall&) = delete;
    RoutedCall& operator=(const RoutedCall&) = delete;

private:
    HeldInput& mHeld;
    const InputEvent mOuter;
};

// Everything the enabled pad holds lets go, through the current screen.
void releaseEnabledPad(UIGlobals& ui)
{
    const int32_t pad = ui.enabledGamepad;
    // When the record holds another pad, or none, the enabled pad has nothing held to release.
    if(pad == no_gamepad || ui.held.pad() != pad)
        return;
    for(uint32_t button = 0; button < HeldInput::pad_button_limit; button++)
        if(ui.held.isPadButtonHeld(pad, button))
            routePadButton(ui, uint32_t(pad), button, false);
    for(uint32_t axis = 0; axis < HeldInput::pad_axis_count; axis++)
        if(ui.held.padAxis(pad, axis) != 0.0f)
            routePadAxis(ui, uint32_t(pad), axis, 0.0f);
}

} // namespace

void routeKey(UIGlobals& ui, uint32_t code, bool down, uint32_t modifiers)
{
    RoutedCall call(ui.held);
    // The modifiers are stored before any hook runs, so hooks see this call's state.
    ui.modifierKeys = modifiers;
    // The record is updated even with no current screen, so a later release still finds the press.
    const InputKind kind = ui.held.key(code, down, ui.currentInterface);
    UserInterface* const current = ui.currentInterface;
    if(!current)
        return;
    switch(kind)
    {
    case InputKind::Press:
        keyDown(ui, *current, code, modifiers);
        break;
    case InputKind::Repeat:
        // A key held across a screen change does not auto-repeat into the new screen; its release
        // is still delivered.
        if(ui.held.event().press.screen == current)
            keyRepeat(*current, code, modifiers);
        break;
    case InputKind::Release:
        keyUp(*current, code);
        break;
    case InputKind::None:
        break;
    }
}

void routeMouseButton(UIGlobals& ui, int button, bool down, int x, int y)
{
    RoutedCall call(ui.held);
    const InputKind kind = ui.held.mouseButton(button, down, ui.currentInterface);
    UserInterface* const current = ui.currentInterface;
    // A release with serial 0 ended no remembered press and is dropped; None (other buttons) never
    // passes.
    const bool endsPress = kind == InputKind::Release && ui.held.event().press.serial != 0;
    if(!current || !(kind == InputKind::Press || endsPress))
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
    // This check comes before anything is recorded, so another pad's buttons never enter the held
    // record.
    if(!isEnabledPad(ui, pad))
        return;
    RoutedCall call(ui.held);
    const InputKind kind = ui.held.padButton(int32_t(pad), button, down, ui.currentInterface);
    UserInterface* const current = ui.currentInterface;
    // Pad repeats are dropped; a pad release reaches the screen even when no press was remembered.
    if(!current || kind == InputKind::Repeat)
        return;
    if(down)
        current->onGamepadButtonDown(button);
    else
        current->onGamepadButtonUp(button);
}

void routePadAxis(UIGlobals& ui, uint32_t pad, uint32_t axis, float value)
{
    if(!isEnabledPad(ui, pad))
        return;
    ui.held.padAxis(int32_t(pad), axis, value);
    if(UserInterface* const current = ui.currentInterface)
        current->onControllerAxis(axis, value);
}

void enableGamepad(UIGlobals& ui, int32_t pad)
{
    if(pad == ui.enabledGamepad)
        return;
    // The releases must run while the old pad is still enabled: routePadButton rejects any other
    // pad.
    releaseEnabledPad(ui);
    ui.enabledGamepad = pad;
}

void routePadAdded(UIGlobals& ui, const Gamepad& pad)
{
    ui.gamepads.push_back(pad);
    // A newly added pad always becomes the enabled one, releasing the previous pad first.
    enableGamepad(ui, int32_t(pad.id));
    if(UserInterface* const current = ui.currentInterface)
        current->onGamepadConnected(pad.id);
}

void routePadRemoved(UIGlobals& ui, uint32_t pad)
{
    array<Gamepad>& pads = ui.gamepads;
    uint32_t index = 0;
    while(index < pads.size() && pads[index].id != pad)
        index++;
    // An id that is not in the list is ignored.
    if(index == pads.size())
        return;
    const bool wasEnabled = isEnabledPad(ui, pad);
    if(wasEnabled)
        releaseEnabledPad(ui);
    pads.erase(index);
    if(!wasEnabled)
        return;
    // Another pad takes over without onGamepadDisconnected; the screen is told only when no pad is
    // left.
    if(!pads.is_empty())
    {
        ui.enabledGamepad = int32_t(pads[0].id);
        return;
    }
    ui.enabledGamepad = no_gamepad;
    if(UserInterface* const current = ui.currentInterface)
        current->onGamepadDisconnected(pad);
}

} // namespace orvane

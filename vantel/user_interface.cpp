/*
 * Implements the screen base: the empty default hooks, the mapping of pad buttons to keys, screen
 * switching and the setup of each frame. renderCurrent clears the whole window and takes the 4:3
 * letterbox from getViewport. It sizes the surfaces to that letterbox, then loads the frustum and
 * the canvas model-view before calling the current screen's render. Every static operation reads
 * UIGlobals::get(), so it needs a live UIGlobals.
 */
#include "vantel/user_interface.h"

#include "core/color.h"
#include "core/matrix.h"
#include "lumarc/canvas.h"
#include "vantel/gamepad.h"
#include "vantel/key_codes.h"
#include "vantel/ui_globals.h"

#include <cmath>

namespace orvane
{

namespace
{

// 4:3, as a float: windows wider than this get bars left and right.
constexpr float viewport_ratio = 1.3333334f;
// Half of the 60 degree vertical field of view, in radians.
constexpr double half_field_of_view = 30.0 * M_PI / 180.0;
constexpr double near_plane = 100;
constexpr double far_plane = 5000;

// The key a pad button stands for; 0 for none. special is set for keys that
// go through the special-key hooks.
uint32_t keyForGamepadButton(unsigned button, bool& special)
{
    // Cleared before the first switch, so Return and Escape report false whichever path returns.
    special = false;
    switch(button)
    {
    case GamepadButtonSouth:
    case GamepadButtonStart:
        return key_return;
    case GamepadButtonEast:
    case GamepadButtonBack:
        return key_escape;
    }
    special = true;
    switch(button)
    {
    case GamepadButtonDPadUp:
        return key_up;
    case GamepadButtonDPadDown:
        return key_down;
    case GamepadButtonDPadLeft:
        return key_left;
    case GamepadButtonDPadRight:
        return key_right;
    }
    // Unmapped buttons leave special true, but callers test for key 0 first and never read it.
    return 0;
}

// The canvas's aspect, in float: an 800 / 600 integer division would give 1.
float canvasAspect(const UIGlobals& ui)
{
    return float(ui.canvasWidth) / float(ui.canvasHeight);
}

void loadProjection(UIGlobals& ui)
{
    // top = tan(30°) × 100 ≈ 57.74 and right ≈ 76.98 on the 800 × 600 canvas: the near plane has
    // the canvas's aspect.
    const double top = std::tan(half_field_of_view) * near_plane;
    const double right = top * canvasAspect(ui);
    ui.C.projection.set(mat4::frustum(-right, right, -top, top, near_plane, far_plane));
}

// The scene surface and the deformer's grid follow the viewport, the glow
// surface half of it; a zero side (a minimised window) leaves them as they
// are.
void sizeSurfacesToViewport(UIGlobals& ui, float w, float h)
{
    // Truncates toward zero, so a 1066.7 pixel side becomes 1066. The glow's (side + 1) / 2 rounds
    // up: 1067 gives 534.
    const unsigned width = unsigned(w);
    const unsigned height = unsigned(h);
    if(width == 0 || height == 0)
        return;
    if(ui.sceneSurface)
        ui.sceneSurface->resize(width, height);
    if(ui.glowSurface)
        ui.glowSurface->resize((width + 1) / 2, (height + 1) / 2);
    ui.surfaceDeformer.updateScreenExtent(width, height);
}

} // namespace

void UserInterface::render() {}
void UserInterface::idle(unsigned) {}
void UserInterface::onActivate() {}
void UserInterface::onDeactivate() {}
void UserInterface::onMouseDown(int, int) {}
void UserInterface::onMouseUp(int, int) {}
void UserInterface::onRightMouseDown(int, int) {}
void UserInterface::onRightMouseUp(int, int) {}
void UserInterface::onMouseMoved(int, int, float, float) {}
void UserInterface::onMouseDragged(int, int, float, float) {}
void UserInterface::onKeyDown(unsigned) {}
void UserInterface::onKeyUp(unsigned) {}
void UserInterface::onSpecialKeyDown(unsigned) {}
void UserInterface::onSpecialKeyUp(unsigned) {}
void UserInterface::onModifierKeyDown(unsigned) {}
void UserInterface::onModifierKeyUp(unsigned) {}
void UserInterface::onControllerAxis(unsigned, float) {}
void UserInterface::onGamepadConnected(unsigned) {}
void UserInterface::onGamepadDisconnected(unsigned) {}
void UserInterface::onKeyRepeat(unsigned) {}
void UserInterface::onSpecialKeyRepeat(unsigned) {}

void UserInterface::onGamepadButtonDown(unsigned button)
{
    bool special;
    const uint32_t key = keyForGamepadButton(button, special);
    if(key == 0)
        return;
    if(special)
        onSpecialKeyDown(key);
    else
        onKeyDown(key);
}

void UserInterface::onGamepadButtonUp(unsigned button)
{
    bool special;
    const uint32_t key = keyForGamepadButton(button, special);
    if(key == 0)
        return;
    if(special)
        onSpecialKeyUp(key);
    else
        onKeyUp(key);
}

void UserInterface::activate()
{
    UIGlobals& ui = UIGlobals::get();
    // If this screen is already current, it gets onDeactivate and then onActivate.
    if(ui.currentInterface)
        ui.currentInterface->onDeactivate();
    // Set before onActivate, so the hook already sees this screen as current.
    ui.currentInterface = this;
    onActivate();
}

void UserInterface::renderCurrent(unsigned ms)
{
    UIGlobals& ui = UIGlobals::get();
    canvas& C = ui.C;
    ui.lastFrameMilliseconds = ms;

    // The first viewport spans the whole window, so the clear also blackens the letterbox bars.
    C.set_viewport(0, 0, float(ui.windowWidth), float(ui.windowHeight));
    C.color(ColorI(0, 0, 0, 255));
    C.clear();

    float x, y, w, h;
    getViewport(x, y, w, h);
    // Sized before the screen renders, so it draws into surfaces that match this frame's viewport.
    sizeSurfacesToViewport(ui, w, h);
    C.set_viewport(x, y, w, h);
    loadProjection(ui);
    setModelView();
    C.colorf(1, 1, 1, 1);

    if(ui.currentInterface)
        ui.currentInterface->render();
}

void UserInterface::setModelView()
{
    UIGlobals& ui = UIGlobals::get();
    const float width = float(ui.canvasWidth);
    const float height = float(ui.canvasHeight);
    // At this depth the frustum's half-height is 300, so the canvas fills the viewport exactly:
    // 400 / 1.3333 = 300, and 300 / tan(30°) ≈ 519.6.
    const float distance = float((width * 0.5 / canvasAspect(ui)) / std::tan(half_field_of_view));
    MatrixStack& modelView = ui.C.modelView;
    modelView.identity();
    // The flip makes canvas y run down. The translation centres the canvas on the view axis at
    // that depth.
    modelView.scale(1, -1, 1);
    modelView.translate(-width * 0.5f, -height * 0.5f, -distance);
}

void UserInterface::getViewport(float& x, float& y, float& w, float& h)
{
    const UIGlobals& ui = UIGlobals::get();
    const float windowWidth = float(ui.windowWidth);
    const float windowHeight = float(ui.windowHeight);
    x = 0;
    y = 0;
    w = windowWidth;
    h = windowHeight;
    // Guards the division below. A zero-height window keeps the full-window rectangle.
    if(windowHeight <= 0)
        return;
    const float aspect = windowWidth / windowHeight;
    // For example, a 1920 × 1080 window has aspect 1.78, so w = 1440 and x = 240. An exact 4:3
    // window takes neither branch and gets no bars.
    if(aspect > viewport_ratio)
    {
        w = viewport_ratio * windowHeight;
        x = (windowWidth - w) * 0.5f;
    }
    else if(aspect < viewport_ratio)
    {
        h = windowWidth / viewport_ratio;
        y = (windowHeight - h) * 0.5f;
    }
}

bool UserInterface::isShiftKeyDown()
{
    // The mask comes from the last key event, not from a fresh read of the keyboard.
    return (UIGlobals::get().modifierKeys & modifier_shift) != 0;
}

bool UserInterface::isCtrlKeyDown()
{
    return (UIGlobals::get().modifierKeys & modifier_ctrl) != 0;
}

} // namespace orvane

#pragma once
// UserInterface: the base of every screen. Exactly one screen is current
// (UIGlobals::currentInterface); activate() switches to another, with no
// stack of screens. Ticks, drawing and input reach the current screen through
// the virtual hooks below; every hook does nothing by default, except the pad
// buttons, which the base turns into keys:
//
//   south (0), start (6)   Return (13) through onKeyDown / onKeyUp
//   east (1), back (4)     Escape (27) through onKeyDown / onKeyUp
//   d-pad up, down, left, right (11..14)
//                          the arrow keys through onSpecialKeyDown / onSpecialKeyUp
//   any other button       nothing
//
// so a screen that handles Return and Escape can be driven by a pad. A
// screen that overrides a pad hook without calling the base gets no key.
//
// A key the keyboard repeats while it is held arrives once through the down
// hook, at its press, and then through the repeat hooks, only while the
// screen it was pressed on is current (vantel/screen_input.h). A repeat
// opens, closes and picks nothing: a screen takes it only to type into a
// text line or to move a selection or a value under a held arrow or page
// key, so the default repeat hooks do nothing.
//
// Units: mouse positions are window pixels; key codes and modifier masks are
// SDL's (vantel/key_codes.h); a modifier key is 0 Shift, 1 Ctrl, 2 Alt.
//
// The static operations set up each frame: renderCurrent clears the window,
// letterboxes the 800 x 600 canvas into the largest centred 4:3 rectangle,
// loads the perspective projection and the canvas model-view, and draws the
// current screen. Canvas coordinates run x right from 0 to 800 and y down
// from 0 to 600. They work on the UI globals in force (UIGlobals::get()).
//
// Text: every string of the program is drawn by the static text operations
// below, in the stroke font on the 800 x 600 canvas (lumarc/stroke_text.h
// gives the geometry and the width rules): x and y are the top-left corner
// of the text's cell in canvas units, size its height. The formatted forms
// write into 2048 bytes and cut what does not fit. They draw in the
// canvas's current colour and model-view and leave the stack as they found
// it.
//
// Screens are members of the application object, live for the whole run and
// are never deleted through this base. Main thread only.

#include <cstdint>

namespace orvane
{

class UserInterface
{
public:
    virtual void render();
    virtual void idle(unsigned ms);
    virtual void onActivate();
    virtual void onDeactivate();
    virtual void onMouseDown(int x, int y);
    virtual void onMouseUp(int x, int y);
    virtual void onRightMouseDown(int x, int y);
    virtual void onRightMouseUp(int x, int y);
    virtual void onMouseMoved(int x, int y, float dx, float dy);
    virtual void onMouseDragged(int x, int y, float dx, float dy);
    virtual void onKeyDown(unsigned key);
    virtual void onKeyUp(unsigned key);
    virtual void onSpecialKeyDown(unsigned key);
    virtual void onSpecialKeyUp(unsigned key);
    virtual void onModifierKeyDown(unsigned which);
    virtual void onModifierKeyUp(unsigned which);
    virtual void onGamepadButtonDown(unsigned button);
    virtual void onGamepadButtonUp(unsigned button);
    virtual void onControllerAxis(unsigned axis, float value);
    virtual void onGamepadConnected(unsigned id);
    virtual void onGamepadDisconnected(unsigned id);
    virtual void onKeyRepeat(unsigned key);
    virtual void onSpecialKeyRepeat(unsigned key);

    // The current screen (when there is one) gets onDeactivate, then this
    // screen becomes current and gets onActivate. Activating the current
    // screen runs both hooks on it.
    void activate();

    // One frame: the window cleared black, the render surfaces and the
    // surface deformer sized to the letterboxed viewport (only when both of
    // its sides are at least one pixel), the viewport, the projection (60
    // degree vertical field of view, near 100, far 5000, the canvas's
    // aspect), the canvas model-view, the colour white, then the current
    // screen's render. ms is the tick being drawn.
    static void renderCurrent(unsigned ms);
    // Resets the model-view stack to the canvas mapping: a canvas point at
    // depth 0 lands in the viewport, (0, 0) top left and (800, 600) bottom
    // right.
    static void setModelView();
    // The largest 4:3 rectangle centred in the window, in window pixels
    // (x, y from the bottom-left corner as GL counts them; the bars are
    // symmetric). A window of zero height gives the whole window.
    static void getViewport(float& x, float& y, float& w, float& h);
    static bool isShiftKeyDown();
    static bool isCtrlKeyDown();

    // ---- Text ----
    static constexpr unsigned formatted_text_size = 2048;

    static void drawString(int x, int y, int size, const char* text);
    static void drawStringf(int x, int y, int size, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // Centred on the canvas: x = (canvasWidth - width) / 2 as a signed
    // integer, so a text wider than the canvas starts left of its edge.
    static void drawCenteredString(int y, int size, const char* text);
    static void drawCenteredStringf(int y, int size, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Ends at x: starts at x - width.
    static void drawRightString(int x, int y, int size, const char* text);
    // The width of the first n characters, or of the whole text when n is 0.
    static unsigned getStringWidth(int size, const char* text, unsigned n = 0);
    static float getCharWidth(int size, char c);

protected:
    UserInterface() = default;
    ~UserInterface() = default;
};

} // namespace orvane

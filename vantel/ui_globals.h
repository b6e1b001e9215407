#pragma once
// UIGlobals: what every screen shares: the window's size, the 800 x 600
// canvas every screen draws on, the heads-up margins, the current screen,
// the modifier keys of the last key event, what the player's devices hold
// down, the connected gamepads and the one enabled pad, the off-screen
// render surfaces (the scene, and the glows of the grid) and the surface
// deformer the scene is shown through while an effect displaces it. The
// application's journaled input entry points keep the window size, the
// modifier mask, the held input and the pads up to date.
//
// It draws through the application's canvas and reaches the window through
// UIWindow, which the platform layer implements (nothing here includes
// SDL).
//
// Lifetime: one per application, a member of the application object built
// after the canvas and the platform layer. While it lives it is the UI
// globals in force (get()), which the screens' static operations use, and
// it answers the vector models' viewport-width query with the letterboxed
// viewport's width. init() makes the render surfaces once the OpenGL context
// exists; releaseGraphics() gives them back while the context is still
// current (the application's quit does it before the window closes), so no
// GL call is left for the destructor. Main thread only.

#include "core/array.h"
#include "core/ref_object.h"
#include "lumarc/render_surface.h"
#include "lumarc/surface_deformer.h"
#include "vantel/gamepad.h"
#include "vantel/held_input.h"

#include <cstdint>

namespace orvane
{

class canvas;
class UserInterface;

// Told of every string the text operations draw, as drawString is given it
// (after formatting and centring), before it is drawn: how tests read what a
// screen says and where.
class TextObserver
{
public:
    virtual void drewString(int x, int y, int size, const char* text) = 0;

protected:
    ~TextObserver() = default;
};

// The window as the screens see it.
class UIWindow
{
public:
    virtual bool is_fullscreen() const = 0;
    // False without a window.
    virtual bool set_fullscreen(bool on) = 0;
    // The window's size in pixels; 0 by 0 without a window.
    virtual void get_canvas_size(int& width, int& height) const = 0;
    // Locks the pointer to the window (relative motion only) or frees it;
    // false without a window.
    virtual bool set_mouse_lock(bool on) = 0;

protected:
    ~UIWindow() = default;
};

class UIGlobals
{
public:
    // Side of each render surface until the first frame sizes it.
    static constexpr unsigned initial_surface_size = 64;
    // The canvas every screen draws on, in canvas units.
    static constexpr int32_t default_canvas_width = 800;
    static constexpr int32_t default_canvas_height = 600;

    // Becomes the UI globals in force; there is one at a time.
    UIGlobals(canvas& C, UIWindow& window);
    ~UIGlobals();
    UIGlobals(const UIGlobals&) = delete;
    UIGlobals& operator=(const UIGlobals&) = delete;

    // The UI globals in force; a programmer error while there are none.
    static UIGlobals& get();
    // The UI globals in force, or null (a program or test without screens).
    static UIGlobals* find();

    // Makes sceneSurface, 64 by 64, GL_RGB, with depth (the walls test it),
    // and glowSurface, the same without depth.
    // Needs the current OpenGL context.
    void init();
    // Gives back every GL object the globals own (the render surfaces).
    void releaseGraphics();
    // The window goes fullscreen when it was not, and back; windowWidth and
    // windowHeight take the size the window reports just after. (The
    // switch may finish later, and its size then arrives as a resize.)
    void toggleFullscreen();
    // Whether an enabled pad exists.
    bool gamepadEnabled() const;
    // The record of the enabled pad, or null.
    Gamepad* getEnabledGamepad();

    canvas& C;
    UIWindow& window;

    // Window size in pixels: the size the window opens with, then its actual
    // size.
    int32_t windowWidth = 1600;
    int32_t windowHeight = 1200;
    // The canvas every screen draws on.
    int32_t canvasWidth = default_canvas_width;
    int32_t canvasHeight = default_canvas_height;
    // Distance of heads-up elements from the top and bottom, and from the
    // left and right, canvas edges.
    int32_t verticalMargin = 15;
    int32_t horizontalMargin = 15;
    UserInterface* currentInterface = nullptr;
    // SDL modifier mask of the last key event.
    uint32_t modifierKeys = 0;
    // What the keyboard, the mouse and the enabled pad hold now, whichever
    // screen is current (kept by vantel/screen_input.h).
    HeldInput held;
    // Connected pads in order of arrival.
    array<Gamepad> gamepads;
    // The one pad whose input reaches the screens, or no_gamepad.
    int32_t enabledGamepad = no_gamepad;
    // The tick being drawn.
    uint32_t lastFrameMilliseconds = 0;
    ref_ptr<RenderSurface> sceneSurface;
    // The glows that light the background grid, at half the viewport's
    // size in each direction (they are smooth; the grid's lines are drawn
    // at full size over them).
    ref_ptr<RenderSurface> glowSurface;
    SurfaceDeformer surfaceDeformer;
    // Null but in tests.
    TextObserver* textObserver = nullptr;
};

} // namespace orvane

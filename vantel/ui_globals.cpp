/*
 * Makes the one UIGlobals the globals in force for as long as it lives, and while it does, points
 * the vector models' viewport-width query at the letterboxed viewport. The constructor registers
 * both; the destructor unregisters them only if this object is still the one in force. init and
 * releaseGraphics bracket the render surfaces' life inside the OpenGL context. The pad lookups
 * compare the connected pads against enabledGamepad.
 */
#include "vantel/ui_globals.h"

#include "core/core_assert.h"
#include "lumarc/model_viewport.h"
#include "vantel/user_interface.h"

#include <GL/gl.h>

namespace orvane
{

namespace
{

UIGlobals* globalsInForce = nullptr;

// Strokes that scale with the viewport keep their width relative to the
// letterboxed canvas, not to the whole window.
float letterboxedViewportWidth()
{
    float x, y, w, h;
    UserInterface::getViewport(x, y, w, h);
    return w;
}

} // namespace

UIGlobals::UIGlobals(canvas& C_, UIWindow& window_) : C(C_), window(window_)
{
    globalsInForce = this;
    setModelViewportQuery(letterboxedViewportWidth);
}

UIGlobals::~UIGlobals()
{
    // A newer UIGlobals may have taken over. Only the one in force clears the pointer and the
    // query, so destroying an older one leaves the newer one working.
    if(globalsInForce != this)
        return;
    globalsInForce = nullptr;
    setModelViewportQuery(nullptr);
}

UIGlobals* UIGlobals::find()
{
    return globalsInForce;
}

UIGlobals& UIGlobals::get()
{
    core_assert(globalsInForce && "no UI globals: the application object makes them");
    return *globalsInForce;
}

void UIGlobals::init()
{
    sceneSurface = new RenderSurface(initial_surface_size, initial_surface_size, GL_RGB, true, false);
    glowSurface = new RenderSurface(initial_surface_size, initial_surface_size, GL_RGB, false, false);
}

void UIGlobals::releaseGraphics()
{
    // Must run while the GL context is still current, so the destructor has no surface left to
    // give back.
    sceneSurface = nullptr;
    glowSurface = nullptr;
}

void UIGlobals::toggleFullscreen()
{
    window.set_fullscreen(!window.is_fullscreen());
    // This reads the size just after the request, which may not be the final size.
    int width = 0, height = 0;
    window.get_canvas_size(width, height);
    windowWidth = width;
    windowHeight = height;
}

bool UIGlobals::gamepadEnabled() const
{
    return enabledGamepad != no_gamepad;
}

Gamepad* UIGlobals::getEnabledGamepad()
{
    // The first pad whose id matches wins. With no match this returns null.
    for(Gamepad& pad : gamepads)
        if(int32_t(pad.id) == enabledGamepad)
            return &pad;
    return nullptr;
}

} // namespace orvane

// The window half of sdl_platform: the window and its OpenGL context, frames,
// fullscreen, the mouse lock and shut-down.

#include "platform/sdl_platform.h"

#include "core/log.h"
#include "lumarc/gl_api.h"
#include "platform/frame_heap.h"
#include "platform/window_fit.h"

#include <SDL.h>

namespace orvane
{

namespace
{

constexpr uint32_t window_subsystems = SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
// The window systems a player's window can open on. Left to itself SDL would
// fall back on its off-screen driver and run a client nobody can see; the
// SDL_VIDEODRIVER environment variable still chooses any driver.
constexpr const char* window_video_drivers = "x11,wayland,KMSDRM";

void* sdlProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

void setHints()
{
    SDL_SetHint(SDL_HINT_VIDEODRIVER, window_video_drivers);
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_STEAM, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ROG_CHAKRAM, "1");
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_SetHint(SDL_HINT_LINUX_JOYSTICK_DEADZONES, "1");
    // Buttons by position (south, east, west, north), as the screens expect.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
}

bool failed(const char* what)
{
    ORVANE_LOG("vantel", "Error: SDL/GL init failed: %s.", what);
    return false;
}

} // namespace

bool sdl_platform::init(const char* title, bool fullscreen, vantel_journal* journal, UIGlobals& ui)
{
    mJournal = journal;
    keepFreedHeapForFrames();
    setHints();
    if(!startSDL())
        return false;
    if(SDL_GL_LoadLibrary(nullptr) != 0)
    {
        ORVANE_LOG("vantel", "Error loading GL library.");
        return false;
    }
    int width = ui.windowWidth, height = ui.windowHeight;
    SDL_Rect usable;
    if(SDL_GetDisplayUsableBounds(0, &usable) == 0)
        fitWindowToArea(usable.w, usable.h, width, height);
    if(!openWindow(title, width, height))
        return false;
    mWindowedWidth = width;
    mWindowedHeight = height;

    if(fullscreen)
        set_fullscreen(true);
    if(!loadGLExtensions(mGLLookup ? mGLLookup : sdlProcAddress))
        return failed("the OpenGL framebuffer entry points are missing");
    prepareGL();
    get_canvas_size(ui.windowWidth, ui.windowHeight);
    return true;
}

bool sdl_platform::startSDL()
{
    // Without a display SDL answers "x11,wayland,KMSDRM not available".
    if(SDL_InitSubSystem(window_subsystems) != 0)
        return failed(SDL_GetError());
    mStartedSubsystems = window_subsystems;
    if(SDL_GameControllerAddMappingsFromFile("gamecontrollerdb.txt") == -1)
        ORVANE_LOG("vantel", "Error: SDL Gamepad Mappings failed: %s.", SDL_GetError());
    SDL_GameControllerEventState(SDL_ENABLE);
    return true;
}

bool sdl_platform::openWindow(const char* title, int width, int height)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    // The walls test depth when the scene is drawn straight into the window:
    // the same precision as the scene surface's depth buffer.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    mWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if(!mWindow)
        return failed(SDL_GetError());
    mContext = SDL_GL_CreateContext(mWindow);
    if(!mContext)
        return failed(SDL_GetError());
    SDL_SetWindowPosition(mWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_GL_SetSwapInterval(1);
    SDL_SetWindowResizable(mWindow, SDL_TRUE);
    SDL_ShowWindow(mWindow);
    SDL_StopTextInput();
    return true;
}

// The canvas multiplies every vertex itself: GL's own matrices stay identity.
void sdl_platform::prepareGL()
{
    SDL_GL_MakeCurrent(mWindow, mContext);
    const gl_api& g = gl();
    g.glMatrixMode(GL_MODELVIEW);
    g.glLoadIdentity();
    g.glMatrixMode(GL_PROJECTION);
    g.glLoadIdentity();
    g.glLineWidth(2);
}

void sdl_platform::present()
{
    if(mWindow)
        SDL_GL_SwapWindow(mWindow);
}

void sdl_platform::shutdown()
{
    closeGamepads();
    closeWindow();
    if(mStartedSubsystems)
        SDL_QuitSubSystem(mStartedSubsystems);
    mStartedSubsystems = 0;
}

void sdl_platform::closeWindow()
{
    if(mContext)
    {
        SDL_GL_MakeCurrent(mWindow, nullptr);
        SDL_GL_DeleteContext(mContext);
    }
    if(mWindow)
        SDL_DestroyWindow(mWindow);
    mContext = nullptr;
    mWindow = nullptr;
    mFullscreen = false;
}

bool sdl_platform::set_mouse_lock(bool on)
{
    if(!mWindow)
        return false;
    return SDL_SetRelativeMouseMode(on ? SDL_TRUE : SDL_FALSE) == 0;
}

// Without a window manager the fullscreen request changes nothing, so the
// window first takes the whole screen itself; leaving fullscreen gives it
// back the size it had before.
bool sdl_platform::set_fullscreen(bool on)
{
    if(!mWindow)
        return false;
    if(on && !mFullscreen)
        SDL_GetWindowSize(mWindow, &mWindowedWidth, &mWindowedHeight);
    mFullscreen = on;
    SDL_Rect screen;
    if(on && SDL_GetDisplayBounds(displayOfWindow(), &screen) == 0)
    {
        SDL_SetWindowSize(mWindow, screen.w, screen.h);
        SDL_SetWindowPosition(mWindow, screen.x, screen.y);
    }
    SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if(!on)
    {
        SDL_SetWindowResizable(mWindow, SDL_TRUE);
        SDL_SetWindowSize(mWindow, mWindowedWidth, mWindowedHeight);
        SDL_SetWindowPosition(mWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    return true;
}

int sdl_platform::displayOfWindow() const
{
    const int display = SDL_GetWindowDisplayIndex(mWindow);
    return display < 0 ? 0 : display;
}

void sdl_platform::get_canvas_size(int& width, int& height) const
{
    width = 0;
    height = 0;
    if(mWindow)
        SDL_GetWindowSize(mWindow, &width, &height);
}

} // namespace orvane

#pragma once
// sdl_platform: the program's only contact with the window system. It opens
// the window with its OpenGL context, shows frames, switches fullscreen,
// locks the mouse, reports the window size, tracks the gamepads it opened,
// and turns each SDL event into one journaled call on the journal it was
// given (the ten input entry points of vantel_journal), so that input is
// recorded, dropped during playback and replayed from the file.
//
// init(title, fullscreen, journal, ui), in this order; each failure is logged
// on "vantel" (with SDL's text where SDL gives one) and makes init false:
//   1. the joystick hints (HIDAPI, Steam, ROG Chakram, background events,
//      Linux dead zones) and positional face buttons;
//   2. SDL's video, joystick and game-controller parts;
//   3. the controller mappings of "gamecontrollerdb.txt" in the working
//      directory (a missing file is logged and ignored), controller events on;
//   4. the OpenGL library;
//   5. a resizable OpenGL window of the UI globals' window size, made
//      smaller (4:3 kept) where the display's usable area is smaller, and
//      its context (the compatibility profile: fixed-function drawing, a
//      24-bit depth buffer);
//   6. centred, vertical sync, shown, fullscreen when asked;
//   7. the framebuffer-object entry points (loadGLExtensions);
//   8. both GL matrices identity, line width 2;
//   9. the window's actual size into the UI globals.
// SDL's text input is stopped: screens get key codes only. Fullscreen is the
// desktop-sized kind, and the window takes the screen's size and place
// first, so it fills the screen even where no window manager grants the
// request; leaving it makes the window resizable again, at the size it had
// before. The mouse
// lock is SDL2's relative mouse mode, global to the process.
//
// shutdown() closes the pads it opened, deletes the context, destroys the
// window and stops the SDL parts init started. Whatever owns GL objects must
// have released them before (OrvaneCore::quit does it in that order).
//
// Event translation (SDL2 events, SDL3 meanings):
//   SDL_QUIT                          SDL_APP_SUCCESS at once (the run ends)
//   window size changed               windowResized(width, height)
//   window focus lost                 a release for every key, mouse button,
//                                     pad button and off-centre pad axis sent
//                                     down and not up (HeldDeviceInput)
//   key down / up                     key(key code, down, modifier mask); repeats too
//   mouse motion                      mouseDragged while the left button is held,
//                                     else mouseMoved(x, y, relative x, relative y)
//   mouse button down / up            mouseButton(button, down, x, y)
//   gamepad axis                      gamepad_axis(id, axis, value / 32768 below 0,
//                                     value / 32767 otherwise: -1 .. 1)
//   gamepad button down / up          gamepad_buttondown / gamepad_buttonup(id, button)
//   gamepad added                     opened once (a pad already open is not announced
//                                     again), then gamepad_added(id, name, mapping,
//                                     labels of the south, east, west, north buttons)
//   gamepad removed                   closed and forgotten, then gamepad_removed(id);
//                                     a pad never opened is ignored
//   anything else                     ignored
// Every answer but the quit event's is SDL_APP_CONTINUE; the application
// decides what a pending quit request makes of it.
//
// Gamepad ids are SDL's joystick instance ids (SDL2's added event carries a
// device index: the pad is opened and its instance id taken). A pad's name
// and mapping are cut to max_gamepad_text characters before the call, the
// longest text the journal records, so a recorded run and its replay see the
// same text; a pad without a name or mapping gives empty text.
//
// Lifetime: a member of the application object; init runs once from a
// client's start-up (never in a dedicated run), shutdown once at the end of
// the run. Main thread only.

#include "core/array.h"
#include "lumarc/gl_extensions.h"
#include "platform/held_device_input.h"
#include "platform/sdl_app.h"
#include "vantel/ui_globals.h"

#include <cstdint>

union SDL_Event;
struct _SDL_GameController;
struct SDL_Window;

namespace orvane
{

class vantel_journal;

class sdl_platform : public UIWindow
{
public:
    // The longest gamepad name or mapping handed to gamepad_added.
    static constexpr uint32_t max_gamepad_text = 255;

    // One pad this layer opened. A plain record.
    struct GamepadRef
    {
        _SDL_GameController* handle;
        uint32_t id;
    };

    sdl_platform() = default;
    sdl_platform(const sdl_platform&) = delete;
    sdl_platform& operator=(const sdl_platform&) = delete;

    // Where input goes as journaled calls; without a journal, input events
    // are ignored.
    void use_journal(vantel_journal* journal) { mJournal = journal; }

    // Opens the window (see above); input then goes to journal.
    bool init(const char* title, bool fullscreen, vantel_journal* journal, UIGlobals& ui);
    SDL_AppResult process_event(SDL_Event* event);
    // Shows the frame drawn since the last one; nothing without a window.
    void present();
    // Everything init opened, and the pads, closed; safe to call again.
    void shutdown();
    // SDL2's relative mouse mode; false without a window or when SDL
    // refuses.
    bool set_mouse_lock(bool on) override;

    bool is_fullscreen() const override { return mFullscreen; }
    bool set_fullscreen(bool on) override;
    void get_canvas_size(int& width, int& height) const override;

    // How init looks the framebuffer entry points up: SDL_GL_GetProcAddress
    // unless a test hands another.
    void use_gl_lookup(gl_proc_lookup lookup) { mGLLookup = lookup; }

    SDL_Window* get_window() const { return mWindow; }
    const array<GamepadRef>& get_open_gamepads() const { return mGamepads; }

private:
    bool startSDL();
    bool openWindow(const char* title, int width, int height);
    int displayOfWindow() const;
    void prepareGL();
    void closeWindow();
    void closeGamepads();

    void translate_window_event(const SDL_Event& event);
    void translate_gamepad_button(const SDL_Event& event);
    void translate_mouse_motion(const SDL_Event& event);
    void open_gamepad(int device_index);
    void close_gamepad(uint32_t id);
    bool is_gamepad_open(uint32_t id) const;

    void* mContext = nullptr; // SDL_GLContext
    SDL_Window* mWindow = nullptr;
    vantel_journal* mJournal = nullptr;
    array<GamepadRef> mGamepads;
    // What went down through the journal and not yet up.
    HeldDeviceInput mHeld;
    bool mFullscreen = false;
    // The window's size before it went fullscreen, given back after.
    int mWindowedWidth = 0;
    int mWindowedHeight = 0;
    // The SDL parts init started, stopped again by shutdown.
    uint32_t mStartedSubsystems = 0;
    gl_proc_lookup mGLLookup = nullptr;
};

} // namespace orvane

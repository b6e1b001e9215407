#pragma once
// sdl_platform: the program's only contact with SDL's events and devices. It
// turns each SDL event into one journaled call on the journal it was given
// (the ten input entry points of vantel_journal), so that input is recorded,
// dropped during playback and replayed from the file; it tracks the gamepads
// it opened.
//
// Event translation (SDL2 events, SDL3 meanings):
//   SDL_QUIT                          SDL_APP_SUCCESS at once (the run ends)
//   window size changed               windowResized(width, height)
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
// The window, its OpenGL context and the rest of the client's platform
// duties come with the client. Lifetime: a member of the application object;
// shutdown runs once at the end of the run. Main thread only.

#include "core/array.h"
#include "platform/sdl_app.h"

#include <cstdint>

union SDL_Event;
struct _SDL_GameController;

namespace orvane
{

class vantel_journal;

class sdl_platform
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

    SDL_AppResult process_event(SDL_Event* event);

    // Closes the pads it opened.
    void shutdown();

    const array<GamepadRef>& get_open_gamepads() const { return mGamepads; }

private:
    void translate_mouse_motion(const SDL_Event& event);
    void open_gamepad(int device_index);
    void close_gamepad(uint32_t id);
    bool is_gamepad_open(uint32_t id) const;

    vantel_journal* mJournal = nullptr;
    array<GamepadRef> mGamepads;
};

} // namespace orvane

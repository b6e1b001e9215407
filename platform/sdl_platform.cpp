/*
 * Turns SDL2 input events into journaled calls and keeps track of the gamepads this layer opened.
 * process_event answers the quit event first, then ignores every event while no journal is set.
 * Keys, mouse buttons, mouse motion, pad axes and pad buttons update mHeld, the record of what is
 * down, before the journal call. A focus loss instead makes mHeld send the releases. Pads are
 * opened on their added event, recorded in mGamepads by instance id, and closed on removal or by
 * closeGamepads.
 */
#include "platform/sdl_platform.h"

#include "core/base_type_io.h"
#include "core/string.h"
#include "platform/gamepad_labels.h"
#include "vantel/vantel_journal.h"

#include <SDL.h>

#include <cstring>

namespace orvane
{

namespace
{

// At most sdl_platform::max_gamepad_text characters of text; null gives the
// empty string.
string cut_gamepad_text(const char* text)
{
    // A null name or mapping becomes empty text, so gamepad_added always receives two strings.
    if(!text)
        return string();
    string cut;
    // strnlen stops at the limit: a 300-character mapping keeps its first 255 characters, and
    // shorter text keeps its own length.
    cut.set(text, uint32_t(strnlen(text, sdl_platform::max_gamepad_text)));
    return cut;
}

// SDL2 axis values run from -32768 to 32767. Dividing each side by its own end maps both ends
// exactly to -1 and 1: -32768 gives -1.0, 32767 gives 1.0 and 16384 gives about 0.5.
float axis_position(int16_t value)
{
    return value < 0 ? float(value) / 32768.0f : float(value) / 32767.0f;
}

} // namespace

SDL_AppResult sdl_platform::process_event(SDL_Event* event)
{
    // The quit event is checked before the journal, so a run without a journal can still end.
    if(event->type == SDL_QUIT)
        return SDL_APP_SUCCESS;
    if(!mJournal)
        return SDL_APP_CONTINUE;

    switch(event->type)
    {
    case SDL_WINDOWEVENT:
        translate_window_event(*event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        mHeld.key(uint32_t(event->key.keysym.sym), event->type == SDL_KEYDOWN);
        mJournal->call(&vantel_journal::key, (unsigned int)event->key.keysym.sym, event->type == SDL_KEYDOWN,
                       (unsigned int)event->key.keysym.mod);
        break;
    case SDL_MOUSEMOTION:
        mHeld.mouseAt(int(event->motion.x), int(event->motion.y));
        translate_mouse_motion(*event);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        mHeld.mouseAt(int(event->button.x), int(event->button.y));
        mHeld.mouseButton(int(event->button.button), event->type == SDL_MOUSEBUTTONDOWN);
        mJournal->call(&vantel_journal::mouseButton, int(event->button.button),
                       event->type == SDL_MOUSEBUTTONDOWN, int(event->button.x), int(event->button.y));
        break;
    case SDL_CONTROLLERAXISMOTION:
        // caxis.which is the joystick instance id, the same id open_gamepad records, so mHeld and
        // the journal name pads the same way.
        mHeld.padAxis(uint32_t(event->caxis.which), uint32_t(event->caxis.axis), axis_position(event->caxis.value));
        mJournal->call(&vantel_journal::gamepad_axis, (unsigned int)event->caxis.which,
                       (unsigned int)event->caxis.axis, axis_position(event->caxis.value));
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        translate_gamepad_button(*event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // For the added event cdevice.which is a device index, while for the removed event it is
        // an instance id; this is why the two calls take different types.
        open_gamepad(event->cdevice.which);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        close_gamepad(uint32_t(event->cdevice.which));
        break;
    default:
        break;
    }
    return SDL_APP_CONTINUE;
}

// The focus gone, the releases the player makes go elsewhere: what is held
// is released here.
void sdl_platform::translate_window_event(const SDL_Event& event)
{
    // data1 and data2 carry the new width and height.
    if(event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        mJournal->call(&vantel_journal::windowResized, int(event.window.data1), int(event.window.data2));
    else if(event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        mHeld.releaseAll(*mJournal);
}

void sdl_platform::translate_gamepad_button(const SDL_Event& event)
{
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    // The button is recorded in both directions, so a later focus loss releases only the buttons
    // still down.
    mHeld.padButton(uint32_t(event.cbutton.which), uint32_t(event.cbutton.button), down);
    if(down)
        mJournal->call(&vantel_journal::gamepad_buttondown, (unsigned int)event.cbutton.which,
                       (unsigned int)event.cbutton.button);
    else
        mJournal->call(&vantel_journal::gamepad_buttonup, (unsigned int)event.cbutton.which,
                       (unsigned int)event.cbutton.button);
}

void sdl_platform::translate_mouse_motion(const SDL_Event& event)
{
    const SDL_MouseMotionEvent& motion = event.motion;
    // Only the left button makes a drag. Motion with only the right button held, state
    // SDL_BUTTON_RMASK, is journaled as mouseMoved.
    if(motion.state & SDL_BUTTON_LMASK)
        mJournal->call(&vantel_journal::mouseDragged, int(motion.x), int(motion.y), float(motion.xrel),
                       float(motion.yrel));
    else
        mJournal->call(&vantel_journal::mouseMoved, int(motion.x), int(motion.y), float(motion.xrel),
                       float(motion.yrel));
}

// SDL2 reports every pad present at start-up as added as well, and may
// report one pad twice: a pad already open is left alone.
void sdl_platform::open_gamepad(int device_index)
{
    // The instance id is looked up from the device index before opening, so a second added event
    // for a pad already in mGamepads opens no second handle.
    if(is_gamepad_open(uint32_t(SDL_JoystickGetDeviceInstanceID(device_index))))
        return;
    SDL_GameController* const handle = SDL_GameControllerOpen(device_index);
    // A pad SDL cannot open is dropped: it is neither recorded nor journaled.
    if(!handle)
        return;
    const uint32_t id = uint32_t(SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(handle)));
    mGamepads.push_back(GamepadRef{handle, id});

    uint32_t labels[4];
    face_button_labels(SDL_GameControllerGetType(handle), labels);
    // The mapping text is allocated by SDL and freed right after it is cut, while the name string
    // belongs to SDL and is not freed here.
    char* const mapping = SDL_GameControllerMapping(handle);
    const string name_text = cut_gamepad_text(SDL_GameControllerName(handle));
    const string mapping_text = cut_gamepad_text(mapping);
    SDL_free(mapping);
    mJournal->call(&vantel_journal::gamepad_added, (unsigned int)id, name_text, mapping_text,
                   (unsigned int)labels[0], (unsigned int)labels[1], (unsigned int)labels[2],
                   (unsigned int)labels[3]);
}

void sdl_platform::close_gamepad(uint32_t id)
{
    // An id missing from mGamepads, for example a pad whose open failed, matches nothing, and
    // nothing is journaled.
    for(uint32_t i = 0; i < mGamepads.size(); i++)
        if(mGamepads[i].id == id)
        {
            SDL_GameControllerClose(mGamepads[i].handle);
            // The loop returns right after the erase, so the entries that shifted down are never
            // visited with the old index.
            mGamepads.erase(i);
            mHeld.forgetPad(id);
            mJournal->call(&vantel_journal::gamepad_removed, (unsigned int)id);
            return;
        }
}

bool sdl_platform::is_gamepad_open(uint32_t id) const
{
    for(uint32_t i = 0; i < mGamepads.size(); i++)
        if(mGamepads[i].id == id)
            return true;
    return false;
}

// Closes the handles without journaling gamepad_removed and without touching mHeld; shutdown calls
// it before the window is closed.
void sdl_platform::closeGamepads()
{
    for(uint32_t i = 0; i < mGamepads.size(); i++)
        SDL_GameControllerClose(mGamepads[i].handle);
    mGamepads.clear();
}

} // namespace orvane

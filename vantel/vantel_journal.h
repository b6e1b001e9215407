#pragma once
// The platform layer's journal: the ten entry points through which window,
// mouse, keyboard and gamepad input reaches the program. The platform layer
// never calls an input handler directly; it calls these methods through the
// journal (call(&vantel_journal::key, ...)), so every input is recorded,
// dropped during playback and replayed from the file.
//
// The constructor registers the ten as the journal's entry points 0 to 9, in
// the order below; the journal file stores these numbers, so the order is a
// file format. gamepad_buttonup (7) is registered before gamepad_buttondown
// (8). The application's journal derives from this class, overrides the
// handlers and registers its own entry points after these (10 onwards).
//
// The bodies here do nothing: a vantel_journal whose handlers are not
// overridden accepts every input and ignores it.

#include "core/journal.h"
#include "core/string.h"

#include <cstdint>

namespace orvane
{

class vantel_journal : public journal
{
public:
    vantel_journal();

    // New window size in pixels.
    virtual void windowResized(int width, int height);
    // Pointer motion with the left button held: the position in the window,
    // truncated toward zero, then the relative motion.
    virtual void mouseDragged(int x, int y, float relative_x, float relative_y);
    // Pointer motion with the left button up; arguments as for mouseDragged.
    virtual void mouseMoved(int x, int y, float relative_x, float relative_y);
    // Key code, true when pressed, the modifier-key bits.
    virtual void key(unsigned int key_code, bool down, unsigned int modifiers);
    // Button number, true when pressed, the position truncated toward zero.
    virtual void mouseButton(int button, bool down, int x, int y);
    // A connected gamepad: instance id, name, mapping text (each recorded cut
    // to 255 characters), then the labels of buttons 0 to 3.
    virtual void gamepad_added(unsigned int instance_id, string name, string mapping,
                               unsigned int label_0, unsigned int label_1, unsigned int label_2,
                               unsigned int label_3);
    virtual void gamepad_removed(unsigned int instance_id);
    virtual void gamepad_buttondown(unsigned int instance_id, unsigned int button);
    virtual void gamepad_buttonup(unsigned int instance_id, unsigned int button);
    // Axis position in −1 .. 1.
    virtual void gamepad_axis(unsigned int instance_id, unsigned int axis, float value);
};

} // namespace orvane

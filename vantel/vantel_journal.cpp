/*
 * Defines the base input journal's constructor, which registers its ten window, mouse, keyboard
 * and gamepad handlers with the journal, and gives each handler a default body that ignores its
 * arguments.
 */
#include "vantel/vantel_journal.h"

#include "core/base_type_io.h"

namespace orvane
{

vantel_journal::vantel_journal()
{
    // Each call takes the next entry number. Adding, removing or moving a line renumbers every
    // later entry, including those a derived journal registers, so existing journal files would
    // replay into the wrong handlers.
    register_callable(&vantel_journal::windowResized);
    register_callable(&vantel_journal::mouseDragged);
    register_callable(&vantel_journal::mouseMoved);
    register_callable(&vantel_journal::key);
    register_callable(&vantel_journal::mouseButton);
    register_callable(&vantel_journal::gamepad_added);
    register_callable(&vantel_journal::gamepad_removed);
    register_callable(&vantel_journal::gamepad_buttonup);
    register_callable(&vantel_journal::gamepad_buttondown);
    register_callable(&vantel_journal::gamepad_axis);
}

// The empty bodies let a derived journal override only the inputs it cares about.
void vantel_journal::windowResized(int, int) {}
void vantel_journal::mouseDragged(int, int, float, float) {}
void vantel_journal::mouseMoved(int, int, float, float) {}
void vantel_journal::key(unsigned int, bool, unsigned int) {}
void vantel_journal::mouseButton(int, bool, int, int) {}
void vantel_journal::gamepad_added(unsigned int, string, string, unsigned int, unsigned int,
                                   unsigned int, unsigned int)
{
}
void vantel_journal::gamepad_removed(unsigned int) {}
void vantel_journal::gamepad_buttondown(unsigned int, unsigned int) {}
void vantel_journal::gamepad_buttonup(unsigned int, unsigned int) {}
void vantel_journal::gamepad_axis(unsigned int, unsigned int, float) {}

} // namespace orvane

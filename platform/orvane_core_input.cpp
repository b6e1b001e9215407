// OrvaneCoreJournal's ten input entry points: where the journaled window,
// mouse, keyboard and gamepad calls reach the UI globals and the current
// screen (keys, buttons and axes through vantel/screen_input.h).

#include "platform/orvane_core_journal.h"

#include "core/log.h"
#include "platform/orvane_core.h"
#include "vantel/screen_input.h"
#include "vantel/user_interface.h"

namespace orvane
{

// The UI globals live in the application object, and the journal reaches them through app.
UIGlobals& OrvaneCoreJournal::ui()
{
    return app.ui;
}

// Null when no screen is current, and each pointer entry point then drops its input.
UserInterface* OrvaneCoreJournal::screen()
{
    return app.ui.currentInterface;
}

void OrvaneCoreJournal::windowResized(int width, int height)
{
    ui().windowWidth = width;
    ui().windowHeight = height;
}

// Drags and moves go straight to the screen, and nothing is stored in the UI globals.
void OrvaneCoreJournal::mouseDragged(int x, int y, float relative_x, float relative_y)
{
    if(UserInterface* const current = screen())
        current->onMouseDragged(x, y, relative_x, relative_y);
}

void OrvaneCoreJournal::mouseMoved(int x, int y, float relative_x, float relative_y)
{
    if(UserInterface* const current = screen())
        current->onMouseMoved(x, y, relative_x, relative_y);
}

void OrvaneCoreJournal::key(unsigned int key_code, bool down, unsigned int modifiers)
{
    routeKey(ui(), key_code, down, modifiers);
}

void OrvaneCoreJournal::mouseButton(int button, bool down, int x, int y)
{
    routeMouseButton(ui(), button, down, x, y);
}

// name and mapping arrive by value from the journal and are copied into the pad record; label_0 to
// label_3 fill its label slots in that order.
void OrvaneCoreJournal::gamepad_added(unsigned int instance_id, string name, string mapping, unsigned int label_0,
                                      unsigned int label_1, unsigned int label_2, unsigned int label_3)
{
    ORVANE_LOG("LogGamepad", "gamepad added %u %s", instance_id, name.c_str());
    Gamepad pad;
    pad.id = instance_id;
    pad.name = name;
    pad.mapping = mapping;
    pad.labels[0] = label_0;
    pad.labels[1] = label_1;
    pad.labels[2] = label_2;
    pad.labels[3] = label_3;
    routePadAdded(ui(), pad);
}

void OrvaneCoreJournal::gamepad_removed(unsigned int instance_id)
{
    // Logged before routing, which may change the enabled pad.
    ORVANE_LOG("LogGamepad", "gamepad removed %u", instance_id);
    routePadRemoved(ui(), instance_id);
}

void OrvaneCoreJournal::gamepad_buttondown(unsigned int instance_id, unsigned int button)
{
    // Only the button is logged, not the pad id; buttondown and buttonup differ only in the down
    // flag passed on.
    ORVANE_LOG("LogGamepad", "gamepad buttondown %u", button);
    routePadButton(ui(), instance_id, button, true);
}

void OrvaneCoreJournal::gamepad_buttonup(unsigned int instance_id, unsigned int button)
{
    ORVANE_LOG("LogGamepad", "gamepad buttonup %u", button);
    routePadButton(ui(), instance_id, button, false);
}

void OrvaneCoreJournal::gamepad_axis(unsigned int instance_id, unsigned int axis, float value)
{
    // Axis lines go to their own channel, "LogGamepadAxis", apart from the button lines.
    ORVANE_LOG("LogGamepadAxis", "gamepad axis %u %g", axis, value);
    routePadAxis(ui(), instance_id, axis, value);
}

} // namespace orvane

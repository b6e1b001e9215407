/*
 * Draws and pages the five-page instructions screen. mCurPage runs from 1 to page_count. Page 1
 * shows the control table, picking the keyboard or pad rows by whether the pad is enabled. Page 2
 * shows the loadout text and an animated demo for each module. Pages 3 to 5 go to
 * renderPageObjectDesc. Keys move forward and back through the pages, wrapping at either end.
 * Leaving returns to the game screen while connected and to the main menu otherwise. While
 * connected, render first draws the game screen and dims it, so the instructions sit over play.
 */
#include "ui/instructions_user_interface.h"

#include "game/game.h"
#include "game/game_services.h"
#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "ui/dim_canvas.h"
#include "ui/screens.h"
#include "ui/server_connection.h"
#include "vantel/gamepad.h"
#include "vantel/key_codes.h"
#include "vantel/screen_text.h"
#include "vantel/ui_globals.h"

namespace orvane
{

namespace
{
// Indexed by mCurPage - 1; both object pages share one title.
constexpr const char* page_titles[InstructionsUserInterface::page_count] = {
    "CONTROLS", "LOADOUT SELECTION", "WEAPON PROJECTILES", "GAME OBJECTS", "GAME OBJECTS",
};

// One row of page 1's table: the action on the left and its control text on the right.
struct ControlRow
{
    const char* action;
    // Empty: the pad button's glyph is drawn instead.
    const char* control;
};

// No row here has an empty control, so the keyboard table never draws a pad glyph.
constexpr ControlRow gControlsKeyboard[] = {
    {"Move ship up (forward)", "W"},
    {"Move ship down (backward)", "S"},
    {"Move ship left (strafe left)", "A"},
    {"Move ship right (strafe right)", "D"},
    {"Aim ship", "MOUSE"},
    {"Fire weapon", "MOUSE BUTTON 1"},
    {"Activate primary module", "SPACE"},
    {"Activate secondary module", "SHIFT, MOUSE BUTTON 2"},
    {"Cycle current weapon", "E"},
    {"Open loadout selection menu", "Q"},
    {"Toggle map view", "C"},
    {"Chat to team", "T"},
    {"Chat to everyone", "G"},
    {"Open QuickChat menu", "V"},
    {"Record voice chat", "R"},
    {"Show scoreboard", "TAB"},
};

// The triggers as the in-game screen reads them: the right one drives the
// primary module, the left one the secondary.
constexpr ControlRow gControlsGamepad[] = {
    {"Move Ship", "Left Stick"},
    {"Aim Ship/Fire Weapon", "Right Stick"},
    {"Activate primary module", "Right Trigger"},
    {"Activate secondary module", "Left Trigger"},
    {"Cycle current weapon", ""},
    {"Toggle map view", ""},
    {"Open QuickChat menu", ""},
    {"Open loadout selection menu", ""},
    {"Show scoreboard", ""},
    {"Record voice chat", ""},
    {"Chat to team", "Keyboard T"},
    {"Chat to everyone", "Keyboard G"},
};

// The buttons of the pad table's rows without a control text, in order.
constexpr uint32_t gamepad_row_buttons[] = {
    GamepadButtonSouth, GamepadButtonEast,          GamepadButtonWest,
    GamepadButtonNorth, GamepadButtonRightShoulder, GamepadButtonLeftShoulder,
};

// Drawn centred, one per row; the empty string leaves a blank row before the module list.
constexpr const char* loadoutInstructions[] = {
    "Players can outfit their ships with 3 weapons and 2 modules.",
    "Pressing the loadout selection menu key brings up a menu that",
    "allows the player to choose the next loadout for his or her ship.",
    "This loadout will not be active on the ship until the player",
    "flies over a Loadout Zone object.",
    "",
    "The available modules and their functions are described below:",
};

// The order must match Module, since renderPage2 passes each line's index to renderModuleDemo as
// the module.
constexpr const char* moduleDescriptions[] = {
    "Boost - Boosts movement speed",
    "Shield - Reflects incoming projectiles",
    "Repair - Repairs self and nearby damaged objects",
    "Sensor - Increases visible distance and reveals hidden objects",
    "Cloak - Turns the ship invisible",
};

// Thrust values handed to renderShip; the Boost demo passes a larger first value than the other
// demos.
constexpr float thrusts[4] = {1, 0, 0, 0};
constexpr float thrustsBoost[4] = {1.3f, 0, 0, 0};

// Values are the rows of moduleDescriptions and select renderModuleDemo's case.
enum Module : uint32_t
{
    Boost = 0,
    Shield = 1,
    Repair = 2,
    Sensor = 3,
    Cloak = 4,
};

constexpr int text_size = 20;
constexpr int title_size = 25;
// Pixels between text rows; module rows are further apart to leave room for each demo ship.
constexpr int row_spacing = 26;
constexpr int module_spacing = 60;
constexpr float demo_radius = 24;
} // namespace

// Every activation starts on page 1, whichever page was shown when the screen was left.
void InstructionsUserInterface::onActivate()
{
    mCurPage = 1;
}

void InstructionsUserInterface::onKeyDown(unsigned key)
{
    if(key == key_return || key == key_escape)
        exitInstructions();
    else if(key == key_space)
        nextPage();
}

// F1 also opens this screen from play, so it acts as a toggle.
void InstructionsUserInterface::onSpecialKeyDown(unsigned key)
{
    if(key == key_f1)
        exitInstructions();
    else if(key == key_right)
        nextPage();
    else if(key == key_left)
        prevPage();
}

// Held arrows keep turning pages; a held F1 does not leave, only its press does.
void InstructionsUserInterface::onSpecialKeyRepeat(unsigned key)
{
    if(key != key_f1)
        onSpecialKeyDown(key);
}

void InstructionsUserInterface::nextPage()
{
    // Wraps: from page_count back to 1.
    mCurPage = mCurPage >= page_count ? 1 : mCurPage + 1;
}

void InstructionsUserInterface::prevPage()
{
    // Wraps: from 1 to page_count.
    mCurPage = mCurPage <= 1 ? page_count : mCurPage - 1;
}

void InstructionsUserInterface::exitInstructions()
{
    if(connectedServer())
        screens.gameScreen.activate();
    else
        screens.returnToMainMenu();
}

// A 2048 ms cycle. While bit 1024 is clear the alpha falls from 1, and once it is set it rises
// again. Example: ms = 1200 sets the bit, so the phase is 176 × 0.001 and the alpha is 0.176.
float InstructionsUserInterface::cloakAlpha(uint32_t ms)
{
    const float phase = float(ms % 1024) * 0.001f;
    return (ms & 1024) ? phase : 1 - phase;
}

void InstructionsUserInterface::render()
{
    canvas& C = UIGlobals::get().C;
    if(connectedServer())
    {
        screens.gameScreen.render();
        dimCanvas(dimming);
    }
    // Resets a page outside 1 to page_count to 1 before page_titles is indexed with it.
    if(mCurPage < 1 || mCurPage > page_count)
        mCurPage = 1;
    C.colorf(1, 1, 1, 1);
    drawStringf(3, 3, title_size, "INSTRUCTIONS - %s", page_titles[mCurPage - 1]);
    drawStringf(650, 3, title_size, "PAGE %d/%d", int(mCurPage), int(page_count));
    drawCenteredString(571, text_size, "LEFT - previous page  RIGHT, SPACE - next page  ESC exits");
    C.colorf(0.7f, 0.7f, 0.7f, 1);
    C.draw_line(vec2(0, 31), vec2(800, 31));
    C.draw_line(vec2(0, 569), vec2(800, 569));
    switch(mCurPage)
    {
    case 1:
        renderPage1();
        break;
    case 2:
        renderPage2();
        break;
    // Pages 3 to 5 become object pages 0 to 2.
    default:
        renderPageObjectDesc(mCurPage - 3);
        break;
    }
}

// The button counter advances only on rows whose control is empty, so the Nth such pad row gets
// gamepad_row_buttons[N]. The size check stops reads past that array. Rows start just under the
// header line at y 101, 26 pixels apart.
void InstructionsUserInterface::renderPage1()
{
    UIGlobals& ui = UIGlobals::get();
    canvas& C = ui.C;
    C.draw_line(vec2(50, 101), vec2(750, 101));
    C.colorf(1, 1, 1, 1);
    const bool pad = ui.gamepadEnabled();
    const ControlRow* const rows = pad ? gControlsGamepad : gControlsKeyboard;
    const uint32_t count = pad ? std::size(gControlsGamepad) : std::size(gControlsKeyboard);
    drawString(50, 75, text_size, "Action");
    drawString(400, 75, text_size, "Control");
    uint32_t button = 0;
    int y = 103;
    for(uint32_t i = 0; i < count; i++, y += row_spacing)
    {
        C.colorf(1, 1, 1, 1);
        drawString(50, y, text_size, rows[i].action);
        if(rows[i].control[0])
            drawString(400, y, text_size, rows[i].control);
        else if(button < std::size(gamepad_row_buttons))
            renderGamepadButton(400, float(y + 4), gamepad_row_buttons[button++], 0);
    }
}

// The text block comes first, then a 30 pixel gap, then one row per module. Each row holds the
// text at x 105 and a ship drawn at x 60, scaled to 70% and turned by -90 degrees about the screen
// axis.
void InstructionsUserInterface::renderPage2()
{
    UIGlobals& ui = UIGlobals::get();
    int y = 75;
    for(const char* line : loadoutInstructions)
    {
        ui.C.colorf(1, 1, 1, 1);
        drawCenteredString(y, text_size, line);
        y += row_spacing;
    }
    y += 30;
    const uint32_t time = clientGameTime();
    for(uint32_t module = 0; module < std::size(moduleDescriptions); module++, y += module_spacing)
    {
        ui.C.colorf(1, 1, 1, 1);
        drawString(105, y, text_size, moduleDescriptions[module]);
        MatrixStack& modelView = ui.C.modelView;
        modelView.push();
        modelView.translate(60, float(y + 10), 0);
        modelView.scale(0.7f, 0.7f, 1);
        modelView.rotate(-90, 0, 0, 1);
        renderModuleDemo(module, time);
        modelView.pop();
    }
}

// Each demo draws in the ship's local frame set up by renderPage2. All animation comes from time,
// so every demo on the page shares one clock.
void InstructionsUserInterface::renderModuleDemo(uint32_t module, uint32_t time)
{
    canvas& C = UIGlobals::get().C;
    const Color blue(0, 0, 1);
    switch(module)
    {
    case Boost:
    {
        renderShip(blue, 1, thrustsBoost, 1, demo_radius, false, false, false);
        const ColorI yellow(255, 255, 0, 255);
        const ColorI black(0, 0, 0, 255);
        // Two flame lines per side fade from yellow at the ship to black further out.
        const RenderVertex2C left[2] = {{vec2(-20, -17), yellow}, {vec2(-20, -50), black}};
        const RenderVertex2C right[2] = {{vec2(20, -17), yellow}, {vec2(20, -50), black}};
        C.draw_line_strip(left, 2);
        C.draw_line_strip(right, 2);
        break;
    }
    case Shield:
        renderShip(blue, 1, thrusts, 1, demo_radius, false, true, false);
        break;
    case Repair:
        // The fourth value cycles from 0 to about 1 every 2048 ms.
        renderShip(blue, 1, thrusts, float(time % 2048) * 0.0005f, demo_radius, false, false, false);
        // Line width 3 is used for the red circle only, then set to 2.
        gl().glLineWidth(3);
        C.colorf(1, 0, 0, 1);
        C.draw_circle(vec2(0, 0), 18);
        gl().glLineWidth(2);
        break;
    case Sensor:
        renderShip(blue, 1, thrusts, 1, demo_radius, false, false, false);
        // The circle's radius grows from 4 to about 28.5 every 512 ms, e.g. time % 512 = 250 gives
        // 16.
        C.draw_circle(vec2(0, 0), float(time % 512) * 0.002f * 24 + 4);
        break;
    case Cloak:
        renderShip(blue, cloakAlpha(time), thrusts, 1, demo_radius, false, false, false);
        break;
    }
}

} // namespace orvane

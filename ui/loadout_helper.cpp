/*
 * Runs the loadout menu as a five-step state machine over two fixed lists. A key or button is
 * matched to a row of the list for the current step, and choose records that row and moves to the
 * next step. The fifth valid choice turns the recorded rows into server values and sends them.
 * Every matched row restarts the idle timer, and idle closes the menu when the timer runs out.
 * render reads the same step to pick the title and the list, and to dim the rows already taken.
 */
#include "ui/loadout_helper.h"

#include "core/array.h"
#include "game/game_connection.h"
#include "lumarc/canvas.h"
#include "ui/server_connection.h"
#include "vantel/gamepad.h"
#include "vantel/key_codes.h"
#include "vantel/screen_text.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

#include <utility>

namespace orvane
{

namespace
{

// One choice of a list: its key, its pad button, the number the server
// takes and its text.
struct LoadoutRow
{
    char key;
    uint32_t button;
    uint32_t value;
    const char* text;
};

// Both lists hold exactly row_count rows, and findRow returns row_count when nothing matches.
constexpr uint32_t row_count = 5;

// The values are ship module numbers (0 shield, 1 boost, 2 sensor, 3 repair,
// 5 cloak), not the rows.
constexpr LoadoutRow modules[row_count] = {
    {'1', GamepadButtonSouth, 1, "Turbo Boost"},
    {'2', GamepadButtonEast, 0, "Shield Generator"},
    {'3', GamepadButtonWest, 3, "Repair Module"},
    {'4', GamepadButtonNorth, 2, "Enhanced Sensor"},
    {'5', GamepadButtonRightShoulder, 5, "Cloak Field Modulator"},
};

constexpr LoadoutRow weapons[row_count] = {
    {'1', GamepadButtonSouth, 0, "Phaser"},
    {'2', GamepadButtonEast, 1, "Bouncer"},
    {'3', GamepadButtonWest, 2, "Three-Way"},
    {'4', GamepadButtonNorth, 3, "Burster"},
    {'5', GamepadButtonRightShoulder, 4, "Mine Dropper"},
};

// Steps are numbered 0 to 5 in this order; choose advances along it, and titles is indexed by the
// step, so Done also gives its size.
enum LoadoutStep : uint32_t
{
    PrimaryModule,
    SecondaryModule,
    PrimaryWeapon,
    SecondaryWeapon,
    TertiaryWeapon,
    Done,
};

const char* const titles[Done] = {
    "Choose Primary Module:", "Choose Secondary Module:", "Choose Primary Weapon:",
    "Choose Secondary Weapon:", "Choose Tertiary Weapon:",
};

const LoadoutRow* listOf(uint32_t step)
{
    // Steps 0 and 1 read the module list; every later step reads the weapon list, Done included.
    return step <= SecondaryModule ? modules : weapons;
}

constexpr int menu_top = 300;
constexpr int line_size = 15;
constexpr int line_step = 19;
constexpr int text_indent = 20;

} // namespace

LoadoutHelper::LoadoutHelper(std::function<void()> setPlayMode) : mSetPlayMode(std::move(setPlayMode)) {}

void LoadoutHelper::show(bool gamepad)
{
    mGamepad = gamepad;
    mStep = PrimaryModule;
    mIdleTimer.reset(idle_ms);
}

bool LoadoutHelper::processKey(unsigned key)
{
    // The closing keys work at every step, even after Done.
    if(key == key_escape || key == key_backspace)
    {
        mSetPlayMode();
        return true;
    }
    // After Done no key is matched; a key that names no row returns false, so the caller may use
    // it elsewhere.
    return mStep < Done && choose(findRow(upperCaseLetter(key), false));
}

// The right stick closes the menu, as Backspace does.
bool LoadoutHelper::processButton(unsigned button)
{
    if(button == GamepadButtonRightStick)
    {
        mSetPlayMode();
        return true;
    }
    return mStep < Done && choose(findRow(button, true));
}

// A key is matched against the rows' key characters only, a button against
// their button numbers only: key code 0 is no button 0.
uint32_t LoadoutHelper::findRow(unsigned code, bool button) const
{
    const LoadoutRow* const list = listOf(mStep);
    uint32_t row = 0;
    while(row < row_count && (button ? list[row].button : uint32_t(list[row].key)) != code)
        row++;
    return row;
}

bool LoadoutHelper::choose(uint32_t row)
{
    if(row >= row_count)
        return false;

    // Any key that names a row restarts the timer, even one refused below as a repeat.
    mIdleTimer.reset(idle_ms);
    switch(mStep)
    {
    case PrimaryModule:
        mModule1 = row;
        mStep = SecondaryModule;
        break;
    case SecondaryModule:
        // A row already taken is consumed but leaves the step where it is; for example, Turbo
        // Boost chosen twice stays on the secondary-module step.
        if(row != mModule1)
        {
            mModule2 = row;
            mStep = PrimaryWeapon;
        }
        break;
    case PrimaryWeapon:
        mWeapon1 = row;
        mStep = SecondaryWeapon;
        break;
    case SecondaryWeapon:
        if(row != mWeapon1)
        {
            mWeapon2 = row;
            mStep = TertiaryWeapon;
        }
        break;
    case TertiaryWeapon:
        if(row != mWeapon1 && row != mWeapon2)
        {
            mWeapon3 = row;
            mStep = Done;
        }
        break;
    }
    if(mStep == Done)
        sendLoadout();
    return true;
}

void LoadoutHelper::sendLoadout()
{
    if(GameConnection* const server = connectedServer())
    {
        array<uint32_t> loadout;
        // Rows become server values here: module rows 0 and 1 send 1 and 0, while a weapon row
        // sends its own row number.
        for(uint32_t value : {modules[mModule1].value, modules[mModule2].value, weapons[mWeapon1].value,
                              weapons[mWeapon2].value, weapons[mWeapon3].value})
            loadout.push_back(value);
        server->call(&GameConnection::rpc_c2sRequestLoadout, loadout);
    }
    // The menu closes whether or not a server received the loadout.
    mSetPlayMode();
}

bool LoadoutHelper::isChosen(uint32_t row) const
{
    switch(mStep)
    {
    case SecondaryModule:
        return row == mModule1;
    case SecondaryWeapon:
        return row == mWeapon1;
    case TertiaryWeapon:
        return row == mWeapon1 || row == mWeapon2;
    default:
        return false;
    }
}

void LoadoutHelper::idle(unsigned ms)
{
    if(mIdleTimer.update(ms))
        mSetPlayMode();
}

void LoadoutHelper::render()
{
    // Once the loadout is done, nothing is drawn.
    if(mStep >= Done)
        return;
    UIGlobals& ui = UIGlobals::get();
    const int x = ui.horizontalMargin;
    int y = menu_top;
    ui.C.colorf(0.8f, 1, 0.8f, 1);
    UserInterface::drawString(x, y, line_size, titles[mStep]);
    const LoadoutRow* const list = listOf(mStep);
    for(uint32_t row = 0; row < row_count; row++)
    {
        y += line_step;
        // Rows taken earlier in this loadout are drawn darker.
        const Color colour = isChosen(row) ? Color(0.3f, 0.7f, 0.3f) : Color(0.1f, 1, 0.1f);
        ui.C.color(colour, 1);
        renderGamepadButton(float(x), float(y), list[row].button, uint8_t(list[row].key));
        // The glyph leaves the colour white.
        ui.C.color(colour, 1);
        UserInterface::drawStringf(x + text_indent, y, line_size, "- %s", list[row].text);
    }
}

} // namespace orvane

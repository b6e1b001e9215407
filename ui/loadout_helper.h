#pragma once
// LoadoutHelper: the in-game menu in which the player picks a loadout, two
// modules and then three weapons, by key or pad button. The fifth choice
// sends the loadout to the server and closes the menu; 3500 ms without a
// valid choice close it with nothing sent. The in-game screen owns one: it
// shows it, hands it keys and buttons while it is open, ticks it and draws
// it; closing returns the in-game screen to play. Main thread only.

#include "game/timer.h"

#include <cstdint>
#include <functional>

namespace orvane
{

class LoadoutHelper
{
public:
    static constexpr uint32_t idle_ms = 3500;

    // setPlayMode closes the menu (the in-game screen back in play).
    explicit LoadoutHelper(std::function<void()> setPlayMode);

    // Opens at the first choice, drawn in the pad layout when gamepad.
    void show(bool gamepad);
    // A keyboard key, matched against the rows' key characters; true when
    // it was used (also for closing the menu: Escape, Backspace).
    bool processKey(unsigned key);
    // A pad button, matched against the rows' buttons; the right stick
    // closes the menu.
    bool processButton(unsigned button);
    void idle(unsigned ms);
    void render();

private:
    // The row of the current list whose key (or button) is code; row_count
    // for none.
    uint32_t findRow(unsigned code, bool button) const;
    // Takes row as the current step's choice; false for no row.
    bool choose(uint32_t row);
    // Sends the five choices while connected and closes the menu.
    void sendLoadout();
    // Whether row of the current list was chosen already for this loadout.
    bool isChosen(uint32_t row) const;

    std::function<void()> mSetPlayMode;
    bool mGamepad = false;
    // Rows of the lists, not the values sent.
    uint32_t mModule1 = 0;
    uint32_t mModule2 = 0;
    uint32_t mWeapon1 = 0;
    uint32_t mWeapon2 = 0;
    uint32_t mWeapon3 = 0;
    // The choice that comes next: the two modules, the three weapons, then
    // done.
    uint32_t mStep = 0;
    Timer mIdleTimer;
};

} // namespace orvane

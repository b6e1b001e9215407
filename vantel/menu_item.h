#pragma once
// MenuItem: one row of a menu: its text and the number the menu's
// selection handler receives. Lives below the screens so that the game type
// can add rows to the in-game menu.

#include "core/string.h"

#include <cstdint>

namespace orvane
{

struct MenuItem
{
    MenuItem() = default;
    MenuItem(const char* text_, uint32_t index_) : text(text_), index(index_) {}

    string text;
    // What processSelection receives.
    uint32_t index = 0;
};

} // namespace orvane

#pragma once
// The key codes and modifier masks that reach the screens: SDL's values, named
// here so that nothing above the platform layer includes SDL. Printable keys
// are their (lower-case) ASCII codes; other keys have bit 30 set.

#include <cstdint>

namespace orvane
{

constexpr uint32_t key_backspace = 8;
constexpr uint32_t key_tab = 9;
constexpr uint32_t key_return = 13;
constexpr uint32_t key_escape = 27;
constexpr uint32_t key_space = 32;
constexpr uint32_t key_delete = 127;

constexpr uint32_t key_f1 = 0x4000003A;
constexpr uint32_t key_f2 = 0x4000003B;
constexpr uint32_t key_f5 = 0x4000003E;
constexpr uint32_t key_home = 0x4000004A;
constexpr uint32_t key_page_up = 0x4000004B;
constexpr uint32_t key_page_down = 0x4000004E;
constexpr uint32_t key_right = 0x4000004F;
constexpr uint32_t key_left = 0x40000050;
constexpr uint32_t key_down = 0x40000051;
constexpr uint32_t key_up = 0x40000052;
constexpr uint32_t key_keypad_1 = 0x40000059;

constexpr uint32_t key_left_ctrl = 0x400000E0;
constexpr uint32_t key_left_shift = 0x400000E1;
constexpr uint32_t key_left_alt = 0x400000E2;
constexpr uint32_t key_right_ctrl = 0x400000E4;
constexpr uint32_t key_right_shift = 0x400000E5;
constexpr uint32_t key_right_alt = 0x400000E6;

// Letters only: a-z become A-Z; every other code (F2, the keypad, the
// pad buttons) passes unchanged.
constexpr uint32_t upperCaseLetter(uint32_t code)
{
    return code >= 'a' && code <= 'z' ? code - ('a' - 'A') : code;
}

// Modifier masks: left or right key held.
constexpr uint32_t modifier_shift = 0x0003;
constexpr uint32_t modifier_ctrl = 0x00C0;
constexpr uint32_t modifier_alt = 0x0300;

// The modifier keys as onModifierKeyDown and onModifierKeyUp name them.
enum ModifierKey : uint32_t
{
    ModifierShift = 0,
    ModifierCtrl = 1,
    ModifierAlt = 2,
};

} // namespace orvane

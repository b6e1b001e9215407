#pragma once
// Four-character codes: model-file tags ('LINE', 'GRUP', ...) and the field
// codes that name the animatable members of model nodes ('pPOS', 'fRAD',
// ...). The first character is the most significant byte; for a field code
// it also gives the value type: b bool, c ColorI, f float, i int, p vec2,
// u unsigned char.

#include <cstdint>

namespace orvane
{

constexpr uint32_t four_cc(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 |
           uint32_t(uint8_t(code[3]));
}

static_assert(four_cc("LINE") == 0x4c494e45);

// The four characters of a code, for log lines; any that isn't printable
// shows as '?'.
struct four_cc_text
{
    explicit four_cc_text(uint32_t code)
    {
        for(int i = 0; i < 4; i++)
        {
            const char c = char(code >> (24 - 8 * i));
            chars[i] = c >= 0x20 && c < 0x7f ? c : '?';
        }
        chars[4] = 0;
    }
    char chars[5];
};

} // namespace orvane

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

} // namespace orvane

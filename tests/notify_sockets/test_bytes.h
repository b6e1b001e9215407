#pragma once
// Byte strings for the socket tests, and test vectors spelled in hex.

#include <cstdint>
#include <string>
#include <vector>

namespace test_bytes
{

using bytes = std::vector<uint8_t>;

// Two hex digits per byte; a trailing odd digit is ignored.
inline bytes from_hex(const std::string& hex)
{
    bytes out;
    for(size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

} // namespace test_bytes

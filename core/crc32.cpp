/*
 * Table-driven CRC-32: each byte costs one lookup into a 256-entry table, built once from the
 * reflected polynomial.
 */
#include "core/crc32.h"

#include <array>

namespace orvane
{

namespace
{
using crc_table = std::array<uint32_t, 256>;

crc_table make_crc_table()
{
    crc_table table{};
    for(uint32_t index = 0; index < 256; index++)
    {
        uint32_t crc = index;
        for(int bit = 0; bit < 8; bit++)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        table[index] = crc;
    }
    return table;
}
} // namespace

// A length of 0 returns start unchanged, so a CRC can be carried across several calls.
uint32_t buffer_calculate_crc(const void* bytes, uint32_t length, uint32_t start)
{
    // Built on first use; the initialisation of a local static is thread-safe.
    static const crc_table table = make_crc_table();
    const uint8_t* data = static_cast<const uint8_t*>(bytes);
    uint32_t crc = start;
    for(uint32_t index = 0; index < length; index++)
        crc = table[(crc ^ data[index]) & 0xFF] ^ (crc >> 8);
    return crc;
}

} // namespace orvane

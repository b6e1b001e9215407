#pragma once
// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320), continued from the
// caller's start value and with no final inversion: from 0xFFFFFFFF the result
// is the ones' complement of the usual CRC-32 ("abc" gives 0xCADBBE3D).

#include <cstdint>

namespace orvane
{

uint32_t buffer_calculate_crc(const void* bytes, uint32_t length, uint32_t start);

} // namespace orvane

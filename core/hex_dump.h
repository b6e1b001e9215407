#pragma once
// Bytes as text for log lines.

#include "core/byte_buffer.h"

#include <cstdint>

namespace orvane
{

// A new buffer of 2 × length + 1 bytes: the bytes as lowercase hexadecimal
// digits, high nibble first, and a terminating zero.
ref_ptr<byte_buffer> buffer_encode_base_16(const void* bytes, uint32_t length);

} // namespace orvane

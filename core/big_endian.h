#pragma once
// Big-endian (most significant byte first) integers in byte buffers: the
// layout of the hash inputs of the key exchange and the client puzzles. The
// buffers need not be aligned.

#include "core/byte_order.h"

#include <cstdint>
#include <cstring>

namespace orvane
{

// Converts a host-order value to big-endian order in place.
template<byte_order_scalar T>
inline void host_to_big_endian(T& value)
{
    big_endian_to_host(value); // the same byte reversal, or nothing
}

// Writes 4 bytes to out.
inline void write_uint32_to_buffer(uint32_t value, uint8_t* out)
{
    host_to_big_endian(value);
    std::memcpy(out, &value, sizeof value);
}

// Writes 8 bytes to out: the high 32 bits, then the low 32 bits.
inline void write_uint64_to_buffer(uint64_t value, uint8_t* out)
{
    write_uint32_to_buffer(uint32_t(value >> 32), out);
    write_uint32_to_buffer(uint32_t(value), out + 4);
}

// Reads 4 bytes.
inline uint32_t read_uint32_from_buffer(const uint8_t* bytes)
{
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    big_endian_to_host(value);
    return value;
}

// The same reading as read_uint32_from_buffer.
inline uint32_t buffer_to_uint32(const uint8_t* bytes)
{
    return read_uint32_from_buffer(bytes);
}

} // namespace orvane

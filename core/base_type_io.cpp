/*
 * Writes and reads the basic value types on a bit_stream: fixed-width integers as bit fields,
 * floats by their 32-bit pattern, 64-bit values as two 32-bit halves, ranged integers as offsets
 * from their minimum, strings through the stream's C-string calls, and byte buffers as a 32-bit
 * size followed by the bytes. Fixed-width reads go through read_exact_bits, and malformed input is
 * rejected through fail_read, which flags the stream and logs the bit position. Readers that
 * return false leave their target as it was.
 */
#include "core/base_type_io.h"

#include "core/log.h"

#include <bit>

namespace orvane
{

// Marks the stream as failed and logs where it failed; it returns false so that a reader can end
// with return fail_read(...).
bool fail_read(bit_stream& stream, const char* reason)
{
    stream.raise_error();
    ORVANE_LOG("value_codec", "rejected a read at bit %u: %s", stream.get_bit_position(), reason);
    return false;
}

// Reads bit_count bits into value; on failure value keeps what it held.
bool read_exact_bits(bit_stream& stream, uint32_t bit_count, uint32_t& value)
{
    // With the bits at hand the read cannot run short. Otherwise the stream
    // asks more() for them, and only a flag that is still clear afterwards
    // shows that they came.
    const bool at_hand = stream.get_bit_space_available() >= bit_count;
    const uint32_t received = stream.read_integer(bit_count);
    if(!at_hand && stream.was_error_detected())
        return false;
    value = received;
    return true;
}

namespace
{
// True only when the stream reports that all bit_count bits were written.
bool write_bits(bit_stream& stream, uint32_t value, uint32_t bit_count)
{
    return stream.write_integer(value, bit_count) == bit_count;
}

template <typename T>
bool read_bits(bit_stream& stream, T& value, uint32_t bit_count)
{
    uint32_t received;
    if(!read_exact_bits(stream, bit_count, received))
        return false;
    // Each caller passes a bit count that makes the value fit T, for example 8 bits for unsigned
    // char; for int, the pattern 0xFFFFFFFF becomes -1.
    value = T(received);
    return true;
}
} // namespace

bool write(bit_stream& stream, const bool& value)
{
    stream.write_bool(value);
    return true;
}

bool read(bit_stream& stream, bool& value)
{
    value = stream.read_bool();
    return true;
}

bool write(bit_stream& stream, const unsigned char& value)
{
    return write_bits(stream, value, 8);
}

bool read(bit_stream& stream, unsigned char& value)
{
    return read_bits(stream, value, 8);
}

bool write(bit_stream& stream, const unsigned short& value)
{
    return write_bits(stream, value, 16);
}

bool read(bit_stream& stream, unsigned short& value)
{
    return read_bits(stream, value, 16);
}

bool write(bit_stream& stream, const int& value)
{
    // Sent as its 32-bit two's-complement pattern, so -1 goes out as 0xFFFFFFFF.
    return write_bits(stream, uint32_t(value), 32);
}

bool read(bit_stream& stream, int& value)
{
    return read_bits(stream, value, 32);
}

bool write(bit_stream& stream, const unsigned int& value)
{
    return write_bits(stream, value, 32);
}

bool read(bit_stream& stream, unsigned int& value)
{
    return read_bits(stream, value, 32);
}

bool write(bit_stream& stream, const float& value)
{
    // The raw bit pattern is sent, so NaN, infinities and negative zero come back unchanged.
    return write_bits(stream, std::bit_cast<uint32_t>(value), 32);
}

bool read(bit_stream& stream, float& value)
{
    uint32_t pattern;
    if(!read_exact_bits(stream, 32, pattern))
        return false;
    value = std::bit_cast<float>(pattern);
    return true;
}

// The low word first, so the 64 bits are little-endian like every integer.
bool write(bit_stream& stream, const unsigned long long& value)
{
    return write_bits(stream, uint32_t(value), 32) && write_bits(stream, uint32_t(value >> 32), 32);
}

bool read(bit_stream& stream, unsigned long long& value)
{
    uint32_t low;
    uint32_t high;
    if(!read_exact_bits(stream, 32, low) || !read_exact_bits(stream, 32, high))
        return false;
    value = uint64_t(high) << 32 | low;
    return true;
}

// The unsigned long codec below forwards to the 64-bit one, which relies on the two types having
// the same width.
static_assert(sizeof(unsigned long) == sizeof(unsigned long long), "uint64_t takes the 64-bit codec");

bool write(bit_stream& stream, const unsigned long& value)
{
    return write(stream, static_cast<unsigned long long>(value));
}

bool read(bit_stream& stream, unsigned long& value)
{
    unsigned long long received;
    if(!read(stream, received))
        return false;
    value = received;
    return true;
}

namespace codec_detail
{
bool write_int_ranged(bit_stream& stream, int value, int range_min, int range_max)
{
    // Computed in 64 bits so that wide ranges do not overflow int; for example, -5..10 gives a
    // span of 15.
    const uint32_t span = uint32_t(int64_t(range_max) - range_min);
    const bool in_range = value >= range_min && value <= range_max;
    if(!in_range)
    {
        ORVANE_LOG("value_codec", "ranged value %d outside %d..%d sent as the nearest bound", value,
                   range_min, range_max);
        // An out-of-range value is still written, clamped, and the false result tells the caller;
        // for example, 12 in -5..10 goes out as 10, that is, offset 15.
        value = value < range_min ? range_min : range_max;
    }
    stream.write_ranged_uint32(uint32_t(int64_t(value) - range_min), 0, span + 1);
    return in_range;
}

bool read_int_ranged(bit_stream& stream, int& value, int range_min, int range_max)
{
    const uint32_t span = uint32_t(int64_t(range_max) - range_min);
    const uint32_t received = stream.read_ranged_uint32(0, span + 1);
    // write_int_ranged never produces an offset above span, so one here marks malformed input.
    if(received > span)
        return fail_read(stream, "ranged integer above its maximum");
    value = int(int64_t(range_min) + received);
    return true;
}
} // namespace codec_detail

namespace
{
constexpr uint32_t max_string_write_size = 255;
} // namespace

bool write(bit_stream& stream, const string& value)
{
    stream.write_c_str(value.c_str(), max_string_write_size);
    return true;
}

bool read(bit_stream& stream, string& value)
{
    // One byte beyond the longest string, for its terminator.
    char text[max_string_write_size + 1];
    stream.read_c_str(text, max_string_write_size);
    value.set(text);
    return true;
}

bool write(bit_stream& stream, const ref_ptr<byte_buffer>& value)
{
    core_assert(value.is_valid());
    const uint32_t size = value->get_buffer_size();
    // The size goes first as a 32-bit integer so that the reader knows how many bytes follow.
    return write(stream, size) && stream.write_bytes(value->get_buffer(), size) == size;
}

bool read(bit_stream& stream, ref_ptr<byte_buffer>& value)
{
    uint32_t size;
    if(!read(stream, size))
        return false;
    // The size comes from outside: no buffer is made for bytes that the
    // stream cannot hold.
    if(uint64_t(size) * 8 > stream.get_bit_space_available())
        return fail_read(stream, "byte buffer larger than the rest of the stream");
    // value is replaced only after every byte has arrived; on a short read it keeps its old
    // buffer.
    ref_ptr<byte_buffer> received = new(__FILE__, __LINE__) byte_buffer(size);
    if(stream.read_bytes(received->get_buffer(), size) != size)
        return false;
    value = received;
    return true;
}

bool write(bit_stream& stream, const vec2& value)
{
    // Sends x and then y, each as a float bit pattern; read takes them in the same order.
    write(stream, value.x);
    write(stream, value.y);
    return true;
}

bool read(bit_stream& stream, vec2& value)
{
    read(stream, value.x);
    read(stream, value.y);
    return true;
}

} // namespace orvane

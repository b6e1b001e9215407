#include "core/bit_stream.h"

#include "core/core_assert.h"
#include "core/ranged_values.h"

#include <cstring>

namespace orvane
{

namespace
{
// The most bytes a 32-bit count of bits can address.
constexpr uint32_t max_stream_bytes = 0x1FFFFFFF;
// Byte transfers move at most this many bytes per bit transfer, so the bit
// count never overflows.
constexpr uint32_t byte_chunk = 1u << 28;

// Width of a ranged field, by the shared bit-width rule: up to 33 bits, since
// a count just below 2^32 rounds up to 2^32 in that rule. A range of all 2^32
// values has no 32-bit count and takes 32 bits.
uint32_t ranged_width(uint32_t range_start, uint32_t range_end)
{
    const uint32_t span = range_end - range_start;
    return span == 0xFFFFFFFF ? 32 : get_next_binary_log(span + 1);
}

// The largest value of a field of bit_count bits, 1..32.
uint32_t field_max(uint32_t bit_count)
{
    return bit_count == 32 ? 0xFFFFFFFF : (1u << bit_count) - 1;
}

// Truncates toward zero into 0..field_maximum. Negative values and NaN give 0
// and values at or above the maximum give the maximum, so the low bits of an
// out-of-range value never wrap into the field.
uint32_t to_field(double scaled, uint32_t field_maximum)
{
    if(!(scaled > 0))
        return 0;
    if(scaled >= double(field_maximum))
        return field_maximum;
    return uint32_t(scaled);
}

// Loads the bytes a field covers (1..5) into the low bytes of a 64-bit
// little-endian window.
uint64_t load_window(const uint8_t* at, uint32_t covered)
{
    uint64_t window = 0;
    for(uint32_t index = 0; index < covered; index++)
        window |= uint64_t(at[index]) << (8 * index);
    return window;
}

void store_window(uint8_t* at, uint32_t covered, uint64_t window)
{
    for(uint32_t index = 0; index < covered; index++)
        at[index] = uint8_t(window >> (8 * index));
}
} // namespace

void copy_bits(uint8_t* destination, uint32_t destination_bit, const uint8_t* source,
               uint32_t source_bit, uint32_t bit_count)
{
    while(bit_count)
    {
        const uint32_t destination_shift = destination_bit & 7;
        const uint32_t source_shift = source_bit & 7;
        if(destination_shift == 0 && source_shift == 0 && bit_count >= 8)
        {
            const uint32_t bytes = bit_count >> 3;
            memcpy(destination + (destination_bit >> 3), source + (source_bit >> 3), bytes);
            destination_bit += bytes * 8;
            source_bit += bytes * 8;
            bit_count -= bytes * 8;
            continue;
        }
        // Fill the rest of one destination byte; its source bits may straddle
        // two source bytes, and the second is touched only when they do.
        uint32_t step = 8 - destination_shift;
        if(step > bit_count)
            step = bit_count;
        const uint8_t* from = source + (source_bit >> 3);
        uint32_t bits = uint32_t(from[0]) >> source_shift;
        if(source_shift + step > 8)
            bits |= uint32_t(from[1]) << (8 - source_shift);
        const uint32_t mask = ((1u << step) - 1) << destination_shift;
        uint8_t& to = destination[destination_bit >> 3];
        to = uint8_t((to & ~mask) | ((bits << destination_shift) & mask));
        destination_bit += step;
        source_bit += step;
        bit_count -= step;
    }
}

bit_stream::bit_stream(uint8_t* bytes, uint32_t byte_size)
    : _buffer(bytes), _bit_position(0), _bit_size(0), _error(false), _connection(nullptr)
{
    set_stream_byte_size(byte_size);
}

bool bit_stream::is_full() const
{
    return _bit_position >= _bit_size;
}

uint32_t bit_stream::get_next_byte_position() const
{
    return uint32_t((uint64_t(_bit_position) + 7) >> 3);
}

uint32_t bit_stream::get_byte_position() const
{
    return _bit_position >> 3;
}

void bit_stream::set_byte_position(uint32_t byte_position)
{
    _bit_position = byte_position << 3;
}

uint32_t bit_stream::get_stream_byte_size() const
{
    return uint32_t((uint64_t(_bit_size) + 7) >> 3);
}

bool bit_stream::more(uint32_t)
{
    return false;
}

void bit_stream::set_buffer(uint8_t* bytes, uint32_t bit_position, uint32_t bit_size)
{
    _buffer = bytes;
    _bit_position = bit_position;
    _bit_size = bit_size;
    _error = false;
}

void bit_stream::set_stream_byte_size(uint32_t byte_size)
{
    core_assert(byte_size <= max_stream_bytes);
    _bit_size = byte_size * 8;
}

uint32_t bit_stream::get_bit_space_available() const
{
    return _bit_position < _bit_size ? _bit_size - _bit_position : 0;
}

void bit_stream::advance_to_next_byte()
{
    _bit_position = (_bit_position + 7) & ~7u;
}

void bit_stream::zero_to_byte_boundary()
{
    const uint32_t rest = (8 - (_bit_position & 7)) & 7;
    if(rest)
        write_integer(0, rest);
}

void bit_stream::restore_checkpoint(const checkpoint& saved)
{
    _bit_position = saved.bit_position;
    _error = saved.error;
}

bool bit_stream::find_room(uint32_t bits_needed)
{
    if(get_bit_space_available() > 0)
        return true;
    // A derived stream that claims to have added room but did not is treated
    // as having added none, so a transfer can never spin.
    if(more(bits_needed) && get_bit_space_available() > 0)
        return true;
    _error = true;
    return false;
}

uint32_t bit_stream::write_bits(const uint8_t* source, uint32_t bit_count)
{
    uint32_t moved = 0;
    while(moved < bit_count && find_room(bit_count - moved))
    {
        const uint32_t space = get_bit_space_available();
        const uint32_t step = space < bit_count - moved ? space : bit_count - moved;
        copy_bits(_buffer, _bit_position, source, moved, step);
        _bit_position += step;
        moved += step;
    }
    return moved;
}

uint32_t bit_stream::read_bits(uint8_t* destination, uint32_t bit_count)
{
    uint32_t moved = 0;
    while(moved < bit_count && find_room(bit_count - moved))
    {
        const uint32_t space = get_bit_space_available();
        const uint32_t step = space < bit_count - moved ? space : bit_count - moved;
        copy_bits(destination, moved, _buffer, _bit_position, step);
        _bit_position += step;
        moved += step;
    }
    return moved;
}

uint32_t bit_stream::write_integer(uint32_t value, uint32_t bit_count)
{
    core_assert(bit_count <= 32);
    if(bit_count == 0)
        return 0;
    // The common case, the whole field fits: merge it into the bytes it
    // covers. Members are read into locals first, since every byte store may
    // alias them.
    const uint32_t position = _bit_position;
    if(bit_count <= get_bit_space_available())
    {
        uint8_t* const at = _buffer + (position >> 3);
        const uint32_t shift = position & 7;
        const uint32_t covered = (shift + bit_count + 7) >> 3;
        uint64_t window = load_window(at, covered);
        const uint64_t mask = ((uint64_t(1) << bit_count) - 1) << shift;
        window = (window & ~mask) | ((uint64_t(value) << shift) & mask);
        store_window(at, covered, window);
        _bit_position = position + bit_count;
        return bit_count;
    }
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    return write_bits(bytes, bit_count);
}

uint32_t bit_stream::read_integer(uint32_t bit_count)
{
    core_assert(bit_count <= 32);
    if(bit_count == 0)
        return 0;
    const uint32_t position = _bit_position;
    if(bit_count <= get_bit_space_available())
    {
        const uint32_t shift = position & 7;
        const uint32_t covered = (shift + bit_count + 7) >> 3;
        const uint64_t window = load_window(_buffer + (position >> 3), covered);
        _bit_position = position + bit_count;
        return uint32_t((window >> shift) & ((uint64_t(1) << bit_count) - 1));
    }
    uint8_t bytes[4] = {0, 0, 0, 0};
    read_bits(bytes, bit_count);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
           uint32_t(bytes[3]) << 24;
}

bool bit_stream::write_bool(bool value)
{
    write_integer(value ? 1 : 0, 1);
    return value;
}

bool bit_stream::read_bool()
{
    return read_integer(1) != 0;
}

uint32_t bit_stream::write_bytes(const void* data, uint32_t count)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    while(done < count)
    {
        const uint32_t chunk = count - done < byte_chunk ? count - done : byte_chunk;
        const uint32_t moved = write_bits(bytes + done, chunk * 8);
        done += moved / 8;
        if(moved < chunk * 8)
            break;
    }
    return done;
}

uint32_t bit_stream::read_bytes(void* data, uint32_t count)
{
    uint8_t* bytes = static_cast<uint8_t*>(data);
    uint32_t done = 0;
    while(done < count)
    {
        const uint32_t chunk = count - done < byte_chunk ? count - done : byte_chunk;
        const uint32_t moved = read_bits(bytes + done, chunk * 8);
        done += moved / 8;
        if(moved < chunk * 8)
            break;
    }
    return done;
}

uint32_t bit_stream::write_ranged_uint32(uint32_t value, uint32_t range_start, uint32_t range_end)
{
    core_assert(range_end >= range_start);
    core_assert(value >= range_start && value <= range_end);
    const uint32_t width = ranged_width(range_start, range_end);
    if(width <= 32)
        return write_integer(value - range_start, width);
    // The 33rd bit of a 32-bit difference is always 0.
    const uint32_t written = write_integer(value - range_start, 32);
    return written < 32 ? written : written + write_integer(0, width - 32);
}

uint32_t bit_stream::read_ranged_uint32(uint32_t range_start, uint32_t range_end)
{
    core_assert(range_end >= range_start);
    const uint32_t width = ranged_width(range_start, range_end);
    const uint32_t value = read_integer(width <= 32 ? width : 32);
    if(width > 32)
        read_integer(width - 32);
    return range_start + value;
}

uint32_t bit_stream::write_c_str(const char* text, uint32_t max_length)
{
    const uint32_t length = text ? uint32_t(strnlen(text, max_length)) : 0;
    write_ranged_uint32(length, 0, max_length);
    return length ? write_bytes(text, length) : 0;
}

uint32_t bit_stream::read_c_str(char* buffer, uint32_t max_length)
{
    const uint32_t length = read_ranged_uint32(0, max_length);
    if(length > max_length)
    {
        raise_error();
        buffer[0] = 0;
        return 0;
    }
    const uint32_t read = read_bytes(buffer, length);
    buffer[read] = 0;
    return read;
}

uint32_t bit_stream::write_unit_float(float value, uint32_t bit_count)
{
    core_assert(bit_count >= 1 && bit_count <= 32);
    const uint32_t maximum = field_max(bit_count);
    const float product = value * float(maximum);
    return write_integer(to_field(product, maximum), bit_count);
}

float bit_stream::read_unit_float(uint32_t bit_count)
{
    core_assert(bit_count >= 1 && bit_count <= 32);
    return float(read_integer(bit_count)) / float(field_max(bit_count));
}

uint32_t bit_stream::write_signed_unit_float(float value, uint32_t bit_count)
{
    core_assert(bit_count >= 1 && bit_count <= 32);
    const uint32_t maximum = field_max(bit_count);
    const float shifted = value + 1.0f;
    return write_integer(to_field(double(shifted) * 0.5 * double(maximum), maximum), bit_count);
}

float bit_stream::read_signed_unit_float(uint32_t bit_count)
{
    core_assert(bit_count >= 1 && bit_count <= 32);
    return float(read_integer(bit_count)) / float(field_max(bit_count)) * 2.0f - 1.0f;
}

} // namespace orvane

/*
 * Encodes values whose wire form depends on the stream's connection: interned strings go through
 * the connection's string table when it has one, positions and velocities shrink to small ranged
 * integers, and replicated-object pointers become replicant indices. Each read mirrors its write
 * bit for bit, and a read that meets a value beyond its bound fails through fail_read instead of
 * producing it. The anonymous helpers pick the form per call from the connection, so both ends
 * must have the same setting.
 */
#include "core/net_type_io.h"

#include "core/context.h"
#include "core/scalar_math.h"

namespace orvane
{

namespace
{
// The compression window: offsets from the compression point of −750..750
// horizontally and −600..600 vertically, shifted to 0..1500 and 0..1200.
constexpr uint32_t window_width = 1500;
constexpr uint32_t window_height = 1200;
constexpr float window_shift_x = 750.0f;
constexpr float window_shift_y = 600.0f;

constexpr uint32_t direction_bits = 10;
// atan2 gives radians; the wire carries turns in −0.5..0.5.
constexpr float turns_per_radian = 0.15915494f;
constexpr float radians_per_turn = 6.2831855f;

constexpr uint32_t replicant_index_bits = 10;

// The plain-text fallback cuts longer strings; read's buffer keeps one more byte for the
// terminator.
constexpr uint32_t max_indexed_string_write_size = 127;

// Null when there is no connection or it has no table, which sends the string codecs to plain
// text.
codec_connection* string_table_connection(const bit_stream& stream)
{
    codec_connection* const connection = stream.get_connection();
    return connection && connection->has_string_table() ? connection : nullptr;
}

bool compressing_points(const bit_stream& stream)
{
    const codec_connection* const connection = stream.get_connection();
    return connection && connection->compressing_points();
}
} // namespace

bool write(bit_stream& stream, const indexed_string& value)
{
    if(codec_connection* const connection = string_table_connection(stream))
        connection->write_indexed_string(stream, value);
    else
        stream.write_c_str(value.c_str(), max_indexed_string_write_size);
    return true;
}

bool read(bit_stream& stream, indexed_string& value)
{
    if(codec_connection* const connection = string_table_connection(stream))
        return connection->read_indexed_string(stream, value);
    // Plain text has no table to intern into, so the current context's table takes it.
    context* const current = context::get_current();
    core_assert(current);
    char text[max_indexed_string_write_size + 1];
    const uint32_t length = stream.read_c_str(text, max_indexed_string_write_size);
    value = indexed_string(current->get_string_table(), text, length);
    return true;
}

bool write(bit_stream& stream, const compressed_point& value)
{
    const vec2 position = value;
    if(!compressing_points(stream))
        return write(stream, position);
    // For an offset of (−10.5, 20), a is 739.5 and b is 620, sent as 739 and 620 and read back as
    // (−11, 20): truncation toward zero moves negative fractional offsets by up to one unit.
    const vec2 offset = position - stream.get_connection()->get_compression_point();
    // The shift is done in two single-precision steps, as both ends expect.
    const float a = (offset.x + 600.0f) + 150.0f;
    const float b = (offset.y + 450.0f) + 150.0f;
    // Tested before any conversion: a truncates into 0..1500 exactly when
    // −1 < a < 1501, and huge or NaN offsets fail the test and go as floats.
    const bool inside = a > -1.0f && a < float(window_width + 1) && b > -1.0f && b < float(window_height + 1);
    // write_bool hands back the bit it wrote, so a point outside the window goes as floats after
    // its 0 bit.
    if(!stream.write_bool(inside))
        return write(stream, position);
    stream.write_ranged_uint32(uint32_t(int32_t(a)), 0, window_width);
    stream.write_ranged_uint32(uint32_t(int32_t(b)), 0, window_height);
    return true;
}

bool read(bit_stream& stream, compressed_point& value)
{
    vec2 position = value;
    if(!compressing_points(stream) || !stream.read_bool())
    {
        read(stream, position);
        value = compressed_point(position);
        return true;
    }
    const uint32_t a = stream.read_ranged_uint32(0, window_width);
    const uint32_t b = stream.read_ranged_uint32(0, window_height);
    // Eleven bits can carry up to 2047, so values above either bound can arrive; they are refused
    // rather than placed outside the window.
    if(a > window_width || b > window_height)
        return fail_read(stream, "compressed point outside its window");
    const vec2 offset(float(a) - window_shift_x, float(b) - window_shift_y);
    value = compressed_point(stream.get_connection()->get_compression_point() + offset);
    return true;
}

namespace codec_detail
{
bool write_compressed_velocity(bit_stream& stream, const vec2& velocity, uint32_t max_magnitude)
{
    const float length = velocity.len();
    // Compared as floats before any conversion: a NaN length goes as zero and
    // an infinite one as floats.
    if(stream.write_bool(!(length >= 1.0f)))
        return true;
    // In double, max_magnitude + 1 is exact for every uint32_t, so any smaller length truncates
    // into 0..max_magnitude.
    if(stream.write_bool(double(length) >= double(max_magnitude) + 1.0))
        return write(stream, velocity);
    // For (3, 4) with max_magnitude 100: length 5, direction atan2(4, 3) ≈ 0.927 rad ≈ 0.148 turns
    // in 10 bits, then 5 in 0..100.
    stream.write_signed_unit_float(mAtan(velocity.y, velocity.x) * turns_per_radian, direction_bits);
    stream.write_ranged_uint32(uint32_t(length), 0, max_magnitude);
    return true;
}

bool read_compressed_velocity(bit_stream& stream, vec2& velocity, uint32_t max_magnitude)
{
    if(stream.read_bool())
    {
        velocity = vec2(0, 0);
        return true;
    }
    if(stream.read_bool())
        return read(stream, velocity);
    // Back to radians; the direction is only as fine as the 10-bit unit float.
    const float angle = stream.read_signed_unit_float(direction_bits) * radians_per_turn;
    const uint32_t magnitude = stream.read_ranged_uint32(0, max_magnitude);
    if(magnitude > max_magnitude)
        return fail_read(stream, "compressed velocity above its maximum");
    // Rebuilt from the truncated length, so the result is never longer than the written vector,
    // apart from the direction's rounding.
    velocity = vec2(mCos(angle) * float(magnitude), mSin(angle) * float(magnitude));
    return true;
}

bool write_replicant_reference(bit_stream& stream, net_object* object)
{
    if(!object)
    {
        stream.write_bool(false);
        return true;
    }
    codec_connection* const connection = stream.get_connection();
    // Without a connection no index exists, so the object goes as one the peer lacks.
    const uint32_t index = connection ? connection->get_replicant_index(object) : codec_connection::no_replicant_index;
    // An object the peer does not have yet goes as null this time.
    if(!stream.write_bool(index != codec_connection::no_replicant_index))
        return false;
    stream.write_integer(index, replicant_index_bits);
    return true;
}

bool read_replicant_reference(bit_stream& stream, net_object*& object)
{
    if(!stream.read_bool())
    {
        object = nullptr;
        return true;
    }
    uint32_t index;
    // A stream that runs out before 10 bits fails here with object untouched.
    if(!read_exact_bits(stream, replicant_index_bits, index))
        return false;
    codec_connection* const connection = stream.get_connection();
    net_object* const found = connection ? connection->resolve_replicant(index) : nullptr;
    // An index this side does not know fails rather than yielding null, which would read as a real
    // null reference.
    if(!found)
        return fail_read(stream, "replicant index names no object");
    object = found;
    return true;
}
} // namespace codec_detail

} // namespace orvane

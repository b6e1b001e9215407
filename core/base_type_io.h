#pragma once
// Value codecs for the library's own value types: the one description of how
// a remote-call argument, a replicated field or a journal value is laid out
// on a bit stream. Both ends of a connection, and the journal's writer and
// reader, run these same functions, so every width and order below is a wire
// format.
//
//   bool write(bit_stream& stream, const T& value);
//   bool read(bit_stream& stream, T& value);
//
// One pair per value type, picked by overloading. The stream's rules apply
// throughout: bits fill each byte from its least significant bit, values
// follow one another with no alignment, multi-byte values are little-endian.
//
// Results. A write returns false when its value did not all go out (or, where
// noted, could not be sent as it is). A read returns false when it failed:
// the stream's error flag is raised, the destination keeps its old value and
// the reason is logged on the "value_codec" channel. A read noted as "always
// true" does its work whatever the stream held; a stream that ran short is
// then shown only by its sticky error flag, which callers test once per
// packet or record.
//
// The codecs keep no state and allocate only what the value itself holds
// (text, buffer bytes, container elements), never more than the stream
// could carry.

#include "core/array.h"
#include "core/bit_stream.h"
#include "core/byte_buffer.h"
#include "core/core_assert.h"
#include "core/ranged_values.h"
#include "core/ref_object.h"
#include "core/string.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

// Marks a read as failed: raises the stream's error flag, logs reason (a
// fixed text) with the bit position, and returns false.
bool fail_read(bit_stream& stream, const char* reason);

// Reads bit_count bits (0..32) into value when the stream has them all;
// otherwise value is untouched and the result is false (the stream's error
// flag is then set). Exhaustion is not logged: the caller's packet check is.
bool read_exact_bits(bit_stream& stream, uint32_t bit_count, uint32_t& value);

// ---- Plain values ---------------------------------------------------------
// A scalar write is true when all its bits went out. A scalar read is true
// when all its bits came in; otherwise the destination is unchanged.

// 1 bit, 1 for true. Write: always true. Read: always true; a missing bit
// reads as false.
bool write(bit_stream& stream, const bool& value);
bool read(bit_stream& stream, bool& value);

// 8 bits.
bool write(bit_stream& stream, const unsigned char& value);
bool read(bit_stream& stream, unsigned char& value);

// 16 bits.
bool write(bit_stream& stream, const unsigned short& value);
bool read(bit_stream& stream, unsigned short& value);

// 32 bits, two's complement.
bool write(bit_stream& stream, const int& value);
bool read(bit_stream& stream, int& value);

// 32 bits.
bool write(bit_stream& stream, const unsigned int& value);
bool read(bit_stream& stream, unsigned int& value);

// 32 bits: the IEEE 754 single-precision pattern, NaNs and infinities as they are.
bool write(bit_stream& stream, const float& value);
bool read(bit_stream& stream, float& value);

// 64 bits. uint64_t is unsigned long here, a type of its own beside unsigned
// long long: both take the same 64-bit layout.
bool write(bit_stream& stream, const unsigned long long& value);
bool read(bit_stream& stream, unsigned long long& value);
bool write(bit_stream& stream, const unsigned long& value);
bool read(bit_stream& stream, unsigned long& value);

// No pointer is a value: without this a pointer (a string literal among
// them) would quietly convert to bool and go out as one bit.
template <typename T>
bool write(bit_stream& stream, const T* value) = delete;

// ---- Ranged values --------------------------------------------------------

namespace codec_detail
{
// The int_ranged layout with the bounds as arguments; see below.
bool write_int_ranged(bit_stream& stream, int value, int range_min, int range_max);
bool read_int_ranged(bit_stream& stream, int& value, int range_min, int range_max);
} // namespace codec_detail

// value − min as a ranged integer 0 .. max − min + 1, in
// get_next_binary_log(max − min + 2) bits: one value more than the range
// holds, so int_ranged<0, 7> takes 4 bits. Write: true; a value outside the
// bounds (left there by an unchecked assignment) is logged, sent as the
// nearest bound and reported false. Read: a wire value above max − min fails.
template <int range_min, int range_max>
bool write(bit_stream& stream, const int_ranged<range_min, range_max>& value)
{
    static_assert(int64_t(range_max) - range_min < int64_t(UINT32_MAX), "the wire range needs a 32-bit count");
    return codec_detail::write_int_ranged(stream, int(value), range_min, range_max);
}

template <int range_min, int range_max>
bool read(bit_stream& stream, int_ranged<range_min, range_max>& value)
{
    int received;
    if(!codec_detail::read_int_ranged(stream, received, range_min, range_max))
        return false;
    value = int_ranged<range_min, range_max>(received);
    return true;
}

// The value as a ranged integer 0 .. enum_count − 1, in
// get_next_binary_log(enum_count) bits. Write: always true. Read: a wire value
// of enum_count or more fails.
template <unsigned enum_count>
bool write(bit_stream& stream, const enumeration<enum_count>& value)
{
    stream.write_ranged_uint32(unsigned(value), 0, enum_count - 1);
    return true;
}

template <unsigned enum_count>
bool read(bit_stream& stream, enumeration<enum_count>& value)
{
    const uint32_t received = stream.read_ranged_uint32(0, enum_count - 1);
    if(received >= enum_count)
        return fail_read(stream, "enumeration value out of range");
    value = enumeration<enum_count>(received);
    return true;
}

// bit_count bits: the value clamped to 0..1, times 2^bit_count − 1 in single
// precision, truncated toward zero (NaN sends 0). Read: wire ÷ (2^bit_count −
// 1). Both always true.
template <unsigned bit_count>
bool write(bit_stream& stream, const unit_float<bit_count>& value)
{
    stream.write_unit_float(float(value), bit_count);
    return true;
}

template <unsigned bit_count>
bool read(bit_stream& stream, unit_float<bit_count>& value)
{
    value = unit_float<bit_count>(stream.read_unit_float(bit_count));
    return true;
}

// ---- Texts and buffers ----------------------------------------------------

// The length cut to 255 as 8 bits, then that many characters (the text ends
// at its first zero byte). Write: always true. Read: a new string with the
// characters that arrived replaces the value; always true.
bool write(bit_stream& stream, const string& value);
bool read(bit_stream& stream, string& value);

// The size S as a 32-bit integer, then the S bytes. The written reference
// must not be null. Write: true when everything went out. Read: fails,
// allocating nothing, when S or its bytes are not all in the stream; otherwise
// a new buffer of S bytes replaces the reference's.
bool write(bit_stream& stream, const ref_ptr<byte_buffer>& value);
bool read(bit_stream& stream, ref_ptr<byte_buffer>& value);

// ---- Compound values ------------------------------------------------------

// x, then y, each a float. Write and read: always true (a component whose
// bits ran out keeps its old value).
bool write(bit_stream& stream, const vec2& value);
bool read(bit_stream& stream, vec2& value);

// ---- Containers -----------------------------------------------------------
// A container read builds the new contents apart and replaces the
// destination's only when every element arrived: it fails, leaving the
// destination as it was, when the count is above the container's bound, an
// element's read fails or the stream runs out.

// The largest element count an array may write.
constexpr uint32_t max_array_write_size = 128;

namespace codec_detail
{
// True when the stream's error flag is up now but was not (was_set) when the
// read began: the stream ran out during it.
inline bool ran_out(const bit_stream& stream, bool was_set)
{
    return !was_set && stream.was_error_detected();
}

// Reads count elements (count already checked against the bound) and makes
// them the destination's contents. error_before is the stream's error flag
// before the container's first bit was read.
template <typename T, typename grow_policy>
bool read_elements(bit_stream& stream, array<T, grow_policy>& destination, uint32_t count, bool error_before)
{
    if(ran_out(stream, error_before))
        return false;
    array<T, grow_policy> elements;
    // Every element takes at least one bit, so the stream bounds what a
    // count can make this reserve.
    const uint32_t bits_left = stream.get_bit_space_available();
    elements.reserve(count < bits_left ? count : bits_left);
    for(uint32_t index = 0; index < count; index++)
    {
        elements.increment();
        if(!read(stream, elements.last()) || ran_out(stream, error_before))
            return false;
    }
    destination = elements;
    return true;
}

template <typename T, typename grow_policy>
bool write_elements(bit_stream& stream, const array<T, grow_policy>& source, uint32_t count)
{
    bool all_sent = true;
    for(uint32_t index = 0; index < count; index++)
        all_sent = write(stream, source[index]) && all_sent;
    return all_sent;
}
} // namespace codec_detail

// The count as a ranged integer 0..128 (8 bits), then each element. Writing
// more than 128 elements is a programming error. Write: true when every
// element's write was. Read: a count above 128 fails.
template <typename T, typename grow_policy>
bool write(bit_stream& stream, const array<T, grow_policy>& value)
{
    const uint32_t write_size = value.size();
    core_assert(write_size <= max_array_write_size);
    stream.write_ranged_uint32(write_size, 0, max_array_write_size);
    return codec_detail::write_elements(stream, value, write_size);
}

template <typename T, typename grow_policy>
bool read(bit_stream& stream, array<T, grow_policy>& value)
{
    const bool error_before = stream.was_error_detected();
    const uint32_t count = stream.read_ranged_uint32(0, max_array_write_size);
    if(count > max_array_write_size)
        return fail_read(stream, "array count above 128");
    return codec_detail::read_elements(stream, value, count, error_before);
}

// The count cut to max_count as a ranged integer 0..max_count, then that many
// elements from the first. Write: true when every element's write was. Read:
// a count above max_count fails.
template <typename T, uint32_t max_count>
bool write(bit_stream& stream, const max_sized_array<T, max_count>& value)
{
    const uint32_t count = value.size() < max_count ? value.size() : max_count;
    stream.write_ranged_uint32(count, 0, max_count);
    return codec_detail::write_elements(stream, value, count);
}

template <typename T, uint32_t max_count>
bool read(bit_stream& stream, max_sized_array<T, max_count>& value)
{
    const bool error_before = stream.was_error_detected();
    const uint32_t count = stream.read_ranged_uint32(0, max_count);
    if(count > max_count)
        return fail_read(stream, "sized array count above its maximum");
    return codec_detail::read_elements(stream, value, count, error_before);
}

// The count elements in index order, no count.
template <typename T, uint32_t count>
bool write(bit_stream& stream, const fixed_array<T, count>& value)
{
    bool all_sent = true;
    for(uint32_t index = 0; index < count; index++)
        all_sent = write(stream, value[index]) && all_sent;
    return all_sent;
}

template <typename T, uint32_t count>
bool read(bit_stream& stream, fixed_array<T, count>& value)
{
    const bool error_before = stream.was_error_detected();
    fixed_array<T, count> elements = value;
    for(uint32_t index = 0; index < count; index++)
        if(!read(stream, elements[index]) || codec_detail::ran_out(stream, error_before))
            return false;
    value = elements;
    return true;
}

} // namespace orvane

#pragma once
// Value codecs that depend on the connection a stream belongs to
// (bit_stream::get_connection, see codec_connection.h): interned strings,
// compressed positions and velocities, and weak pointers to replicated
// objects. The result rules are those of base_type_io.h.

#include "core/base_type_io.h"
#include "core/codec_connection.h"
#include "core/compressed_types.h"
#include "core/indexed_string.h"
#include "core/ref_object.h"

#include <cstdint>

namespace orvane
{

// An interned string. On a connection with a string table, the table's own
// form (a slot and, while the peer may lack it, the text). Otherwise the
// length cut to 127 as 7 bits, then that many characters; the read interns
// them in the calling thread's current engine context, which must exist.
// Write: always true. Read: always true without a table; with one, false
// when the table refuses the slot.
bool write(bit_stream& stream, const indexed_string& value);
bool read(bit_stream& stream, indexed_string& value);

// A position. While the stream's connection compresses points, one bit says
// whether the position lies in the window around the compression point:
//   1: a = trunc(dx + 750) as a ranged integer 0..1500 (11 bits), then
//      b = trunc(dy + 600) as 0..1200 (11 bits), d being the offset from the
//      compression point: 23 bits, whole units, arriving as the point plus
//      (a − 750, b − 600);
//   0: x and y as floats: 65 bits.
// Without a connection, or when it does not compress: x and y, 64 bits.
// Write: always true. Read: true; a window value above its bound fails.
bool write(bit_stream& stream, const compressed_point& value);
bool read(bit_stream& stream, compressed_point& value);

namespace codec_detail
{
bool write_compressed_velocity(bit_stream& stream, const vec2& velocity, uint32_t max_magnitude);
bool read_compressed_velocity(bit_stream& stream, vec2& velocity, uint32_t max_magnitude);
} // namespace codec_detail

// A velocity. m = its length truncated to a whole number.
//   1                      m is 0 (also for a NaN velocity): zero, 1 bit;
//   0, 1, x, y (floats)    m above max_magnitude: 66 bits;
//   0, 0, t, m             t = the direction in turns as a signed unit float
//                          of 10 bits, then m as a ranged integer
//                          0..max_magnitude.
// Write: always true. Read: true; a magnitude above the maximum fails.
template <uint32_t max_magnitude>
bool write(bit_stream& stream, const compressed_velocity<max_magnitude>& value)
{
    return codec_detail::write_compressed_velocity(stream, vec2(value), max_magnitude);
}

template <uint32_t max_magnitude>
bool read(bit_stream& stream, compressed_velocity<max_magnitude>& value)
{
    vec2 velocity = value;
    if(!codec_detail::read_compressed_velocity(stream, velocity, max_magnitude))
        return false;
    value = compressed_velocity<max_magnitude>(velocity);
    return true;
}

namespace codec_detail
{
// The replicated-object reference of the weak pointer codec below, on the
// stream's connection.
bool write_replicant_reference(bit_stream& stream, net_object* object);
// object becomes null for a null reference and the local object otherwise.
bool read_replicant_reference(bit_stream& stream, net_object*& object);
} // namespace codec_detail

// A weak pointer to a replicated object: a 0 bit for none, or a 1 bit and the
// low 10 bits of the object's replicant index on the stream's connection.
// Write: false, after a single 0 bit, when the object exists but the peer
// does not have it yet (the field stays dirty and goes again later). Read:
// fails, keeping the pointer, when the index names no object (or its bits ran
// out); an object that is not a T makes the pointer null and fails.
template <class T>
bool write(bit_stream& stream, const safe_ptr<T>& value)
{
    return codec_detail::write_replicant_reference(stream, value.get_pointer());
}

template <class T>
bool read(bit_stream& stream, safe_ptr<T>& value)
{
    net_object* object;
    if(!codec_detail::read_replicant_reference(stream, object))
        return false;
    T* const typed = object ? dynamic_cast<T*>(object) : nullptr;
    value = typed;
    if(object && !typed)
        return fail_read(stream, "replicated object of another class");
    return true;
}

} // namespace orvane

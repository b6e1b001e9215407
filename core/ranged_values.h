#pragma once
// Values that carry their legal range in their type, and the bit-width rule that turns a count of values into a number of bits.
//
// The range of int_ranged, enumeration and unit_float is a property of the
// type only: each holds one word and copies as that word. The checked
// constructors guard values the program itself supplies (constants, table
// indexes, computed places); values from a packet, the journal or a level
// file go through the range checks (in_range, try_set, count) and are
// refused there, never handed to a checked constructor.

#include "core/core_assert.h"
#include "core/element_functions.h"

#include <bit>
#include <cstdint>

// A signed 32-bit integer limited to [range_min, range_max]. Default: range_min.
template<int range_min, int range_max>
class int_ranged
{
    static_assert(range_min <= range_max, "an empty range holds no value");

public:
    static constexpr int minimum = range_min;
    static constexpr int maximum = range_max;

    static constexpr bool in_range(int value) { return value >= range_min && value <= range_max; }

    constexpr int_ranged() : _value(range_min) {}

    // A value outside the range is a programming error.
    constexpr int_ranged(int value) : _value(value)
    {
        core_assert(_value >= range_min && _value <= range_max);
    }

    constexpr int_ranged(const int_ranged&) = default;
    constexpr int_ranged& operator=(const int_ranged&) = default;

    // The team number is assigned unchecked by object constructors and game
    // modes; it is the one instance that allows this.
    constexpr int_ranged& operator=(int value)
        requires(range_min == -1 && range_max == 15)
    {
        _value = value;
        return *this;
    }

    // For values from outside: stores value and returns true when it lies in
    // the range; otherwise returns false and keeps the old value.
    constexpr bool try_set(int value)
    {
        if(!in_range(value))
            return false;
        _value = value;
        return true;
    }

    constexpr operator int() const { return _value; }

private:
    int _value;
};

namespace orvane
{
// Arrays of ranged integers move as bytes, and new elements are left unset.
template<int range_min, int range_max>
struct is_trivial_type<int_ranged<range_min, range_max>>
{
    using type = true_type;
};
} // namespace orvane

// An unsigned value below enum_count. Default: 0.
template<unsigned enum_count>
class enumeration
{
    static_assert(enum_count > 0, "an enumeration needs at least one value");

public:
    static constexpr unsigned count = enum_count;

    constexpr enumeration() : _value(0) {}

    // A value of enum_count or more is a programming error.
    constexpr enumeration(unsigned enum_value) : _value(enum_value)
    {
        core_assert(enum_value < enum_count);
    }

    constexpr operator unsigned int() const { return _value; }

private:
    unsigned _value;
};

// A float meant to lie in 0..1, sent as bit_count bits on the wire. Nothing
// checks the value; the encoder clamps what it writes.
template<unsigned bit_count>
class unit_float
{
public:
    static constexpr unsigned bits = bit_count;

    constexpr unit_float(float value) : _value(value) {}

    constexpr operator float() const { return _value; }
    // Writable in place: the move code fills its inputs through this.
    constexpr operator float&() { return _value; }

private:
    float _value;
};

namespace orvane
{

// floor(log2(value)) taken from the exponent of value converted to float
// (rounded to nearest), so values from 2^24 up that round to the next power
// of two count as that power: get_binary_log(2^25 - 1) is 25. Both ends of
// a connection size their bit fields with this, so the rounding is part of
// the wire format. Counts start at 1; 0 gives 0.
constexpr uint32_t get_binary_log(uint32_t value)
{
    if(value == 0)
        return 0;
    const uint32_t bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    return (bits >> 23) - 127;
}

// True for 0 as well.
constexpr bool is_power_of_2(uint32_t value)
{
    return (value & (value - 1)) == 0;
}

// The number of bits needed to send one of count values: 0 for 1, 1 for 2,
// 2 for 3 and 4, 3 for 5 to 8, and so on (see get_binary_log for counts
// from 2^24 up).
constexpr uint32_t get_next_binary_log(uint32_t count)
{
    return get_binary_log(count) + (is_power_of_2(count) ? 0 : 1);
}

// True for a power of two; false for 0.
constexpr bool IsPow2(uint32_t value)
{
    return value != 0 && is_power_of_2(value);
}

} // namespace orvane

#pragma once
// Value holders that select a compact wire form. Each holds one vec2 and has
// no behaviour of its own: how the value is packed belongs to its value codec,
// which may use the stream's connection (the compression point).

#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

// A position, sent relative to the connection's compression point when it has one.
class compressed_point
{
public:
    compressed_point() = default;
    compressed_point(const compressed_point&) = default;
    compressed_point& operator=(const compressed_point&) = default;
    compressed_point(const vec2& point) : _value(point) {}

    operator vec2() const { return _value; }

private:
    vec2 _value;
};

// A velocity whose compact form covers magnitudes up to max_magnitude world
// units per second (the program uses 511, 701 and 2047).
template<uint32_t max_magnitude>
class compressed_velocity
{
public:
    static constexpr uint32_t maximum = max_magnitude;

    compressed_velocity() = default;
    compressed_velocity(const compressed_velocity&) = default;
    compressed_velocity& operator=(const compressed_velocity&) = default;
    compressed_velocity(const vec2& velocity) : _value(velocity) {}

    operator vec2() const { return _value; }

private:
    vec2 _value;
};

} // namespace orvane

/*
 * Gives Move its angle setting, exact comparison and delta-coded packing, and repairs angles that
 * come from peers. prepare runs a move through pack and unpack so its fields hold the wire values.
 * write and read expose the same packing without a previous move or time.
 */
#include "game/move.h"

#include "core/core_assert.h"
#include "core/packet_stream.h"

#include <cmath>

namespace orvane
{

namespace
{
// 2 pi as the single-precision constant the angle range is defined by.
constexpr float two_pi = 6.2831855f;
constexpr uint32_t thrust_bits = 4;
} // namespace

void Move::setAngle(const vec2& direction)
{
    // atan2 gives -pi..pi. For example, direction (0, -1) yields -pi/2, which becomes 3pi/2.
    angle = std::atan2(direction.y, direction.x);
    if(angle < 0)
        angle += two_pi;
}

bool Move::isEqualMove(const Move* other) const
{
    return float(left) == float(other->left) && float(right) == float(other->right) && float(up) == float(other->up) &&
           float(down) == float(other->down) && angle == other->angle && fire == other->fire &&
           module0 == other->module0 && module1 == other->module1;
}

void Move::pack(bit_stream& stream, const Move* previous, bool write_time) const
{
    // A null previous move forces the full field set onto the wire.
    const bool same_as_previous = previous && isEqualMove(previous);
    stream.write_bool(same_as_previous);
    if(!same_as_previous)
    {
        stream.write_unit_float(left, thrust_bits);
        stream.write_unit_float(right, thrust_bits);
        stream.write_unit_float(up, thrust_bits);
        stream.write_unit_float(down, thrust_bits);
        write(stream, angle);
        stream.write_bool(fire);
        stream.write_bool(module0);
        stream.write_bool(module1);
    }
    if(write_time)
    {
        core_assert(time <= max_wire_time);
        stream.write_ranged_uint32(time, 0, max_wire_time);
    }
}

void Move::unpack(bit_stream& stream, bool read_time)
{
    if(!stream.read_bool())
    {
        left = stream.read_unit_float(thrust_bits);
        right = stream.read_unit_float(thrust_bits);
        up = stream.read_unit_float(thrust_bits);
        down = stream.read_unit_float(thrust_bits);
        read(stream, angle);
        fire = stream.read_bool();
        module0 = stream.read_bool();
        module1 = stream.read_bool();
    }
    if(read_time)
        time = stream.read_ranged_uint32(0, max_wire_time);
}

void Move::prepare()
{
    // With no previous move and no time, every field is written, so thrust comes back quantised.
    // For example, 0.5 becomes 7 and reads back as 7/15, about 0.467.
    packet_stream scratch(packet_stream::max_datagram_size);
    pack(scratch, nullptr, false);
    scratch.set_bit_position(0);
    unpack(scratch, false);
}

bool Move::holdAngle(float fallback)
{
    if(angle >= 0 && angle <= two_pi)
        return false; // NaN fails both tests
    // A finite fallback is still wrapped below. For example, an angle of 7 becomes about 0.717,
    // and -1 becomes about 5.28.
    if(!std::isfinite(angle))
        angle = std::isfinite(fallback) ? fallback : 0.0f;
    angle = std::fmod(angle, two_pi);
    if(angle < 0)
        angle += two_pi;
    return true;
}

bool write(bit_stream& stream, const Move& value)
{
    // No previous move and no time, so the codec always writes the full fields.
    value.pack(stream, nullptr, false);
    return true;
}

bool read(bit_stream& stream, Move& value)
{
    value.unpack(stream, false);
    return true;
}

} // namespace orvane

/*
 * Checks how Move packs into and unpacks from a packet_stream, bit by bit, by comparing the
 * written bits with strings built from each field, least significant bit first. A move equal to
 * the previous one sends only a flag bit and its time; otherwise four 4-bit thrusts, a 32-bit
 * angle, three button bits and an optional 7-bit time follow the flag. The tests also cover thrust
 * quantisation, setAngle's range, equality that ignores time, the write and read codec,
 * holdAngle's repair of received angles, and the death on a time of 128 or more.
 */
#include "game/move.h"

#include "core/packet_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

using namespace orvane;

namespace
{

// The first bit_count bits of a stream, bit 0 first.
std::string bits_of(const bit_stream& stream)
{
    std::string bits;
    // Bits are taken from each byte starting at its lowest bit, which is the order field() builds.
    for(uint32_t bit = 0; bit < stream.get_bit_position(); bit++)
        bits += ((stream.get_buffer()[bit / 8] >> (bit % 8)) & 1) ? '1' : '0';
    return bits;
}

std::string field(uint32_t value, uint32_t width)
{
    std::string bits;
    // The low width bits of value, least significant first, as the stream writes them.
    for(uint32_t bit = 0; bit < width; bit++)
        bits += ((value >> bit) & 1) ? '1' : '0';
    return bits;
}

std::string float_field(float value)
{
    uint32_t raw;
    // memcpy takes the float's raw IEEE bits without converting the value.
    memcpy(&raw, &value, sizeof raw);
    return field(raw, 32);
}

Move packed_and_back(const Move& move, const Move* previous, bool with_time)
{
    packet_stream stream(packet_stream::max_datagram_size);
    move.pack(stream, previous, with_time);
    stream.set_bit_position(0);
    // The reader starts from the previous move, because a packed "same as before" flag carries no
    // field values.
    Move read = previous ? *previous : Move();
    read.unpack(stream, with_time);
    return read;
}

TEST(MovePacking, DefaultMoveWithTimeBitImage)
{
    packet_stream stream(packet_stream::max_datagram_size);
    Move().pack(stream, nullptr, true);
    // Flag 0, then 16 zero bits for the thrusts, the angle 0, three clear buttons and the default
    // time 32: 1 + 16 + 32 + 3 + 7 = 59 bits.
    EXPECT_EQ(bits_of(stream), "0" + std::string(16, '0') + float_field(0.0f) + "000" + field(32, 7));
    EXPECT_EQ(stream.get_bit_position(), 59u);
}

TEST(MovePacking, RepeatedMoveSendsOnlyTheFlagAndTime)
{
    Move previous;
    previous.left = 1.0f;
    previous.angle = 2.5f;
    previous.fire = true;
    Move again = previous;
    again.time = 100;
    packet_stream stream(packet_stream::max_datagram_size);
    again.pack(stream, &previous, true);
    // An unchanged move costs 8 bits: the flag and the 7-bit time.
    EXPECT_EQ(bits_of(stream), "1" + field(100, 7));

    const Move read = packed_and_back(again, &previous, true);
    EXPECT_TRUE(read.isEqualMove(&again));
    EXPECT_EQ(read.time, 100u);
}

TEST(MovePacking, ChangedMoveCarriesEveryField)
{
    Move previous;
    Move move;
    move.right = 1.0f;
    move.down = 0.5f;
    move.angle = 1.25f;
    move.module1 = true;
    move.time = 17;
    packet_stream stream(packet_stream::max_datagram_size);
    move.pack(stream, &previous, true);
    // 1.0 quantises to 15 and 0.5 to 7. module1 sets the third of the three button bits.
    EXPECT_EQ(bits_of(stream), "0" + field(0, 4) + field(15, 4) + field(0, 4) + field(7, 4) + float_field(1.25f) +
                                   "001" + field(17, 7));
}

TEST(MovePacking, PrepareQuantisesThrustDownward)
{
    struct Case
    {
        float thrust;
        float prepared;
    } const cases[] = {{0.99f, 14.0f / 15.0f}, {1.0f, 1.0f}, {0.06f, 0.0f}, {0.5f, 7.0f / 15.0f}, {1.5f, 1.0f}};
    for(const Case& c : cases)
    {
        Move move;
        move.up = c.thrust;
        move.time = 200; // not on the wire: prepare leaves it
        move.prepare();
        EXPECT_EQ(float(move.up), c.prepared) << c.thrust;
        EXPECT_EQ(move.time, 200u);
    }
}

TEST(MovePacking, SetAngleLiesInZeroToTwoPi)
{
    Move move;
    move.setAngle(vec2(0, -1));
    // The direction (0, -1) lies at -π/2; adding 2π gives 4.712389.
    EXPECT_FLOAT_EQ(move.angle, 4.712389f);
    move.setAngle(vec2(1, 0));
    EXPECT_EQ(move.angle, 0.0f);
    move.setAngle(vec2(0, 1));
    EXPECT_FLOAT_EQ(move.angle, 1.5707964f);
}

TEST(MovePacking, EqualityIgnoresTimeOnly)
{
    Move a;
    Move b;
    b.time = 5;
    EXPECT_TRUE(a.isEqualMove(&b));
    b.module0 = true;
    EXPECT_FALSE(a.isEqualMove(&b));
    b = a;
    b.angle = 0.001f;
    // Angles are compared exactly, so even 0.001 counts as a change.
    EXPECT_FALSE(a.isEqualMove(&b));
}

TEST(MovePacking, CodecIsPackWithoutPreviousOrTime)
{
    Move move;
    move.left = 1.0f;
    move.angle = 3.0f;
    move.fire = true;
    move.time = 99;
    packet_stream stream(packet_stream::max_datagram_size);
    EXPECT_TRUE(write(stream, move));
    // The same as pack with no previous move and no time: 1 + 16 + 32 + 3 = 52 bits.
    EXPECT_EQ(stream.get_bit_position(), 52u);
    stream.set_bit_position(0);
    Move received;
    EXPECT_TRUE(read(stream, received));
    EXPECT_TRUE(received.isEqualMove(&move));
    // 32 is a fresh Move's time, the one seen in the default bit image.
    EXPECT_EQ(received.time, 32u) << "the time does not travel";
}

TEST(MovePacking, AnAngleNoClientSendsIsHeldToTheClientsRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float sent;
        float fallback;
        bool changed;
        float held;
    } const cases[] = {
        {nan, 1.5f, true, 1.5f},
        {inf, 1.5f, true, 1.5f},
        {-inf, 1.5f, true, 1.5f},
        {nan, nan, true, 0.0f},
        {nan, 8.0f, true, std::fmod(8.0f, 6.2831855f)},
        {2.0f, 1.5f, false, 2.0f},
        {0.0f, 1.5f, false, 0.0f},
        {6.2831855f, 1.5f, false, 6.2831855f},
        {-1.0f, 1.5f, true, 6.2831855f - 1.0f},
        {100.0f, 1.5f, true, std::fmod(100.0f, 6.2831855f)},
        {-3e38f, 1.5f, true, std::fmod(-3e38f, 6.2831855f) + 6.2831855f},
    };
    for(const Case& c : cases)
    {
        Move move;
        move.angle = c.sent;
        Move accepted = packed_and_back(move, nullptr, false);
        // holdAngle returns whether it changed the angle. A non-finite angle takes the fallback,
        // and a non-finite fallback gives 0. A finite angle outside 0 to 2π is wrapped with fmod,
        // adding 2π when the result is negative. 2π itself is kept.
        EXPECT_EQ(accepted.holdAngle(c.fallback), c.changed) << c.sent;
        EXPECT_FLOAT_EQ(accepted.angle, c.held) << c.sent;
        EXPECT_TRUE(accepted.angle >= 0 && accepted.angle <= 6.2831855f) << c.sent;
    }
}

TEST(MovePackingDeathTest, TimeAboveTheWireRangeIsAProgrammingError)
{
    Move move;
    move.time = 128;
    packet_stream stream(packet_stream::max_datagram_size);
    // 128 needs eight bits, one more than the time field holds.
    EXPECT_DEATH(move.pack(stream, nullptr, true), "");
}

} // namespace

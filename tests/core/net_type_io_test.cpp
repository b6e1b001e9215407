/*
 * Checks the bit-level wire codecs for indexed strings, compressed points, compressed velocities
 * and safe_ptr weak pointers. Each check writes a value with written_bits and compares the exact
 * bit string, then reads it back through bits_stream. Usually a fake_connection is attached to the
 * stream to supply a string table, compression settings or a replicant map. The failed reads
 * tested here all raise the stream's error flag, and most leave the target as it was.
 */
#include "core/net_type_io.h"

#include "core/context.h"
#include "tests/core/codec_test_connection.h"
#include "tests/core/codec_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace orvane;
using codec_test::bits_stream;
using codec_test::byte_bits;
using codec_test::fake_connection;
using codec_test::golden;
using codec_test::GameObject;
using codec_test::GoalZone;
using codec_test::same;
using codec_test::Ship;
using codec_test::written_bits;

namespace
{
// Renders the low `width` bits from the value's own bytes in stream order, lowest bit first. This
// equals numeric low-bit-first order only where the low byte is stored first.
std::string lsb_first(uint32_t value, uint32_t width)
{
    return codec_test::stream_bits(reinterpret_cast<const uint8_t*>(&value), width);
}

constexpr float nan_value = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Interned strings need the calling thread's engine context.
struct IndexedStringCodec : testing::Test
{
    // Making this engine current lets indexed_string construction and reads find its string table.
    IndexedStringCodec() { engine.set_current_on_thread(); }
    indexed_string text(const char* chars) { return indexed_string(engine.get_string_table(), chars); }

    context engine;
};
} // namespace

// Without a table a string goes out as a 7-bit count, low bit first ("0100000" is 2), then 8 bits
// per character. A 200-character string is cut to 127 characters, the largest 7-bit count, so it
// takes 7 + 8 * 127 bits and reads back as its first 127 characters. The first golden reads into
// "old", so an empty string must replace existing text.
TEST_F(IndexedStringCodec, IndexedStringsWithoutATableAreCountedTextInternedOnRead)
{
    EXPECT_TRUE(golden(indexed_string(), "0000000", text("old")));
    EXPECT_TRUE(golden(text("Ab"), "0100000" + byte_bits({'A', 'b'}), indexed_string()))
        << "read back as the same interned node";

    const std::string long_text(200, 'q');
    const std::string bits = written_bits(text(long_text.c_str()));
    EXPECT_EQ(bits.size(), 7u + 8 * 127);
    indexed_string received;
    bits_stream in(bits);
    ASSERT_TRUE(read(in.stream, received));
    EXPECT_EQ(received, text(long_text.substr(0, 127).c_str()));

    fake_connection no_table;
    EXPECT_EQ(written_bits(text("Ab"), &no_table), "0100000" + byte_bits({'A', 'b'}))
        << "a connection without a table changes nothing";
}

// With a table each string is a 10-bit slot index: "second" gets index 1 because "first" holds
// slot 0. Reading index 9 hits an empty slot, fails and keeps "kept". The array prefix "01000" is
// its count 2 in 5 bits, enough for counts 0..20.
TEST_F(IndexedStringCodec, IndexedStringsGoThroughTheConnectionsTable)
{
    fake_connection connection;
    connection.string_table = true;
    connection.slots.push_back(text("first"));
    EXPECT_TRUE(golden(text("second"), lsb_first(1, 10), indexed_string(), &connection));

    const indexed_string kept = text("kept");
    indexed_string value = kept;
    bits_stream in(lsb_first(9, 10));
    in.stream.set_connection(&connection);
    EXPECT_FALSE(read(in.stream, value)) << "the table refuses an empty slot";
    EXPECT_TRUE(in.stream.was_error_detected());
    EXPECT_EQ(value, kept);

    max_sized_array<indexed_string, 20> names;
    names.push_back(text("first"));
    names.push_back(text("second"));
    EXPECT_TRUE(golden(names, "01000" + lsb_first(0, 10) + lsb_first(1, 10), max_sized_array<indexed_string, 20>(),
                       &connection));
}

// With neither a connection table nor a current context, the read dies on an assertion whose text
// mentions "current".
TEST(IndexedStringCodecDeathTest, ReadsWithoutATableOrAContextStop)
{
    bits_stream in("0000000");
    indexed_string value;
    EXPECT_DEATH(read(in.stream, value), "current");
}

TEST(CompressedPointCodec, PointsInsideTheirWindowTake23Bits)
{
    struct point_case
    {
        bool compressing;
        vec2 offset; // from the compression point
        size_t bits;
        vec2 arrives; // offset read back
    };
    const point_case cases[] = {
        {false, vec2(10.7f, -20.2f), 64, vec2(10.7f, -20.2f)},
        {true, vec2(10.7f, -20.2f), 23, vec2(10, -21)},
        {true, vec2(800, 0), 65, vec2(800, 0)},
        {true, vec2(-750.5f, 600.9f), 23, vec2(-750, 600)}, // a and b of -0.5 and 1200.9 truncate into the window
        {true, vec2(750.99f, -600), 23, vec2(750, -600)},
        {true, vec2(751, 0), 65, vec2(751, 0)},
        {true, vec2(-751, 0), 65, vec2(-751, 0)},
        {true, vec2(0, 601), 65, vec2(0, 601)},
        {true, vec2(1e30f, 0), 65, vec2(1e30f, 0)},
        {true, vec2(infinity, 0), 65, vec2(infinity, 0)},
    };
    const vec2 point(1000, -2000);
    for(const point_case& c : cases)
    {
        fake_connection connection;
        connection.compressing = c.compressing;
        connection.compression_point = point;
        const std::string bits = written_bits(compressed_point(point + c.offset), &connection);
        EXPECT_EQ(bits.size(), c.bits) << c.offset.x << ", " << c.offset.y;
        compressed_point received;
        bits_stream in(bits);
        in.stream.set_connection(&connection);
        ASSERT_TRUE(read(in.stream, received));
        EXPECT_FALSE(in.stream.was_error_detected());
        EXPECT_EQ(vec2(received), point + c.arrives) << c.offset.x << ", " << c.offset.y;
    }
}

// The compression point is left at its default here, and 10.7, -20.2 still encode as 760 and 579,
// matching a point at the origin. The fallback is flag 0 and then the raw float bytes.
TEST(CompressedPointCodec, Layouts)
{
    fake_connection connection;
    connection.compressing = true;
    EXPECT_EQ(written_bits(compressed_point(vec2(10.7f, -20.2f)), &connection),
              "1" + lsb_first(760, 11) + lsb_first(579, 11));
    EXPECT_EQ(written_bits(compressed_point(vec2(800, 1.0f)), &connection),
              "0" + byte_bits({0, 0, 0x48, 0x44, 0, 0, 0x80, 0x3F}));
    EXPECT_EQ(written_bits(compressed_point(vec2(1.0f, 1.0f))), byte_bits({0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F}))
        << "no connection: no compression";

    const std::string nan_bits = written_bits(compressed_point(vec2(nan_value, 0)), &connection);
    EXPECT_EQ(nan_bits.size(), 65u) << "an offset that is not a number goes as floats";
}

// Window indices past 1500 or 1200 must be refused rather than decoded, and the old point kept.
TEST(CompressedPointCodec, PointsOutsideTheWindowOnTheWireAreRejected)
{
    fake_connection connection;
    connection.compressing = true;
    const compressed_point before(vec2(3, 4));
    const std::string cases[] = {
        "1" + lsb_first(1501, 11) + lsb_first(0, 11),
        "1" + lsb_first(0, 11) + lsb_first(1201, 11),
        "1" + lsb_first(2047, 11) + lsb_first(2047, 11),
    };
    for(const std::string& bits : cases)
    {
        compressed_point value = before;
        bits_stream in(bits);
        in.stream.set_connection(&connection);
        EXPECT_FALSE(read(in.stream, value)) << bits;
        EXPECT_TRUE(in.stream.was_error_detected()) << bits;
        EXPECT_TRUE(same(vec2(value), vec2(before))) << bits;
    }
}

// Reads into a value preset to (7, 7) so that a read that changed nothing would show. A tolerance
// of 0 demands an exact match through same.
template <uint32_t maximum>
void expect_velocity(vec2 sent, size_t bits, vec2 arrives, float tolerance)
{
    const std::string written = written_bits(compressed_velocity<maximum>(sent));
    EXPECT_EQ(written.size(), bits) << maximum << ": " << sent.x << ", " << sent.y;
    compressed_velocity<maximum> received(vec2(7, 7));
    bits_stream in(written);
    ASSERT_TRUE(read(in.stream, received));
    EXPECT_FALSE(in.stream.was_error_detected());
    const vec2 got = received;
    if(tolerance == 0)
    {
        EXPECT_TRUE(same(got, arrives)) << maximum << ": " << got.x << ", " << got.y;
        return;
    }
    EXPECT_NEAR(got.x, arrives.x, tolerance) << maximum << ": " << sent.x << ", " << sent.y;
    EXPECT_NEAR(got.y, arrives.y, tolerance) << maximum << ": " << sent.x << ", " << sent.y;
}

// Magnitudes under one unit, for example (0.6, 0.6) with length about 0.85, and NaN send a single
// bit and read back as zero. Below the maximum a velocity takes 2 flag bits, a 10-bit direction
// and a magnitude wide enough for the maximum: 9 bits for 511, 10 for 701, 11 for 2047. That gives
// 21, 22 or 23 bits. The quantized direction bends (100, 0) to (99.998, -0.614). Magnitudes of 512
// or more under maximum 511, including infinity, go as 2 flags plus 64 float bits.
TEST(CompressedVelocityCodec, VelocitiesKeepWholeUnitsAndTheirDirection)
{
    expect_velocity<511>(vec2(0.6f, 0.6f), 1, vec2(0, 0), 0);
    expect_velocity<511>(vec2(nan_value, 3), 1, vec2(0, 0), 0);
    expect_velocity<511>(vec2(300, 400), 21, vec2(304.837f, 396.326f), 0.01f);
    expect_velocity<511>(vec2(100, 0), 21, vec2(99.998f, -0.614f), 0.001f);
    expect_velocity<511>(vec2(511.9f, 0), 21, vec2(510.990f, -3.138f), 0.002f);
    expect_velocity<511>(vec2(600, 0), 66, vec2(600, 0), 0);
    expect_velocity<511>(vec2(512, 0), 66, vec2(512, 0), 0);
    expect_velocity<511>(vec2(-infinity, 0), 66, vec2(-infinity, 0), 0);
    expect_velocity<701>(vec2(600, 0), 22, vec2(599.989f, -3.685f), 0.002f);
    expect_velocity<2047>(vec2(600, 0), 23, vec2(599.989f, -3.685f), 0.002f);
}

// A leading 1 means zero, 00 starts the quantized form, and 01 starts two raw floats. Magnitudes
// 702 and 1023 fit in the 10-bit field but exceed 701, so the read fails and keeps (1, 2).
TEST(CompressedVelocityCodec, LayoutsAndRejectedMagnitudes)
{
    EXPECT_EQ(written_bits(compressed_velocity<511>(vec2(300, 400))), "00" + lsb_first(586, 10) + lsb_first(500, 9));
    EXPECT_EQ(written_bits(compressed_velocity<511>(vec2(0, 0))), "1");
    EXPECT_EQ(written_bits(compressed_velocity<511>(vec2(600, 1.0f))),
              "01" + byte_bits({0, 0, 0x16, 0x44, 0, 0, 0x80, 0x3F}));

    const compressed_velocity<701> before(vec2(1, 2));
    for(const uint32_t magnitude : {702u, 1023u})
    {
        compressed_velocity<701> value = before;
        bits_stream in("00" + lsb_first(0, 10) + lsb_first(magnitude, 10));
        EXPECT_FALSE(read(in.stream, value)) << magnitude;
        EXPECT_TRUE(in.stream.was_error_detected());
        EXPECT_TRUE(same(vec2(value), vec2(before)));
    }
}

// A written pointer is a presence bit, then the replicant's index in 10 bits. The golden reads
// into a pointer to another ship, so the index must overwrite it.
TEST(WeakPointerCodec, WritesCarryTheReplicantIndex)
{
    Ship ship;
    Ship unreplicated;
    fake_connection connection;
    connection.replicants[5] = &ship;

    EXPECT_EQ(written_bits(safe_ptr<Ship>(), &connection), "0");
    EXPECT_TRUE(golden(safe_ptr<Ship>(&ship), "1" + lsb_first(5, 10), safe_ptr<Ship>(&unreplicated), &connection));
    EXPECT_TRUE(golden(safe_ptr<GameObject>(&ship), "1" + lsb_first(5, 10), safe_ptr<GameObject>(), &connection));

    // 1029 is 1024 + 5, so its low 10 bits collide with the ship's index 5.
    connection.replicants[1029] = &unreplicated;
    EXPECT_EQ(written_bits(safe_ptr<Ship>(&unreplicated), &connection), "1" + lsb_first(5, 10))
        << "only the low 10 bits of an index go out";
    connection.replicants.erase(1029);

    uint8_t bytes[4] = {};
    bit_stream out(bytes, sizeof bytes);
    out.set_connection(&connection);
    // An object with no replicant index writes a single 0 bit but reports failure. Having no
    // connection also fails.
    EXPECT_FALSE(write(out, safe_ptr<Ship>(&unreplicated))) << "not replicated yet: sent as null, reported";
    EXPECT_EQ(out.get_bit_position(), 1u);
    EXPECT_EQ(bytes[0] & 1, 0);
    bit_stream no_connection(bytes, sizeof bytes);
    EXPECT_FALSE(write(no_connection, safe_ptr<Ship>(&ship)));

    // The safe_ptr turns null once its object is destroyed, so it writes as a lone 0.
    safe_ptr<Ship> gone;
    {
        Ship short_lived;
        gone = &short_lived;
    }
    EXPECT_EQ(written_bits(gone, &connection), "0") << "a destroyed object is null";
}

TEST(WeakPointerCodec, Reads)
{
    Ship ship;
    Ship held;
    GoalZone zone;
    fake_connection connection;
    connection.replicants[5] = &ship;
    connection.replicants[6] = &zone;

    struct read_case
    {
        std::string bits;
        bool succeeds;
        Ship* result;
        const char* what;
    };
    // A type mismatch fails and clears the pointer, while an unknown index or a truncated index
    // fails and keeps the held ship.
    const read_case cases[] = {
        {"0", true, nullptr, "null"},
        {"1" + lsb_first(5, 10), true, &ship, "a ship"},
        {"1" + lsb_first(6, 10), false, nullptr, "a goal zone is not a ship: null"},
        {"1" + lsb_first(7, 10), false, &held, "no object: kept"},
        {"1" + lsb_first(5, 9), false, &held, "index cut short: kept"},
    };
    for(const read_case& c : cases)
    {
        safe_ptr<Ship> value(&held);
        bits_stream in(c.bits);
        in.stream.set_connection(&connection);
        EXPECT_EQ(read(in.stream, value), c.succeeds) << c.what;
        EXPECT_EQ(in.stream.was_error_detected(), !c.succeeds) << c.what;
        EXPECT_EQ(value.get_pointer(), c.result) << c.what;
    }

    // The same zone index is accepted when the target type is GameObject.
    safe_ptr<GameObject> any(&held);
    bits_stream zone_read("1" + lsb_first(6, 10));
    zone_read.stream.set_connection(&connection);
    EXPECT_TRUE(read(zone_read.stream, any));
    EXPECT_EQ(any.get_pointer(), &zone);
}

/*
 * Exercises the bit-level stream: integer, byte, text, ranged and unit-float transfers, checked
 * bit by bit at odd offsets over pre-filled buffers so that any stray write shows. Bits are
 * numbered low bit first within each byte, byte after byte. Other tests cover running out of room,
 * where a transfer moves what fits and sets a sticky error flag that set_buffer and
 * restore_checkpoint reset. They also cover the more hook that subclasses use to grow the stream,
 * and the contract asserts. The last test checks that the compressed holders keep their vector as
 * plain copyable data.
 */
#include "core/bit_stream.h"
#include "core/compressed_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

using namespace orvane;

namespace
{
// Bit n is bit n & 7 of byte n >> 3; for example, bit 11 is bit 3 of byte 1.
bool bit_at(const uint8_t* bytes, uint32_t bit)
{
    return (bytes[bit >> 3] >> (bit & 7)) & 1;
}

// Width 32 is handled apart because shifting 1u by 32 is undefined; width 0 gives the mask 0.
uint32_t low_bits(uint32_t value, uint32_t width)
{
    return width == 32 ? value : value & ((1u << width) - 1);
}

// A stream over a small buffer pre-filled with one byte value, so that a
// test can see every bit a transfer should have left alone.
struct filled_stream
{
    explicit filled_stream(uint8_t fill, uint32_t byte_size = 16) : bytes(byte_size, fill), stream(bytes.data(), byte_size) {}

    // True when every bit outside [first, first + count) still holds the fill.
    bool untouched_outside(uint32_t first, uint32_t count, uint8_t fill) const
    {
        // Comparing with fill & 1 holds only for fills whose bits are all equal, which 0x00 and
        // 0xFF are.
        for(uint32_t bit = 0; bit < bytes.size() * 8; bit++)
            if((bit < first || bit >= first + count) && bit_at(bytes.data(), bit) != bool(fill & 1))
                return false;
        return true;
    }

    // Declared before stream, so the vector exists before stream takes bytes.data(); reordering
    // these members would give stream a pointer into an unbuilt vector.
    std::vector<uint8_t> bytes;
    bit_stream stream;
};

struct integer_case
{
    uint32_t width;
    uint32_t value;
};
} // namespace

TEST(BitStream, IntegersRoundTripAtEveryOffsetAndKeepTheirNeighbours)
{
    // {5, 0xFFFFFFE5} expects only the low 5 bits, 0x05. Width 0 must move nothing. The 16-byte
    // buffer holds offset 31 plus 32 bits.
    const integer_case cases[] = {
        {0, 0xFFFFFFFF}, {1, 1}, {1, 0}, {2, 2}, {3, 5}, {7, 0x55}, {8, 0xA5}, {9, 0x1FF},
        {15, 0x4321}, {16, 0xBEEF}, {17, 0x1ABCD}, {24, 0xC0FFEE}, {31, 0x7FFFFFFF},
        {32, 0xFFFFFFFF}, {32, 0x80000001}, {32, 0}, {5, 0xFFFFFFE5}, // high bits beyond the width are not written
    };
    // Both fills are needed: a bit wrongly left at 0 is invisible over 0x00, and one left at 1 is
    // invisible over 0xFF.
    for(const uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)})
        for(const uint32_t offset : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 13u, 31u})
            for(const integer_case& c : cases)
            {
                SCOPED_TRACE(testing::Message() << "fill " << int(fill) << " offset " << offset
                                                << " width " << c.width << " value " << c.value);
                filled_stream s(fill);
                s.stream.set_bit_position(offset);
                EXPECT_EQ(s.stream.write_integer(c.value, c.width), c.width);
                EXPECT_EQ(s.stream.get_bit_position(), offset + c.width);
                const uint32_t expected = low_bits(c.value, c.width);
                for(uint32_t k = 0; k < c.width; k++)
                    ASSERT_EQ(bit_at(s.bytes.data(), offset + k), bool((expected >> k) & 1)) << "bit " << k;
                EXPECT_TRUE(s.untouched_outside(offset, c.width, fill));

                s.stream.set_bit_position(offset);
                EXPECT_EQ(s.stream.read_integer(c.width), expected);
                EXPECT_FALSE(s.stream.was_error_detected());
            }
}

// 0x12345678 goes out as 78 56 34 12. The bool then takes bit 0 of byte 4 and 5 (101) takes bits
// 1..3, giving 0x01 | 0x0A = 0x0B.
TEST(BitStream, MultiByteValuesAreLittleEndianAndPackWithoutGaps)
{
    uint8_t bytes[8] = {};
    bit_stream stream(bytes, sizeof bytes);
    stream.write_integer(0x12345678, 32);
    stream.write_bool(true);
    stream.write_integer(0x5, 3);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[3], 0x12);
    EXPECT_EQ(bytes[4], 0x0B) << "the bool is bit 0 of byte 4, the 3-bit value bits 1..3";

    stream.set_bit_position(0);
    EXPECT_EQ(stream.read_integer(32), 0x12345678u);
    EXPECT_TRUE(stream.read_bool());
    EXPECT_EQ(stream.read_integer(3), 5u);
}

TEST(BitStream, BytesAtAnyOffsetKeepOrderAndNeighbours)
{
    const uint8_t data[] = {0x01, 0x80, 0xFF, 0x5A, 0x00};
    for(const uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)})
        for(uint32_t offset = 0; offset < 17; offset++)
        {
            SCOPED_TRACE(testing::Message() << "fill " << int(fill) << " offset " << offset);
            filled_stream s(fill);
            s.stream.set_bit_position(offset);
            EXPECT_EQ(s.stream.write_bytes(data, sizeof data), sizeof data);
            for(uint32_t k = 0; k < sizeof data * 8; k++)
                ASSERT_EQ(bit_at(s.bytes.data(), offset + k), bit_at(data, k)) << "bit " << k;
            EXPECT_TRUE(s.untouched_outside(offset, sizeof data * 8, fill));

            uint8_t back[sizeof data] = {};
            s.stream.set_bit_position(offset);
            EXPECT_EQ(s.stream.read_bytes(back, sizeof back), sizeof back);
            EXPECT_EQ(memcmp(back, data, sizeof data), 0);
        }
}

TEST(BitStream, CopyBitsKeepsDestinationBitsAroundTheCopiedRange)
{
    // An all-ones source copied onto a zeroed destination makes the expected result exactly the
    // copied window. The widest case, bit 7 plus 17 bits, stays within 32.
    const uint8_t source[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    for(uint32_t source_bit = 0; source_bit < 8; source_bit++)
        for(uint32_t destination_bit = 0; destination_bit < 8; destination_bit++)
            for(uint32_t count = 1; count <= 17; count++)
            {
                uint8_t destination[4] = {};
                copy_bits(destination, destination_bit, source, source_bit, count);
                for(uint32_t bit = 0; bit < 32; bit++)
                    ASSERT_EQ(bit_at(destination, bit), bit >= destination_bit && bit < destination_bit + count)
                        << "source " << source_bit << " destination " << destination_bit << " count " << count;
            }
}

// Every transfer that runs out of room: what it returns, where the position
// ends, and which bits it moved.
TEST(BitStream, OverflowMovesWhatFitsAndRaisesTheFlag)
{
    struct overflow_case
    {
        const char* name;
        uint32_t bits_left;
        uint32_t width;
        uint32_t expected_moved;
    };
    // The writer is limited to 3 + bits_left bits and writes zeros from bit 3 over ones, so
    // exactly bits_left bits must turn to 0. The reader then reads width bits from bits_left ones:
    // 4 of 10 gives 0xF, with the six missing bits as 0.
    const overflow_case cases[] = {
        {"4 of 10", 4, 10, 4}, {"1 of 32", 1, 32, 1}, {"31 of 32", 31, 32, 31}, {"none left", 0, 8, 0},
    };
    for(const overflow_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        uint8_t bytes[8];
        memset(bytes, 0xFF, sizeof bytes);
        bit_stream writer(bytes, sizeof bytes);
        writer.set_stream_bit_size(3 + c.bits_left);
        writer.set_bit_position(3);
        EXPECT_EQ(writer.write_integer(0, c.width), c.expected_moved);
        EXPECT_TRUE(writer.was_error_detected());
        EXPECT_EQ(writer.get_bit_position(), 3 + c.bits_left);
        for(uint32_t bit = 0; bit < 64; bit++)
            ASSERT_EQ(bit_at(bytes, bit), bit < 3 || bit >= 3 + c.bits_left) << "bit " << bit;

        bit_stream reader(bytes, sizeof bytes);
        reader.set_stream_bit_size(c.bits_left);
        // The reader already points at bytes, so this refill is what it reads.
        memset(bytes, 0xFF, sizeof bytes);
        EXPECT_EQ(reader.read_integer(c.width), low_bits(0xFFFFFFFF, c.expected_moved))
            << "missing bits read as 0";
        EXPECT_TRUE(reader.was_error_detected());
    }
}

// Twelve bits hold one whole byte and half of another. Both transfers return only the whole-byte
// count, 1. A byte beyond the limit is never touched.
TEST(BitStream, OverflowingByteTransfersCountWholeBytesAndLeaveTheRestAlone)
{
    uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
    bit_stream stream(bytes, sizeof bytes);
    stream.set_stream_bit_size(12);
    uint8_t back[3] = {0xAA, 0xBB, 0xCC};
    EXPECT_EQ(stream.read_bytes(back, 3), 1u);
    EXPECT_TRUE(stream.was_error_detected());
    EXPECT_EQ(back[0], 0x11);
    EXPECT_EQ(back[2], 0xCC) << "a byte the stream never reached keeps its value";

    // Repoints at the same bytes with a 12-bit size, which also clears the flag the read raised.
    stream.set_buffer(bytes, 0, 12);
    const uint8_t data[3] = {0x01, 0x02, 0x03};
    EXPECT_EQ(stream.write_bytes(data, 3), 1u);
    EXPECT_TRUE(stream.was_error_detected());
    EXPECT_EQ(bytes[1], (0x22 & 0xF0) | 0x02) << "the 4 bits that fitted went out";
    EXPECT_EQ(bytes[2], 0x33);
}

// A 17-bit write into 16 bits raises the flag. Writes afterwards still move their bits, and only
// set_buffer lowers the flag again.
TEST(BitStream, ErrorFlagIsStickyUntilTheStreamIsRepointed)
{
    uint8_t bytes[2] = {};
    bit_stream stream(bytes, sizeof bytes);
    stream.write_integer(0, 17);
    ASSERT_TRUE(stream.was_error_detected());
    stream.set_bit_position(0);
    EXPECT_EQ(stream.write_integer(3, 2), 2u);
    EXPECT_TRUE(stream.was_error_detected()) << "moving the position does not clear the flag";
    stream.set_buffer(bytes, 0, 16);
    EXPECT_FALSE(stream.was_error_detected());
    stream.raise_error();
    EXPECT_TRUE(stream.was_error_detected());
}

TEST(BitStream, CheckpointRollsBackPositionAndErrorFlagTogether)
{
    uint8_t bytes[4] = {};
    bit_stream stream(bytes, sizeof bytes);
    stream.write_integer(0xAB, 8);
    // Saves position and flag together, so a record that overflows can be dropped whole: 8 + 16 +
    // 16 = 40 bits do not fit in 32.
    const bit_stream::checkpoint before_record = stream.save_checkpoint();
    stream.write_integer(0x1234, 16);
    stream.write_integer(0xFFFF, 16); // the record does not fit
    ASSERT_TRUE(stream.was_error_detected());

    stream.restore_checkpoint(before_record);
    EXPECT_EQ(stream.get_bit_position(), 8u);
    EXPECT_FALSE(stream.was_error_detected());
    EXPECT_EQ(stream.write_integer(0x5, 4), 4u) << "later records go out and are judged on their own";
    EXPECT_FALSE(stream.was_error_detected());

    // A checkpoint taken with the flag raised restores it even after set_buffer cleared it.
    stream.raise_error();
    const bit_stream::checkpoint failed = stream.save_checkpoint();
    stream.set_buffer(bytes, 0, 32);
    stream.restore_checkpoint(failed);
    EXPECT_TRUE(stream.was_error_detected()) << "a checkpoint taken after a failure keeps it";
}

namespace
{
// Grows its stream by one byte each time it is asked, up to its buffer.
class growing_stream : public bit_stream
{
public:
    // Starts with a bit size of 0; each more call adds one byte until the size reaches _capacity,
    // held in bits, and then refuses.
    growing_stream(uint8_t* bytes, uint32_t capacity) : bit_stream(bytes, 0), _capacity(capacity * 8) {}
    bool more(uint32_t bits_needed) override
    {
        asks++;
        if(get_stream_bit_size() >= _capacity)
            return false;
        set_stream_bit_size(get_stream_bit_size() + 8);
        return true;
    }
    // Counts every call, refusals included.
    int asks = 0;

private:
    uint32_t _capacity;
};

// Claims to have added room but never does.
class lying_stream : public bit_stream
{
public:
    using bit_stream::bit_stream;
    // Reports room without changing the size, so a transfer that just asked again would never
    // finish.
    bool more(uint32_t) override { return true; }
};
} // namespace

TEST(BitStream, MoreHookIsAskedForRoomAndATransferNeverSpins)
{
    uint8_t bytes[4] = {};
    growing_stream growing(bytes, sizeof bytes);
    // 24 bits need three one-byte growths. The 16-bit write then gains one byte, is refused at the
    // 4-byte capacity, and moves 8 bits with the flag raised.
    EXPECT_EQ(growing.write_integer(0x123456, 24), 24u);
    EXPECT_FALSE(growing.was_error_detected());
    EXPECT_EQ(growing.asks, 3);
    EXPECT_EQ(growing.write_integer(0xFFFF, 16), 8u);
    EXPECT_TRUE(growing.was_error_detected());

    // The 16-bit write has to stop after the one real byte even though the hook keeps saying yes.
    lying_stream lying(bytes, 1);
    EXPECT_EQ(lying.write_integer(0, 16), 8u);
    EXPECT_TRUE(lying.was_error_detected());
}

TEST(BitStream, PositionHelpers)
{
    uint8_t bytes[4];
    memset(bytes, 0xFF, sizeof bytes);
    bit_stream stream(bytes, sizeof bytes);
    EXPECT_EQ(stream.get_stream_byte_size(), 4u);
    stream.zero_to_byte_boundary();
    EXPECT_EQ(stream.get_bit_position(), 0u) << "nothing to pad at a byte boundary";

    stream.set_bit_position(3);
    stream.advance_to_next_byte();
    EXPECT_EQ(stream.get_bit_position(), 8u);
    EXPECT_EQ(bytes[0], 0xFF) << "advancing writes nothing";

    // From bit 11, bits 11..15 become 0 while bits 8..10 keep their 1s, so byte 1 is 0x07.
    stream.set_bit_position(11);
    stream.zero_to_byte_boundary();
    EXPECT_EQ(stream.get_bit_position(), 16u);
    EXPECT_EQ(bytes[1], 0x07) << "bits 11..15 written as zeros, bits 8..10 kept";

    // Bit 13 lies in byte 1, the next whole byte is 2, and 32 - 13 = 19 bits remain.
    stream.set_bit_position(13);
    EXPECT_EQ(stream.get_byte_position(), 1u);
    EXPECT_EQ(stream.get_next_byte_position(), 2u);
    EXPECT_EQ(stream.get_bit_space_available(), 19u);
    EXPECT_FALSE(stream.is_full());
    stream.set_byte_position(4);
    EXPECT_TRUE(stream.is_full());
    EXPECT_EQ(stream.get_bit_space_available(), 0u);
}

// Each case gives the range, a value and the width that write_ranged_uint32 returns and both calls
// advance by. For example, 256 values take 8 bits, 257 take 9, and a single value takes none.
// Starting at bit 1 over ones exposes misaligned transfers.
TEST(BitStream, RangedIntegersTakeTheSharedWidth)
{
    struct ranged_case
    {
        uint32_t start, end, value, width;
    };
    const ranged_case cases[] = {
        {5, 5, 5, 0},                        // one value needs no bits
        {0, 1, 1, 1},
        {0, 2, 2, 2},
        {0, 255, 200, 8},
        {0, 256, 256, 9},
        {10, 17, 17, 3},
        {1000, 1999, 1000, 10},
        {0, (1u << 25) - 2, (1u << 25) - 2, 26}, // a count of 2^25 - 1 rounds up to 2^25
        {0, 0xFFFFFFFE, 0xFFFFFFFE, 33},         // a count just below 2^32 rounds up to 2^32
        {0, 0xFFFFFFFF, 0xFFFFFFFF, 32},         // every 32-bit value
    };
    for(const ranged_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " value " << c.value);
        uint8_t bytes[8];
        memset(bytes, 0xFF, sizeof bytes);
        bit_stream stream(bytes, sizeof bytes);
        stream.set_bit_position(1);
        EXPECT_EQ(stream.write_ranged_uint32(c.value, c.start, c.end), c.width);
        EXPECT_EQ(stream.get_bit_position(), 1 + c.width);
        stream.set_bit_position(1);
        EXPECT_EQ(stream.read_ranged_uint32(c.start, c.end), c.value);
        EXPECT_EQ(stream.get_bit_position(), 1 + c.width);
        EXPECT_FALSE(stream.was_error_detected());
    }
}

// The stream is full at bit 5, yet a one-value range moves no bits, so it must neither fail nor
// touch the byte.
TEST(BitStream, OneValueRangeNeedsNoRoom)
{
    uint8_t bytes[1] = {0xFF};
    bit_stream stream(bytes, sizeof bytes);
    stream.set_stream_bit_size(5);
    stream.set_bit_position(5);
    EXPECT_EQ(stream.write_ranged_uint32(9, 9, 9), 0u);
    EXPECT_EQ(stream.read_ranged_uint32(9, 9), 9u);
    EXPECT_FALSE(stream.was_error_detected());
    EXPECT_EQ(bytes[0], 0xFF);
}

// 10..14 takes 3 bits, and the wire value 7 comes back as 10 + 7 = 17 with no error, so the upper
// bound is left for the caller to check.
TEST(BitStream, RangedReadDoesNotCheckTheUpperBound)
{
    uint8_t bytes[1] = {};
    bit_stream stream(bytes, sizeof bytes);
    stream.write_integer(7, 3);
    stream.set_bit_position(0);
    EXPECT_EQ(stream.read_ranged_uint32(10, 14), 17u);
    EXPECT_FALSE(stream.was_error_detected());
}

// These contract breaks end the process instead of raising the stream flag: a value outside its
// range, an end below its start, and an integer wider than 32 bits.
TEST(BitStreamDeathTest, ContractChecks)
{
    uint8_t bytes[8] = {};
    bit_stream stream(bytes, sizeof bytes);
    EXPECT_DEATH(stream.write_ranged_uint32(3, 4, 9), "value >= range_start && value <= range_end");
    EXPECT_DEATH(stream.write_ranged_uint32(10, 4, 9), "value >= range_start && value <= range_end");
    EXPECT_DEATH(stream.write_ranged_uint32(5, 9, 4), "range_end >= range_start");
    EXPECT_DEATH(stream.read_ranged_uint32(9, 4), "range_end >= range_start");
    EXPECT_DEATH(stream.write_integer(0, 33), "bit_count <= 32");
}

// The length takes the width of 0..max_length: 8 bits for 255, 7 for 127, 3 for 4, none for 0. A
// null text sends length 0. Longer text is cut, so abcdef with a maximum of 4 costs 3 + 32 bits. A
// null read_back stands for the first 255 characters of long_text.
TEST(BitStream, TextsAreALengthThenTheirBytes)
{
    const std::string long_text(300, 'x');
    struct text_case
    {
        const char* text;
        uint32_t max_length;
        uint32_t written;
        uint32_t bits;
        const char* read_back;
    };
    const text_case cases[] = {
        {"hello", 255, 5, 8 + 40, "hello"},
        {long_text.c_str(), 255, 255, 8 + 255 * 8, nullptr},
        {nullptr, 255, 0, 8, ""},
        {"", 127, 0, 7, ""},
        {"abc", 0, 0, 0, ""},
        {"abcdef", 4, 4, 3 + 32, "abcd"},
    };
    for(const text_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "max " << c.max_length << " written " << c.written);
        // Both fills make read_c_str write its own terminator; back has room for max_length
        // characters plus that terminator.
        std::vector<uint8_t> bytes(300, 0xEE);
        bit_stream stream(bytes.data(), uint32_t(bytes.size()));
        EXPECT_EQ(stream.write_c_str(c.text, c.max_length), c.written);
        EXPECT_EQ(stream.get_bit_position(), c.bits);

        std::vector<char> back(c.max_length + 1, '?');
        stream.set_bit_position(0);
        EXPECT_EQ(stream.read_c_str(back.data(), c.max_length), c.written);
        EXPECT_EQ(std::string(back.data()), c.read_back ? std::string(c.read_back) : long_text.substr(0, 255));
        EXPECT_EQ(stream.get_bit_position(), c.bits);
        EXPECT_FALSE(stream.was_error_detected());
    }
}

// The 3-bit length 6 exceeds the maximum 4. The read returns 0, leaves an empty string, raises the
// flag and stops right after the length, at bit 3.
TEST(BitStream, TextReadRejectsALengthAboveTheMaximum)
{
    uint8_t bytes[8] = {};
    bit_stream stream(bytes, sizeof bytes);
    stream.write_integer(6, 3); // a length of 6 where at most 4 is allowed
    stream.write_bytes("abcdef", 4);
    stream.set_bit_position(0);

    char back[5] = {'?', '?', '?', '?', '?'};
    EXPECT_EQ(stream.read_c_str(back, 4), 0u);
    EXPECT_STREQ(back, "");
    EXPECT_TRUE(stream.was_error_detected());
    EXPECT_EQ(stream.get_bit_position(), 3u) << "no text bytes are read";
}

// The length says 5 but the 3-byte buffer holds only 2 text bytes; the read returns 2 and
// terminates the string after them.
TEST(BitStream, TruncatedTextIsTerminatedAfterTheBytesRead)
{
    uint8_t bytes[3] = {};
    bit_stream stream(bytes, sizeof bytes);
    stream.write_integer(5, 8);
    stream.write_bytes("ab", 2);
    stream.set_bit_position(0);

    char back[256];
    memset(back, '?', sizeof back);
    EXPECT_EQ(stream.read_c_str(back, 255), 2u);
    EXPECT_STREQ(back, "ab");
    EXPECT_TRUE(stream.was_error_detected());
}

// The field is value * (2^bits - 1) cut toward zero and clamped. For example, 0.5 in 8 bits is
// 127.5, sent as 127, and 1.5 in 4 bits clamps to 15. The signed forms map -1..1 onto the same
// field, so 0 lands at 127.
TEST(BitStream, UnitFloatsScaleTruncateAndClamp)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct unit_case
    {
        bool is_signed;
        float value;
        uint32_t bits;
        uint32_t field;
    };
    const unit_case cases[] = {
        {false, 0.0f, 8, 0},   {false, 1.0f, 8, 255},   {false, 0.5f, 8, 127},
        {false, 1.5f, 4, 15},  // above 1: the largest field value, not 22 wrapped to 6
        {false, -0.5f, 8, 0},  {false, 1.0f, 32, 0xFFFFFFFF}, {false, 0.25f, 32, 0x40000000},
        {false, nan, 8, 0},    {false, infinity, 8, 255}, {false, 1.0f, 1, 1},
        {true, -1.0f, 8, 0},   {true, 1.0f, 8, 255},    {true, 0.0f, 8, 127},
        {true, 2.0f, 8, 255},  {true, -3.0f, 8, 0},     {true, 1.0f, 32, 0xFFFFFFFF},
        {true, 0.0f, 32, 0x7FFFFFFF},
    };
    for(const unit_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.is_signed ? "signed " : "") << c.value << " in " << c.bits);
        uint8_t bytes[8];
        memset(bytes, 0xFF, sizeof bytes);
        bit_stream stream(bytes, sizeof bytes);
        stream.set_bit_position(2);
        const uint32_t written = c.is_signed ? stream.write_signed_unit_float(c.value, c.bits)
                                             : stream.write_unit_float(c.value, c.bits);
        EXPECT_EQ(written, c.bits);
        // The bit just past the field must stay 1, so a transfer one bit too wide shows.
        EXPECT_TRUE(bit_at(bytes, 2 + c.bits)) << "the next bit is left alone";
        stream.set_bit_position(2);
        EXPECT_EQ(stream.read_integer(c.bits), c.field);
    }
}

// The field ends must read as the exact ends: 0 and 1 unsigned, -1 and 1 signed. 0.3 through 12
// bits must come back within one step, 1/4095.
TEST(BitStream, UnitFloatReadsCoverTheirWholeRange)
{
    uint8_t bytes[4] = {};
    bit_stream stream(bytes, sizeof bytes);
    stream.write_integer(0, 8);
    stream.write_integer(255, 8);
    stream.write_integer(0, 8);
    stream.write_integer(255, 8);
    stream.set_bit_position(0);
    EXPECT_EQ(stream.read_unit_float(8), 0.0f);
    EXPECT_EQ(stream.read_unit_float(8), 1.0f);
    EXPECT_EQ(stream.read_signed_unit_float(8), -1.0f);
    EXPECT_EQ(stream.read_signed_unit_float(8), 1.0f);

    stream.set_bit_position(0);
    stream.write_unit_float(0.3f, 12);
    stream.set_bit_position(0);
    EXPECT_NEAR(stream.read_unit_float(12), 0.3f, 1.0f / 4095);
}

// The holders give back exactly the vec2 they were built from: 700 survives a holder whose
// argument is 511, and a default holder gives the zero vector.
TEST(CompressedHolders, CarryTheirVectorAsPlainValues)
{
    static_assert(std::is_trivially_copyable_v<compressed_point>);
    static_assert(std::is_trivially_copyable_v<compressed_velocity<511u>>);
    const vec2 position(-12.5f, 3000.25f);
    const compressed_point point(position);
    const compressed_point copy = point;
    EXPECT_TRUE(vec2(copy) == position);

    const vec2 velocity(700.0f, -1.0f);
    EXPECT_TRUE(vec2(compressed_velocity<511u>(velocity)) == velocity);
    EXPECT_TRUE(vec2(compressed_velocity<701u>(velocity)) == velocity);
    EXPECT_TRUE(vec2(compressed_velocity<2047u>()) == vec2()) << "default is the zero vector";
}

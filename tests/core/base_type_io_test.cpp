/*
 * Pins the wire form of the base value types as golden bit strings and checks how their reads and
 * writes fail. Bit strings list stream bits in order, bit 0 first, so a multi-byte value reads as
 * its bytes low to high, each byte low bit first. Each golden call pairs a value with its expected
 * bits and a starting destination chosen to differ from it. rejected checks a read that must fail.
 * The later tests cover clamped writes, truncation, short and full streams, and oversized
 * announced buffer sizes.
 */
#include "core/base_type_io.h"

#include "tests/core/codec_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace orvane;
using codec_test::bits_stream;
using codec_test::byte_bits;
using codec_test::golden;
using codec_test::make_array;
using codec_test::same;
using codec_test::written_bits;

namespace
{
// Gives the all-zero field of a given width, such as an empty text's 8-bit length or a ranged
// value at its lower bound.
std::string zeros(size_t count)
{
    return std::string(count, '0');
}

// Builds a reference-counted byte_buffer from the list's bytes and their count, passing this file
// and line to the operator new overload.
ref_ptr<byte_buffer> make_buffer(std::initializer_list<uint8_t> bytes)
{
    return new(__FILE__, __LINE__) byte_buffer(bytes.begin(), uint32_t(bytes.size()));
}

// Reads value from the bits and reports whether the read failed the way a
// rejected read must: false, error raised, destination as it was.
template <typename T>
testing::AssertionResult rejected(const std::string& bits, T destination)
{
    // The destination is taken by value and its start kept, so a read that returns false but still
    // writes partial data into it counts as not rejected.
    const T before = destination;
    bits_stream in(bits);
    if(read(in.stream, destination))
        return testing::AssertionFailure() << "the read succeeded";
    if(!in.stream.was_error_detected())
        return testing::AssertionFailure() << "no error raised";
    if(!same(destination, before))
        return testing::AssertionFailure() << "the destination changed";
    return testing::AssertionSuccess();
}
} // namespace

// Scalars go out at their native width, low byte first. For example, -2 as an int is FE FF FF FF,
// and int's minimum sets only the top bit of the fourth byte. A bool takes one bit. The NaN case
// pins one exact float bit pattern.
TEST(BaseTypeIo, PlainValuesAreLittleEndianWithExactWidths)
{
    EXPECT_TRUE(golden(true, "1", false));
    EXPECT_TRUE(golden(false, "0", true));
    EXPECT_TRUE(golden((unsigned char)0xA5, byte_bits({0xA5}), (unsigned char)0));
    EXPECT_TRUE(golden((unsigned short)0x1234, byte_bits({0x34, 0x12}), (unsigned short)0));
    EXPECT_TRUE(golden(-2, byte_bits({0xFE, 0xFF, 0xFF, 0xFF}), 0));
    EXPECT_TRUE(golden(std::numeric_limits<int>::min(), byte_bits({0, 0, 0, 0x80}), 0));
    EXPECT_TRUE(golden(0x12345678u, byte_bits({0x78, 0x56, 0x34, 0x12}), 0u));
    EXPECT_TRUE(golden(1.0f, byte_bits({0x00, 0x00, 0x80, 0x3F}), 0.0f));
    EXPECT_TRUE(golden(-2.5f, byte_bits({0x00, 0x00, 0x20, 0xC0}), 0.0f));
    EXPECT_TRUE(golden(std::numeric_limits<float>::quiet_NaN(), byte_bits({0x00, 0x00, 0xC0, 0x7F}), 0.0f));
    EXPECT_TRUE(golden(0x0102030405060708ull, byte_bits({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}), 0ull));
    EXPECT_TRUE(golden(uint64_t(0x0102030405060708), byte_bits({0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}),
                       uint64_t(0)));
}

// int_ranged sends value - start in as many bits as the value count end - start + 1 has. For
// example, <0, 7> has 8 values, which takes 4 bits, so 7 is 1110; <-1, 15> has 17 values in 5
// bits, so 15 goes out as 16, 00001. enumeration<N> takes the bits needed for N - 1: 4 values take
// 2 bits, 55 take 6. unit_float<B> fills all B bits at 1.0.
TEST(BaseTypeIo, RangedValuesTakeTheWidthOfTheirRange)
{
    EXPECT_TRUE(golden(int_ranged<0, 4>(4), "001", int_ranged<0, 4>()));
    EXPECT_TRUE(golden(int_ranged<0, 7>(7), "1110", int_ranged<0, 7>()));
    EXPECT_TRUE(golden(int_ranged<0, 37>(37), "101001", int_ranged<0, 37>()));
    EXPECT_TRUE(golden(int_ranged<0, 55>(55), "111011", int_ranged<0, 55>()));
    EXPECT_TRUE(golden(int_ranged<1, 64>(64), "1111110", int_ranged<1, 64>()));
    EXPECT_TRUE(golden(int_ranged<1, 64>(1), "0000000", int_ranged<1, 64>(2)));
    EXPECT_TRUE(golden(int_ranged<0, 999>(999), "1110011111", int_ranged<0, 999>()));
    EXPECT_TRUE(golden(int_ranged<0, 4096>(4096), "0000000000001", int_ranged<0, 4096>()));
    EXPECT_TRUE(golden(int_ranged<-1, 15>(-1), "00000", int_ranged<-1, 15>(3)));
    EXPECT_TRUE(golden(int_ranged<-1, 15>(15), "00001", int_ranged<-1, 15>()));
    EXPECT_TRUE(golden(int_ranged<-128000, 128000>(-128000), zeros(18), int_ranged<-128000, 128000>(5)));
    EXPECT_TRUE(golden(int_ranged<-128000, 128000>(128000), "000000000001011111", int_ranged<-128000, 128000>()));
    EXPECT_TRUE(golden(enumeration<4u>(3), "11", enumeration<4u>()));
    EXPECT_TRUE(golden(enumeration<5u>(4), "001", enumeration<5u>()));
    EXPECT_TRUE(golden(enumeration<6u>(5), "101", enumeration<6u>()));
    EXPECT_TRUE(golden(enumeration<55u>(54), "011011", enumeration<55u>()));
    EXPECT_TRUE(golden(unit_float<4u>(1.0f), "1111", unit_float<4u>(0.0f)));
    EXPECT_TRUE(golden(unit_float<6u>(1.0f), "111111", unit_float<6u>(0.0f)));
    EXPECT_TRUE(golden(unit_float<6u>(0.0f), "000000", unit_float<6u>(1.0f)));
}

// A text is an 8-bit length then its bytes with no terminator. A byte_buffer is a 32-bit size then
// its bytes. A vec2 is its two floats in constructor argument order.
TEST(BaseTypeIo, TextsBuffersAndVectors)
{
    EXPECT_TRUE(golden(string(""), zeros(8), string("old")));
    EXPECT_TRUE(golden(string("Ab"), byte_bits({2, 'A', 'b'}), string()));
    EXPECT_EQ(written_bits(make_buffer({0xAB, 0xCD})), byte_bits({2, 0, 0, 0, 0xAB, 0xCD}));
    EXPECT_TRUE(golden(vec2(1.0f, -2.5f), byte_bits({0, 0, 0x80, 0x3F, 0, 0, 0x20, 0xC0}), vec2()));
}

TEST(BaseTypeIo, ByteBuffersReadIntoANewBuffer)
{
    struct buffer_case
    {
        std::initializer_list<uint8_t> bytes;
        const char* what;
    };
    const buffer_case cases[] = {{{}, "empty: 32 zero bits"}, {{0xAB, 0xCD, 0x01}, "three bytes"}};
    for(const buffer_case& c : cases)
    {
        const ref_ptr<byte_buffer> sent = make_buffer(c.bytes);
        const std::string bits = written_bits(sent);
        EXPECT_EQ(bits.size(), 32 + 8 * c.bytes.size()) << c.what;
        // The destination starts at a one-byte buffer, so the test can see that the read replaces
        // the pointer, even for the empty case, rather than filling the old buffer.
        const ref_ptr<byte_buffer> old = make_buffer({9});
        ref_ptr<byte_buffer> received = old;
        bits_stream in(bits);
        ASSERT_TRUE(read(in.stream, received)) << c.what;
        EXPECT_FALSE(in.stream.was_error_detected()) << c.what;
        ASSERT_TRUE(received.is_valid()) << c.what;
        EXPECT_NE(received.get_pointer(), old.get_pointer()) << c.what;
        ASSERT_EQ(received->get_buffer_size(), c.bytes.size()) << c.what;
        EXPECT_EQ(0, memcmp(received->get_buffer(), sent->get_buffer(), c.bytes.size())) << c.what;
    }
}

// Unbounded arrays carry an 8-bit count; one_element is 1, low bit first. max_sized_array<T, M>
// uses the width of the counts 0..M, so 30 takes 5 bits and 10 takes 4. fixed_array carries no
// count, only its elements back to back.
TEST(BaseTypeIo, ContainersCarryACountThenTheirElements)
{
    const std::string one_element = "10000000";
    EXPECT_TRUE(golden(make_array<unsigned int>({5}), one_element + byte_bits({5, 0, 0, 0}), array<unsigned int>()));
    EXPECT_TRUE(golden(make_array<int>({-1}), one_element + byte_bits({0xFF, 0xFF, 0xFF, 0xFF}), array<int>()));
    EXPECT_TRUE(golden(make_array<float>({1.0f}), one_element + byte_bits({0, 0, 0x80, 0x3F}), array<float>()));
    EXPECT_TRUE(golden(make_array<string>({string("A")}), one_element + byte_bits({1, 'A'}), array<string>()));
    EXPECT_TRUE(golden(make_array<int_ranged<0, 999>>({999}), one_element + "1110011111", array<int_ranged<0, 999>>()));
    EXPECT_TRUE(golden(make_array<int_ranged<-128000, 128000>>({-128000}), one_element + zeros(18),
                       array<int_ranged<-128000, 128000>>()));
    EXPECT_TRUE(golden(make_array<int_ranged<0, 4096>>({4096}), one_element + "0000000000001",
                       array<int_ranged<0, 4096>>()));
    EXPECT_TRUE(golden(array<unsigned int>(), zeros(8), make_array<unsigned int>({7})));

    max_sized_array<unsigned int, 30> words;
    words.push_back(0x01020304);
    EXPECT_TRUE(golden(words, "10000" + byte_bits({4, 3, 2, 1}), max_sized_array<unsigned int, 30>()));
    max_sized_array<vec2, 10> points;
    points.push_back(vec2(1.0f, 1.0f));
    EXPECT_TRUE(golden(points, "1000" + byte_bits({0, 0, 0x80, 0x3F, 0, 0, 0x80, 0x3F}), max_sized_array<vec2, 10>()));

    fixed_array<bool, 6> flags;
    for(uint32_t index = 0; index < 6; index++)
        flags[index] = index % 2 == 0;
    EXPECT_TRUE(golden(flags, "101010", fixed_array<bool, 6>()));
    fixed_array<enumeration<6u>, 2> choices;
    choices[0] = enumeration<6u>(1);
    choices[1] = enumeration<6u>(5);
    EXPECT_TRUE(golden(choices, "100101", fixed_array<enumeration<6u>, 2>()));
}

// Five values sit in a max_sized_array with a maximum of 3, yet only count 3 (11 in 2 bits) and
// the values 1, 2 and 3 reach the wire.
TEST(BaseTypeIo, SizedArrayWritesAtMostItsMaximum)
{
    max_sized_array<unsigned short, 3> values;
    for(unsigned short value = 1; value <= 5; value++)
        values.push_back(value);
    EXPECT_EQ(written_bits(values), "11" + byte_bits({1, 0, 2, 0, 3, 0}));
}

// Each field fits its bits but not its values. int_ranged<-1, 15> can hold 0..31 in 5 bits, but
// only 0..16 are values. enumeration<5u> can hold 0..7 in 3 bits, but only 0..4. The counts 129,
// 200 and 255 fit the 8-bit count but exceed the array write limit.
TEST(BaseTypeIo, ValuesOutsideTheirWireRangeAreRejected)
{
    EXPECT_TRUE(rejected("10001", int_ranged<-1, 15>(7))) << "17 is one past the largest difference";
    EXPECT_TRUE(rejected("101", int_ranged<0, 4>(2))) << "5 fits the bits but not the range";
    EXPECT_TRUE(rejected("111", int_ranged<0, 4>(2)));
    for(const char* wire : {"101", "011", "111"})
        EXPECT_TRUE(rejected(wire, enumeration<5u>(2))) << wire;
    const array<unsigned int> held = make_array<unsigned int>({1, 2});
    const std::string words = byte_bits({1, 0, 0, 0});
    EXPECT_TRUE(rejected("10000001" + words, held)) << "count 129";
    EXPECT_TRUE(rejected("00010011" + words, held)) << "count 200";
    EXPECT_TRUE(rejected("11111111" + words, held)) << "count 255";
    max_sized_array<unsigned int, 30> sized;
    sized.push_back(8);
    EXPECT_TRUE(rejected("11111" + words, sized)) << "count 31 over a maximum of 30";
    // The count is 2, and the first element reads 1 + 4096 = 4097, so the read must keep {3} even
    // though the second element is valid.
    EXPECT_TRUE(rejected("01000000" + std::string("1000000000001") + "0000000000001",
                         make_array<int_ranged<0, 4096>>({3})))
        << "an element above its range rejects the whole array";
    fixed_array<enumeration<6u>, 2> choices;
    choices[1] = enumeration<6u>(4);
    // 100011 holds 1 then 6, so a valid first element must not be kept either.
    EXPECT_TRUE(rejected("100011", choices)) << "6 is not an enumeration<6u> value";
}

// Uses its own output as the golden string, so this checks the round trip at the limit and the
// size: the 8-bit count plus one bit per bool.
TEST(BaseTypeIo, ArraysOfTheFullCountAreAccepted)
{
    array<bool> flags;
    for(uint32_t index = 0; index < max_array_write_size; index++)
        flags.push_back(index % 3 == 0);
    EXPECT_TRUE(golden(flags, written_bits(flags), array<bool>()));
    EXPECT_EQ(written_bits(flags).size(), 8u + max_array_write_size);
}

// Reads rebuild the container from the wire count. 01000000 is 2, so the three old elements go.
// Count 0 from 000 empties a max_sized_array<string, 4>.
TEST(BaseTypeIo, ContainerReadsReplaceWhatTheDestinationHeld)
{
    array<unsigned int> values = make_array<unsigned int>({7, 8, 9});
    bits_stream in("01000000" + byte_bits({1, 0, 0, 0, 2, 0, 0, 0}));
    ASSERT_TRUE(read(in.stream, values));
    EXPECT_TRUE(same(values, make_array<unsigned int>({1, 2})));

    max_sized_array<string, 4> texts;
    texts.push_back(string("old"));
    bits_stream empty("000");
    ASSERT_TRUE(read(empty.stream, texts));
    EXPECT_EQ(texts.size(), 0u);
}

// An out-of-range value is written as the nearest bound. The write returns false without raising
// the stream error, so only the return value shows it. 16 is clamped as well, though its
// difference 17 would fit the 5 bits.
TEST(BaseTypeIo, RangedWritesOfOutOfRangeValuesSendTheNearestBound)
{
    int_ranged<-1, 15> team;
    team = 20;
    EXPECT_EQ(written_bits(team), "write failed");
    // Every stream reuses this 4-byte array, and each check reads only up to that stream's own
    // position.
    uint8_t bytes[4] = {};
    bit_stream out(bytes, sizeof bytes);
    EXPECT_FALSE(write(out, team));
    EXPECT_FALSE(out.was_error_detected()) << "the stream itself is fine";
    EXPECT_EQ(codec_test::stream_bits(bytes, out.get_bit_position()), "00001") << "sent as 15";

    team = -7;
    bit_stream low(bytes, sizeof bytes);
    EXPECT_FALSE(write(low, team));
    EXPECT_EQ(codec_test::stream_bits(bytes, low.get_bit_position()), "00000") << "sent as -1";

    team = 16;
    bit_stream above(bytes, sizeof bytes);
    EXPECT_FALSE(write(above, team)) << "max + 1 fits the wire but is not a value";
    EXPECT_EQ(codec_test::stream_bits(bytes, above.get_bit_position()), "00001");
}

// The field is value * 15 cut toward zero, clamped to 0..15. For example, 0.5 gives 7.5 and is
// sent as 7 (1110). 1.07 and infinity clamp to 15; -0.2 and NaN go to 0. Reading 7 back gives
// 7/15, not 0.5.
TEST(BaseTypeIo, UnitFloatsAreClampedAndTruncated)
{
    struct unit_case
    {
        float value;
        const char* bits;
    };
    const unit_case cases[] = {
        {1.0f, "1111"}, {0.5f, "1110"}, {0.0f, "0000"}, {1.07f, "1111"}, {-0.2f, "0000"},
        {std::numeric_limits<float>::quiet_NaN(), "0000"}, {std::numeric_limits<float>::infinity(), "1111"},
    };
    for(const unit_case& c : cases)
        EXPECT_EQ(written_bits(unit_float<4u>(c.value)), c.bits) << c.value;

    unit_float<4u> half(0.0f);
    bits_stream in("1110");
    ASSERT_TRUE(read(in.stream, half));
    EXPECT_EQ(float(half), 7.0f / 15.0f);
}

// 255 is the most the 8-bit length can carry, so only the first 255 of the 300 characters travel.
TEST(BaseTypeIo, StringsAreCutTo255Characters)
{
    const std::string long_text(300, 'x');
    const std::string bits = written_bits(string(long_text.c_str()));
    EXPECT_EQ(bits.size(), 8u + 8 * 255);
    EXPECT_EQ(bits.substr(0, 8), "11111111");
    string received;
    bits_stream in(bits);
    ASSERT_TRUE(read(in.stream, received));
    EXPECT_EQ(std::string(received.c_str()), long_text.substr(0, 255));
}

TEST(BaseTypeIo, ShortScalarReadsFailAndKeepTheDestination)
{
    // Each read gets one bit fewer than it needs.
    EXPECT_TRUE(rejected(zeros(7), (unsigned char)0x5A));
    EXPECT_TRUE(rejected(zeros(15), (unsigned short)0x5A5A));
    EXPECT_TRUE(rejected(zeros(31), 0x5A5A5A5A));
    EXPECT_TRUE(rejected(zeros(31), 0x5A5A5A5Au));
    EXPECT_TRUE(rejected(zeros(31), 1.5f));
    EXPECT_TRUE(rejected(zeros(63), 0x5A5A5A5A5A5A5A5Aull));
    EXPECT_TRUE(rejected(zeros(32), 0x5A5A5A5A5A5A5A5Aull)) << "the low word alone is not enough";
    EXPECT_TRUE(rejected(zeros(63), uint64_t(0x5A5A5A5A5A5A5A5A)));
    // The buffer announces 4 bytes but only 3 follow.
    EXPECT_TRUE(rejected(byte_bits({4, 0, 0, 0, 1, 2, 3}), make_buffer({9})));
}

// Unlike the reads above, these return true on a short stream; only the stream's error flag shows
// the loss.
TEST(BaseTypeIo, ReadsOfMissingBitsThatAreNotFailures)
{
    bool flag = true;
    bits_stream none("");
    EXPECT_TRUE(read(none.stream, flag));
    EXPECT_FALSE(flag) << "a missing bit reads as false";
    EXPECT_TRUE(none.stream.was_error_detected());

    string text("old");
    bits_stream cut(byte_bits({3, 'a', 'b'}));
    EXPECT_TRUE(read(cut.stream, text));
    EXPECT_EQ(std::string(text.c_str()), "ab") << "a text cut short holds what arrived";
    EXPECT_TRUE(cut.stream.was_error_detected());
}

// A 3-byte stream cannot take 32 bits. Five bytes hold the 32-bit size but only one of the two
// buffer bytes. The bool write then returns true on a full stream.
TEST(BaseTypeIo, WritesToAFullStreamReportFailure)
{
    uint8_t bytes[3] = {};
    bit_stream out(bytes, sizeof bytes);
    EXPECT_FALSE(write(out, 0x01020304u));
    EXPECT_TRUE(out.was_error_detected());

    uint8_t five[5] = {};
    bit_stream buffer_out(five, sizeof five);
    EXPECT_FALSE(write(buffer_out, make_buffer({1, 2}))) << "the size fits, the bytes do not";
    EXPECT_TRUE(write(buffer_out, true)) << "a bool write is always true";
}

// Each announced size exceeds the three bytes that follow, up to the largest 32-bit value. The
// read must fail without allocating, leaving the heap as it was and the old buffer in place.
TEST(BaseTypeIo, AnnouncedBufferSizesBeyondTheStreamAllocateNothing)
{
    const uint32_t sizes[] = {4, 1000, 0xFFFFFFFF};
    for(const uint32_t size : sizes)
    {
        const ref_ptr<byte_buffer> old = make_buffer({9});
        ref_ptr<byte_buffer> value = old;
        codec_test::heap_probe_stream in(written_bits(size) + byte_bits({1, 2, 3}));
        const uint64_t heap_before = codec_test::live_heap_bytes();
        EXPECT_FALSE(read(in, value)) << size;
        EXPECT_LE(in.heap_at_end, heap_before) << size;
        EXPECT_EQ(codec_test::live_heap_bytes(), heap_before) << size;
        EXPECT_TRUE(in.was_error_detected()) << size;
        EXPECT_EQ(value.get_pointer(), old.get_pointer()) << size;
    }
}

// Going over the write limit trips an assertion instead of returning false.
TEST(BaseTypeIoDeathTest, WritingMoreThan128ElementsIsAProgrammingError)
{
    array<unsigned int> values;
    for(uint32_t index = 0; index < 129; index++)
        values.push_back(index);
    uint8_t bytes[1024];
    bit_stream out(bytes, sizeof bytes);
    EXPECT_DEATH(write(out, values), "write_size <= max_array_write_size");
}

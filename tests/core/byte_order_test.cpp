/*
 * Tests the byte-order helpers. endian_swap reverses bytes for 1-, 2-, 4- and 8-byte values and
 * for enums. host_to_little_endian puts the low byte first, and little_endian_to_host undoes it
 * for unsigned, signed and float values. big_endian_to_host turns wire bytes into the number they
 * spell. bytes_of copies an object's memory into a string so the layout can be compared byte by
 * byte.
 */
#include "core/byte_order.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

using namespace orvane;

namespace
{
// A 32-bit enum whose failed value has four distinct bytes, so a swap shows up as a reversed
// value.
enum class result_code : uint32_t
{
    ok = 0,
    failed = 0x01020304,
};

// The bytes of value as they lie in memory.
template<typename T>
std::string bytes_of(const T& value)
{
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}
} // namespace

TEST(ByteOrder, EndianSwapReversesEverySize)
{
    uint8_t u8 = 0xAB;
    endian_swap(u8);
    // A single byte has nothing to swap.
    EXPECT_EQ(u8, 0xAB);
    uint16_t u16 = 0x1234;
    endian_swap(u16);
    EXPECT_EQ(u16, 0x3412);
    uint32_t u32 = 0x12345678;
    endian_swap(u32);
    EXPECT_EQ(u32, 0x78563412u);
    uint64_t u64 = 0x0102030405060708ull;
    endian_swap(u64);
    EXPECT_EQ(u64, 0x0807060504030201ull);
    result_code code = result_code::failed;
    endian_swap(code);
    // 0x01020304 reversed byte by byte gives 0x04030201.
    EXPECT_EQ(static_cast<uint32_t>(code), 0x04030201u);
}

TEST(ByteOrder, LittleEndianRoundTripsAndLaysOutLowByteFirst)
{
    uint32_t u32 = 0x11223344;
    host_to_little_endian(u32);
    EXPECT_EQ(bytes_of(u32), std::string("\x44\x33\x22\x11", 4));
    little_endian_to_host(u32);
    EXPECT_EQ(u32, 0x11223344u);

    float f = 1.0f; // 0x3F800000
    host_to_little_endian(f);
    // 1.0f is 0x3F800000, so little-endian memory holds 00 00 80 3F.
    EXPECT_EQ(bytes_of(f), std::string("\x00\x00\x80\x3F", 4));
    little_endian_to_host(f);
    EXPECT_EQ(f, 1.0f);

    int32_t i32 = -2;
    host_to_little_endian(i32);
    // -2 in two's complement is 0xFFFFFFFE, so the low byte FE comes first.
    EXPECT_EQ(bytes_of(i32), std::string("\xFE\xFF\xFF\xFF", 4));
    little_endian_to_host(i32);
    EXPECT_EQ(i32, -2);

    uint64_t u64 = 0x0102030405060708ull;
    host_to_little_endian(u64);
    little_endian_to_host(u64);
    EXPECT_EQ(u64, 0x0102030405060708ull);
}

TEST(ByteOrder, BigEndianBytesReadAsTheirValue)
{
    // Big-endian 00 00 00 10 is 16 whatever the host order.
    const unsigned char wire[4] = {0x00, 0x00, 0x00, 0x10};
    unsigned int value;
    std::memcpy(&value, wire, 4);
    big_endian_to_host<unsigned int>(value);
    EXPECT_EQ(value, 16u);

    const unsigned char wide[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint64_t value64;
    std::memcpy(&value64, wide, 8);
    // The first wire byte is the most significant, giving 0x0102030405060708.
    big_endian_to_host(value64);
    EXPECT_EQ(value64, 0x0102030405060708ull);
}

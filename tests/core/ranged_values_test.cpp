/*
 * Covers the ranged value wrappers, whose limits are template arguments: int_ranged defaults to
 * its minimum and asserts in its value constructor, enumeration accepts 0 up to count - 1, and
 * unit_float holds a plain float. Plain int assignment skips the range check, and try_set checks
 * without asserting. bit_set mask operations and the bit-width helpers used to size wire fields
 * are tested as well. The static_asserts pin each wrapper to one 4-byte word and fix how
 * is_trivial_type classifies them.
 */
#include "core/bit_set.h"
#include "core/ranged_values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <type_traits>

using namespace orvane;

TEST(RangedValues, DefaultsAreTheLowEndOfTheRange)
{
    EXPECT_EQ(int(int_ranged<1, 64>()), 1);
    EXPECT_EQ(int(int_ranged<-1, 15>()), -1);
    EXPECT_EQ(int(int_ranged<-128000, 128000>()), -128000);
    EXPECT_EQ(unsigned(enumeration<6u>()), 0u);
}

TEST(RangedValues, CheckedConstructorsAcceptTheEndsOfTheRange)
{
    EXPECT_EQ(int(int_ranged<0, 7>(7)), 7);
    EXPECT_EQ(int(int_ranged<0, 7>(0)), 0);
    EXPECT_EQ(int(int_ranged<-1, 15>(-1)), -1);
    EXPECT_EQ(unsigned(enumeration<5u>(4)), 4u);
}

namespace
{
using colour_index = int_ranged<0, 7>;
using ranking_place = int_ranged<1, 64>;
using ship_colour = enumeration<5u>;

// Builds a T from a runtime argument inside a death-test body and discards it; the void cast
// silences the unused-variable warning.
template<typename T, typename V>
void construct_from(V value)
{
    const T made(value);
    (void)made;
}
} // namespace

// 8 and -1 fall outside 0..7, 0 is below 1..64, and enumeration<5> accepts only 0..4, so both 5
// and 0xFFFFFFFF assert.
TEST(RangedValuesDeathTest, CheckedConstructorsStopOnValuesOutsideTheRange)
{
    EXPECT_DEATH(construct_from<colour_index>(8), "_value >= range_min && _value <= range_max");
    EXPECT_DEATH(construct_from<colour_index>(-1), "_value >= range_min && _value <= range_max");
    EXPECT_DEATH(construct_from<ranking_place>(0), "_value >= range_min && _value <= range_max");
    EXPECT_DEATH(construct_from<ship_colour>(5u), "enum_value < enum_count");
    EXPECT_DEATH(construct_from<ship_colour>(0xFFFFFFFFu), "enum_value < enum_count");
}

// Assigning 20 from an int stores it despite the -1..15 range; only the constructors and try_set
// validate.
TEST(RangedValues, TeamNumberAssignsUncheckedFromInt)
{
    int_ranged<-1, 15> team;
    team = 20;
    EXPECT_EQ(int(team), 20);
    team = int_ranged<-1, 15>(3);
    EXPECT_EQ(int(team), 3);
}

TEST(RangedValues, TrySetRefusesValuesOutsideTheRangeAndKeepsTheOldOne)
{
    struct case_row
    {
        int value;
        bool accepted;
        int held;
    };
    // The rows run in order on one variable, so each refused value shows the last accepted one:
    // after 15, the values 16, -2 and 20 all leave 15.
    const case_row rows[] = {
        {-1, true, -1}, {15, true, 15}, {16, false, 15}, {-2, false, 15}, {20, false, 15}, {0, true, 0},
    };
    int_ranged<-1, 15> team;
    for(const case_row& row : rows)
    {
        EXPECT_EQ(team.try_set(row.value), row.accepted) << row.value;
        EXPECT_EQ(int(team), row.held) << row.value;
    }
    // in_range is usable at compile time and includes both ends.
    static_assert(int_ranged<0, 4096>::in_range(4096) && !int_ranged<0, 4096>::in_range(4097));
    static_assert(int_ranged<-1, 15>::minimum == -1 && int_ranged<-1, 15>::maximum == 15);
    static_assert(enumeration<55u>::count == 55u && unit_float<6u>::bits == 6u);
}

TEST(RangedValues, UnitFloatIsWritableInPlace)
{
    unit_float<4u> input(0.25f);
    // The conversion to float& gives write access to the stored float.
    float& slot = input;
    slot = 0.75f;
    const unit_float<4u> copy = input;
    EXPECT_EQ(float(copy), 0.75f);
    // 1.5 is stored as given, so construction neither clamps nor checks against 0..1.
    unit_float<6u> unchecked(1.5f);
    EXPECT_EQ(float(static_cast<const unit_float<6u>&>(unchecked)), 1.5f);
}

TEST(RangedValues, EachTypeIsOneWord)
{
    static_assert(sizeof(int_ranged<-1, 15>) == 4 && sizeof(enumeration<6u>) == 4);
    static_assert(sizeof(unit_float<6u>) == 4 && sizeof(bit_set) == 4);
    static_assert(std::is_trivially_copyable_v<int_ranged<0, 999>>);
    static_assert(std::is_trivially_copyable_v<enumeration<6u>>);
    // int_ranged is classed as trivial so arrays can copy it as bytes, while enumeration is not.
    static_assert(std::is_same_v<is_trivial_type<int_ranged<-128000, 128000>>::type, true_type>,
                  "arrays move ranged integers as bytes");
    static_assert(std::is_same_v<is_trivial_type<enumeration<6u>>::type, false_type>);
}

// test(mask) is true if any mask bit is set: 0x5 & 0x6 is 0x4. Indexes are taken modulo 32, so 63
// tests bit 31. clear(0x11) drops bits 0 and 4, turning 0x135 into 0x124.
TEST(BitSet, MaskOperations)
{
    bit_set flags(0x5);
    EXPECT_TRUE(flags.test(0x6));
    EXPECT_FALSE(flags.test(0x8));
    EXPECT_TRUE(flags.test_index(34)) << "indexes wrap at 32: 34 tests bit 2";
    EXPECT_FALSE(flags.test_index(33));
    EXPECT_TRUE(flags.test_index(0));

    flags.set(0x30);
    flags |= 0x100;
    EXPECT_EQ(unsigned(flags), 0x135u);
    flags.clear(0x11);
    EXPECT_EQ(unsigned(flags), 0x124u);
    flags.clear_index(34);
    EXPECT_EQ(unsigned(flags), 0x120u);
    flags &= 0xF0;
    EXPECT_EQ(unsigned(flags), 0x20u);
    flags = 0x80000000u;
    EXPECT_TRUE(flags.test_index(31));
    EXPECT_TRUE(flags.test_index(63));
    EXPECT_EQ(unsigned(bit_set()), 0u);
}

// Only the masked bits change. 0xF0 with mask 0x3C becomes 0xC0 when clearing and 0xFC when
// setting, and an empty mask changes nothing.
TEST(BitSet, SetOrClearExactlyTheGivenBits)
{
    struct case_row
    {
        uint32_t start;
        uint32_t bits;
        bool value;
        uint32_t result;
    };
    const case_row rows[] = {
        {0xF0, 0x3C, false, 0xC0},
        {0xF0, 0x3C, true, 0xFC},
        {0x0, 0xFFFFFFFF, true, 0xFFFFFFFF},
        {0xFFFFFFFF, 0x80000001, false, 0x7FFFFFFE},
        {0x12, 0x0, true, 0x12},
    };
    for(const case_row& row : rows)
    {
        bit_set flags(row.start);
        flags.set(bit_set(row.bits), row.value);
        EXPECT_EQ(unsigned(flags), row.result) << std::hex << row.start << " " << row.bits << " " << row.value;
    }
}

// get_next_binary_log(n) is the field width for values 0..n-1: 5 and 8 both need 3 bits, 9 needs
// 4, and 1 needs none. 0xFFFFFFFF rounds up to 2^32, hence 33.
TEST(BitWidth, NextBinaryLogIsTheWireWidthOfACount)
{
    struct case_row
    {
        uint32_t count;
        uint32_t width;
    };
    const case_row rows[] = {
        {1, 0},
        {2, 1},
        {3, 2},
        {4, 2},
        {5, 3},
        {8, 3},
        {9, 4},
        {16, 4},
        {17, 5},
        {32, 5},
        {33, 6},
        {1000, 10},
        {(1u << 24) - 1, 24},
        {1u << 24, 24},
        {(1u << 24) + 1, 25},
        // From 2^24 up the float conversion rounds to the next power of two.
        {(1u << 25) - 1, 26},
        {0xFFFFFFFFu, 33},
        {0x80000000u, 31},
    };
    for(const case_row& row : rows)
        EXPECT_EQ(get_next_binary_log(row.count), row.width) << row.count;

    // get_binary_log takes the floor, so 7 gives 2. 2^25 - 1 gives 25 because the value is first
    // rounded up to 2^25. Zero yields 0 from both helpers.
    EXPECT_EQ(get_binary_log((1u << 25) - 1), 25u);
    EXPECT_EQ(get_binary_log(1), 0u);
    EXPECT_EQ(get_binary_log(7), 2u);
    EXPECT_EQ(get_binary_log(0), 0u);
    EXPECT_EQ(get_next_binary_log(0), 0u);
}

// is_power_of_2 counts 0 as a power of two, while IsPow2 does not.
TEST(BitWidth, PowersOfTwo)
{
    struct case_row
    {
        uint32_t value;
        bool power_or_zero;
        bool power;
    };
    const case_row rows[] = {
        {0, true, false}, {1, true, true}, {2, true, true}, {3, false, false},
        {256, true, true}, {384, false, false}, {0x80000000u, true, true}, {0xFFFFFFFFu, false, false},
    };
    for(const case_row& row : rows)
    {
        EXPECT_EQ(is_power_of_2(row.value), row.power_or_zero) << row.value;
        EXPECT_EQ(IsPow2(row.value), row.power) << row.value;
    }
}

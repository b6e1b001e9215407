/*
 * Checks the hashing helpers the tables build on: the byte-buffer hash, the identity hash of
 * unsigned numbers and pointers, the member-function hash, the prime step a table takes when it
 * grows, and the wrapping probe counter. Each test pins exact outputs for small inputs. The death
 * tests check that arguments out of range stop the program through an assertion.
 */
#include "core/hash.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace orvane;

namespace
{
// Gives hash_method both virtual slots and plain members to tell apart; no method body matters,
// only which kind of member each pointer names.
struct base_target
{
    virtual ~base_target() = default;
    virtual void first_slot() {}
    virtual void second_slot() {}
    void plain_a() {}
    void plain_b() {}
};

// Overrides only the first slot, so its member pointer can be compared with the base's.
struct derived_target : base_target
{
    void first_slot() override {}
};
} // namespace

TEST(HashBuffer, RotatesLeftByEightAndXorsEachByte)
{
    struct vector_case
    {
        std::vector<uint8_t> bytes;
        uint32_t expected;
    };
    // {0x01, 0x02}: 0x01 rotated left by eight is 0x100, and xor 0x02 gives 0x102. After four
    // bytes the first byte has reached the top byte.
    const vector_case cases[] = {
        {{}, 0},
        {{0x41}, 0x41},
        {{0x01, 0x02}, 0x102},
        {{0x01, 0x02, 0x03, 0x04}, 0x01020304},
        // The fifth byte rotates the first back round to the bottom.
        {{0x01, 0x02, 0x03, 0x04, 0x05}, 0x02030401 ^ 0x05},
        // Bytes are taken unsigned: 0xFF must not sign-extend over the rest.
        {{0x12, 0xFF}, 0x12FF},
    };
    for(const vector_case& c : cases)
        EXPECT_EQ(hash_buffer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size())), c.expected)
            << "length " << c.bytes.size();
}

TEST(Hash, UnsignedIsItselfAndPointerIsItsLowAddressBits)
{
    EXPECT_EQ(hash(0u), 0u);
    EXPECT_EQ(hash(0xDEADBEEFu), 0xDEADBEEFu);

    static const char text[] = "the address is the key";
    const char* same_text_elsewhere = "the address is the key";
    EXPECT_EQ(hash(text), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(text)));
    // text is an array of its own, so its address differs from the literal's even though the
    // characters match.
    EXPECT_NE(hash(same_text_elsewhere), hash(text)) << "equal texts at different addresses are different keys";
    // Bits are set above 32, so the check passes only if the pointer hash keeps the low 32 bits;
    // the shift by 32 needs a 64-bit uintptr_t.
    const uintptr_t high_address = (uintptr_t(0x1234) << 32) | 0x89ABCDEFu;
    EXPECT_EQ(hash(reinterpret_cast<const int*>(high_address)), 0x89ABCDEFu);
}

TEST(HashMethod, TellsMethodsApartAndKeysVirtualsBySlot)
{
    const uint32_t first = hash_method(&base_target::first_slot);
    const uint32_t second = hash_method(&base_target::second_slot);
    const uint32_t plain_a = hash_method(&base_target::plain_a);
    const uint32_t plain_b = hash_method(&base_target::plain_b);
    EXPECT_NE(first, second);
    EXPECT_NE(plain_a, plain_b);
    EXPECT_NE(first, plain_a);
    EXPECT_EQ(plain_a, hash_method(&base_target::plain_a)) << "stable within the process";
    // The override occupies the base's slot, so both member pointers name the
    // same method.
    EXPECT_EQ(hash_method(&derived_target::first_slot), first);
}

TEST(NextLargerHashPrime, ReturnsTheFirstListedPrimeAboveTheNumber)
{
    // Each case pairs a number with the first listed prime above it. A number equal to a prime,
    // such as 5 or 11, still moves on to the next one.
    const struct
    {
        uint32_t number;
        uint32_t expected;
    } cases[] = {
        {0, 5},
        {4, 5},
        {5, 11},
        {6, 11},
        {11, 23},
        {1610612741u, 3221225473u},
        {3221225473u, 4294967291u},
        {4294967290u, 4294967291u},
    };
    for(const auto& c : cases)
        EXPECT_EQ(next_larger_hash_prime(c.number), c.expected) << "number " << c.number;
}

TEST(NextLargerHashPrimeDeathTest, RefusesTheLastPrimeAndAbove)
{
    // 4294967291 is the last listed prime, so nothing lies above it and the assertion fires for it
    // and for anything larger.
    EXPECT_DEATH(next_larger_hash_prime(4294967291u), "Assertion `number < 4294967291ul' failed");
    EXPECT_DEATH(next_larger_hash_prime(0xFFFFFFFFu), "Assertion `number < 4294967291ul' failed");
}

TEST(LoopingCounter, StartsAtStartModuloCountAndWrapsToZero)
{
    // 13 modulo 5 gives the start 3; two increments pass 4 and then wrap to 0 at the count.
    looping_counter probe(13, 5);
    EXPECT_EQ(uint32_t(probe), 3u);
    ++probe;
    EXPECT_EQ(uint32_t(probe), 4u);
    ++probe;
    EXPECT_EQ(uint32_t(probe), 0u);

    // With a count of 1, the start 0xFFFFFFFF reduces to 0, and an increment lands on 0 again.
    looping_counter single(0xFFFFFFFFu, 1);
    ++single;
    EXPECT_EQ(uint32_t(single), 0u);
}

TEST(LoopingCounterDeathTest, RefusesAnEmptyRange)
{
    EXPECT_DEATH(looping_counter(3, 0), "Assertion `count > 0' failed");
}

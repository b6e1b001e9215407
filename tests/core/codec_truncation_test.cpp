// Every value codec read from every shorter prefix of a valid encoding, and
// from random bytes: the read never crashes, never allocates more than the
// stream could carry, and a read that reports failure leaves its destination
// exactly as it was.

#include "core/context.h"
#include "core/log.h"
#include "core/net_type_io.h"
#include "tests/core/codec_test_connection.h"
#include "tests/core/codec_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

using namespace orvane;

namespace codec_test
{
// Compared through the vec2 each converts to, with the floats compared by bit pattern.
inline bool same(const compressed_point& a, const compressed_point& b)
{
    return same(vec2(a), vec2(b));
}

// Same rule as compressed_point: equal when both convert to the same vec2 bit for bit.
template <uint32_t maximum>
bool same(const compressed_velocity<maximum>& a, const compressed_velocity<maximum>& b)
{
    return same(vec2(a), vec2(b));
}

// The codecs whose reads fail, rather than keep what arrived, when the
// stream runs out: scalars, byte buffers and containers.
template <typename T>
constexpr bool fails_when_short = std::is_arithmetic_v<T> && !std::is_same_v<T, bool>;
// Byte buffers and all three container types count as failing when short. Other types, such as
// text, ranged values, compressed vectors and safe_ptr, may report success from a short stream, so
// only the error flag is required of them.
template <>
constexpr bool fails_when_short<ref_ptr<byte_buffer>> = true;
template <typename T, typename P>
constexpr bool fails_when_short<array<T, P>> = true;
template <typename T, uint32_t N>
constexpr bool fails_when_short<max_sized_array<T, N>> = true;
template <typename T, uint32_t N>
constexpr bool fails_when_short<fixed_array<T, N>> = true;

// One codec instance: a valid encoding of a sample value, and a read of any
// stream into a copy of a sentinel that checks the rules. The read returns
// the codec's result.
struct codec_case
{
    // Shown by SCOPED_TRACE and in every failure message of the case.
    std::string name;
    // The sample's encoding in stream order, written once with the case's connection.
    std::string bits;
    // The connection set on every stream read for this case; it points at a fixture member.
    codec_connection* connection;
    // Copied from fails_when_short<T>, since the lambda's type hides T from the tests.
    bool fails_short;
    // Captures name and sentinel by value, so the case keeps its own T and can run after make_case
    // returns.
    std::function<bool(heap_probe_stream&)> read_and_check;
};

// Room for what a stream of n bits can carry: container slots and text
// records, never a size or count announced by the stream.
uint64_t allocation_bound(uint64_t stream_bits)
{
    // 16 bytes per stream bit plus 256. A 64-bit stream may leave up to 1024 + 256 = 1280 more
    // live bytes; more means a read trusted a size or count it was sent.
    return 16 * stream_bits + 256;
}

template <typename T>
codec_case make_case(const std::string& name, const T& sample, const T& sentinel, codec_connection* connection)
{
    codec_case result{name, written_bits(sample, connection), connection, fails_when_short<T>, {}};
    result.read_and_check = [name, sentinel](heap_probe_stream& in) {
        T destination = sentinel;
        // Measured just before the read, so only what this read allocates counts against the
        // bound.
        const uint64_t heap_before = live_heap_bytes();
        const bool succeeded = read(in, destination);
        const uint64_t heap_after = live_heap_bytes();
        // Takes the larger of the peak seen when the stream ran out and the heap after the read.
        // Memory allocated from a read count and freed again on failure is therefore still caught.
        const uint64_t most = heap_after > in.heap_at_end ? heap_after : in.heap_at_end;
        // The bound follows this stream's bit size, not the sample's, so a shorter prefix is
        // allowed less memory.
        EXPECT_LE(most, heap_before + allocation_bound(in.get_stream_bit_size())) << name << " from " << in.get_stream_bit_size() << " bits";
        if(!succeeded)
        {
            // A failed read must raise the stream's error flag and leave destination exactly equal
            // to the sentinel.
            EXPECT_TRUE(in.was_error_detected()) << name;
            EXPECT_TRUE(same(destination, sentinel)) << name;
        }
        return succeeded;
    };
    return result;
}
} // namespace codec_test

using codec_test::codec_case;
using codec_test::make_case;
using codec_test::make_array;

namespace
{
// Fills the bounded array type, which carries its capacity N in the type, the way make_array fills
// array.
template <typename T, uint32_t N>
max_sized_array<T, N> make_sized(std::initializer_list<T> elements)
{
    max_sized_array<T, N> result;
    for(const T& element : elements)
        result.push_back(element);
    return result;
}

struct CodecTruncation : testing::Test
{
    CodecTruncation()
    {
        // Made current on this thread before all_cases builds indexed strings from the engine's
        // string table.
        engine.set_current_on_thread();
        ORVANE_LOG_ENABLE("value_codec");
        // rich gets a string table with one filled slot and point compression around (100, 200);
        // plain keeps every default: no table, no compression, no replicants.
        rich.string_table = true;
        rich.slots.push_back(text("slot zero"));
        rich.compressing = true;
        rich.compression_point = vec2(100, 200);
        // Only a ship is replicated here: a read that names no object must
        // keep the pointer (a wrong-class read nulls it, tested elsewhere).
        rich.replicants[5] = &ship;
    }

    indexed_string text(const char* chars) { return indexed_string(engine.get_string_table(), chars); }

    std::vector<codec_case> all_cases()
    {
        // Each sentinel buffer is captured by its case, and byte buffers compare by identity. A
        // failed read must therefore leave the destination pointing at that same object.
        const ref_ptr<byte_buffer> payload = new(__FILE__, __LINE__) byte_buffer("payload");
        const ref_ptr<byte_buffer> old_payload = new(__FILE__, __LINE__) byte_buffer("old");
        fixed_array<bool, 6> flags{};
        // Flags at 0, 3 and 5 give an uneven bit pattern.
        flags[0] = flags[3] = flags[5] = true;
        fixed_array<enumeration<6u>, 2> choices;
        choices[0] = enumeration<6u>(5);
        choices[1] = enumeration<6u>(3);
        // Each sentinel differs from its sample, so a failed read that still wrote its destination
        // is caught by same.
        return {
            make_case("bool", true, false, &plain),
            make_case("unsigned char", (unsigned char)0xA5, (unsigned char)0x11, &plain),
            make_case("unsigned short", (unsigned short)0xBEEF, (unsigned short)0x1111, &plain),
            make_case("int", -123456, 77, &plain),
            make_case("unsigned int", 0xDEADBEEFu, 0x11111111u, &plain),
            make_case("float", -2.75f, 9.5f, &plain),
            make_case("unsigned long long", 0xFEDCBA9876543210ull, 0x1111ull, &plain),
            make_case("int_ranged<-1, 15>", int_ranged<-1, 15>(13), int_ranged<-1, 15>(2), &plain),
            make_case("int_ranged<-128000, 128000>", int_ranged<-128000, 128000>(127999),
                      int_ranged<-128000, 128000>(-5), &plain),
            make_case("enumeration<55u>", enumeration<55u>(53), enumeration<55u>(1), &plain),
            make_case("unit_float<6u>", unit_float<6u>(0.9f), unit_float<6u>(0.25f), &plain),
            make_case("string", string("a text"), string("old"), &plain),
            make_case("indexed_string counted", text("Name"), text("old"), &plain),
            make_case("indexed_string through a table", text("slot one"), text("old"), &rich),
            make_case("byte buffer", payload, old_payload, &plain),
            make_case("vec2", vec2(-1.5f, 3.25f), vec2(7, 8), &plain),
            make_case("compressed_point plain", compressed_point(vec2(12.5f, -3)), compressed_point(vec2(1, 1)), &plain),
            make_case("compressed_point in window", compressed_point(vec2(612.5f, -303)), compressed_point(vec2(1, 1)), &rich),
            make_case("compressed_point outside", compressed_point(vec2(5000, 1)), compressed_point(vec2(1, 1)), &rich),
            make_case("compressed_velocity<511> compact", compressed_velocity<511>(vec2(300, -400)),
                      compressed_velocity<511>(vec2(1, 1)), &plain),
            make_case("compressed_velocity<511> floats", compressed_velocity<511>(vec2(900, -1)),
                      compressed_velocity<511>(vec2(1, 1)), &plain),
            make_case("compressed_velocity<701>", compressed_velocity<701>(vec2(-700, 0.5f)),
                      compressed_velocity<701>(vec2(1, 1)), &plain),
            make_case("compressed_velocity<2047>", compressed_velocity<2047>(vec2(0, 2000)),
                      compressed_velocity<2047>(vec2(1, 1)), &plain),
            make_case("safe_ptr<Ship>", safe_ptr<codec_test::Ship>(&ship), safe_ptr<codec_test::Ship>(&held), &rich),
            make_case("array<unsigned int>", make_array<unsigned int>({1, 0xFFFFFFFF, 3}),
                      make_array<unsigned int>({9}), &plain),
            make_case("array<string>", make_array<string>({string("one"), string(""), string("three")}),
                      make_array<string>({string("old")}), &plain),
            make_case("array<int_ranged<0, 999>>", make_array<int_ranged<0, 999>>({999, 0, 512}),
                      make_array<int_ranged<0, 999>>({1}), &plain),
            make_case("max_sized_array<indexed_string, 20>", make_sized<indexed_string, 20>({text("a"), text("bc")}),
                      make_sized<indexed_string, 20>({text("old")}), &plain),
            make_case("max_sized_array<vec2, 10>", make_sized<vec2, 10>({vec2(1, 2), vec2(3, 4)}),
                      make_sized<vec2, 10>({vec2(5, 6)}), &plain),
            make_case("fixed_array<bool, 6>", flags, fixed_array<bool, 6>(), &plain),
            make_case("fixed_array<enumeration<6u>, 2>", choices, fixed_array<enumeration<6u>, 2>(), &plain),
        };
    }

    // engine is the first member, so it is built before and destroyed after the strings, ships and
    // connections that use it.
    context engine;
    // held is the target of the safe_ptr sentinel and is not in rich's replicant table; ship is
    // replicant 5 there.
    codec_test::Ship held;
    codec_test::Ship ship;
    codec_test::fake_connection plain;
    codec_test::fake_connection rich;
};
} // namespace

TEST_F(CodecTruncation, EveryShorterPrefixRunsOutCleanly)
{
    for(const codec_case& c : all_cases())
    {
        SCOPED_TRACE(c.name);
        // The full encoding must read back with success and no error.
        codec_test::heap_probe_stream whole(c.bits);
        whole.set_connection(c.connection);
        EXPECT_TRUE(c.read_and_check(whole));
        EXPECT_FALSE(whole.was_error_detected());
        // Every prefix, from 0 bits to one bit short of the whole encoding.
        for(size_t length = 0; length < c.bits.size(); length++)
        {
            codec_test::heap_probe_stream in(c.bits.substr(0, length));
            in.set_connection(c.connection);
            const bool succeeded = c.read_and_check(in);
            // Any prefix must set the error flag, even for codecs that keep a partial value and
            // report success.
            EXPECT_TRUE(in.was_error_detected()) << length << " of " << c.bits.size() << " bits";
            if(c.fails_short)
            {
                EXPECT_FALSE(succeeded) << length << " of " << c.bits.size() << " bits";
            }
        }
    }
}

TEST_F(CodecTruncation, RandomBytesBreakNoRule)
{
    // Per case, 300 random streams of 0 to 768 bits, since the modulus is 96 * 8 + 1.
    const uint32_t rounds = 300;
    const uint32_t max_bytes = 96;
    uint32_t seed = 1;
    for(const codec_case& c : all_cases())
    {
        SCOPED_TRACE(c.name);
        // Seeds run 1, 2, 3 in list order, so any failure repeats on the next run.
        std::mt19937 random(seed++);
        for(uint32_t round = 0; round < rounds; round++)
        {
            std::string bits(random() % (max_bytes * 8 + 1), '0');
            for(char& bit : bits)
                bit = (random() & 1) ? '1' : '0';
            codec_test::heap_probe_stream in(bits);
            in.set_connection(c.connection);
            // The result is ignored because random bits may well decode; only the heap bound and
            // the failure rules inside read_and_check apply.
            c.read_and_check(in);
        }
    }
}

#include "core/base_type_io.h"
#include "core/journal.h"
#include "core/random_generator.h"
#include "tests/core/test_journal.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

using namespace orvane;
using journal_scenario::read_header;
using journal_scenario::scenario_phase;

namespace
{
// A generator whose output bytes are scripted, so the conversions can be
// checked against known bytes.
class scripted_generator : public random_generator
{
public:
    explicit scripted_generator(std::initializer_list<uint8_t> bytes)
    {
        for(uint8_t b : bytes)
            _bytes[_count++] = b;
    }
    void random_buffer(uint8_t* out, uint32_t size) override
    {
        for(uint32_t i = 0; i < size; i++)
        {
            ASSERT_LT(_next, _count) << "the test scripted too few bytes";
            out[i] = _bytes[_next++];
        }
    }
    uint32_t unread() const { return _count - _next; }

private:
    uint8_t _bytes[16] = {};
    uint32_t _count = 0;
    uint32_t _next = 0;
};

// Installs an entropy source for one scope.
class entropy_source_override
{
public:
    explicit entropy_source_override(random_generator::entropy_source source)
        : _previous(random_generator::set_entropy_source(source))
    {
    }
    ~entropy_source_override() { random_generator::set_entropy_source(_previous); }

private:
    random_generator::entropy_source _previous;
};

bool fixed_entropy(uint8_t* out, uint32_t size)
{
    for(uint32_t i = 0; i < size; i++)
        out[i] = uint8_t(i * 7 + 1);
    return true;
}

bool failing_entropy(uint8_t*, uint32_t)
{
    return false;
}

void draw(random_generator& generator, uint8_t (&out)[64])
{
    generator.random_buffer(out, sizeof(out));
}

// 0 while recording, 1 while playing back.
int replay_phase;
// The application's generator, made before its journal starts.
random_generator* application_generator;

// Records steps 0 .. count-1, with a live generator made outside any entry
// point after each, then plays them back the same way; the playback must end
// exactly at the recorded length. Returns the recorded length in bits.
uint32_t record_then_replay(void (*body)(unsigned int), unsigned int count)
{
    const std::string path = testing::TempDir() + "random_generator_test_" + std::to_string(getpid()) + ".journal";
    for(replay_phase = 0; replay_phase < 2; replay_phase++)
    {
        random_generator application;
        application_generator = &application;
        scenario_phase phase(replay_phase, path, body);
        for(unsigned int n = 0; n < count; n++)
        {
            phase.step(n);
            random_generator outside_entry_point;
        }
        phase.finish();
    }
    application_generator = nullptr;
    const uint32_t recorded_bits = read_header(path);
    unlink(path.c_str());
    return recorded_bits;
}

uint8_t drawn[2][2][64];

void seed_generators_in_steps(unsigned int n)
{
    if(n == 0)
    {
        application_generator->reseed();
        draw(*application_generator, drawn[replay_phase][0]);
        return;
    }
    random_generator made_in_entry_point;
    draw(made_in_entry_point, drawn[replay_phase][1]);
}
} // namespace

TEST(RandomGenerator, ConvertsOutputBytesInTheirDocumentedOrder)
{
    {
        scripted_generator g{0x01, 0x02, 0x03, 0x04};
        EXPECT_EQ(g.random_integer(), 0x01020304u);
    }
    {
        scripted_generator g{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
        EXPECT_EQ(g.random_nonce(), 0x0807060504030201ull);
    }
    {
        scripted_generator g{0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00};
        EXPECT_EQ(g.random_unit_float(), 1.0f);
        EXPECT_EQ(g.random_unit_float(), 0.0f);
        EXPECT_FLOAT_EQ(g.random_unit_float(), 0.5f);
    }
}

TEST(RandomGenerator, RangesUsePlainModuloAndTheFullRangeIsUnchanged)
{
    struct range_case
    {
        uint32_t start, end;
        uint8_t bytes[4];
        uint32_t expected;
    };
    const range_case cases[] = {
        {5, 5, {0xDE, 0xAD, 0xBE, 0xEF}, 5},
        {5, 5, {0x00, 0x00, 0x00, 0x00}, 5},
        {0, 0xFFFFFFFF, {0xDE, 0xAD, 0xBE, 0xEF}, 0xDEADBEEF},
        {0, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFF},
        {10, 19, {0x00, 0x00, 0x00, 0x17}, 13},          // 23 mod 10 = 3
        {1, 0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF}, 1},    // width 2^32 - 1
        {0xFFFFFFF0, 0xFFFFFFFF, {0x00, 0x00, 0x00, 0x1F}, 0xFFFFFFFF},
    };
    for(const range_case& c : cases)
    {
        scripted_generator g{c.bytes[0], c.bytes[1], c.bytes[2], c.bytes[3]};
        EXPECT_EQ(g.random_in_range(c.start, c.end), c.expected) << c.start << ".." << c.end;
        EXPECT_EQ(g.unread(), 0u);
    }
}

TEST(RandomGeneratorDeathTest, ReversedRangeIsAContractFailure)
{
    scripted_generator g{1, 2, 3, 4};
    EXPECT_DEATH(g.random_in_range(3, 2), "range_start <= range_end");
}

TEST(RandomGenerator, SeparateGeneratorsAndReseedsGiveDifferentStreams)
{
    random_generator a;
    random_generator b;
    uint8_t from_a[64], from_b[64], from_a_again[64];
    draw(a, from_a);
    draw(b, from_b);
    EXPECT_NE(memcmp(from_a, from_b, sizeof(from_a)), 0);

    a.reseed();
    draw(a, from_a_again);
    EXPECT_NE(memcmp(from_a, from_a_again, sizeof(from_a)), 0);
}

TEST(RandomGenerator, TheSeedAloneDeterminesTheStream)
{
    // Replay depends on this: the same 32 seed bytes give the same stream,
    // also after a reseed.
    entropy_source_override fixed(fixed_entropy);
    random_generator a;
    random_generator b;
    uint8_t from_a[64], from_b[64];
    draw(a, from_a);
    draw(b, from_b);
    EXPECT_EQ(memcmp(from_a, from_b, sizeof(from_a)), 0);

    b.reseed();
    draw(b, from_b);
    EXPECT_EQ(memcmp(from_a, from_b, sizeof(from_a)), 0);
}

TEST(RandomGeneratorDeathTest, NoEntropyStopsTheProgram)
{
    EXPECT_DEATH(
        {
            random_generator::set_entropy_source(failing_entropy);
            random_generator g;
        },
        "got_system_entropy");
}

TEST(RandomGeneratorJournal, SeedsTakenInsideEntryPointsReplay)
{
    // Header 32 bits, two entries of 16 + 32 + 16 bits (one entry point: no
    // method bits), and two seed blocks of 8 + 6 + 8 * 8 + 32 * 8 + 8 bits.
    // A seed recorded outside an entry point would add to it.
    EXPECT_EQ(record_then_replay(seed_generators_in_steps, 2), 32u + 2 * 64 + 2 * 342);
    EXPECT_EQ(memcmp(drawn[1][0], drawn[0][0], 64), 0) << "the application's reseeded generator";
    EXPECT_EQ(memcmp(drawn[1][1], drawn[0][1], 64), 0) << "a generator made in an entry point";
    EXPECT_NE(memcmp(drawn[0][0], drawn[0][1], 64), 0);
}

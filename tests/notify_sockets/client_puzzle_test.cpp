// The expected tokens and solutions were computed outside this program with
// an independent SHA-256 over the byte layouts in client_puzzle.h.
#include "notify_sockets/client_puzzle.h"

#include "core/page_allocator.h"
#include "core/random_generator.h"

#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>

using namespace orvane;

namespace
{

// Key passed to compute_client_identity_token throughout; its length is
// client_identity_secret_size, and every expected token and solution below holds only for exactly
// these bytes.
const uint8_t test_secret[client_identity_secret_size] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15,
                                                          0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B};
// An immediately invoked lambda lets this constant be built with the setter calls; its host and
// port match the first row of the token table, so test_token is its token.
const address test_source = [] {
    address source;
    source.set_host(0xC0A80114); // 192.168.1.20
    source.set_port(28000);
    return source;
}();
// The two nonces differ, which the swapped-nonces case in SolutionBelongsToItsOwnInputs needs:
// swapping equal values would change nothing.
constexpr uint64_t test_initiator_nonce = 0x0123456789ABCDEF;
constexpr uint64_t test_puzzle_nonce = 0xFEDCBA9876543210;
// The puzzle solutions below were found with this token as input, so they stay valid only while
// the token digest gives this value.
constexpr uint32_t test_token = 0xA7694504; // token of test_source and test_initiator_nonce
// Stands for a puzzle nonce the manager never issued. The generators below script unknown_nonce ^
// 1 after the current nonce, and any draw past the script is zero, so no nonce the manager draws
// can equal this value.
constexpr uint64_t unknown_nonce = 0x5555555555555555;

// The smallest solutions of the test puzzle for difficulties 8, 17 and 20;
// each digest has exactly that many leading zero bits.
constexpr uint32_t solution_8 = 462;
// solution_17 is the one most manager tests reuse, because 17 is the difficulty the manager starts
// with, as ResultCodesInCheckOrder asserts.
constexpr uint32_t solution_17 = 174849;
constexpr uint32_t solution_20 = 1763994;

// Hands out the scripted nonces in order, then zeros.
class scripted_generator : public random_generator
{
public:
    // The list is copied into a deque so that random_buffer can take the nonces from the front in
    // the given order.
    explicit scripted_generator(std::initializer_list<uint64_t> nonces) : _nonces(nonces) {}

    // Each call takes exactly one scripted value, whatever the size. It writes the value lowest
    // byte first into the first eight bytes and zeros the rest; once the script is used up every
    // byte is zero. Example: 0x1111 with size 8 gives 11 11 00 00 00 00 00 00.
    void random_buffer(uint8_t* out, uint32_t size) override
    {
        uint64_t value = 0;
        if(!_nonces.empty())
        {
            value = _nonces.front();
            _nonces.pop_front();
        }
        // The i < 8 test keeps the shift below 64, since shifting a uint64_t by 64 or more is
        // undefined; a size under 8 keeps only the low bytes.
        for(uint32_t i = 0; i < size; i++)
            out[i] = i < 8 ? uint8_t(value >> (8 * i)) : 0;
    }

private:
    std::deque<uint64_t> _nonces;
};

} // namespace

TEST(ClientIdentityToken, MatchesTheIndependentDigest)
{
    struct token_case
    {
        uint32_t host;
        uint16_t port;
        uint64_t initiator_nonce;
        uint32_t expected;
    };
    // The two rows differ only in the source port and expect different tokens, so the port is part
    // of the digest input.
    const token_case cases[] = {
        {0xC0A80114, 28000, test_initiator_nonce, test_token},
        {0xC0A80114, 28001, test_initiator_nonce, 0x12521483}, // another source port
    };
    for(const token_case& c : cases)
    {
        // The port is the only field that differs between rows, so it names the failing row.
        SCOPED_TRACE(c.port);
        address source;
        source.set_host(c.host);
        source.set_port(c.port);
        EXPECT_EQ(compute_client_identity_token(source, c.initiator_nonce, test_secret), c.expected);
        // Nothing is kept between calls.
        EXPECT_EQ(compute_client_identity_token(source, c.initiator_nonce, test_secret), c.expected);
    }

    // One bit flipped in the last secret byte must change the token, so that byte reaches the
    // digest.
    uint8_t other_secret[client_identity_secret_size];
    std::copy(std::begin(test_secret), std::end(test_secret), other_secret);
    other_secret[11] ^= 1;
    EXPECT_NE(compute_client_identity_token(test_source, test_initiator_nonce, other_secret), test_token);
}

TEST(ClientPuzzle, CountsLeadingZeroBitsFromTheTopOfTheDigest)
{
    struct bits_case
    {
        uint32_t solution;
        uint32_t difficulty;
        bool solves;
    };
    // A solution that passes at difficulty d and fails at d + 1 has exactly d leading zero bits,
    // counted from the top bit of digest byte 0 downwards. Difficulty 0 is met by any digest.
    // Difficulty 256 would need an all-zero digest, and 257 or 0xFFFFFFFF ask for more bits than
    // the digest has.
    const bits_case cases[] = {
        {3, 0, true}, // no leading zero bit
        {3, 1, false},
        {2, 4, true}, // exactly four
        {2, 5, false},
        {solution_8, 8, true}, // byte 0 zero
        {solution_8, 9, false},
        {solution_17, 17, true}, // bytes 0 and 1 zero, top bit of byte 2 zero
        {solution_17, 18, false},
        {solution_20, 20, true},
        {solution_20, 21, false},
        {solution_20, 256, false},
        // No digest meets these, and none is read past its end.
        {solution_20, 257, false},
        {0, 0xFFFFFFFF, false},
    };
    for(const bits_case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.solution << " at " << c.difficulty);
        // check_one_solution is static, so these rows need no manager, nonce table or clock.
        EXPECT_EQ(client_puzzle_manager::check_one_solution(c.solution, test_initiator_nonce, test_puzzle_nonce,
                                                            c.difficulty, test_token),
                  c.solves);
    }
}

TEST(ClientPuzzle, SolutionBelongsToItsOwnInputs)
{
    struct input_case
    {
        const char* changed;
        uint64_t initiator_nonce;
        uint64_t puzzle_nonce;
        uint32_t token;
    };
    // Each row changes one input of the puzzle digest and keeps solution_17 at difficulty 17; none
    // may still pass. The swapped row shows that the two nonces sit at different places in the
    // hashed bytes.
    const input_case cases[] = {
        {"puzzle nonce", test_initiator_nonce, test_puzzle_nonce ^ 1, test_token},
        {"initiator nonce", test_initiator_nonce ^ 1, test_puzzle_nonce, test_token},
        {"token", test_initiator_nonce, test_puzzle_nonce, test_token ^ 1},
        {"nonces swapped", test_puzzle_nonce, test_initiator_nonce, test_token},
    };
    for(const input_case& c : cases)
    {
        SCOPED_TRACE(c.changed);
        EXPECT_FALSE(client_puzzle_manager::check_one_solution(solution_17, c.initiator_nonce, c.puzzle_nonce, 17,
                                                               c.token));
    }
}

TEST(ClientPuzzleManager, ResultCodesInCheckOrder)
{
    using manager = client_puzzle_manager;
    struct check_case
    {
        const char* name;
        uint32_t solution;
        uint64_t puzzle_nonce;
        uint32_t difficulty;
        bool accepted_before;
        uint32_t expected;
    };
    // The rows fix the order of the checks: difficulty first, then puzzle nonce, then the solution
    // digest, then replay of the initiator nonce. Example: solution_17 - 1 under unknown_nonce at
    // difficulty 18 gives wrong_difficulty, and the same at 17 gives unknown_puzzle_nonce.
    const check_case cases[] = {
        {"solved", solution_17, test_puzzle_nonce, 17, false, manager::solved},
        {"difficulty 16 whatever the solution", solution_17, test_puzzle_nonce, 16, false, manager::wrong_difficulty},
        {"difficulty before nonce and solution", solution_17 - 1, unknown_nonce, 18, false,
         manager::wrong_difficulty},
        {"unknown nonce before solution", solution_17 - 1, unknown_nonce, 17, false, manager::unknown_puzzle_nonce},
        {"wrong solution", solution_17 - 1, test_puzzle_nonce, 17, false, manager::wrong_solution},
        {"wrong solution before replay", solution_17 - 1, test_puzzle_nonce, 17, true, manager::wrong_solution},
        {"replay", solution_17, test_puzzle_nonce, 17, true, manager::replayed_initiator_nonce},
        {"replay of an accepted request with another solution", solution_20, test_puzzle_nonce, 17, true,
         manager::replayed_initiator_nonce},
    };
    for(const check_case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row gets its own allocator, generator and manager, so a nonce recorded by an
        // accepted_before row cannot reach the next row.
        page_allocator pages;
        scripted_generator generator{test_puzzle_nonce, unknown_nonce ^ 1};
        manager puzzles(generator, &pages);
        ASSERT_EQ(puzzles.get_current_nonce(), test_puzzle_nonce);
        ASSERT_EQ(puzzles.get_current_difficulty(), 17u);
        // A solved check_solution records test_initiator_nonce under test_puzzle_nonce; the replay
        // rows depend on that entry, and the wrong-solution row shows that a bad solution is
        // reported before the replay.
        if(c.accepted_before)
        {
            ASSERT_EQ(puzzles.check_solution(solution_17, test_initiator_nonce, test_puzzle_nonce, 17, test_token),
                      manager::solved);
        }
        EXPECT_EQ(puzzles.check_solution(c.solution, test_initiator_nonce, c.puzzle_nonce, c.difficulty, test_token),
                  c.expected);
    }
}

TEST(ClientPuzzleManager, VerifyingMarksNothingUntilRecorded)
{
    page_allocator pages;
    scripted_generator generator{test_puzzle_nonce, unknown_nonce ^ 1};
    client_puzzle_manager puzzles(generator, &pages);
    const auto verify = [&] {
        return puzzles.verify_solution(solution_17, test_initiator_nonce, test_puzzle_nonce, 17, test_token);
    };

    // Two solved results in a row show that verify_solution leaves nothing recorded.
    EXPECT_EQ(verify(), client_puzzle_manager::solved);
    EXPECT_EQ(verify(), client_puzzle_manager::solved);
    // Recording under a puzzle nonce the manager never issued fails and marks nothing.
    EXPECT_FALSE(puzzles.record_solution(test_initiator_nonce, unknown_nonce));
    EXPECT_TRUE(puzzles.record_solution(test_initiator_nonce, test_puzzle_nonce));
    EXPECT_EQ(verify(), client_puzzle_manager::replayed_initiator_nonce);
    // A pair that is already recorded gives false the second time, and check_solution then reports
    // the replay, so it consults the same record.
    EXPECT_FALSE(puzzles.record_solution(test_initiator_nonce, test_puzzle_nonce));
    EXPECT_EQ(puzzles.check_solution(solution_17, test_initiator_nonce, test_puzzle_nonce, 17, test_token),
              client_puzzle_manager::replayed_initiator_nonce);
}

TEST(ClientPuzzleManager, NonceRotatesOnlyAfterMoreThanThirtySeconds)
{
    constexpr uint64_t first_new = 0x1111, second_new = 0x2222, third_new = 0x3333;
    page_allocator pages;
    scripted_generator generator{test_puzzle_nonce, unknown_nonce ^ 1, first_new, second_new, third_new};
    client_puzzle_manager puzzles(generator, &pages);
    const auto check = [&](uint64_t initiator_nonce) {
        return puzzles.check_solution(solution_17, initiator_nonce, test_puzzle_nonce, 17, test_token);
    };

    // Far enough ahead of the construction time to rotate at once, which
    // puts the last rotation at a known time.
    const orvane::time start = orvane::time::get_current() + orvane::time(1000000000);
    // Drawing the new nonce uses the third scripted value, first_new; the first two went to
    // construction.
    puzzles.tick(start, generator);
    ASSERT_EQ(puzzles.get_current_nonce(), first_new);

    // The rotated-once nonce is still accepted, and its table went with it.
    EXPECT_EQ(check(test_initiator_nonce), client_puzzle_manager::solved);
    EXPECT_EQ(check(test_initiator_nonce), client_puzzle_manager::replayed_initiator_nonce);

    // At exactly nonce_rotation_interval since the last rotation nothing changes: rotation needs
    // strictly more time.
    puzzles.tick(start + orvane::time(client_puzzle_manager::nonce_rotation_interval), generator);
    EXPECT_EQ(puzzles.get_current_nonce(), first_new);
    EXPECT_EQ(check(test_initiator_nonce), client_puzzle_manager::replayed_initiator_nonce);

    puzzles.tick(start + orvane::time(client_puzzle_manager::nonce_rotation_interval + 1), generator);
    EXPECT_EQ(puzzles.get_current_nonce(), second_new);
    // Two rotations back the test nonce is no longer known, so the manager keeps only the current
    // nonce and the one before it.
    EXPECT_EQ(check(test_initiator_nonce), client_puzzle_manager::unknown_puzzle_nonce);
    // The table that held the test nonce's entries now serves the new current
    // nonce, emptied.
    EXPECT_TRUE(puzzles.record_solution(test_initiator_nonce, second_new));
    EXPECT_TRUE(puzzles.record_solution(test_initiator_nonce, first_new));
    EXPECT_FALSE(puzzles.record_solution(test_initiator_nonce, first_new));

    // The interval counts from the last rotation, not from the first.
    puzzles.tick(start + orvane::time(2 * client_puzzle_manager::nonce_rotation_interval + 1), generator);
    EXPECT_EQ(puzzles.get_current_nonce(), second_new);
    puzzles.tick(start + orvane::time(2 * client_puzzle_manager::nonce_rotation_interval + 2), generator);
    EXPECT_EQ(puzzles.get_current_nonce(), third_new);
}

TEST(ClientPuzzleNonceTable, AddsOncePerNonceAndResetsInOneStep)
{
    page_allocator pages;
    {
        // The table draws its storage from pages, which the checks below count.
        client_puzzle_manager::nonce_table table(&pages);
        constexpr uint32_t buckets = client_puzzle_manager::nonce_table::bucket_count;
        // Same bucket, different nonces; then enough entries for several
        // arena pages.
        const uint64_t colliding[] = {5, 5 + buckets, 5 + 2 * uint64_t(buckets), UINT64_MAX};
        // The first pass adds each nonce once; the second pass must refuse every one, including
        // the colliding ones and UINT64_MAX.
        for(uint64_t nonce : colliding)
            EXPECT_TRUE(table.check_add(nonce)) << nonce;
        for(uint64_t nonce : colliding)
            EXPECT_FALSE(table.check_add(nonce)) << nonce;
        // A thousand more entries spread over several arena pages, as the page count then shows.
        for(uint64_t nonce = 1000; nonce < 2000; nonce++)
            ASSERT_TRUE(table.check_add(nonce));
        EXPECT_TRUE(table.contains(1999));
        EXPECT_GT(pages.get_pages_used(), 1u);

        // reset empties the table and returns every page to the allocator in one call, so a nonce
        // added before can be added again.
        table.reset();
        EXPECT_EQ(pages.get_pages_used(), 0u);
        EXPECT_FALSE(table.contains(5));
        EXPECT_TRUE(table.check_add(5));
    }
    // The entry added after reset took pages again; the table's destructor returns them.
    EXPECT_EQ(pages.get_pages_used(), 0u);
}

// The expected solutions were computed outside this program with an
// independent SHA-256 over the puzzle input layout in client_puzzle.h.
#include "notify_sockets/puzzle_solver.h"

#include "core/log.h"
#include "core/memory_functions.h"
#include "core/semaphore.h"
#include "notify_sockets/client_puzzle.h"
#include "tests/support/log_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

using namespace orvane;

namespace
{

// The fixed puzzle that every test copies before changing only its difficulty or initiator nonce.
// Its fields serialize in field order, each little-endian, as RequestAndResultLayouts checks byte
// by byte.
const puzzle_solver::puzzle test_puzzle = {0x0123456789ABCDEF, 0xFEDCBA9876543210, 17, 0xA7694504};

// What a probed solver's worker reports. It outlives the solver, so the
// worker never touches it after the solver is gone.
struct solver_probe
{
    // Released once for each request that the worker begins. It starts at zero, so a wait blocks
    // until the worker is inside a request.
    semaphore started{0, 16};
    // Counts the requests that reached the overriding process_request, which is the path the
    // worker takes.
    std::atomic<int> processed{0};
    // Counts the requests that left the result null. StopsWhenCancelled shows that a cancelled
    // search does this, while an unusable request gets an empty buffer instead.
    std::atomic<int> no_results{0};
};

// Counts the worker's requests into a probe. It also runs the base processing on the caller's
// thread, without starting a worker.
class probed_solver : public puzzle_solver
{
public:
    // The probe is not owned here. The caller keeps it alive past the solver and its worker.
    explicit probed_solver(solver_probe* probe) : _probe(probe) {}

    // The work of one request on the calling thread, as the worker does it.
    ref_ptr<byte_buffer> process_here(const ref_ptr<byte_buffer>& request, bool cancelled)
    {
        // The flag is set before the search begins, so passing true makes the base processing give
        // up at once and leave result null.
        std::atomic<bool> cancel{cancelled};
        ref_ptr<byte_buffer> result;
        float progress = 0;
        // Calls the base processing directly, bypassing the override, so the probe counts only
        // requests that the worker runs.
        puzzle_solver::process_request(request, result, &cancel, &progress);
        return result;
    }

protected:
    void process_request(const ref_ptr<byte_buffer>& request, ref_ptr<byte_buffer>& result,
                         const std::atomic<bool>* cancel, float* progress) override
    {
        // The counting and the signal come before the search, so a waiting test knows the worker
        // is inside a request even when the search never ends.
        _probe->processed.fetch_add(1);
        _probe->started.increment(1);
        puzzle_solver::process_request(request, result, cancel, progress);
        if(result.is_null())
            _probe->no_results.fetch_add(1);
    }

private:
    solver_probe* _probe;
};

// Tests that only call process_here skip start. This helper is for the tests that post requests to
// the worker.
ref_ptr<probed_solver> make_started_solver(solver_probe* probe)
{
    ref_ptr<probed_solver> solver = new(__FILE__, __LINE__) probed_solver(probe);
    solver->start();
    return solver;
}

ref_ptr<byte_buffer> bytes(std::vector<uint8_t> values)
{
    // Wraps the values in a buffer of exactly their length, so the readers' size checks see
    // precisely the vector's size.
    return new(__FILE__, __LINE__) byte_buffer(values.data(), uint32_t(values.size()));
}

// Polls until a result is ready; the worker marks a request done just after
// process_request returns.
uint32_t wait_for_result(thread_queue* queue, ref_ptr<byte_buffer>& result)
{
    // get_next_result returns false until a finished result is ready. The loop yields and retries,
    // and it fills in the request's id when it succeeds.
    uint32_t id = 0;
    while(!queue->get_next_result(result, id))
        std::this_thread::yield();
    return id;
}

} // namespace

TEST(PuzzleSolver, RequestAndResultLayouts)
{
    const ref_ptr<byte_buffer> request = puzzle_solver::make_request(test_puzzle);
    // This is the 24-byte layout: two 64-bit nonces, then the difficulty and the token as 32-bit
    // values, all little-endian. For example, 0x0123456789ABCDEF is written as EF CD ... 01.
    const std::vector<uint8_t> expected = {0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01,  // initiator nonce
                                           0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE,  // puzzle nonce
                                           17,   0,    0,    0,                             // difficulty
                                           0x04, 0x45, 0x69, 0xA7};                         // token
    ASSERT_EQ(request->get_buffer_size(), puzzle_solver::request_size);
    EXPECT_EQ(std::vector<uint8_t>(request->get_buffer(), request->get_buffer() + puzzle_solver::request_size),
              expected);

    puzzle_solver::puzzle read_back;
    ASSERT_TRUE(puzzle_solver::read_request(request, read_back));
    EXPECT_EQ(read_back.initiator_nonce, test_puzzle.initiator_nonce);
    EXPECT_EQ(read_back.puzzle_nonce, test_puzzle.puzzle_nonce);
    EXPECT_EQ(read_back.difficulty, test_puzzle.difficulty);
    EXPECT_EQ(read_back.token, test_puzzle.token);

    uint32_t solution = 0;
    // A result is a 4-byte little-endian solution, so 01 AB 02 00 reads back as 0x0002AB01.
    EXPECT_TRUE(puzzle_solver::read_result(bytes({0x01, 0xAB, 0x02, 0x00}), solution));
    EXPECT_EQ(solution, 0x0002AB01u);
}

TEST(PuzzleSolver, RefusesBuffersOfAnyOtherSize)
{
    puzzle_solver::puzzle request;
    uint32_t solution = 7;
    // These sizes surround both the 4-byte result size and the 24-byte request size without
    // matching either, and 0 covers the empty buffer.
    for(uint32_t size : {0u, 3u, 5u, 23u, 25u})
    {
        SCOPED_TRACE(size);
        const ref_ptr<byte_buffer> buffer = bytes(std::vector<uint8_t>(size, 0));
        EXPECT_FALSE(puzzle_solver::read_request(buffer, request));
        EXPECT_FALSE(puzzle_solver::read_result(buffer, solution));
    }
    // A null buffer is refused as well. The final check shows that failed reads leave the output
    // at its old value of 7.
    EXPECT_FALSE(puzzle_solver::read_request(ref_ptr<byte_buffer>(), request));
    EXPECT_FALSE(puzzle_solver::read_result(ref_ptr<byte_buffer>(), solution));
    EXPECT_EQ(solution, 7u);
}

TEST(PuzzleSolver, FindsTheSmallestSolution)
{
    struct solve_case
    {
        uint32_t difficulty;
        bool solvable;
        uint32_t expected;
    };
    // Difficulty 0 accepts the first candidate, so the smallest solution is 0. Any difficulty
    // above 256, the bit count of a SHA-256 digest, fails.
    const solve_case cases[] = {
        {0, true, 0},
        {8, true, 462},
        {17, true, 174849},
        // No digest has that many bits: refused at once.
        {257, false, 0},
        {0xFFFFFFFF, false, 0},
    };
    for(const solve_case& c : cases)
    {
        SCOPED_TRACE(c.difficulty);
        puzzle_solver::puzzle request = test_puzzle;
        request.difficulty = c.difficulty;
        // A nonzero sentinel ensures that a passing solution was actually written by solve and is
        // not a leftover value.
        uint32_t solution = 0xDEADBEEF;
        // A null cancel pointer means the search runs until it finds an answer.
        ASSERT_EQ(puzzle_solver::solve(request, nullptr, solution), c.solvable);
        if(c.solvable)
        {
            EXPECT_EQ(solution, c.expected);
        }
    }
}

TEST(PuzzleSolver, StopsWhenCancelled)
{
    std::atomic<bool> cancel{true};
    uint32_t solution = 0xDEADBEEF;
    // With cancel already set, solve returns false before writing anything, so the sentinel
    // survives.
    EXPECT_FALSE(puzzle_solver::solve(test_puzzle, &cancel, solution));
    EXPECT_EQ(solution, 0xDEADBEEFu);

    solver_probe probe;
    const ref_ptr<probed_solver> solver = new(__FILE__, __LINE__) probed_solver(&probe);
    // Through the processing path, a cancelled request yields a null result rather than an empty
    // buffer.
    EXPECT_TRUE(solver->process_here(puzzle_solver::make_request(test_puzzle), true).is_null());
}

TEST(PuzzleSolver, UnusableRequestsGiveAnEmptyResult)
{
    solver_probe probe;
    const ref_ptr<probed_solver> solver = new(__FILE__, __LINE__) probed_solver(&probe);
    puzzle_solver::puzzle unsolvable = test_puzzle;
    unsolvable.difficulty = 300;
    // The three-byte buffer fails read_request. The other request parses but asks for 300 bits,
    // more than any digest has.
    const ref_ptr<byte_buffer> requests[] = {bytes({1, 2, 3}), puzzle_solver::make_request(unsolvable)};
    for(const ref_ptr<byte_buffer>& request : requests)
    {
        const ref_ptr<byte_buffer> result = solver->process_here(request, false);
        // Both cases give a non-null but empty buffer, which read_result would refuse. This keeps
        // them distinguishable from cancellation's null result.
        ASSERT_FALSE(result.is_null());
        EXPECT_EQ(result->get_buffer_size(), 0u);
    }
}

TEST(PuzzleSolver, SolvesPostedPuzzlesOnItsWorker)
{
    // Enables the category in which the solver writes its timing line, so the lines can be
    // captured.
    ORVANE_LOG_ENABLE("notify_socket");
    // Lines arrive on the worker thread; the test reads them only after the
    // worker has handed over its result.
    test_support::log_lines log;
    solver_probe probe;
    const ref_ptr<probed_solver> solver = make_started_solver(&probe);

    // Two initiator nonces with different smallest solutions at difficulty 8.
    puzzle_solver::puzzle first = test_puzzle, second = test_puzzle;
    first.difficulty = second.difficulty = 8;
    first.initiator_nonce = 1;
    second.initiator_nonce = 2;
    // Each post returns an id that identifies its result. Distinct ids let the loop below match
    // each answer to its puzzle.
    const uint32_t first_id = solver->post_request(puzzle_solver::make_request(first));
    const uint32_t second_id = solver->post_request(puzzle_solver::make_request(second));
    EXPECT_NE(first_id, second_id);

    const struct
    {
        uint32_t id;
        uint32_t solution;
    } expected[] = {{first_id, 16}, {second_id, 672}};
    for(const auto& want : expected)
    {
        ref_ptr<byte_buffer> result;
        EXPECT_EQ(wait_for_result(solver.get_pointer(), result), want.id);
        uint32_t solution = 0;
        ASSERT_TRUE(puzzle_solver::read_result(result, solution));
        EXPECT_EQ(solution, want.solution);
    }

    // Expects exactly one line per solved puzzle. The lines are read only after both results were
    // taken, so the worker has written them by then.
    ASSERT_EQ(log.lines.size(), 2u);
    for(const std::string& line : log.lines)
        EXPECT_THAT(line, testing::MatchesRegex(".*notify_socket Client puzzle solved in [0-9]+ ms\\."));
}

TEST(PuzzleSolver, ReleasingTheSolverCancelsItsWork)
{
    solver_probe probe;
    ref_ptr<probed_solver> solver = make_started_solver(&probe);
    // Difficulty 250: no search ends on its own within the test's lifetime.
    puzzle_solver::puzzle endless = test_puzzle;
    // Difficulty 250 is at most 256, so it is accepted rather than refused at once like 257 or
    // 300.
    endless.difficulty = 250;
    solver->post_request(puzzle_solver::make_request(endless));
    // The worker takes the first request. The second should still be queued when the solver is
    // released.
    solver->post_request(puzzle_solver::make_request(endless));
    // Waits until the worker is inside the first search, so the release must cancel a running
    // search rather than an idle queue.
    probe.started.wait();

    // Returns only once the worker has left the search and been joined.
    solver = nullptr;
    // A count of one shows the queued second request never began. no_results shows the running
    // search ended through cancellation with a null result.
    EXPECT_EQ(probe.processed.load(), 1);
    EXPECT_EQ(probe.no_results.load(), 1);
}

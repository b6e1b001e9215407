// Client puzzles: what the initiator spends solving one at the fixed
// difficulty, and what the host spends checking a connect request.
//
// Solving time follows the solution's value (one hash per candidate), so it
// varies widely between puzzles; the solve benchmark runs a fixed set of
// initiator nonces and reports the median and spread of the per-puzzle times
// as counters (milliseconds) beside the mean.
#include "core/page_allocator.h"
#include "core/random_generator.h"
#include "notify_sockets/client_puzzle.h"
#include "notify_sockets/puzzle_solver.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
using namespace orvane;

constexpr uint32_t solve_count = 50;
constexpr uint64_t puzzle_nonce = 0xFEDCBA9876543210;
constexpr uint32_t token = 0xA7694504;
const uint8_t secret[client_identity_secret_size] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

double percentile(const std::vector<double>& sorted, double fraction)
{
    return sorted[size_t(fraction * double(sorted.size() - 1) + 0.5)];
}

void BM_solve_puzzle_difficulty_17(benchmark::State& state)
{
    std::vector<double> milliseconds;
    uint64_t hashes = 0;
    for(auto _ : state)
    {
        const puzzle_solver::puzzle request = {0x1000 + milliseconds.size(), puzzle_nonce,
                                               client_puzzle_manager::puzzle_difficulty, token};
        const auto started = std::chrono::steady_clock::now();
        uint32_t solution = 0;
        puzzle_solver::solve(request, nullptr, solution);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - started;
        benchmark::DoNotOptimize(solution);
        milliseconds.push_back(took.count());
        hashes += uint64_t(solution) + 1;
    }
    std::sort(milliseconds.begin(), milliseconds.end());
    state.counters["median_ms"] = percentile(milliseconds, 0.5);
    state.counters["p10_ms"] = percentile(milliseconds, 0.1);
    state.counters["p90_ms"] = percentile(milliseconds, 0.9);
    state.counters["max_ms"] = milliseconds.back();
    state.counters["hashes_per_puzzle"] = double(hashes) / double(milliseconds.size());
}
BENCHMARK(BM_solve_puzzle_difficulty_17)->Iterations(solve_count)->Unit(benchmark::kMillisecond);

// The hash test alone: one SHA-256 over the 24-byte input.
void BM_check_one_solution(benchmark::State& state)
{
    uint32_t candidate = 0;
    for(auto _ : state)
        benchmark::DoNotOptimize(client_puzzle_manager::check_one_solution(candidate++, 0x1000, puzzle_nonce,
                                                                           17, token));
}
BENCHMARK(BM_check_one_solution);

// The host's work on a valid connect request before the key agreement: the
// identity token, then the puzzle check (difficulty, nonce, hash, replay
// look-up). Nothing is recorded, so every iteration is a first arrival.
void BM_host_token_and_puzzle_check(benchmark::State& state)
{
    page_allocator pages;
    random_generator generator;
    client_puzzle_manager puzzles(generator, &pages);
    address source;
    source.set_host(0x7F000001);
    source.set_port(28000);
    const uint64_t initiator_nonce = 0x1000;
    const uint32_t source_token = compute_client_identity_token(source, initiator_nonce, secret);
    puzzle_solver::puzzle request = {initiator_nonce, puzzles.get_current_nonce(), puzzles.get_current_difficulty(),
                                     source_token};
    uint32_t solution = 0;
    puzzle_solver::solve(request, nullptr, solution);
    for(auto _ : state)
    {
        const uint32_t computed = compute_client_identity_token(source, initiator_nonce, secret);
        benchmark::DoNotOptimize(puzzles.verify_solution(solution, initiator_nonce, request.puzzle_nonce,
                                                         request.difficulty, computed));
    }
}
BENCHMARK(BM_host_token_and_puzzle_check);

// The full check of a stream of distinct requests that fail the hash: what a
// flood of forged connect requests costs the host.
void BM_host_check_wrong_solution(benchmark::State& state)
{
    page_allocator pages;
    random_generator generator;
    client_puzzle_manager puzzles(generator, &pages);
    const uint64_t nonce = puzzles.get_current_nonce();
    uint64_t initiator_nonce = 0;
    for(auto _ : state)
        benchmark::DoNotOptimize(puzzles.check_solution(0, initiator_nonce++, nonce, 17, token));
}
BENCHMARK(BM_host_check_wrong_solution);

} // namespace

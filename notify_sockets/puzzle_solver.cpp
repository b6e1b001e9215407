/*
 * Runs the initiator's client puzzle search on a worker thread and packs puzzles and solutions
 * into fixed-size byte buffers. The main thread builds a request with make_request and posts it.
 * process_request then unpacks it with read_request, searches with solve and writes a 4-byte
 * result. The main thread reads that result back with read_result.
 */
#include "notify_sockets/puzzle_solver.h"

#include "core/bit_stream.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/time.h"
#include "notify_sockets/client_puzzle.h"

namespace orvane
{

namespace
{

// The low 32 bits go first, then the high 32, the order read_uint64 expects: 0x0000000100000002 is
// written as 2, then 1.
void write_uint64(bit_stream& stream, uint64_t value)
{
    stream.write_integer(uint32_t(value), 32);
    stream.write_integer(uint32_t(value >> 32), 32);
}

uint64_t read_uint64(bit_stream& stream)
{
    // Both halves are read into 64-bit values, so shifting the high half by 32 keeps its bits.
    const uint64_t low = stream.read_integer(32);
    const uint64_t high = stream.read_integer(32);
    return low | high << 32;
}

} // namespace

puzzle_solver::puzzle_solver() : thread_queue(1) {}

ref_ptr<byte_buffer> puzzle_solver::make_request(const puzzle& request)
{
    // The buffer is 8 + 8 + 4 + 4 = 24 bytes, matching request_size. The fields are written in the
    // same order read_request reads them.
    ref_ptr<byte_buffer> buffer = new(__FILE__, __LINE__) byte_buffer(request_size);
    bit_stream stream(buffer->get_buffer(), request_size);
    write_uint64(stream, request.initiator_nonce);
    write_uint64(stream, request.puzzle_nonce);
    stream.write_integer(request.difficulty, 32);
    stream.write_integer(request.token, 32);
    return buffer;
}

bool puzzle_solver::read_request(const ref_ptr<byte_buffer>& request, puzzle& out)
{
    // A null buffer or one of the wrong size is refused before any read. The stream's error flag
    // then reports any read that failed.
    if(request.is_null() || request->get_buffer_size() != request_size)
        return false;
    bit_stream stream(request->get_buffer(), request_size);
    out.initiator_nonce = read_uint64(stream);
    out.puzzle_nonce = read_uint64(stream);
    out.difficulty = stream.read_integer(32);
    out.token = stream.read_integer(32);
    return !stream.was_error_detected();
}

bool puzzle_solver::read_result(const ref_ptr<byte_buffer>& result, uint32_t& solution)
{
    // The zero-byte result given for a malformed or unsolvable request fails this size check.
    if(result.is_null() || result->get_buffer_size() != result_size)
    {
        ORVANE_LOG("notify_socket", "Client puzzle gave no solution.");
        return false;
    }
    bit_stream stream(result->get_buffer(), result_size);
    solution = stream.read_integer(32);
    return true;
}

bool puzzle_solver::solve(const puzzle& request, const std::atomic<bool>* cancel, uint32_t& solution)
{
    // A difficulty above the maximum is refused at once, so no full search over 2^32 candidates is
    // made for it.
    if(request.difficulty > client_puzzle_manager::maximum_difficulty)
        return false;
    // A 64-bit count so that the search ends after the last 32-bit value
    // instead of wrapping round to 0.
    for(uint64_t candidate = 0; candidate <= UINT32_MAX; candidate++)
    {
        // The flag is checked before every candidate, so cancelling stops the search within one
        // check.
        if(cancel && cancel->load(std::memory_order_relaxed))
            return false;
        if(client_puzzle_manager::check_one_solution(uint32_t(candidate), request.initiator_nonce,
                                                     request.puzzle_nonce, request.difficulty, request.token))
        {
            solution = uint32_t(candidate);
            return true;
        }
    }
    return false;
}

void puzzle_solver::process_request(const ref_ptr<byte_buffer>& request, ref_ptr<byte_buffer>& result,
                                    const std::atomic<bool>* cancel, float* progress)
{
    // Every request that is not cancelled gets a result, if only an empty
    // one, because a recording journal writes each result it hands out.
    puzzle parsed;
    if(!read_request(request, parsed))
    {
        ORVANE_LOG("notify_socket", "Client puzzle request is malformed.");
        result = new(__FILE__, __LINE__) byte_buffer(uint32_t(0));
        return;
    }
    // The elapsed time is measured only so that a successful search can log it.
    const time started = time::get_monotonic();
    uint32_t solution;
    if(!solve(parsed, cancel, solution))
    {
        // A cancelled search returns leaving result unset, so it produces no result at all.
        if(cancel->load(std::memory_order_relaxed))
            return;
        ORVANE_LOG("notify_socket", "Client puzzle of difficulty %u has no solution.", parsed.difficulty);
        result = new(__FILE__, __LINE__) byte_buffer(uint32_t(0));
        return;
    }
    const long long elapsed = (time::get_monotonic() - started).get_milliseconds();
    // The result holds the 32-bit solution, which read_result reads back.
    result = new(__FILE__, __LINE__) byte_buffer(result_size);
    bit_stream stream(result->get_buffer(), result_size);
    stream.write_integer(solution, 32);
    ORVANE_LOG("notify_socket", "Client puzzle solved in %lli ms.", elapsed);
}

} // namespace orvane

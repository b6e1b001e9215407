#pragma once
// The initiator's puzzle worker: one thread that searches for client puzzle
// solutions while the main thread goes on. Requests and results pass through
// the worker queue as byte buffers, so the worker touches nothing of the
// endpoint, and a played-back run sees the recorded solutions.
//
// Request (24 bytes, little-endian):
//   [initiator nonce u64][puzzle nonce u64][difficulty u32][token u32]
// Result (4 bytes, little-endian):
//   [solution u32]
// A request that is malformed or has no solution gives a result of zero
// bytes; a cancelled one gives none.
//
// Lifetime: made with new by the endpoint, started with start() (the queue's
// rule), released with the endpoint; releasing it cancels the search.

#include "core/byte_buffer.h"
#include "core/ref_object.h"
#include "core/thread_queue.h"

#include <atomic>
#include <cstdint>

namespace orvane
{

class puzzle_solver : public thread_queue
{
public:
    static constexpr uint32_t request_size = 24;
    static constexpr uint32_t result_size = 4;

    // One puzzle, as the challenge response gave it.
    struct puzzle
    {
        uint64_t initiator_nonce = 0;
        uint64_t puzzle_nonce = 0;
        uint32_t difficulty = 0;
        uint32_t token = 0;
    };

    puzzle_solver();

    // The request buffer for post_request.
    static ref_ptr<byte_buffer> make_request(const puzzle& request);
    // Reads a request; false for a buffer that is not exactly request_size.
    static bool read_request(const ref_ptr<byte_buffer>& request, puzzle& out);
    // Reads a result taken from get_next_result; false (and logged) for a
    // result that is not exactly result_size, the empty one included.
    static bool read_result(const ref_ptr<byte_buffer>& result, uint32_t& solution);

    // Tries solutions 0, 1, 2, ... and stores the first that solves the
    // puzzle. False when *cancel turns true, when no 32-bit value solves it,
    // or at once for a difficulty no digest can meet. cancel may be null.
    static bool solve(const puzzle& request, const std::atomic<bool>* cancel, uint32_t& solution);

protected:
    // On the worker thread: solves the request and logs the time it took.
    void process_request(const ref_ptr<byte_buffer>& request, ref_ptr<byte_buffer>& result,
                         const std::atomic<bool>* cancel, float* progress) override;
};

} // namespace orvane

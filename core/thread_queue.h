#pragma once
// Slow work off the main thread. The main thread posts a request buffer and
// gets its number; a pool of workers runs the subclass's process_request on
// the requests in posting order; the main thread polls for finished results,
// which come back oldest posting first among those that are done.
//
// Lifetime: a subclass is made with new (the queue is a ref_object) and then
// started with start(); the workers are created there, never in a
// constructor, so no worker can call a virtual operation of a half-built
// object. Symmetrically, when the last reference goes, the workers are
// stopped cooperatively (cancel flags and semaphore units) and joined before
// the subclass's destructor runs; the destructor then frees the records.
//
// Journal: inside a journaled entry point on the thread that owns the
// journal, recording writes the numbers and results that the queue hands out
// as the blocks "q_init", "q_post", "q_next" and "q_shutdown"; playback reads
// them back, starts no worker and processes nothing.
//
// Threads: construction, start, post_request, get_next_result and destruction
// run on the main thread; process_request and thread_start on the workers.

#include "core/array.h"
#include "core/byte_buffer.h"
#include "core/mutex.h"
#include "core/ref_object.h"
#include "core/semaphore.h"
#include "core/thread.h"

#include <atomic>
#include <cstdint>

namespace orvane
{

class journal;
class thread_queue;

// One posted request; owned by the queue from posting until its result is
// taken or the queue is destroyed.
struct process_record
{
    static constexpr uint32_t state_queued = 0;
    static constexpr uint32_t state_processing = 1;
    static constexpr uint32_t state_done = 2;

    // Guarded by the queue's mutex.
    uint32_t state = state_queued;
    uint32_t id = 0;
    ref_ptr<byte_buffer> request;
    // Written by the worker while processing, read by the main thread only
    // after it has seen state_done under the mutex.
    ref_ptr<byte_buffer> result;
    // Written only by the worker that processes the record; nothing reads it.
    float progress = 0;
    // Set under the mutex at shutdown, polled by process_request without it.
    std::atomic<bool> cancelled{false};
};

// A worker: runs the queue's dispatch loop until the queue shuts down.
// Allocated and freed by its queue.
class thread_queue_thread : public thread
{
public:
    explicit thread_queue_thread(thread_queue* queue) : _queue(queue) {}

protected:
    int32_t run() override;

private:
    thread_queue* _queue;
};

class thread_queue : public ref_object
{
public:
    // Prepares a queue for thread_count workers; starts none (see start).
    explicit thread_queue(uint32_t thread_count);
    // Stops any workers still running (for a queue deleted without going
    // through destroy_self) and frees every record.
    ~thread_queue() override;
    thread_queue(const thread_queue&) = delete;
    thread_queue& operator=(const thread_queue&) = delete;

    // Starts the workers, once, after the object is fully constructed and
    // before the first post. In playback inside an entry point it only reads
    // the block "q_init" and starts none. A worker that the system cannot
    // create is left out.
    void start();

    // Queues a request (the record keeps one more reference to it) and
    // returns its number: 0 for a new queue's first request, then counting up.
    uint32_t post_request(const ref_ptr<byte_buffer>& request);

    // When a request has finished, stores its result and number, forgets it
    // and returns true; otherwise returns false and leaves both untouched.
    // Done requests of a cancelled queue are dropped, never returned.
    bool get_next_result(ref_ptr<byte_buffer>& result, uint32_t& id);

    void lock() { _mutex.lock(); }
    void unlock() { _mutex.unlock(); }

    // Stops and joins the workers while the whole object still exists, then
    // deletes it.
    void destroy_self() override;

    // One step of a worker: takes a request unit, then processes the oldest
    // queued record, if any, unless the queue is shutting down.
    void dispatch_next_call();

protected:
    // The work, on a worker thread. Reads request (shared with the main
    // thread: do not copy the pointer), stores a new buffer into result, may
    // report a fraction done through progress, and returns soon after *cancel
    // turns true. A result is needed unless cancelled: a recording journal
    // writes it.
    virtual void process_request(const ref_ptr<byte_buffer>& request, ref_ptr<byte_buffer>& result,
                                 const std::atomic<bool>* cancel, float* progress) = 0;

    // Called once on each worker thread before it takes a request.
    virtual void thread_start() {}

private:
    friend class thread_queue_thread;

    void start_workers();
    uint32_t queue_request(const ref_ptr<byte_buffer>& request);
    bool read_recorded_result(journal* replay, ref_ptr<byte_buffer>& result, uint32_t& id);
    void worker_left(thread_queue_thread* worker);
    bool is_shutting_down() const { return _shutdown.load(std::memory_order_acquire); }
    process_record* find_first_queued();
    bool take_done_result(ref_ptr<byte_buffer>& result, uint32_t& id);
    void stop_workers();
    void free_records();

    std::atomic<bool> _shutdown;
    uint32_t _next_id;
    // Workers running; fixed once start returns.
    uint32_t _thread_count;
    // Workers that have not yet left their loop. Guarded by the mutex.
    array<thread_queue_thread*> _threads;
    // Every worker object started, owned; joined and freed at destruction.
    array<thread_queue_thread*> _workers;
    // In posting order. Guarded by the mutex.
    array<process_record*> _records;
    semaphore _request_semaphore;
    semaphore _exit_semaphore;
    mutex _mutex;
    uint32_t _requested_thread_count;
    bool _started;
};

} // namespace orvane

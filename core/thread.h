#pragma once
// A system thread as a reference-counted object; a subclass supplies the body
// by overriding run.
//
// Lifetime: made not running, started once with start, running until run
// returns; then is_running reads false and get_result holds run's value.
// Whoever owns the object keeps it alive while it runs. A thread is never
// cancelled: its owner asks the body to stop by the body's own means (a flag,
// semaphore units), then calls join, and only then destroys the object. The
// destructor joins a thread that nobody joined, so a finished thread's system
// resources are always reclaimed.

#include "core/ref_object.h"

#include <pthread.h>

#include <atomic>
#include <cstdint>

namespace orvane
{

class thread : public ref_object
{
public:
    thread();
    ~thread() override;
    thread(const thread&) = delete;
    thread& operator=(const thread&) = delete;

    // Runs run on a new system thread. When the system cannot create one,
    // the object goes back to not running. A thread is started only while
    // it is not running.
    void start();
    // Waits until the system thread has ended and reclaims it. Does nothing
    // when no thread was started or it was already joined. Not to be called
    // from the thread itself.
    void join();

    // Readable from any thread: once is_running reads false after a start,
    // get_result holds the value run returned.
    bool is_running() const { return _running.load(std::memory_order_acquire); }
    int32_t get_result() const { return _result.load(std::memory_order_acquire); }

protected:
    // The body. Runs on the new thread; the base does nothing and returns 0.
    virtual int32_t run();

private:
    static void* thread_procedure(void* the_thread);

    std::atomic<int32_t> _result;
    std::atomic<bool> _running;
    pthread_t _handle;
    // A system thread was created and not yet joined. Touched only by the
    // owner's thread.
    bool _joinable;
};

} // namespace orvane

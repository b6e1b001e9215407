#include "core/thread.h"

namespace orvane
{

thread::thread() : _result(0), _running(false), _handle(), _joinable(false) {}

thread::~thread()
{
    // Waiting is the only safe way to end a thread that may hold a lock; the
    // owner should already have stopped and joined it.
    join();
}

void thread::start()
{
    core_assert(!is_running());
    join(); // reclaims an earlier, finished run
    _result.store(0, std::memory_order_relaxed);
    _running.store(true, std::memory_order_release);
    if(pthread_create(&_handle, nullptr, thread_procedure, this) != 0)
    {
        _running.store(false, std::memory_order_release);
        return;
    }
    _joinable = true;
}

void thread::join()
{
    if(!_joinable)
        return;
    pthread_join(_handle, nullptr);
    _joinable = false;
}

int32_t thread::run()
{
    return 0;
}

void* thread::thread_procedure(void* the_thread)
{
    thread* const self = static_cast<thread*>(the_thread);
    self->_result.store(self->run(), std::memory_order_relaxed);
    // Publishes the result; the owner may destroy the object as soon as it
    // reads false here, so nothing touches it afterwards.
    self->_running.store(false, std::memory_order_release);
    return nullptr;
}

} // namespace orvane

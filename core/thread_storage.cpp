#include "core/thread_storage.h"

#include "core/core_assert.h"

namespace orvane
{

thread_storage::thread_storage()
{
    // No clean-up function: the values are plain pointers the slot does not own.
    const int err = pthread_key_create(&_key, nullptr);
    core_assert(err == 0);
}

thread_storage::~thread_storage()
{
    pthread_key_delete(_key);
}

void* thread_storage::get() const
{
    return pthread_getspecific(_key);
}

void thread_storage::set(void* value)
{
    const int err = pthread_setspecific(_key, value);
    core_assert(err == 0);
}

} // namespace orvane

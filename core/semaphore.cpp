#include "core/semaphore.h"

#include "core/core_assert.h"

#include <cerrno>

namespace orvane
{

semaphore::semaphore(uint32_t initial_count, uint32_t maximum_count)
{
    // Unnamed and not shared between processes: nothing outside this process
    // can open it, and no name can be left behind by a crash.
    const int err = sem_init(&_semaphore, 0, initial_count);
    core_assert(err == 0);
}

semaphore::~semaphore()
{
    sem_destroy(&_semaphore);
}

void semaphore::increment(uint32_t count)
{
    for(uint32_t i = 0; i < count; i++)
    {
        const int err = sem_post(&_semaphore);
        core_assert(err == 0);
    }
}

void semaphore::wait()
{
    // A signal handler may interrupt the wait before a unit was taken.
    while(sem_wait(&_semaphore) != 0)
        core_assert(errno == EINTR);
}

} // namespace orvane

#pragma once
// A process-private counting semaphore. wait takes one unit, blocking while
// there is none; increment adds units and wakes as many waiters. Thread-safe
// by nature: the wrapper keeps no state besides the system handle.

#include <semaphore.h>

#include <cstdint>

namespace orvane
{

class semaphore
{
public:
    // maximum_count is the largest count the semaphore is meant to reach; it
    // documents intent and is not enforced.
    semaphore(uint32_t initial_count, uint32_t maximum_count);
    ~semaphore();
    semaphore(const semaphore&) = delete;
    semaphore& operator=(const semaphore&) = delete;

    // Adds count units, one post each.
    void increment(uint32_t count);
    // Takes one unit, blocking until one is available.
    void wait();

private:
    sem_t _semaphore;
};

} // namespace orvane

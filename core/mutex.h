#pragma once
// The library's one lock: a recursive POSIX mutex. The thread that holds it may
// lock it again; it is free after as many unlocks as locks.
// Lock order: a thread queue's mutex may be held while taking the heap's mutex,
// never the other way round.

#include <pthread.h>

class mutex
{
public:
    mutex();
    ~mutex();
    mutex(const mutex&) = delete;
    mutex& operator=(const mutex&) = delete;

    void lock();
    void unlock();

private:
    pthread_mutex_t _mutex;
};

// Holds a mutex for the lifetime of a scope.
class mutex_lock
{
public:
    explicit mutex_lock(mutex& m) : _mutex(m) { _mutex.lock(); }
    ~mutex_lock() { _mutex.unlock(); }
    mutex_lock(const mutex_lock&) = delete;
    mutex_lock& operator=(const mutex_lock&) = delete;

private:
    mutex& _mutex;
};

/*
 * Wraps a POSIX mutex set up as recursive through a temporary attribute object, destroyed once
 * init has taken its settings into the mutex.
 */
#include "core/mutex.h"

mutex::mutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&_mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

mutex::~mutex()
{
    pthread_mutex_destroy(&_mutex);
}

void mutex::lock()
{
    pthread_mutex_lock(&_mutex);
}

void mutex::unlock()
{
    pthread_mutex_unlock(&_mutex);
}

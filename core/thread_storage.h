#pragma once
// Thread-local pointer slots. Each thread sees its own pointer in a slot; a
// thread that never set it reads null. The slot does not own what it points
// to and does nothing when a thread ends.

#include <pthread.h>

namespace orvane
{

class thread_storage
{
public:
    thread_storage();
    ~thread_storage();
    thread_storage(const thread_storage&) = delete;
    thread_storage& operator=(const thread_storage&) = delete;

    // The calling thread's pointer, null if this thread never set one.
    void* get() const;
    void set(void* value);

private:
    pthread_key_t _key;
};

// One slot per type T, shared by the whole program: the current journal and
// the current engine context live in two of these. The slot is made on first
// use (thread-safe one-time initialisation) and goes at process exit.
template <class T> class thread_storage_ptr
{
public:
    static T* get() { return static_cast<T*>(slot().get()); }
    static void set(T* value) { slot().set(value); }

private:
    static thread_storage& slot()
    {
        static thread_storage the_slot;
        return the_slot;
    }
};

} // namespace orvane

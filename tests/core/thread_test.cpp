/*
 * Exercises the semaphore, thread and thread-storage primitives through small thread subclasses
 * whose run bodies wait on semaphores, return fixed values or read storage slots. Each test starts
 * its threads, releases them by incrementing semaphores where needed, and joins before it checks
 * counters, results or slot values. The semaphores, counters and objects belong to the test and
 * outlive every thread that uses them.
 */
#include "core/memory_functions.h"
#include "core/semaphore.h"
#include "core/thread.h"
#include "core/thread_storage.h"

#include <gtest/gtest.h>

#include <atomic>

namespace orvane
{
class context;
class journal;
} // namespace orvane

using namespace orvane;

namespace
{
// Waits at a gate, counts itself through and reports on a second semaphore.
struct gate_waiter : thread
{
    // Only the pointers are kept, so the gate, the passed semaphore and the counter must stay
    // alive until this thread is joined.
    gate_waiter(semaphore* gate, semaphore* passed, std::atomic<int>* through)
        : gate(gate), passed(passed), through(through)
    {
    }
    int32_t run() override
    {
        // Counting after the wait means through counts only waiters that took a unit; reporting on
        // passed after the count means a woken main thread already sees the new total.
        gate->wait();
        through->fetch_add(1);
        passed->increment(1);
        return 0;
    }
    semaphore* gate;
    semaphore* passed;
    std::atomic<int>* through;
};

struct returns_seven : thread
{
    int32_t run() override { return 7; }
};

// Holds its body until released, so the test controls when run returns.
struct held_body : thread
{
    int32_t run() override
    {
        release.wait();
        return 3;
    }
    // Starts with no units, so run stays blocked until the test increments release.
    semaphore release{0, 1024};
};

// Reports through its result whether this thread's journal and context
// slots read null.
struct slot_reader : thread
{
    int32_t run() override
    {
        // Yields 1 only when both slots read null on this new thread; either one set gives 0.
        return thread_storage_ptr<journal>::get() == nullptr && thread_storage_ptr<context>::get() == nullptr ? 1 : 0;
    }
};
} // namespace

TEST(Semaphore, IncrementLetsExactlyThatManyWaitersThrough)
{
    semaphore gate(0, 1024);
    semaphore passed(0, 1024);
    std::atomic<int> through{0};
    ref_ptr<gate_waiter> waiters[5];
    for(ref_ptr<gate_waiter>& waiter : waiters)
    {
        waiter = new(__FILE__, __LINE__) gate_waiter(&gate, &passed, &through);
        waiter->start();
    }

    // Three units: the main thread waits for three reports, while the other two waiters stay
    // blocked on the gate.
    gate.increment(3);
    for(int i = 0; i < 3; i++)
        passed.wait();
    EXPECT_EQ(through.load(), 3) << "three units let three waiters through and no more";

    // The last two units free the remaining waiters, so every join below returns and the count
    // reaches 5.
    gate.increment(2);
    for(ref_ptr<gate_waiter>& waiter : waiters)
        waiter->join();
    EXPECT_EQ(through.load(), 5);
}

TEST(Semaphore, InitialUnitsAreTakenWithoutBlocking)
{
    semaphore units(2, 1024);
    units.wait();
    units.wait();
    // Both initial units are gone by now, so this unit is what lets the third wait return at once.
    units.increment(1);
    units.wait();
}

TEST(Thread, ResultIsPublishedWhenRunReturns)
{
    ref_ptr<returns_seven> body = new(__FILE__, __LINE__) returns_seven;
    EXPECT_FALSE(body->is_running());
    body->start();
    body->join();
    EXPECT_FALSE(body->is_running());
    EXPECT_EQ(body->get_result(), 7);
}

TEST(Thread, RunsUntilItsBodyIsReleased)
{
    held_body body;
    body.start();
    // run is blocked on release, so the thread is still running and its result still reads 0.
    EXPECT_TRUE(body.is_running()) << "the body cannot return before its release";
    EXPECT_EQ(body.get_result(), 0);
    body.release.increment(1);
    body.join();
    EXPECT_FALSE(body.is_running());
    EXPECT_EQ(body.get_result(), 3);
    body.join(); // a second join does nothing
}

TEST(Thread, BaseBodyReturnsZero)
{
    thread plain;
    plain.start();
    plain.join();
    EXPECT_EQ(plain.get_result(), 0);
}

TEST(ThreadStorage, SlotsArePerThreadAndPerType)
{
    // A made-up address that is only stored and compared, never dereferenced.
    journal* const main_journal = reinterpret_cast<journal*>(0x1000);
    thread_storage_ptr<journal>::set(main_journal);
    EXPECT_EQ(thread_storage_ptr<context>::get(), nullptr) << "each type has its own slot";

    slot_reader reader;
    reader.start();
    reader.join();
    EXPECT_EQ(reader.get_result(), 1) << "a thread that never set a slot reads null";
    EXPECT_EQ(thread_storage_ptr<journal>::get(), main_journal);

    // Clears the main thread's slot so later tests on this thread read null again.
    thread_storage_ptr<journal>::set(nullptr);
}

TEST(ThreadStorage, RawSlotsAreIndependent)
{
    thread_storage first;
    thread_storage second;
    int value = 0;
    EXPECT_EQ(first.get(), nullptr);
    first.set(&value);
    EXPECT_EQ(first.get(), &value);
    EXPECT_EQ(second.get(), nullptr);
}

#include "core/base_type_io.h"
#include "core/journal.h"
#include "core/memory_functions.h"
#include "core/semaphore.h"
#include "core/thread_queue.h"
#include "tests/core/test_journal.h"
#include "tests/support/ref_object_inspector.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

using namespace orvane;
using journal_scenario::scenario_phase;

namespace
{
constexpr uint8_t run_until_cancelled = 0xFF;
constexpr uint32_t gate_count = 4;

// What the workers of a test queue report and wait on. It outlives the queue,
// so a worker never touches it after it is gone.
struct worker_log
{
    semaphore started{0, 1024};    // one unit per worker entering its loop
    semaphore processing{0, 1024}; // one unit per request taken
    semaphore gates[gate_count] = {{0, 16}, {0, 16}, {0, 16}, {0, 16}};
    std::atomic<int> thread_starts{0};
    std::atomic<int> processed{0};
    std::atomic<int> saw_cancel{0};
};

// A request is one byte: a gate number to wait on before answering, or
// run_until_cancelled. The result is one byte, the request's byte + 100.
class test_queue : public thread_queue
{
public:
    test_queue(uint32_t thread_count, worker_log* log) : thread_queue(thread_count), _log(log) {}

protected:
    void thread_start() override
    {
        _log->thread_starts.fetch_add(1);
        _log->started.increment(1);
    }

    void process_request(const ref_ptr<byte_buffer>& request, ref_ptr<byte_buffer>& result,
                         const std::atomic<bool>* cancel, float* progress) override
    {
        _log->processed.fetch_add(1);
        _log->processing.increment(1);
        const uint8_t what = request->get_buffer()[0];
        if(what == run_until_cancelled)
        {
            while(!cancel->load())
                std::this_thread::yield();
            _log->saw_cancel.fetch_add(1);
            return;
        }
        _log->gates[what].wait();
        *progress = 1;
        const uint8_t answer = uint8_t(what + 100);
        result = new(__FILE__, __LINE__) byte_buffer(&answer, 1);
    }

private:
    worker_log* _log;
};

ref_ptr<test_queue> make_started_queue(uint32_t thread_count, worker_log* log)
{
    ref_ptr<test_queue> queue = new(__FILE__, __LINE__) test_queue(thread_count, log);
    queue->start();
    return queue;
}

ref_ptr<byte_buffer> request_byte(uint8_t what)
{
    return new(__FILE__, __LINE__) byte_buffer(&what, 1);
}

bool playback_failed()
{
    journal* const the_journal = journal::get_current();
    return the_journal && the_journal->get_playback_state() == journal_playback_failed;
}

// Polls until a result is ready; the worker marks a record done just after
// its process_request returns. Gives up on a failed playback.
uint32_t wait_for_result(thread_queue* queue, uint8_t* answer)
{
    ref_ptr<byte_buffer> result;
    uint32_t id = 0;
    while(!queue->get_next_result(result, id))
    {
        if(playback_failed())
            return 0xFFFFFFFF;
        std::this_thread::yield();
    }
    *answer = result->get_buffer()[0];
    return id;
}

// The state a scenario's steps work on, per phase: 0 recording, 1 playback.
int replay_phase;
worker_log* phase_log;
ref_ptr<test_queue> scenario_queue;

// Runs a scenario twice, recording then playing back: for n in 0 .. count-1,
// outside(n) outside any entry point, then step(n) as an entry point; then
// outside(count). The playback must end exactly at the recorded length.
void record_then_replay(void (*step)(unsigned int), void (*outside)(unsigned int), unsigned int count)
{
    const std::string path = testing::TempDir() + "thread_queue_test_" + std::to_string(getpid()) + ".journal";
    for(replay_phase = 0; replay_phase < 2; replay_phase++)
    {
        phase_log = new(__FILE__, __LINE__) worker_log;
        scenario_phase phase(replay_phase, path, step);
        for(unsigned int n = 0; n < count; n++)
        {
            outside(n);
            phase.step(n);
        }
        outside(count);
        phase.finish();
        scenario_queue = nullptr;
        delete phase_log;
    }
    unlink(path.c_str());
}

void nothing_outside(unsigned int) {}

// Per phase: the numbers posted, the results taken, the answers.
uint32_t posted[2][2];
uint32_t taken[2][2];
uint8_t answers[2][2];
bool empty_untouched[2];
int starts_seen[2];
int processed_seen[2];
int cancels_seen[2];

void round_trip_steps(unsigned int n)
{
    switch(n)
    {
    case 0:
        scenario_queue = make_started_queue(1, phase_log);
        phase_log->gates[0].increment(1);
        phase_log->gates[1].increment(1);
        posted[replay_phase][0] = scenario_queue->post_request(request_byte(0));
        posted[replay_phase][1] = scenario_queue->post_request(request_byte(1));
        break;
    case 1:
    case 2:
        taken[replay_phase][n - 1] = wait_for_result(scenario_queue, &answers[replay_phase][n - 1]);
        break;
    case 3:
    {
        ref_ptr<byte_buffer> result;
        uint32_t id = 77;
        empty_untouched[replay_phase] = !scenario_queue->get_next_result(result, id) && result.is_null() && id == 77;
        break;
    }
    default:
        starts_seen[replay_phase] = phase_log->thread_starts.load();
        processed_seen[replay_phase] = phase_log->processed.load();
        scenario_queue = nullptr;
    }
}

void cancel_outside(unsigned int n)
{
    if(n == 1)
    {
        scenario_queue = nullptr;
        starts_seen[replay_phase] = phase_log->thread_starts.load();
        cancels_seen[replay_phase] = phase_log->saw_cancel.load();
    }
}

void busy_queue_made_in_step(unsigned int)
{
    scenario_queue = make_started_queue(2, phase_log);
    scenario_queue->post_request(request_byte(run_until_cancelled));
    if(replay_phase == 0)
        phase_log->processing.wait();
}

void busy_queue_made_outside(unsigned int n)
{
    if(n != 0)
        return;
    scenario_queue = make_started_queue(2, phase_log);
    scenario_queue->post_request(request_byte(run_until_cancelled));
    phase_log->processing.wait();
}

void destroy_in_step(unsigned int)
{
    scenario_queue = nullptr;
    cancels_seen[replay_phase] = phase_log->saw_cancel.load();
}
} // namespace

TEST(ThreadQueue, NumbersCountFromZeroInEachQueueAndAnEmptyQueueLeavesArgumentsAlone)
{
    worker_log log;
    ref_ptr<test_queue> first = make_started_queue(0, &log);
    for(uint32_t expected = 0; expected < 3; expected++)
        EXPECT_EQ(first->post_request(request_byte(0)), expected);
    ref_ptr<test_queue> second = make_started_queue(0, &log);
    EXPECT_EQ(second->post_request(request_byte(0)), 0u);

    ref_ptr<byte_buffer> untouched = request_byte(7);
    ref_ptr<byte_buffer> result = untouched;
    uint32_t id = 12345;
    EXPECT_FALSE(second->get_next_result(result, id));
    EXPECT_EQ(result.get_pointer(), untouched.get_pointer());
    EXPECT_EQ(id, 12345u);
}

TEST(ThreadQueue, DoneResultsComeBackOldestFirst)
{
    worker_log log;
    ref_ptr<test_queue> queue = make_started_queue(1, &log);
    log.gates[0].increment(2);
    queue->post_request(request_byte(0));
    queue->post_request(request_byte(0));
    queue->post_request(request_byte(1));
    // One worker takes requests in order, so when the third starts the first
    // two are done.
    for(int i = 0; i < 3; i++)
        log.processing.wait();

    ref_ptr<byte_buffer> result;
    uint32_t id = 99;
    ASSERT_TRUE(queue->get_next_result(result, id));
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(result->get_buffer()[0], 100);
    ASSERT_TRUE(queue->get_next_result(result, id));
    EXPECT_EQ(id, 1u);
    EXPECT_FALSE(queue->get_next_result(result, id)) << "the third request is still running";

    log.gates[1].increment(1);
    uint8_t answer = 0;
    EXPECT_EQ(wait_for_result(queue, &answer), 2u);
    EXPECT_EQ(answer, 101);
}

TEST(ThreadQueue, ALaterRequestThatFinishesFirstDoesNotWaitForAnEarlierOne)
{
    worker_log log;
    ref_ptr<test_queue> queue = make_started_queue(2, &log);
    queue->post_request(request_byte(0));
    queue->post_request(request_byte(1));
    log.processing.wait();
    log.processing.wait();

    log.gates[1].increment(1);
    uint8_t answer = 0;
    EXPECT_EQ(wait_for_result(queue, &answer), 1u);
    EXPECT_EQ(answer, 101);

    log.gates[0].increment(1);
    EXPECT_EQ(wait_for_result(queue, &answer), 0u);
    EXPECT_EQ(answer, 100);
}

TEST(ThreadQueue, DestroyingABusyQueueCancelsItsWorkAndWaitsForEveryWorker)
{
    worker_log log;
    ref_ptr<byte_buffer> queued = request_byte(0);
    {
        ref_ptr<test_queue> queue = make_started_queue(2, &log);
        queue->post_request(request_byte(run_until_cancelled));
        queue->post_request(request_byte(run_until_cancelled));
        log.processing.wait();
        log.processing.wait();
        // No worker is free for this one: it is still queued at shutdown.
        queue->post_request(queued);
        EXPECT_EQ(ref_object_inspector::count(*queued), 2);
    }
    // Both busy workers saw their cancel flag and returned before the
    // destruction finished; the queued request was never started, and its
    // record let go of the buffer.
    EXPECT_EQ(log.saw_cancel.load(), 2);
    EXPECT_EQ(log.processed.load(), 2);
    EXPECT_EQ(ref_object_inspector::count(*queued), 1);
}

TEST(ThreadQueue, IdleWorkersAllWakeAtShutdown)
{
    worker_log log;
    {
        ref_ptr<test_queue> queue = make_started_queue(3, &log);
        for(int i = 0; i < 3; i++)
            log.started.wait();
    }
    EXPECT_EQ(log.thread_starts.load(), 3);
    EXPECT_EQ(log.processed.load(), 0);
}

TEST(ThreadQueue, DoneResultsNotTakenAreFreedWithTheQueue)
{
    worker_log log;
    ref_ptr<byte_buffer> request = request_byte(0);
    {
        ref_ptr<test_queue> queue = make_started_queue(1, &log);
        log.gates[0].increment(1);
        queue->post_request(request);
        queue->post_request(request_byte(1));
        log.processing.wait();
        log.processing.wait(); // the first is done once the second starts
        log.gates[1].increment(1);
    }
    EXPECT_EQ(ref_object_inspector::count(*request), 1);
}

TEST(ThreadQueueJournal, PlaybackHandsBackTheRecordedNumbersAndResultsWithoutWorkers)
{
    record_then_replay(round_trip_steps, nothing_outside, 5);
    for(int phase = 0; phase < 2; phase++)
    {
        EXPECT_EQ(posted[phase][0], 0u);
        EXPECT_EQ(posted[phase][1], 1u);
        EXPECT_EQ(taken[phase][0], 0u);
        EXPECT_EQ(taken[phase][1], 1u);
        EXPECT_EQ(answers[phase][0], 100);
        EXPECT_EQ(answers[phase][1], 101);
        EXPECT_TRUE(empty_untouched[phase]);
    }
    EXPECT_EQ(starts_seen[0], 1);
    EXPECT_EQ(processed_seen[0], 2);
    EXPECT_EQ(starts_seen[1], 0) << "no worker runs during playback";
    EXPECT_EQ(processed_seen[1], 0);
}

TEST(ThreadQueueJournal, QueueMadeInAPlaybackEntryPointIsDestroyedOutsideOneWithoutWaiting)
{
    record_then_replay(busy_queue_made_in_step, cancel_outside, 1);
    EXPECT_EQ(cancels_seen[0], 1) << "the recorded run cancelled its busy worker";
    EXPECT_EQ(starts_seen[1], 0);
}

TEST(ThreadQueueJournal, LiveWorkersAreStoppedWhenTheQueueIsDestroyedInAPlaybackEntryPoint)
{
    // Made outside any entry point, the queue has workers in both runs; its
    // destruction inside the replayed entry point must still stop them.
    record_then_replay(destroy_in_step, busy_queue_made_outside, 1);
    EXPECT_EQ(cancels_seen[0], 1);
    EXPECT_EQ(cancels_seen[1], 1);
}

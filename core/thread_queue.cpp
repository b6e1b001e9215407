#include "core/thread_queue.h"

#include "core/base_type_io.h"
#include "core/core_assert.h"
#include "core/journal.h"
#include "core/log.h"

namespace orvane
{

int32_t thread_queue_thread::run()
{
    _queue->thread_start();
    do
        _queue->dispatch_next_call();
    while(!_queue->is_shutting_down());
    _queue->worker_left(this);
    return 0;
}

thread_queue::thread_queue(uint32_t thread_count)
    : _shutdown(false), _next_id(0), _thread_count(0), _request_semaphore(0, 1024), _exit_semaphore(0, 1024),
      _requested_thread_count(thread_count), _started(false)
{
}

thread_queue::~thread_queue()
{
    // Workers exist only when they were started live, whatever the journal
    // is doing now; they must be stopped before anything they touch goes.
    stop_workers();
    // The block only marks the destruction in the journal.
    if(journal* const replay = journal_in_entrypoint(journal_mode_playback))
    {
        journal_token block(replay, "q_shutdown", false);
    }
    free_records();
    if(journal* const record = journal_in_entrypoint(journal_mode_record))
    {
        journal_token block(record, "q_shutdown", true);
    }
}

void thread_queue::destroy_self()
{
    // A worker inside process_request is running the subclass's code, so it
    // must be gone before the subclass's destructor starts.
    stop_workers();
    delete this;
}

void thread_queue::start()
{
    core_assert(!_started);
    _started = true;
    if(journal* const replay = journal_in_entrypoint(journal_mode_playback))
    {
        // The numbers and results come from the journal: nothing to run.
        journal_token block(replay, "q_init", false);
        return;
    }
    start_workers();
    if(journal* const record = journal_in_entrypoint(journal_mode_record))
    {
        journal_token block(record, "q_init", true);
    }
}

void thread_queue::start_workers()
{
    for(uint32_t i = 0; i < _requested_thread_count; i++)
    {
        thread_queue_thread* const worker = new(__FILE__, __LINE__) thread_queue_thread(this);
        lock();
        _threads.push_back(worker);
        unlock();
        worker->start();
        // A worker cannot leave its loop before shutdown, so a worker that
        // does not run was never created by the system.
        if(!worker->is_running())
        {
            ORVANE_LOG("thread_queue", "could not start worker thread %u", i);
            lock();
            _threads.pop_back();
            unlock();
            delete worker;
            continue;
        }
        _workers.push_back(worker);
        _thread_count++;
    }
}

uint32_t thread_queue::post_request(const ref_ptr<byte_buffer>& request)
{
    if(journal* const replay = journal_in_entrypoint(journal_mode_playback))
    {
        unsigned int id = 0;
        journal_token block(replay, "q_post", false);
        read(replay->get_read_stream(), id);
        return id;
    }
    const uint32_t id = queue_request(request);
    if(journal* const record = journal_in_entrypoint(journal_mode_record))
    {
        journal_token block(record, "q_post", true);
        write(record->get_write_stream(), static_cast<unsigned int>(id));
    }
    return id;
}

uint32_t thread_queue::queue_request(const ref_ptr<byte_buffer>& request)
{
    mutex_lock hold(_mutex);
    process_record* const record = new(__FILE__, __LINE__) process_record;
    record->id = _next_id++;
    record->request = request;
    _records.push_back(record);
    _request_semaphore.increment(1);
    return record->id;
}

bool thread_queue::get_next_result(ref_ptr<byte_buffer>& result, uint32_t& id)
{
    if(journal* const replay = journal_in_entrypoint(journal_mode_playback))
    {
        if(read_recorded_result(replay, result, id))
            return true;
    }
    const bool found = take_done_result(result, id);
    if(journal* const record = journal_in_entrypoint(journal_mode_record))
    {
        journal_token block(record, "q_next", true);
        bit_stream& stream = record->get_write_stream();
        write(stream, found);
        if(found)
        {
            write(stream, static_cast<unsigned int>(id));
            write(stream, result);
        }
    }
    return found;
}

bool thread_queue::read_recorded_result(journal* replay, ref_ptr<byte_buffer>& result, uint32_t& id)
{
    journal_token block(replay, "q_next", false);
    bit_stream& stream = replay->get_read_stream();
    bool found = false;
    unsigned int recorded_id = 0;
    ref_ptr<byte_buffer> recorded_result;
    read(stream, found);
    // The arguments change only when the whole block arrived.
    if(!found || !read(stream, recorded_id) || !read(stream, recorded_result))
        return false;
    result = recorded_result;
    id = recorded_id;
    return true;
}

bool thread_queue::take_done_result(ref_ptr<byte_buffer>& result, uint32_t& id)
{
    mutex_lock hold(_mutex);
    for(uint32_t i = 0; i < _records.size();)
    {
        process_record* const record = _records[i];
        if(record->state != process_record::state_done)
        {
            i++;
            continue;
        }
        const bool cancelled = record->cancelled.load(std::memory_order_relaxed);
        if(!cancelled)
        {
            result = record->result;
            id = record->id;
        }
        delete record;
        _records.erase(i);
        if(!cancelled)
            return true;
    }
    return false;
}

process_record* thread_queue::find_first_queued()
{
    for(process_record* record : _records)
        if(record->state == process_record::state_queued)
            return record;
    return nullptr;
}

void thread_queue::dispatch_next_call()
{
    _request_semaphore.wait();
    process_record* record;
    {
        mutex_lock hold(_mutex);
        if(is_shutting_down())
            return;
        record = find_first_queued();
        if(!record)
            return;
        record->state = process_record::state_processing;
    }
    // The record stays in place while it is being processed: the main thread
    // frees only done records, and shutdown frees records after the workers
    // have ended.
    process_request(record->request, record->result, &record->cancelled, &record->progress);
    mutex_lock hold(_mutex);
    record->state = process_record::state_done;
}

void thread_queue::worker_left(thread_queue_thread* worker)
{
    mutex_lock hold(_mutex);
    for(uint32_t i = 0; i < _threads.size(); i++)
    {
        if(_threads[i] == worker)
        {
            _threads.erase_fast(i);
            break;
        }
    }
    _exit_semaphore.increment(1);
}

void thread_queue::stop_workers()
{
    if(_workers.is_empty())
        return;
    {
        mutex_lock hold(_mutex);
        _shutdown.store(true, std::memory_order_release);
        for(process_record* record : _records)
            record->cancelled.store(true, std::memory_order_relaxed);
        // One unit per worker: a waiting worker wakes and sees the shutdown; a
        // busy one sees it after its step without waiting again.
        _request_semaphore.increment(_thread_count);
    }
    // Every worker still listed will leave and post one exit unit, so a wait
    // made while one is listed always returns.
    for(;;)
    {
        lock();
        const bool all_left = _threads.is_empty();
        unlock();
        if(all_left)
            break;
        _exit_semaphore.wait();
    }
    for(thread_queue_thread* worker : _workers)
    {
        worker->join();
        delete worker;
    }
    _workers.clear();
}

void thread_queue::free_records()
{
    mutex_lock hold(_mutex);
    for(process_record* record : _records)
        delete record;
    _records.clear();
}

} // namespace orvane

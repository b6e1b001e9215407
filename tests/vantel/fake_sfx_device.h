#pragma once
// A stand-in for OpenAL behind the sound manager's device interface. It
// keeps the state OpenAL keeps and refuses what OpenAL refuses, so the
// manager's mistakes show up as errors or lost buffers:
//   - a source is static (one attached buffer), streaming (a queue) or
//     undetermined; queueing on a static source and attaching a buffer to a
//     playing source fail;
//   - stopping a streaming source marks its whole queue processed, and
//     playing a stopped source starts again from the head of its queue;
//   - a buffer attached or queued anywhere can be neither deleted nor
//     refilled;
//   - errors are kept, the first one only, until had_error() reads them.
// Sources never end by themselves: a test ends them with finish() or plays
// a stream's blocks with play_blocks().

#include "vantel/sfx/sfx_device.h"

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

namespace test_sfx
{

class fake_sfx_device : public orvane::sfx_device
{
public:
    enum class kind
    {
        undetermined,
        fixed, // one attached buffer (OpenAL's static source)
        streaming,
    };

    struct buffer_record
    {
        bool filled = false;
        sample_format format = sample_format::mono16;
        uint32_t bytes = 0;
        uint32_t frequency = 0;
    };

    struct source_record
    {
        source_state state = source_state::initial;
        kind type = kind::undetermined;
        std::deque<uint32_t> queue; // the attached buffer of a fixed source
        uint32_t processed = 0;
        bool looping = false;
        bool relative = false;
        float position[3] = {0, 0, 0};
        float gain = 1;
        uint32_t plays = 0;
    };

    // ---- Controls ----
    bool refuse_open = false;
    bool refuse_next_queue = false;
    bool refuse_buffer_data = false;
    // Sources that report playing whatever happens to them.
    std::vector<uint32_t> stuck;

    // ---- What was done ----
    bool is_open = false;
    bool distance_model_none = false;
    float listener[3] = {0, 0, 0};
    std::map<uint32_t, buffer_record> buffers; // live buffers
    std::map<uint32_t, source_record> sources; // live sources
    uint32_t errors = 0;                       // errors raised in all

    // A playing source reaches its end: stopped, every queued block processed.
    void finish(uint32_t source)
    {
        source_record& record = sources.at(source);
        record.state = source_state::stopped;
        if(record.type == kind::streaming)
            record.processed = uint32_t(record.queue.size());
    }

    // A streaming source plays count more of its blocks; it stops when it
    // runs out.
    void play_blocks(uint32_t source, uint32_t count)
    {
        source_record& record = sources.at(source);
        record.processed = std::min<uint32_t>(record.processed + count, uint32_t(record.queue.size()));
        if(record.processed == record.queue.size())
            record.state = source_state::stopped;
    }

    bool in_use(uint32_t buffer) const
    {
        for(const auto& [name, record] : sources)
            for(uint32_t queued : record.queue)
                if(queued == buffer)
                    return true;
        return false;
    }

    // ---- sfx_device ----

    bool open(int frequency) override
    {
        if(refuse_open)
            return false;
        is_open = true;
        return true;
    }
    void close() override { is_open = false; }

    bool had_error() override
    {
        const bool had = pending;
        pending = false;
        return had;
    }

    void gen_buffers(uint32_t count, uint32_t* names) override
    {
        for(uint32_t i = 0; i < count; i++)
        {
            names[i] = next_buffer++;
            buffers[names[i]] = buffer_record();
        }
    }

    void delete_buffers(uint32_t count, const uint32_t* names) override
    {
        for(uint32_t i = 0; i < count; i++)
            if(!buffers.count(names[i]) || in_use(names[i]))
                return fail();
        for(uint32_t i = 0; i < count; i++)
            buffers.erase(names[i]);
    }

    void buffer_data(uint32_t buffer, sample_format format, const void* data, uint32_t size,
                     uint32_t frequency) override
    {
        const bool whole_samples = format == sample_format::mono8 || size % 2 == 0;
        if(refuse_buffer_data || !buffers.count(buffer) || in_use(buffer) || !whole_samples || frequency == 0)
            return fail();
        buffers[buffer] = {true, format, size, frequency};
    }

    void gen_sources(uint32_t count, uint32_t* names) override
    {
        for(uint32_t i = 0; i < count; i++)
        {
            names[i] = next_source++;
            sources[names[i]] = source_record();
        }
    }

    void delete_sources(uint32_t count, const uint32_t* names) override
    {
        for(uint32_t i = 0; i < count; i++)
            if(!sources.count(names[i]))
                return fail();
        for(uint32_t i = 0; i < count; i++)
            sources.erase(names[i]);
    }

    void set_distance_model_none() override { distance_model_none = true; }
    void set_listener_position(float x, float y, float z) override
    {
        listener[0] = x;
        listener[1] = y;
        listener[2] = z;
    }

    source_state get_state(uint32_t source) override
    {
        source_record* record = find(source);
        if(!record)
            return source_state::initial;
        for(uint32_t name : stuck)
            if(name == source)
                return source_state::playing;
        return record->state;
    }

    int get_buffers_processed(uint32_t source) override
    {
        source_record* record = find(source);
        return record && record->type == kind::streaming ? int(record->processed) : 0;
    }

    uint32_t unqueue_buffer(uint32_t source) override
    {
        source_record* record = find(source);
        if(!record || record->type != kind::streaming || record->processed == 0)
        {
            fail();
            return 0;
        }
        const uint32_t buffer = record->queue.front();
        record->queue.pop_front();
        record->processed--;
        if(record->queue.empty())
            record->type = kind::undetermined;
        return buffer;
    }

    void queue_buffer(uint32_t source, uint32_t buffer) override
    {
        source_record* record = find(source);
        if(refuse_next_queue || !record || record->type == kind::fixed || !buffers.count(buffer))
        {
            refuse_next_queue = false;
            return fail();
        }
        record->type = kind::streaming;
        record->queue.push_back(buffer);
    }

    void set_buffer(uint32_t source, uint32_t buffer) override
    {
        source_record* record = find(source);
        const bool sounding = record && (record->state == source_state::playing || record->state == source_state::paused);
        if(!record || sounding || (buffer && !buffers.count(buffer)))
            return fail();
        record->queue.clear();
        record->processed = 0;
        record->type = buffer ? kind::fixed : kind::undetermined;
        if(buffer)
            record->queue.push_back(buffer);
    }

    void set_looping(uint32_t source, bool looping) override { with(source, [&](source_record& r) { r.looping = looping; }); }
    void set_relative(uint32_t source, bool relative) override { with(source, [&](source_record& r) { r.relative = relative; }); }
    void set_position(uint32_t source, float x, float y, float z) override
    {
        with(source, [&](source_record& r) {
            r.position[0] = x;
            r.position[1] = y;
            r.position[2] = z;
        });
    }
    void set_gain(uint32_t source, float gain) override { with(source, [&](source_record& r) { r.gain = gain; }); }
    void set_distances(uint32_t source, float reference, float rolloff, float maximum) override { with(source, [](source_record&) {}); }

    // Starts from the head of the queue; a source with nothing to play
    // stops at once, as OpenAL's does.
    void play(uint32_t source) override
    {
        with(source, [](source_record& r) {
            r.processed = 0;
            r.state = r.queue.empty() ? source_state::stopped : source_state::playing;
            r.plays++;
        });
    }

    void stop(uint32_t source) override
    {
        with(source, [](source_record& r) {
            if(r.state != source_state::initial)
                r.state = source_state::stopped;
            if(r.type == kind::streaming)
                r.processed = uint32_t(r.queue.size());
        });
    }

private:
    void fail()
    {
        errors++;
        pending = true;
    }

    source_record* find(uint32_t source)
    {
        auto found = sources.find(source);
        if(found != sources.end())
            return &found->second;
        fail();
        return nullptr;
    }

    template <class change> void with(uint32_t source, change apply)
    {
        if(source_record* record = find(source))
            apply(*record);
    }

    bool pending = false;
    uint32_t next_buffer = 1;
    uint32_t next_source = 1001;
};

} // namespace test_sfx

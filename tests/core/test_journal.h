#pragma once
// Record-then-replay scenarios for the journal's block owners (clock, random
// generators, worker queues): a journal with one entry point, step(n), that
// runs the test's body, driven once recording to a file and once playing it
// back, so a test can compare what each phase saw.

#include "core/journal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace journal_scenario
{

// A journal with one entry point, step(n), that runs the test's body.
class scenario_journal : public orvane::journal
{
public:
    explicit scenario_journal(void (*body)(unsigned int)) : _body(body)
    {
        register_callable(&scenario_journal::step);
    }
    void step(unsigned int n) { _body(n); }

private:
    void (*_body)(unsigned int);
};

// One phase of a scenario, for its lifetime the calling thread's current
// journal: phase 0 records to path, phase 1 plays path back.
class scenario_phase
{
public:
    scenario_phase(int phase, const std::string& path, void (*body)(unsigned int))
        : _recording(phase == 0), _journal(body)
    {
        _journal.set_current_on_thread();
        if(_recording)
            EXPECT_TRUE(_journal.start_record(path.c_str()));
        else
            EXPECT_TRUE(_journal.start_playback(path.c_str()));
    }

    // Calls step(n) as an entry point, or replays the recorded call.
    void step(unsigned int n)
    {
        if(_recording)
            _journal.call(&scenario_journal::step, n);
        else
            EXPECT_EQ(_journal.process_next_entry(), orvane::journal_playback_running) << "step " << n;
    }

    // Ends the recording; in playback, the playback must end exactly at the
    // recorded length, so every block was read as written.
    void finish()
    {
        if(_recording)
            _journal.end_record();
        else
            EXPECT_EQ(_journal.process_next_entry(), orvane::journal_playback_finished) << _journal.get_failed_check();
    }

private:
    bool _recording;
    scenario_journal _journal;
};

// The bit count in the header of the journal file at path; 0 when it cannot
// be read.
inline uint32_t read_header(const std::string& path)
{
    uint8_t bytes[4] = {};
    FILE* file = fopen(path.c_str(), "rb");
    if(!file)
        return 0;
    const size_t got = fread(bytes, 1, 4, file);
    fclose(file);
    if(got != 4)
        return 0;
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

} // namespace journal_scenario

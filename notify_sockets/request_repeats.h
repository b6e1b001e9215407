#pragma once
// Remembers challenge requests the endpoint refused, by source host and
// initiator nonce, so that the same request asked again at an initiator's
// retry interval can be told apart from a flood: an initiator whose request
// went unanswered asks again with the same nonce some 2.5 s later, while a
// flood's sources either change their nonce or repeat it faster.
//
// A fixed table of sets of a few entries (one cache line each) under a keyed
// hash, so memory stays fixed whatever the traffic; a new refusal takes the
// oldest entry of its set. At 10,000 refusals a second an entry outlives the
// 2.5 s to its retry with a chance of about 1 in 40,000.
//
// A member of the endpoint's rate limit, main thread only. The table is
// made on first use.

#include "core/time.h"

#include <cstdint>

namespace orvane
{

class request_repeats
{
public:
    // A repeat comes at least this long after the refusal it repeats (an
    // initiator resends after 2500 ms, so a little less), and at most this
    // long after it.
    static constexpr int64_t repeat_min_ms = 2400;
    static constexpr int64_t repeat_max_ms = 10000;
    static constexpr uint32_t set_count = 1u << 15;
    static constexpr uint32_t set_ways = 8;

    request_repeats() = default;
    ~request_repeats();
    request_repeats(const request_repeats&) = delete;
    request_repeats& operator=(const request_repeats&) = delete;

    // What is known of one request: where its entry is, if it has one, and
    // whether it repeats a refusal at the retry interval.
    struct lookup
    {
        uint32_t set;
        uint32_t fingerprint;
        int32_t way; // -1: no entry
        bool repeat;
    };

    // hashed: the keyed hash of the source host and the initiator nonce.
    lookup find(uint64_t hashed, time now);
    // The request was refused now: its entry (made, or the old one moved to
    // now) waits for the repeat.
    void remember_refusal(const lookup& request, time now);
    // The request was answered: a later repeat starts over.
    void forget(const lookup& request);
    // Every entry dropped (for a new hash key).
    void clear();

private:
    struct entry
    {
        uint32_t fingerprint; // 0: empty
        uint32_t milliseconds; // the low bits of the refusal's time
    };

    void make_table();

    entry* _entries = nullptr;
};

} // namespace orvane

#include "notify_sockets/request_repeats.h"

#include "core/memory_functions.h"

namespace orvane
{

namespace
{
// Ages are told from the low 32 bits of the clock, modulo 2^32 ms (49 days):
// an entry that old looks young again, which matters only to a request with
// the very same host and nonce.
uint32_t age_of(uint32_t then, time now)
{
    return uint32_t(now.get_milliseconds()) - then;
}
} // namespace

request_repeats::~request_repeats()
{
    delete[] _entries;
}

void request_repeats::make_table()
{
    _entries = new(__FILE__, __LINE__) entry[set_count * set_ways];
    clear();
}

void request_repeats::clear()
{
    if(!_entries)
        return;
    for(uint32_t i = 0; i < set_count * set_ways; i++)
        _entries[i] = entry{0, 0};
}

request_repeats::lookup request_repeats::find(uint64_t hashed, time now)
{
    if(!_entries)
        make_table();
    lookup request;
    request.set = uint32_t(hashed >> 32) % set_count;
    // Never 0, the mark of an empty entry.
    request.fingerprint = uint32_t(hashed) | 1u;
    request.way = -1;
    request.repeat = false;
    const entry* const set = &_entries[request.set * set_ways];
    for(uint32_t way = 0; way < set_ways; way++)
        if(set[way].fingerprint == request.fingerprint)
        {
            request.way = int32_t(way);
            const uint32_t age = age_of(set[way].milliseconds, now);
            request.repeat = age >= repeat_min_ms && age <= repeat_max_ms;
            break;
        }
    return request;
}

void request_repeats::remember_refusal(const lookup& request, time now)
{
    entry* const set = &_entries[request.set * set_ways];
    uint32_t way = request.way >= 0 ? uint32_t(request.way) : 0;
    if(request.way < 0)
    {
        // An empty entry, else the one refused longest ago.
        uint32_t oldest_age = 0;
        for(uint32_t candidate = 0; candidate < set_ways; candidate++)
        {
            const uint32_t age = set[candidate].fingerprint == 0 ? UINT32_MAX
                                                                 : age_of(set[candidate].milliseconds, now);
            if(age >= oldest_age)
            {
                oldest_age = age;
                way = candidate;
            }
        }
    }
    set[way] = entry{request.fingerprint, uint32_t(now.get_milliseconds())};
}

void request_repeats::forget(const lookup& request)
{
    if(request.way >= 0)
        _entries[request.set * set_ways + uint32_t(request.way)] = entry{0, 0};
}

} // namespace orvane

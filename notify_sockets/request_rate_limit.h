#pragma once
// Caps how often the endpoint answers unauthenticated challenge requests, so
// that a flood of spoofed 17-byte requests cannot turn the host into an
// amplifier or fill its log: a token bucket per source host (ports ignored)
// and one for all hosts together.
//
// The per-host buckets sit in two fixed tables indexed by a keyed hash of
// the host, so memory stays fixed whatever the traffic and a sender cannot
// tell which hosts share a bucket. A host has a bucket in each table, each
// holding half its burst and refilled at half its rate; it spends from the
// fuller one first. Hosts that share a bucket spend from it together and it
// is never refilled for a newcomer, so the limit holds for each host
// whatever collides with it; and a real client that shares one bucket with
// a flood's source (which keeps it empty) still has its other, as it would
// need to share both to be shut out.
//
// A host's burst is large enough for a room of players behind one address
// starting together; its rate stays low. A host that shows it is real (a
// connect request that passed the identity token, the puzzle and the seal,
// which only the holder of the address can send) gets the answer that led
// to it back, so players behind one address keep connecting as fast as they
// solve their puzzles, while answers that lead nowhere (a spoofed source
// never sees them) refill at the host rate only.
//
// The overall bucket bounds the total rate. Its last newcomer_reserve
// answers go only to hosts with a full bucket, the hosts that have not been
// asking: a flood's sources, which keep their buckets empty, cannot take
// them, so a client that starts during a flood is answered at once. A
// request spends its host's token even when the overall bucket refuses it:
// when many sources together ask for more than the overall rate, each stays
// short of a full bucket as long as it asks faster than the host rate, and
// none of them passes for a newcomer.
//
// A member of the endpoint, main thread only. Times are the endpoint's
// process time. The table is made on the first request, so a program that
// never hosts never holds it.

#include "core/time.h"

#include <cstdint>

namespace orvane
{

class request_rate_limit
{
public:
    // Per source host: 4 answers a second, up to 32 at once.
    static constexpr uint32_t host_rate_per_second = 4;
    static constexpr uint32_t host_burst = 32;
    // All hosts together: 500 a second, up to 500 at once, of which the last
    // 250 are kept for hosts with a full bucket.
    static constexpr uint32_t total_rate_per_second = 500;
    static constexpr uint32_t total_burst = 500;
    static constexpr uint32_t newcomer_reserve = 250;
    // Buckets in each of the two tables.
    static constexpr uint32_t table_size = 1u << 15;

    // key: secret bits of the slot hash, drawn by the owner.
    explicit request_rate_limit(uint64_t key = 0);
    ~request_rate_limit();
    request_rate_limit(const request_rate_limit&) = delete;
    request_rate_limit& operator=(const request_rate_limit&) = delete;

    // True when a request from host may be answered now; it then uses up
    // one token of the host's buckets and one of the overall bucket. A
    // request the overall bucket refuses still uses up the host's token.
    bool allow(uint32_t host, time now);
    // Starts over under a new key, every bucket full. For tests that need a
    // known slot hash.
    void set_key(uint64_t key);
    // host proved that it holds its address and did the work asked of it:
    // the host's buckets get one token back, up to its burst. The overall
    // bucket does not.
    void refund(uint32_t host, time now);

private:
    // Tokens are counted in thousandths so that refills stay whole numbers.
    // A bucket starts full.
    struct bucket
    {
        int64_t milli_tokens;
        time last_refill;
    };

    // A host's bucket in each table, refilled to now, the fuller first.
    struct bucket_pair
    {
        bucket* fuller;
        bucket* other;
    };

    bucket_pair buckets_of(uint32_t host, time now);
    static void refill(bucket& b, time now, uint32_t rate_per_second, uint32_t burst);

    uint64_t _key;
    // Two tables of table_size buckets, one after the other, made on first
    // use.
    bucket* _slots;
    bucket _total;
};

} // namespace orvane

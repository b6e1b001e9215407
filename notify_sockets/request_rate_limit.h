#pragma once
// Caps how often the endpoint answers unauthenticated challenge requests, so
// that a flood of spoofed 17-byte requests can neither turn the host into an
// amplifier nor keep a real joiner from being answered: a token bucket per
// source host (ports ignored), one for all hosts together, and three ranks
// of request that share the overall one.
//
// Per host. The buckets sit in two fixed tables indexed by a keyed hash of
// the host, so memory stays fixed whatever the traffic and a sender cannot
// tell which hosts share a bucket. A host has a bucket in each table, each
// holding half its burst and refilled at half its rate; it spends from the
// fuller one first. Hosts that share a bucket spend from it together, so the
// limit holds for each host whatever collides with it, and a real client
// that shares one bucket with a flood's source still has its other. This
// rate bounds what any one address (a victim named as a spoofed source) can
// be sent. A host that shows it is real (a connect request that passed the
// identity token, the puzzle and the seal, which only the holder of the
// address can send) gets the answer that led to it back, so players behind
// one address connect as fast as they solve their puzzles.
//
// Overall. The overall bucket bounds the total rate, set from what answers
// cost the host (see the README). Under a flood it runs dry, and who gets
// what is left goes by rank:
//   - a repeat: the same host and initiator nonce as a request refused at
//     least an initiator's retry interval before (request_repeats). A real
//     initiator asks again so; a flood's sources change their nonce or ask
//     faster. The last repeat_reserve answers are theirs alone.
//   - a newcomer: a host neither of whose buckets has been touched for
//     newcomer_unseen_ms. A flood's sources keep their own buckets touched
//     however slowly they ask (below one request per newcomer_unseen_ms they
//     are no flood), and sources new for every request find untouched
//     buckets only in part. The newcomer_reserve answers above the repeats'
//     are for newcomers and repeats.
//   - anyone else, within the host rate, takes the rest.
// So a joiner who starts during a flood of steady sources is answered at its
// first request, and during a flood of ever-new ones at its first retry. A
// request the overall bucket refuses costs its host no token.
//
// A member of the endpoint, main thread only. Times are the endpoint's
// process time. The tables are made on the first request, so a program that
// never hosts never holds them.

#include "core/time.h"
#include "notify_sockets/request_repeats.h"

#include <cstdint>

namespace orvane
{

enum class request_verdict : uint8_t
{
    answer,
    over_host_rate,  // the source host's own answers are used up for now
    over_total_rate, // the answers of all hosts together are used up for now
};

class request_rate_limit
{
public:
    // Per source host: 4 answers a second, up to 32 at once.
    static constexpr uint32_t host_rate_per_second = 4;
    static constexpr uint32_t host_burst = 32;
    // All hosts together: 1,000 a second, up to 1,000 at once; the last 100
    // kept for repeats, the 250 above them for newcomers and repeats.
    static constexpr uint32_t total_rate_per_second = 1000;
    static constexpr uint32_t total_burst = 1000;
    static constexpr uint32_t repeat_reserve = 100;
    static constexpr uint32_t newcomer_reserve = 250;
    // A host unseen this long is a newcomer.
    static constexpr int64_t newcomer_unseen_ms = 8000;
    // Buckets in each of the two tables.
    static constexpr uint32_t table_size = 1u << 16;

    // key: secret bits of the hashes, drawn by the owner.
    explicit request_rate_limit(uint64_t key = 0);
    ~request_rate_limit();
    request_rate_limit(const request_rate_limit&) = delete;
    request_rate_limit& operator=(const request_rate_limit&) = delete;

    // Whether a challenge request from host with initiator_nonce may be
    // answered now. An answer uses up one token of the host's buckets and
    // one of the overall bucket; a refusal uses up neither, and is
    // remembered so that its repeat can be told.
    request_verdict allow(uint32_t host, uint64_t initiator_nonce, time now);
    // Starts over under a new key, every bucket full and no host seen. For
    // tests that need a known hash.
    void set_key(uint64_t key);
    // host proved that it holds its address and did the work asked of it:
    // the host's buckets get one token back, up to its burst. The overall
    // bucket does not.
    void refund(uint32_t host, time now);

private:
    // Tokens are counted in thousandths so that refills stay whole numbers.
    // A bucket starts full; its last refill is the last time a request of
    // one of its hosts came.
    struct bucket
    {
        int64_t milli_tokens;
        time last_refill;
    };

    // A host's bucket in each table, refilled to now, the fuller first;
    // newcomer when neither had been touched for newcomer_unseen_ms.
    struct bucket_pair
    {
        bucket* fuller;
        bucket* other;
        bool newcomer;
    };

    bucket_pair buckets_of(uint32_t host, time now);
    uint64_t hash(uint64_t value) const;
    bool take_total(const bucket_pair& buckets, bool repeat, time now);
    void reset_total();
    static void refill(bucket& b, time now, uint32_t rate_per_second, uint32_t burst);

    uint64_t _key;
    // Two tables of table_size buckets, one after the other, made on first
    // use.
    bucket* _slots;
    bucket _total;
    request_repeats _repeats;
};

} // namespace orvane

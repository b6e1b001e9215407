// The challenge answer limit on its own, with a fake clock: floods of many
// shapes against joiners who ask as an initiator does (the same nonce again
// 2.5 s later), the ranks that share the overall answers, and the bounds on
// what one host and all hosts are sent.
#include "notify_sockets/request_rate_limit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <utility>
#include <vector>

using namespace orvane;

namespace
{

constexpr int64_t retry_interval_ms = 2500;

// A flood: spoofed sources asking in turn, each at the same rate, or a new
// source for every request.
struct flood_shape
{
    const char* what;
    uint32_t sources; // 0: a new source for every request
    uint32_t requests_per_second;
    bool same_nonce; // each source repeats one nonce
};

// A joiner: a host that never asked before, asking at first_ms and, unless
// answered, again with the same nonce one retry interval later.
struct joiner
{
    uint32_t host;
    int64_t first_ms;
    int answered_at = 0; // 1 or 2: the request answered; 0: neither
};

class flood_against_joiners
{
public:
    static constexpr int64_t start_ms = 50000000;
    static constexpr int64_t flood_seconds = 40;

    explicit flood_against_joiners(const flood_shape& shape_) : shape(shape_), limit(0x0DDB1A5E5BAD5EEDull)
    {
        std::mt19937 generator(0xF100D5u);
        for(uint32_t i = 0; i < shape.sources; i++)
            sources.push_back(0x0A000000u | uint32_t(generator() & 0x00FFFFFFu));
        source_answers.assign(shape.sources, 0);
        // One a second, from the second second on, from hosts no source has.
        for(int64_t second = 1; second < flood_seconds - 3; second++)
            joiners.push_back(joiner{0xAC100000u | uint32_t(generator() & 0x000FFFFFu),
                                     second * 1000 + int64_t(generator() % 1000)});
    }

    void run()
    {
        double due = 0;
        for(int64_t ms = 0; ms < flood_seconds * 1000; ms++)
        {
            const orvane::time now(start_ms + ms);
            for(due += shape.requests_per_second / 1000.0; due >= 1; due--)
                flood_request(now);
            for(joiner& j : joiners)
                joiner_request(j, ms, now);
        }
    }

    uint32_t answered_at(int request) const
    {
        return uint32_t(std::count_if(joiners.begin(), joiners.end(),
                                      [&](const joiner& j) { return j.answered_at == request; }));
    }

    flood_shape shape;
    request_rate_limit limit;
    std::vector<uint32_t> sources;
    std::vector<uint32_t> source_answers;
    std::vector<joiner> joiners;
    uint64_t answers = 0;

private:
    void flood_request(orvane::time now)
    {
        const uint64_t n = flood_count++;
        if(shape.sources == 0)
        {
            answers += limit.allow(0x20000000u + uint32_t(n), n, now) == request_verdict::answer;
            return;
        }
        const uint32_t source = uint32_t(n % shape.sources);
        const uint64_t nonce = shape.same_nonce ? source : n;
        if(limit.allow(sources[source], nonce, now) == request_verdict::answer)
        {
            answers++;
            source_answers[source]++;
        }
    }

    void joiner_request(joiner& j, int64_t ms, orvane::time now)
    {
        const int request = ms == j.first_ms ? 1 : ms == j.first_ms + retry_interval_ms ? 2 : 0;
        if(request == 0 || j.answered_at != 0)
            return;
        if(limit.allow(j.host, 0x10000000ull + j.host, now) == request_verdict::answer)
        {
            j.answered_at = request;
            answers++;
        }
    }

    uint64_t flood_count = 0;
};

TEST(request_rate_limit, AJoinerIsAnsweredAtItsFirstOrSecondRequestWhateverTheFlood)
{
    const flood_shape shapes[] = {
        {"2,000 sources at 3/s", 2000, 6000, false},
        {"2,000 sources at 3.9/s", 2000, 7800, false},
        {"20,000 sources at 0.5/s", 20000, 10000, false},
        {"20,000 sources at 0.5/s, each repeating one nonce", 20000, 10000, true},
        {"a new source for every request, 10,000/s", 0, 10000, false},
    };
    for(const flood_shape& shape : shapes)
    {
        SCOPED_TRACE(shape.what);
        flood_against_joiners flood(shape);
        flood.run();
        const uint32_t joiners = uint32_t(flood.joiners.size());
        printf("%s: of %u joiners, %u answered at the first request, %u at the second\n", shape.what, joiners,
               flood.answered_at(1), flood.answered_at(2));
        EXPECT_EQ(flood.answered_at(1) + flood.answered_at(2), joiners);
        // The flood itself takes what is left, and no more than the
        // overall rate, nor any source more than its own.
        const uint64_t most = request_rate_limit::total_burst +
                              uint64_t(request_rate_limit::total_rate_per_second) * flood_against_joiners::flood_seconds;
        EXPECT_LE(flood.answers, most);
        EXPECT_GE(flood.answers, most * 9 / 10);
        for(uint32_t answers : flood.source_answers)
            ASSERT_LE(answers, request_rate_limit::host_burst +
                                   request_rate_limit::host_rate_per_second * flood_against_joiners::flood_seconds);
    }
}

// Requests drain the overall bucket rank by rank: anyone down to both
// reserves, newcomers down to the repeats' reserve, repeats to the end.
TEST(request_rate_limit, RanksShareTheOverallAnswersFromTheBottomUp)
{
    request_rate_limit limit(0x1234);
    uint64_t nonce = 1;
    // Hosts from first to first + count, each with a new nonce; the
    // answers, and the requests refused.
    using request = std::pair<uint32_t, uint64_t>;
    const auto ask = [&](uint32_t first, uint32_t count, orvane::time now, std::vector<request>* refused = nullptr) {
        uint32_t answers = 0;
        for(uint32_t host = first; host < first + count; host++, nonce++)
        {
            const bool answered = limit.allow(host, nonce, now) == request_verdict::answer;
            answers += answered;
            if(!answered && refused)
                refused->push_back({host, nonce});
        }
        return answers;
    };
    const uint32_t both_reserves = request_rate_limit::repeat_reserve + request_rate_limit::newcomer_reserve;
    const orvane::time start(5000000);
    EXPECT_EQ(ask(0x0A000001, 100, start), 100u) << "every host is a newcomer at first";
    uint32_t seen_answers = 0;
    for(int round = 0; round < 20; round++)
        seen_answers += ask(0x0A000001, 100, start);
    EXPECT_EQ(seen_answers, request_rate_limit::total_burst - 100 - both_reserves) << "hosts just seen";
    std::vector<request> refused;
    EXPECT_EQ(ask(0x0A001000, 1000, start, &refused), request_rate_limit::newcomer_reserve) << "newcomers";
    EXPECT_EQ(limit.allow(0x0A000001, nonce++, start), request_verdict::over_total_rate);
    EXPECT_EQ(limit.allow(0x0A00F000, nonce++, start), request_verdict::over_total_rate);

    // A retry interval later the bucket is full again. The refused
    // newcomers ask again with the same nonces, after everyone else.
    const orvane::time retry = start + orvane::time(retry_interval_ms);
    seen_answers = 0;
    for(int round = 0; round < 20; round++)
        seen_answers += ask(0x0A000001, 100, retry);
    EXPECT_EQ(seen_answers, request_rate_limit::total_burst - both_reserves);
    EXPECT_EQ(ask(0x0A003000, 1000, retry), request_rate_limit::newcomer_reserve);
    uint32_t repeat_answers = 0;
    for(const auto& [host, earlier_nonce] : refused)
        repeat_answers += limit.allow(host, earlier_nonce, retry) == request_verdict::answer;
    EXPECT_EQ(repeat_answers, request_rate_limit::repeat_reserve);
}

// What makes a repeat: the same host and nonce, refused between the retry
// interval's bounds before.
TEST(request_rate_limit, ARepeatIsTheSameRequestAgainAtTheRetryInterval)
{
    struct row
    {
        const char* what;
        uint32_t second_host;
        uint64_t second_nonce;
        int64_t after_ms;
        bool answered;
    };
    const row rows[] = {
        {"the same request at the retry interval", 0x0A000001, 7, retry_interval_ms, true},
        {"the same request at the latest", 0x0A000001, 7, request_repeats::repeat_max_ms, true},
        {"too soon", 0x0A000001, 7, 1000, false},
        {"too late", 0x0A000001, 7, request_repeats::repeat_max_ms + 1, false},
        {"another nonce", 0x0A000001, 8, retry_interval_ms, false},
        {"another host", 0x0A000002, 7, retry_interval_ms, false},
    };
    for(const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        request_rate_limit limit(0x55AA);
        const orvane::time start(9000000);
        // Before each request, hosts new for every request take every
        // answer but the repeats' reserve (their refusals are no repeats:
        // none asks again).
        uint32_t flood_host = 0x0B000000;
        const auto drain = [&](orvane::time now) {
            for(uint32_t i = 0; i < 3000; i++, flood_host++)
                limit.allow(flood_host, 1, now);
        };
        drain(start);
        ASSERT_EQ(limit.allow(0x0A000001, 7, start), request_verdict::over_total_rate);
        const orvane::time second = start + orvane::time(r.after_ms);
        drain(second);
        EXPECT_EQ(limit.allow(r.second_host, r.second_nonce, second) == request_verdict::answer, r.answered);
    }
}

TEST(request_rate_limit, OneHostAskingAsFastAsItCanIsAnsweredAtItsRate)
{
    // One request every millisecond for 20 s from one host, each with a new
    // nonce, its connect requests never following: the host rate after the
    // burst.
    request_rate_limit limit(0x1234);
    const int64_t start = 5000000;
    uint32_t answered = 0;
    for(int64_t ms = 0; ms < 20000; ms++)
        answered += limit.allow(0x0A000001, uint64_t(ms), orvane::time(start + ms)) == request_verdict::answer;
    EXPECT_LE(answered, request_rate_limit::host_burst + request_rate_limit::host_rate_per_second * 20);
    EXPECT_GE(answered, request_rate_limit::host_burst + request_rate_limit::host_rate_per_second * 20 - 1);
}

TEST(request_rate_limit, NoHostGetsMoreThanItsShareWhateverSharesItsBucket)
{
    // A spoofer alternates a victim's host with ever new hosts, a thousand
    // requests a second for 20 s; some of them share the victim's bucket.
    // The victim is still answered no more than its own rate allows.
    const uint32_t victim = 0x0A000001;
    const uint32_t seconds = 20;
    for(uint64_t key : {uint64_t(0), uint64_t(0x0123456789ABCDEFull)})
    {
        SCOPED_TRACE(key);
        request_rate_limit limit(key);
        const int64_t start = 1000000;
        uint32_t victim_answers = 0;
        for(uint32_t step = 0; step < seconds * 1000; step++)
        {
            const orvane::time now(start + step);
            const uint32_t host = step % 2 ? 0x0A000000 + step : victim;
            if(limit.allow(host, step, now) == request_verdict::answer && host == victim)
                victim_answers++;
        }
        EXPECT_LE(victim_answers, request_rate_limit::host_burst + request_rate_limit::host_rate_per_second * seconds);
    }
}

TEST(request_rate_limit, AHostThatConnectsGetsItsAnswersBack)
{
    // Behind one address, every answer followed by a checked connect
    // request: the host keeps its burst, and only the overall bucket bounds
    // it.
    request_rate_limit limit(0x1234);
    const orvane::time now(5000000);
    uint32_t answered = 0;
    for(uint32_t request = 0; request < 2 * request_rate_limit::total_burst; request++)
        if(limit.allow(0x0A000001, request, now) == request_verdict::answer)
        {
            answered++;
            limit.refund(0x0A000001, now);
        }
    // The host was a newcomer only for its first request.
    EXPECT_EQ(answered,
              request_rate_limit::total_burst - request_rate_limit::repeat_reserve - request_rate_limit::newcomer_reserve);
    // Refunds never lift a bucket past its burst.
    request_rate_limit fresh(0x1234);
    fresh.refund(0x0A000002, now);
    uint32_t burst = 0;
    while(fresh.allow(0x0A000002, burst, now) == request_verdict::answer)
        burst++;
    EXPECT_EQ(burst, request_rate_limit::host_burst);
}

} // namespace

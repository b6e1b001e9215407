// Challenge answers under load: a host flooded with spoofed challenge
// requests still answers clients that start during the flood, and answers
// many clients behind one address quickly, while the answers per second
// stay bounded. The flood runs through a socket double (no datagram leaves
// the process: the spoofed sources are not on this machine); the clients
// behind one address are real endpoints on 127.0.0.1. Time comes from a fake
// clock.
#include "notify_sockets/notify_socket.h"

#include "tests/notify_sockets/challenge_double.h"
#include "tests/notify_sockets/test_endpoints.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <thread>
#include <utility>
#include <vector>

using namespace orvane;
using challenge_double::drain;
using challenge_double::socket_double;
using challenge_double::spoofable_host;
using test_endpoints::fake_now;
using test_endpoints::side;

namespace
{

// A flood: spoofed sources, each asking again and again, never following an
// answer with a connect request.
struct flood_shape
{
    uint32_t sources;
    uint32_t requests_per_ms;
};

// The flood runs for 15 s against a host on the socket double; 1,000
// clients start at random times in its first 12 s. Half of them come from
// addresses that asked once before, 2 to 10 s earlier (some before the flood
// began); the other half from addresses that never asked. The host answers
// within the tick a request arrives in, or not at all; a client not answered
// asks again with the same nonce 2500 ms later, as an initiator does.
class flood_run
{
public:
    static constexpr int64_t flood_ms = 15000;
    static constexpr uint32_t client_count = 1000;
    static constexpr int64_t client_start_window_ms = 12000;
    static constexpr int64_t retry_ms = 2500;
    // Time before the flood in which old addresses may have asked.
    static constexpr int64_t quiet_ms = 10000;
    static constexpr int64_t start_ms = 1000000;

    struct client
    {
        address source;
        bool old_address;
        int64_t earlier_ms; // the old address's earlier request
        int64_t first_ms;   // the first request of the start measured
        int answered_at = 0; // 1 or 2: the request answered; 0: neither
    };

    explicit flood_run(flood_shape flood_) : flood(flood_)
    {
        fake_now = start_ms - quiet_ms;
        host = challenge_double::make_host();
        std::mt19937 generator(0x0C11E475u);
        for(uint32_t i = 0; i < flood.sources; i++)
            flooders.push_back(spoofable_host(generator));
        for(uint32_t i = 0; i < client_count; i++)
        {
            client c;
            c.source = spoofable_host(generator);
            c.old_address = i % 2 == 1;
            c.first_ms = int64_t(generator() % client_start_window_ms);
            c.earlier_ms = c.first_ms - 2000 - int64_t(generator() % 8000);
            clients.push_back(c);
        }
    }

    void run()
    {
        for(int64_t ms = -quiet_ms; ms < flood_ms; ms++)
            step(ms);
    }

    // The share of clients of one kind answered at that request.
    double answered_share(bool old_address, int request) const
    {
        uint32_t kind = 0;
        uint32_t answered = 0;
        for(const client& c : clients)
            if(c.old_address == old_address)
            {
                kind++;
                answered += c.answered_at == request;
            }
        return double(answered) / kind;
    }

    flood_shape flood;
    ref_ptr<notify_socket> host;
    std::vector<address> flooders;
    std::vector<client> clients;
    std::vector<uint32_t> answers_per_second;

private:
    // One millisecond: its flood requests and the clients' requests due,
    // then one drain of the host.
    void step(int64_t ms)
    {
        fake_now = start_ms + ms;
        for(uint32_t i = 0; ms >= 0 && i < flood.requests_per_ms; i++, flood_nonce++)
            socket_double::push_challenge_request(flooders[flood_nonce % flood.sources], flood_nonce);
        std::vector<std::pair<client*, int>> asking; // and which request it is
        for(client& c : clients)
        {
            if(c.old_address && c.earlier_ms == ms)
                socket_double::push_challenge_request(c.source, 1);
            const int request = ms == c.first_ms ? 1 : ms == c.first_ms + retry_ms && !c.answered_at ? 2 : 0;
            if(request == 0)
                continue;
            asking.emplace_back(&c, request);
            socket_double::push_challenge_request(c.source, 2);
        }
        std::vector<uint32_t> answers_before;
        for(const auto& [c, request] : asking)
            answers_before.push_back(socket_double::answers[c->source.get_host()]);
        const uint32_t sent_before = socket_double::answers_sent;
        drain(*host);
        EXPECT_TRUE(socket_double::inbox.empty()) << "the endpoint kept up with the flood";
        for(size_t i = 0; i < asking.size(); i++)
            if(socket_double::answers[asking[i].first->source.get_host()] > answers_before[i])
                asking[i].first->answered_at = asking[i].second;
        if(ms < 0)
            return;
        if(ms % 1000 == 0)
            answers_per_second.push_back(0);
        answers_per_second.back() += socket_double::answers_sent - sent_before;
    }

    uint64_t flood_nonce = 0;
};

// Few sources asking fast, and more sources each asking at 32 a second,
// which together ask more than the overall rate: a client from an address
// that never asked is answered at once, one from an address that asked a
// few seconds before at its retry at the latest, while the answers stay
// within the overall burst and rate.
TEST(challenge_flood, ClientsStartingDuringAFloodAreAnsweredAtOnceOrAtTheirRetry)
{
    for(const flood_shape shape : {flood_shape{100, 10}, flood_shape{250, 8}})
    {
        SCOPED_TRACE(testing::Message() << shape.sources << " sources, " << shape.requests_per_ms * 1000 << "/s");
        socket_double::installed double_socket;
        flood_run run(shape);
        run.run();

        printf("%u sources at %u/s: answered at the first request: old addresses %.1f%%, new addresses %.1f%%; "
               "at the retry: old %.1f%%, new %.1f%%\n",
               shape.sources, shape.requests_per_ms * 1000, run.answered_share(true, 1) * 100,
               run.answered_share(false, 1) * 100, run.answered_share(true, 2) * 100,
               run.answered_share(false, 2) * 100);
        EXPECT_GE(run.answered_share(false, 1), 0.99);
        EXPECT_EQ(run.answered_share(false, 1) + run.answered_share(false, 2), 1.0);
        EXPECT_EQ(run.answered_share(true, 1) + run.answered_share(true, 2), 1.0);
        // The overall bucket's burst, then its rate.
        uint32_t answers_so_far = 0;
        for(size_t second = 0; second < run.answers_per_second.size(); second++)
        {
            SCOPED_TRACE(second);
            answers_so_far += run.answers_per_second[second];
            EXPECT_LE(answers_so_far,
                      request_rate_limit::total_burst + request_rate_limit::total_rate_per_second * (second + 1));
        }
        for(const address& flooder : run.flooders)
            EXPECT_LE(socket_double::answers[flooder.get_host()],
                      request_rate_limit::host_burst +
                          request_rate_limit::host_rate_per_second * flood_run::flood_ms / 1000)
                << "a flood source draws no more than its own rate";
    }
}

// ------------------------------------------------------------ one address

// Real initiators on 127.0.0.1, each with its own endpoint, all started at
// once against one host. The host's manager accepts everything and the
// initiators' managers go on after every challenge. The fake clock moves
// 50 ms at a time, and stands still while a puzzle is being solved: what is
// measured is how the host's answers and the initiators' retry clocks
// interleave, not how fast this machine solves puzzles.
//
// The run's real cost is the puzzles: one per client (96), each 2^17 hashes
// on average, about 0.1 s of a core in the sanitizer tree, solved 32 at a
// time on the initiators' puzzle workers. A loaded machine stretches that
// many times over, so the run is bounded by the processor time the process
// has used (a stuck run is stopped by the test runner's time budget), and
// the main thread sleeps while a puzzle is being solved rather than taking
// the workers' processor time.
class one_address_room
{
public:
    explicit one_address_room(uint32_t clients) : host(true), solving(clients, false), established(clients, false)
    {
        for(uint32_t i = 0; i < clients; i++)
        {
            initiators.push_back(std::make_unique<side>(false));
            indexes.push_back(initiators.back()->endpoint->connect(host.bound, nullptr, 0));
        }
    }

    // One round of every side; false while a puzzle is being solved or
    // events came, so the clock must stand still.
    bool settled()
    {
        host.pump();
        for(; host_events_seen < host.events.size(); host_events_seen++)
            if(host.events[host_events_seen].kind == connection_requested_event)
                host.endpoint->accept_connection(host.events[host_events_seen].index);
        bool busy = false;
        for(uint32_t i = 0; i < initiators.size(); i++)
        {
            const size_t seen = initiators[i]->events.size();
            initiators[i]->pump();
            for(size_t e = seen; e < initiators[i]->events.size(); e++)
                take_initiator_event(i, initiators[i]->events[e].kind);
            busy = busy || (solving[i] && !established[i]) || initiators[i]->events.size() != seen;
        }
        return !busy;
    }

    uint32_t established_count = 0;

private:
    void take_initiator_event(uint32_t i, uint32_t kind)
    {
        if(kind == challenge_response_event)
        {
            initiators[i]->endpoint->accept_connection_challenge(indexes[i]);
            solving[i] = true;
        }
        else if(kind == connection_established_event)
        {
            established[i] = true;
            established_count++;
        }
        else
            ADD_FAILURE() << "initiator " << i << " got event " << kind;
    }

    side host;
    std::vector<std::unique_ptr<side>> initiators;
    std::vector<uint32_t> indexes;
    std::vector<bool> solving;
    std::vector<bool> established;
    size_t host_events_seen = 0;
};

// The processor time this process has used, in ms.
int64_t process_cpu_ms()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return int64_t(used.tv_sec) * 1000 + used.tv_nsec / 1000000;
}

TEST(challenge_flood, ClientsBehindOneAddressConnectQuickly)
{
    struct row
    {
        uint32_t clients;
        int64_t limit_ms;
    };
    for(const row& r : {row{32, 5000}, row{64, 10000}})
    {
        SCOPED_TRACE(r.clients);
        fake_now = orvane::time::get_current().get_milliseconds();
        const int64_t start = fake_now;
        one_address_room room(r.clients);
        // Twenty times what the puzzles take in the sanitizer tree.
        const int64_t cpu_limit = process_cpu_ms() + 200000;
        while(room.established_count < r.clients && fake_now - start <= r.limit_ms && process_cpu_ms() < cpu_limit)
            if(room.settled())
                fake_now += 50;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(room.established_count, r.clients)
            << "after " << fake_now - start << " ms of the fake clock, "
            << (process_cpu_ms() < cpu_limit ? "" : "when the processor time ran out");
    }
}

TEST(challenge_flood, ClientsSharingABucketWithAFloodSourceAreStillAnswered)
{
    // 250 sources ask 32 times a second each; over 40 s, 10,000 clients
    // start, each asking again with its nonce 2500 ms later unless
    // answered. Some of the clients share a bucket with a source, which
    // keeps that bucket empty; a few share both buckets with clients that
    // asked just before them, so they are no newcomers.
    request_rate_limit limit(0x2468ACE013579BDFull);
    std::mt19937 generator(0xB0C4E7u);
    std::vector<uint32_t> sources;
    for(int i = 0; i < 250; i++)
        sources.push_back(spoofable_host(generator).get_host());
    struct retry
    {
        uint32_t host;
        uint64_t nonce;
    };
    std::deque<std::pair<int64_t, retry>> retries; // due in time order
    const int64_t start = 7000000;
    uint32_t answered_first = 0;
    uint32_t answered_second = 0;
    uint32_t request = 0;
    for(int64_t ms = 0; ms < 40000 + 2500; ms++)
    {
        const orvane::time now(start + ms);
        for(int i = 0; i < 8; i++, request++)
            limit.allow(sources[request % sources.size()], request, now);
        if(ms % 4 == 0 && ms < 40000)
        {
            const retry client{spoofable_host(generator).get_host(), generator()};
            if(limit.allow(client.host, client.nonce, now) == request_verdict::answer)
                answered_first++;
            else
                retries.push_back({ms + 2500, client});
        }
        for(; !retries.empty() && retries.front().first == ms; retries.pop_front())
            answered_second +=
                limit.allow(retries.front().second.host, retries.front().second.nonce, now) == request_verdict::answer;
    }
    EXPECT_GE(answered_first, 9950u) << "of 10,000";
    EXPECT_EQ(answered_first + answered_second, 10000u);
}

} // namespace

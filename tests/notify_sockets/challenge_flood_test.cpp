// Challenge answers under load: a host flooded with spoofed challenge
// requests still answers clients that start during the flood, and answers
// many clients behind one address quickly, while the answers per second
// stay bounded. The flood runs through a socket double (no datagram leaves
// the process: the spoofed sources are not on this machine); the clients
// behind one address are real endpoints on 127.0.0.1. Time comes from a fake
// clock.
#include "notify_sockets/notify_socket.h"

#include "tests/notify_sockets/test_endpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

using namespace orvane;
using test_endpoints::fake_clock;
using test_endpoints::fake_now;
using test_endpoints::side;

namespace
{

// The endpoint's socket calls, with receiving and sending played by the
// test: received datagrams come from the inbox, sent ones are only counted.
// The socket itself is a real one, bound and closed as usual.
struct socket_double
{
    struct datagram
    {
        address source;
        uint8_t bytes[17];
    };
    static inline std::deque<datagram> inbox;
    // Challenge answers sent, by destination host.
    static inline std::unordered_map<uint32_t, uint32_t> answers;
    static inline uint32_t answers_sent = 0;
    static inline socket_system_calls table;

    static int64_t recvfrom(int, void* buffer, uint64_t length, int, sockaddr* source, uint32_t* source_size)
    {
        if(inbox.empty())
        {
            errno = EAGAIN;
            return -1;
        }
        const datagram next = inbox.front();
        inbox.pop_front();
        memcpy(buffer, next.bytes, std::min<uint64_t>(length, sizeof next.bytes));
        sockaddr_in from = {};
        next.source.to_sockaddr(&from);
        memcpy(source, &from, sizeof from);
        *source_size = sizeof from;
        return sizeof next.bytes;
    }

    static int64_t sendto(int, const void* bytes, uint64_t length, int, const sockaddr* destination, uint32_t)
    {
        address to;
        to.from_sockaddr(destination);
        if(length > 0 && static_cast<const uint8_t*>(bytes)[0] == connect_challenge_response_packet)
        {
            answers[to.get_host()]++;
            answers_sent++;
        }
        return int64_t(length);
    }

    struct installed
    {
        const socket_system_calls* previous;
        installed()
        {
            inbox.clear();
            answers.clear();
            answers_sent = 0;
            table = live_socket_system_calls();
            table.recvfrom = &socket_double::recvfrom;
            table.sendto = &socket_double::sendto;
            // Without the batch calls the socket takes the single ones above.
            table.recvmmsg = nullptr;
            table.sendmmsg = nullptr;
            previous = set_socket_system_calls(&table);
        }
        ~installed() { set_socket_system_calls(previous); }
    };

    static void push_challenge_request(const address& source, uint64_t initiator_nonce)
    {
        datagram request = {};
        request.source = source;
        request.bytes[0] = connect_challenge_request_packet;
        memcpy(&request.bytes[1], &initiator_nonce, 8);
        inbox.push_back(request);
    }
};

// Drains every event of the endpoint now pending.
void drain(notify_socket& endpoint)
{
    while(endpoint.get_next_event())
    {
    }
}

// A host somewhere in 10.0.0.0/8: never on this machine, and never sent to
// (the socket double takes every send).
address spoofable_host(std::mt19937& generator)
{
    address spoofed;
    spoofed.set_host(0x0A000000u | (generator() & 0x00FFFFFFu));
    spoofed.set_port(uint16_t(1024 + generator() % 60000));
    return spoofed;
}

// 100 spoofed sources send 10,000 challenge requests a second for 15 s to a
// host on the socket double; 1,000 clients start at random times in the
// first 10 s. A client asks again when it has no answer after its retry
// time (2500 ms, plus up to the 1500 ms its retry clock waits).
class flood_run
{
public:
    static constexpr uint32_t flood_sources = 100;
    static constexpr uint32_t flood_requests_per_ms = 10;
    static constexpr int64_t flood_ms = 15000;
    static constexpr uint32_t client_count = 1000;
    static constexpr int64_t client_start_window_ms = 10000;
    static constexpr int64_t start_ms = 1000000;

    struct client
    {
        address source;
        int64_t first_ms;
        int64_t second_ms;
        int requests_sent = 0;
        int answered_at_request = 0; // 0: not yet
    };

    flood_run()
    {
        fake_now = start_ms;
        host = new notify_socket();
        host->set_clock_source(&fake_clock);
        host->set_allows_connections(true);
        host->set_challenge_rate_limit_key(0x5EED0F0C0FFEE123ull);
        EXPECT_EQ(host->bind(address(named_address::localhost, 0)), bind_success);
        std::mt19937 generator(0x0C11E475u);
        for(uint32_t i = 0; i < flood_sources; i++)
            flooders.push_back(spoofable_host(generator));
        for(uint32_t i = 0; i < client_count; i++)
        {
            const int64_t first = int64_t(generator() % client_start_window_ms);
            const int64_t second = first + 2500 + int64_t(generator() % 1500);
            clients.push_back({spoofable_host(generator), first, second});
        }
    }

    // One millisecond: its flood requests and the clients' requests due,
    // then one drain of the host.
    void step(int64_t ms)
    {
        fake_now = start_ms + ms;
        for(uint32_t i = 0; i < flood_requests_per_ms; i++, flood_nonce++)
            socket_double::push_challenge_request(flooders[flood_nonce % flood_sources], flood_nonce);
        for(client& c : clients)
        {
            const bool due = (c.requests_sent == 0 && c.first_ms == ms) ||
                             (c.requests_sent == 1 && c.answered_at_request == 0 && c.second_ms == ms);
            if(!due)
                continue;
            c.requests_sent++;
            socket_double::push_challenge_request(c.source, uint64_t(c.requests_sent));
        }
        const uint32_t sent_before = socket_double::answers_sent;
        drain(*host);
        EXPECT_TRUE(socket_double::inbox.empty()) << "the endpoint kept up with the flood";
        if(ms % 1000 == 0)
            answers_per_second.push_back(0);
        answers_per_second.back() += socket_double::answers_sent - sent_before;
        for(client& c : clients)
            if(c.answered_at_request == 0 && c.requests_sent > 0 && socket_double::answers.count(c.source.get_host()))
                c.answered_at_request = c.requests_sent;
    }

    uint32_t answered_within(int requests) const
    {
        uint32_t count = 0;
        for(const client& c : clients)
            count += c.answered_at_request > 0 && c.answered_at_request <= requests;
        return count;
    }

    ref_ptr<notify_socket> host;
    std::vector<address> flooders;
    std::vector<client> clients;
    std::vector<uint32_t> answers_per_second;
    uint64_t flood_nonce = 0;
};

TEST(challenge_flood, ClientsStartingDuringAFloodAreAnsweredWithinTwoRequests)
{
    socket_double::installed double_socket;
    flood_run run;
    for(int64_t ms = 0; ms < flood_run::flood_ms; ms++)
        run.step(ms);

    const uint32_t within_two = run.answered_within(2);
    printf("clients answered at their first request: %u of %u; within two: %u\n", run.answered_within(1),
           flood_run::client_count, within_two);
    EXPECT_GE(within_two * 1000, flood_run::client_count * 995) << "at least 99.5% answered within two requests";
    // As before: the overall bucket's burst, then its rate.
    uint32_t answers_so_far = 0;
    for(size_t second = 0; second < run.answers_per_second.size(); second++)
    {
        SCOPED_TRACE(second);
        answers_so_far += run.answers_per_second[second];
        EXPECT_LE(run.answers_per_second[second],
                  request_rate_limit::total_burst + request_rate_limit::total_rate_per_second);
        EXPECT_LE(answers_so_far,
                  request_rate_limit::total_burst + request_rate_limit::total_rate_per_second * (second + 1));
    }
    printf("answers a second, most: %u\n",
           *std::max_element(run.answers_per_second.begin(), run.answers_per_second.end()));
    for(const address& flooder : run.flooders)
        EXPECT_LE(socket_double::answers[flooder.get_host()],
                  request_rate_limit::host_burst + request_rate_limit::host_rate_per_second * flood_run::flood_ms / 1000)
            << "a flood source draws no more than its own rate";
}

// ------------------------------------------------------------ one address

// Real initiators on 127.0.0.1, each with its own endpoint, all started at
// once against one host. The host's manager accepts everything and the
// initiators' managers go on after every challenge. The fake clock moves
// 50 ms at a time, and stands still while a puzzle is being solved: what is
// measured is how the host's answers and the initiators' retry clocks
// interleave, not how fast this machine solves puzzles.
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
        const int64_t real_deadline = orvane::time::get_monotonic().get_milliseconds() + 120000;
        while(room.established_count < r.clients && fake_now - start <= r.limit_ms &&
              orvane::time::get_monotonic().get_milliseconds() < real_deadline)
            if(room.settled())
                fake_now += 50;
        EXPECT_EQ(room.established_count, r.clients) << "after " << fake_now - start << " ms";
    }
}

TEST(challenge_flood, OneHostAskingAsFastAsItCanIsAnsweredAtItsRate)
{
    // One request every millisecond for 20 s from one host, its connect
    // requests never following: the host rate after the burst.
    request_rate_limit limit(0x1234);
    const int64_t start = 5000000;
    uint32_t answered = 0;
    for(int64_t ms = 0; ms < 20000; ms++)
        answered += limit.allow(0x0A000001, orvane::time(start + ms));
    EXPECT_LE(answered, request_rate_limit::host_burst + request_rate_limit::host_rate_per_second * 20);
    EXPECT_GE(answered, request_rate_limit::host_burst + request_rate_limit::host_rate_per_second * 20 - 1);
}

TEST(challenge_flood, AHostThatConnectsGetsItsAnswersBack)
{
    // Behind one address, every answer followed by a checked connect
    // request: the host keeps its burst, and only the overall bucket bounds
    // it.
    request_rate_limit limit(0x1234);
    const orvane::time now(5000000);
    uint32_t answered = 0;
    for(uint32_t request = 0; request < 2 * request_rate_limit::total_burst; request++)
        if(limit.allow(0x0A000001, now))
        {
            answered++;
            limit.refund(0x0A000001, now);
        }
    EXPECT_EQ(answered, request_rate_limit::total_burst);
    // Refunds never lift a bucket past its burst.
    request_rate_limit fresh(0x1234);
    fresh.refund(0x0A000002, now);
    uint32_t burst = 0;
    while(fresh.allow(0x0A000002, now))
        burst++;
    EXPECT_EQ(burst, request_rate_limit::host_burst);
}

TEST(challenge_flood, TheOverallReserveIsKeptForHostsThatHaveNotBeenAsking)
{
    request_rate_limit limit(0x1234);
    const orvane::time now(5000000);
    // 100 hosts ask in rounds: the first round is answered, and the later
    // rounds, from hosts that have been asking, stop at the reserve.
    uint32_t answers = 0;
    for(uint32_t round = 0; round < 10; round++)
        for(uint32_t host = 1; host <= 100; host++)
            answers += limit.allow(0x0A000000 + host, now);
    EXPECT_EQ(answers, request_rate_limit::total_burst - request_rate_limit::newcomer_reserve);
    // Hosts that have not asked before take the reserve.
    uint32_t newcomer_answers = 0;
    for(uint32_t host = 1000; host < 2000; host++)
        newcomer_answers += limit.allow(0x0A000000 + host, now);
    EXPECT_EQ(newcomer_answers, request_rate_limit::newcomer_reserve);
}

} // namespace

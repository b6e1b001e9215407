// The datagram endpoint on its own: dispatch by first byte, the event queue
// and its memory rule, the periodic retry clock, bans, the answer rate limit
// and delayed sends. Every datagram goes to 127.0.0.1. Time comes from a fake
// clock that the tests move by hand; loopback delivery is complete when
// sendto returns, so no test waits.
#include "notify_sockets/notify_socket.h"

#include "core/packet_stream.h"
#include "notify_sockets/packet_io.h"
#include "tests/notify_sockets/test_endpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>

using namespace orvane;
using test_endpoints::bytes;
using test_endpoints::fake_clock;
using test_endpoints::fake_now;
using test_endpoints::raw_socket;

namespace
{

struct event_copy
{
    uint32_t kind;
    uint32_t index;
    bytes data;
};

class endpoint_test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Start from the real time so that the puzzle nonce keeps its age rule.
        fake_now = time::get_current().get_milliseconds();
        endpoint = new notify_socket();
        endpoint->set_clock_source(&fake_clock);
        ASSERT_EQ(endpoint->bind(address(named_address::localhost, 0)), bind_success);
        endpoint_address = endpoint->get_first_bound_interface_address();
        drain();
    }

    // Every event now pending, copied out.
    std::vector<event_copy> drain()
    {
        std::vector<event_copy> events;
        while(net_socket_event* event = endpoint->get_next_event())
            events.push_back({event->event_type, event->connection_index,
                              bytes(event->data, event->data + event->data_size)});
        return events;
    }

    static bytes challenge_request(uint64_t initiator_nonce)
    {
        bytes datagram(17, 0);
        memcpy(&datagram[1], &initiator_nonce, 8);
        return datagram;
    }

    ref_ptr<notify_socket> endpoint;
    address endpoint_address;
    raw_socket peer;
};

// ------------------------------------------------------------ dispatch

TEST_F(endpoint_test, DispatchByFirstByte)
{
    struct row
    {
        const char* what;
        bytes datagram;
        bool raises_info_event;
        drop_reason reason; // why it is dropped, unless it raises an event
    };
    const row rows[] = {
        {"empty", {}, false, drop_reason::empty},
        {"connection packet from an unknown address", {0x80, 1, 2, 3, 4}, false, drop_reason::no_connection},
        {"connection packet with every top bit", {0xFF, 0, 0, 0}, false, drop_reason::no_connection},
        {"first ignored kind", {9, 1}, false, drop_reason::unknown_type},
        {"kind 20", {20, 1, 2}, false, drop_reason::unknown_type},
        {"last ignored kind", {31}, false, drop_reason::unknown_type},
        {"challenge request to a non-host", bytes(17, 0), false, drop_reason::not_accepting},
        {"connect request to a non-host", bytes(80, 3), false, drop_reason::not_accepting},
        {"introduction request", {6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1}, false, drop_reason::no_connection},
        {"introduction request with a flag of 2", {6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 2}, false,
         drop_reason::bad_field},
        {"short introduction request", {6, 1, 2}, false, drop_reason::truncated},
        {"introduction", bytes(35, 7), false, drop_reason::no_connection},
        {"punch", bytes(17, 8), false, drop_reason::no_introduction},
        {"short punch", bytes(9, 8), false, drop_reason::truncated},
        {"challenge response from nobody", bytes(70, 1), false, drop_reason::no_handshake},
        {"reject from nobody", bytes(21, 2), false, drop_reason::no_handshake},
        {"accept from nobody", bytes(42, 4), false, drop_reason::no_handshake},
        {"disconnect from nobody", bytes(40, 5), false, drop_reason::no_connection},
        {"short disconnect", bytes(10, 5), false, drop_reason::truncated},
        {"first info kind", {32}, true, drop_reason::count},
        {"info kind 33", {33, 0xAB, 0xCD, 0}, true, drop_reason::count},
        {"info kind 127", {127, 5}, true, drop_reason::count},
    };
    const datagram_drops& drops = endpoint->get_drops();
    for(const row& r : rows)
    {
        SCOPED_TRACE(r.what);
        const uint64_t total_before = drops.get_total();
        const uint64_t reason_before = r.raises_info_event ? 0 : drops.get_count(r.reason);
        peer.send(endpoint_address, r.datagram);
        const std::vector<event_copy> events = drain();
        if(r.raises_info_event)
        {
            ASSERT_EQ(events.size(), 1u);
            EXPECT_EQ(events[0].kind, uint32_t(socket_packet_event));
            EXPECT_EQ(events[0].index, 0u);
            EXPECT_EQ(events[0].data, r.datagram);
            EXPECT_EQ(drops.get_total(), total_before);
        }
        else
        {
            EXPECT_TRUE(events.empty());
            EXPECT_EQ(drops.get_count(r.reason), reason_before + 1) << drop_reason_text(r.reason);
            EXPECT_EQ(drops.get_total(), total_before + 1);
        }
        EXPECT_TRUE(peer.receive_all().empty()) << "nothing is ever answered";
    }
}

TEST_F(endpoint_test, EachEventKeepsItsBytesUntilTheQueueIsFoundEmpty)
{
    const bytes first = {33, 1, 2, 3, 4, 5, 6, 7, 8};
    const bytes second = {40, 9, 9};
    peer.send(endpoint_address, first);
    peer.send(endpoint_address, second);

    net_socket_event* const a = endpoint->get_next_event();
    ASSERT_NE(a, nullptr);
    net_socket_event* const b = endpoint->get_next_event();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(bytes(a->data, a->data + a->data_size), first);
    EXPECT_EQ(bytes(b->data, b->data + b->data_size), second);
    EXPECT_EQ(a->source_address, peer.bound);
    EXPECT_EQ(endpoint->get_next_event(), nullptr);
}

TEST(socket_event_queue_test, FirstInFirstOutWithCopiedBytes)
{
    page_allocator pages;
    socket_event_queue queue(&pages);
    EXPECT_FALSE(queue.has_event());
    uint8_t key[3] = {1, 2, 3};
    net_socket_event* const posted = queue.post_event(connection_requested_event, address(), 5);
    queue.set_event_key(posted, key, 3);
    queue.post_event(connection_established_event, address(), 6);
    key[0] = 99; // the queue holds its own copy

    net_socket_event* const first = queue.dequeue();
    EXPECT_EQ(first->event_type, uint32_t(connection_requested_event));
    EXPECT_EQ(first->connection_index, 5u);
    EXPECT_EQ(bytes(first->key, first->key + first->key_size), bytes({1, 2, 3}));
    EXPECT_EQ(first->data_size, 0u);
    EXPECT_EQ(queue.dequeue()->connection_index, 6u);
    EXPECT_FALSE(queue.has_event());
    queue.clear();
    EXPECT_EQ(pages.get_pages_used(), 0u);
}

TEST(socket_event_queue_death_test, DequeueFromAnEmptyQueue)
{
    page_allocator pages;
    socket_event_queue queue(&pages);
    EXPECT_DEATH(queue.dequeue(), "_event_queue_head");
}

// A socket that always has another datagram waiting: size bytes of
// first_byte, from 127.0.0.1:9.
struct endless_flood
{
    static inline uint32_t reads = 0;
    static inline uint8_t first_byte = 20;
    static inline uint32_t size = 1;
    static inline socket_system_calls table;

    static int64_t recvfrom(int, void* buffer, uint64_t length, int, sockaddr* source, uint32_t* source_size)
    {
        reads++;
        memset(buffer, first_byte, size < length ? size : length);
        sockaddr_in from = {};
        address(named_address::localhost, 9).to_sockaddr(&from);
        memcpy(source, &from, sizeof(from));
        *source_size = sizeof(from);
        return size;
    }

    // Routes the socket calls here until the object goes.
    struct installed
    {
        const socket_system_calls* previous;
        installed(uint8_t byte, uint32_t bytes)
        {
            first_byte = byte;
            size = bytes;
            reads = 0;
            table = live_socket_system_calls();
            table.recvfrom = &endless_flood::recvfrom;
            table.recvmmsg = nullptr; // the socket then takes recvfrom
            previous = set_socket_system_calls(&table);
        }
        ~installed() { set_socket_system_calls(previous); }
    };
};

TEST_F(endpoint_test, AFloodOfDatagramsIsReadInBoundedPasses)
{
    endless_flood::installed flood(20, 1);
    net_socket_event* const event = endpoint->get_next_event();
    EXPECT_EQ(event, nullptr);
    EXPECT_EQ(endless_flood::reads, notify_socket::max_datagrams_per_pass);
}

TEST_F(endpoint_test, AFloodOfInfoDatagramsEndsEachDrainWithinTheBoundAndMemoryStaysFlat)
{
    // Every datagram is a whole 1536 bytes starting with 'A', so each one
    // raises an event that copies it. A drain, the manager's loop of
    // get_next_event until null, still ends, within the pass bounds, and
    // each drain gives all its memory back.
    endless_flood::installed flood('A', udp_socket::max_datagram_size);
    const uint32_t pages_before = endpoint->get_pages_used();
    // Pages hold whole allocations, so a page may be left half used.
    const uint32_t max_pass_pages = 2 * notify_socket::max_event_bytes_per_pass / page_allocator::page_size + 2;
    for(int drain_number = 0; drain_number < 3; drain_number++)
    {
        SCOPED_TRACE(drain_number);
        endless_flood::reads = 0;
        uint32_t events = 0;
        uint32_t most_pages = 0;
        while(net_socket_event* const event = endpoint->get_next_event())
        {
            EXPECT_EQ(event->event_type, uint32_t(socket_packet_event));
            EXPECT_EQ(event->data_size, udp_socket::max_datagram_size);
            most_pages = std::max(most_pages, endpoint->get_pages_used());
            if(++events > 100000)
                break; // never ends: fails below
        }
        EXPECT_LE(events, notify_socket::max_datagrams_per_pass);
        EXPECT_EQ(endless_flood::reads, events) << "each datagram read was handed out";
        EXPECT_LE(most_pages, pages_before + max_pass_pages);
        EXPECT_EQ(endpoint->get_pages_used(), pages_before) << "the end of the drain frees the events";
    }
}

// ------------------------------------------------------------ accepting connections

TEST_F(endpoint_test, OnlyAHostAnswersChallengeRequests)
{
    peer.send(endpoint_address, challenge_request(11));
    drain();
    EXPECT_TRUE(peer.receive_all().empty()) << "connections are off until the host turns them on";

    endpoint->set_allows_connections(true);
    peer.send(endpoint_address, challenge_request(12));
    drain();
    const std::vector<bytes> answers = peer.receive_all();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][0], uint8_t(connect_challenge_response_packet));
    uint64_t echoed;
    memcpy(&echoed, &answers[0][1], 8);
    EXPECT_EQ(echoed, 12u);
}

TEST_F(endpoint_test, BansApplyToTheHostWhateverThePort)
{
    endpoint->set_allows_connections(true);
    raw_socket other_port;
    struct step
    {
        const char* what;
        void (*change)(notify_socket&, const address&);
        bool answered;
    };
    const step steps[] = {
        {"not banned", [](notify_socket&, const address&) {}, true},
        {"banned under another port",
         [](notify_socket& e, const address& a) { e.ban_host(address(named_address::localhost, 1234)); }, false},
        {"banned twice, unbanned once",
         [](notify_socket& e, const address& a) {
             e.ban_host(a);
             e.unban_host(address(named_address::localhost, 5555));
         },
         true},
    };
    for(const step& s : steps)
    {
        SCOPED_TRACE(s.what);
        s.change(*endpoint, peer.bound);
        for(raw_socket* sender : {&peer, &other_port})
        {
            sender->send(endpoint_address, challenge_request(7));
            drain();
            EXPECT_EQ(sender->receive_all().size(), s.answered ? 1u : 0u);
        }
        fake_now += 1000; // keep clear of the answer rate limit
    }
}

TEST_F(endpoint_test, ChallengeAnswersAreRateLimitedPerHost)
{
    endpoint->set_allows_connections(true);
    for(uint32_t i = 0; i < request_rate_limit::host_burst + 3; i++)
        peer.send(endpoint_address, challenge_request(i));
    drain();
    EXPECT_EQ(peer.receive_all().size(), request_rate_limit::host_burst);
    EXPECT_EQ(endpoint->get_drops().get_count(drop_reason::rate_limited), 3u);

    fake_now += 1000 / request_rate_limit::host_rate_per_second;
    peer.send(endpoint_address, challenge_request(100));
    peer.send(endpoint_address, challenge_request(101));
    drain();
    EXPECT_EQ(peer.receive_all().size(), 1u) << "one token refilled";
}

TEST(request_rate_limit_test, OverallCapHoldsAcrossHosts)
{
    // Hosts that never asked before take all but the repeats' reserve.
    request_rate_limit limit;
    const orvane::time now(1000000);
    uint32_t allowed = 0;
    for(uint32_t host = 1; host <= 2000; host++)
        allowed += limit.allow(0x0A000000 + host, host, now) == request_verdict::answer;
    EXPECT_EQ(allowed, request_rate_limit::total_burst - request_rate_limit::repeat_reserve);
    EXPECT_EQ(limit.allow(0x0B000001, 1, now + orvane::time(1000)), request_verdict::answer);
}

// ------------------------------------------------------------ retry clock

TEST_F(endpoint_test, UnansweredConnectRetriesOnTheCheckClockThenTimesOut)
{
    // The endpoint looks at retries only when more than 1500 ms have passed
    // since its last look, so a resend falls due and waits for that look.
    const int64_t start = fake_now;
    const uint32_t index = endpoint->connect(peer.bound, nullptr, 0);
    EXPECT_NE(index, 0u);
    EXPECT_EQ(peer.receive_all().size(), 1u) << "the first challenge request goes at once";

    struct row
    {
        int64_t at;           // ms after connect
        uint32_t requests;    // challenge requests seen by then
        bool timed_out;
    };
    const row timeline[] = {
        {1400, 0, false},  // no look yet
        {2600, 1, false},  // look: due since 2500
        {4200, 0, false},  // look: next due at 5100
        {5200, 0, false},  // due 100 ms ago, but the last look was 1000 ms ago
        {5800, 1, false},  // the next look resends
        {8400, 1, false},
        {11000, 1, false}, // fifth and last request
        {13400, 0, false}, // look: due at 13500
        {14000, 0, false}, // due, but no look yet
        {15000, 0, true},  // no retries left: timed out, 15 s after connect
        {20000, 0, false}, // and nothing more
    };
    for(const row& r : timeline)
    {
        SCOPED_TRACE(r.at);
        fake_now = start + r.at;
        const std::vector<event_copy> events = drain();
        const std::vector<bytes> requests = peer.receive_all();
        EXPECT_EQ(requests.size(), r.requests);
        for(const bytes& request : requests)
        {
            EXPECT_EQ(request.size(), 17u);
            EXPECT_EQ(request[0], uint8_t(connect_challenge_request_packet));
        }
        ASSERT_EQ(events.size(), r.timed_out ? 1u : 0u);
        if(r.timed_out)
        {
            EXPECT_EQ(events[0].kind, uint32_t(connection_timed_out_event));
            EXPECT_EQ(events[0].index, index);
        }
    }
}

TEST_F(endpoint_test, AClockSetBackLeavesNoRetryOrTimeOutFrozen)
{
    // A connect to a port where nobody answers times out about 15 s after it
    // started. Here the wall clock is set back an hour a second in: the
    // retry falls due at once, the later ones run on the new clock, and the
    // time-out comes as many seconds after the step as it would have.
    const uint32_t index = endpoint->connect(peer.bound, nullptr, 0);
    EXPECT_EQ(peer.receive_all().size(), 1u);
    fake_now += 1000;
    drain();
    fake_now -= 3600 * 1000;
    const int64_t step = fake_now;
    uint32_t requests = 0;
    int64_t timed_out_after = -1;
    for(int64_t after = 0; after <= 120000 && timed_out_after < 0; after += 500)
    {
        fake_now = step + after;
        for(const event_copy& event : drain())
            if(event.kind == connection_timed_out_event && event.index == index)
                timed_out_after = after;
        requests += uint32_t(peer.receive_all().size());
    }
    EXPECT_EQ(requests, notify_socket::challenge_retries) << "the four retries still go";
    EXPECT_GE(timed_out_after, 10000);
    EXPECT_LE(timed_out_after, 16000);
}

TEST_F(endpoint_test, ConnectionIndicesCountFromOne)
{
    EXPECT_EQ(endpoint->connect(peer.bound, nullptr, 0), 1u);
    EXPECT_EQ(endpoint->connect(peer.bound, nullptr, 0), 2u);
}

// ------------------------------------------------------------ delayed sends

TEST_F(endpoint_test, DelayedDatagramsGoOutInSendTimeOrder)
{
    packet_stream late(packet_stream::max_datagram_size);
    late.write_integer(0xB0, 8);
    late.write_integer(2, 4); // 12 bits: two bytes go out
    packet_stream early(packet_stream::max_datagram_size);
    early.write_integer(0xA0, 8);

    drain();
    endpoint->send_to_delayed(peer.bound, late, 200);
    endpoint->send_to_delayed(peer.bound, early, 100);

    struct row
    {
        int64_t advance;
        std::vector<bytes> expected;
    };
    const row rows[] = {
        {50, {}},
        {100, {{0xA0}}},
        {100, {{0xB0, 0x02}}},
        {1000, {}},
    };
    for(const row& r : rows)
    {
        fake_now += r.advance;
        drain();
        EXPECT_EQ(peer.receive_all(), r.expected);
    }
}

TEST_F(endpoint_test, UnknownConnectionIndicesAreRefused)
{
    const uint8_t payload[2] = {1, 2};
    EXPECT_FALSE(endpoint->send_to_connection(7, payload, 2, nullptr));
    endpoint->disconnect(7, payload, 2);
    endpoint->accept_connection(7);
    endpoint->accept_connection_challenge(7);
    EXPECT_TRUE(drain().empty());
    EXPECT_TRUE(peer.receive_all().empty());
}

} // namespace

#pragma once
// A host endpoint whose socket calls are played by the test, for challenge
// floods: received datagrams come from an inbox the test fills, sent ones
// are only counted, so spoofed sources far from this machine can ask and no
// datagram leaves the process. Time comes from the fake clock of
// test_endpoints.

#include "notify_sockets/notify_socket.h"

#include "tests/notify_sockets/test_endpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <random>
#include <unordered_map>

#include <netinet/in.h>
#include <sys/socket.h>

namespace challenge_double
{

using namespace orvane;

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
inline void drain(notify_socket& endpoint)
{
    while(endpoint.get_next_event())
    {
    }
}

// A host somewhere in 10.0.0.0/8: never on this machine, and never sent to
// (the socket double takes every send).
inline address spoofable_host(std::mt19937& generator)
{
    address spoofed;
    spoofed.set_host(0x0A000000u | (generator() & 0x00FFFFFFu));
    spoofed.set_port(uint16_t(1024 + generator() % 60000));
    return spoofed;
}

// A host on the socket double that takes connections, its clock the fake
// one and its answer buckets under a known key.
inline ref_ptr<notify_socket> make_host()
{
    ref_ptr<notify_socket> host = new notify_socket();
    host->set_clock_source(&test_endpoints::fake_clock);
    host->set_allows_connections(true);
    host->set_challenge_rate_limit_key(0x5EED0F0C0FFEE123ull);
    EXPECT_EQ(host->bind(address(named_address::localhost, 0)), bind_success);
    return host;
}

} // namespace challenge_double

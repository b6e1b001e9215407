#pragma once
// Pieces shared by the endpoint tests on 127.0.0.1: a fake clock that the
// tests move by hand, real endpoints with the events they raised, bare
// sockets that play the other end by hand (one of them a hand-driven
// initiator that builds its handshake datagrams from the layouts itself), and
// a capture of log lines.

#include "notify_sockets/notify_socket.h"

#include "core/base_type_io.h"
#include "core/log.h"
#include "core/packet_stream.h"
#include "tests/notify_sockets/test_bytes.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

namespace test_endpoints
{

using test_bytes::bytes;

// The time every endpoint of a test sees, in milliseconds.
inline int64_t fake_now = 0;
inline orvane::time fake_clock()
{
    return orvane::time(fake_now);
}

// The whole bytes written to stream so far.
inline bytes stream_bytes(orvane::bit_stream& stream)
{
    return bytes(stream.get_buffer(), stream.get_buffer() + stream.get_next_byte_position());
}

// The next 64-bit field of stream; 0 when the stream ran short.
inline uint64_t read_u64(orvane::bit_stream& stream)
{
    uint64_t value = 0;
    read(stream, value);
    return value;
}

struct event_copy
{
    uint32_t kind;
    uint32_t index;
    bytes data;
    bytes key;
    int64_t when; // fake time at which it was handed out
};

// One real endpoint and the events it has raised so far.
struct side
{
    orvane::ref_ptr<orvane::notify_socket> endpoint;
    orvane::address bound;
    std::vector<event_copy> events;

    explicit side(bool hosts)
    {
        endpoint = new orvane::notify_socket();
        endpoint->set_clock_source(&fake_clock);
        endpoint->set_allows_connections(hosts);
        EXPECT_EQ(endpoint->bind(orvane::address(orvane::named_address::localhost, 0)), orvane::bind_success);
        bound = endpoint->get_first_bound_interface_address();
        pump(); // stamps the process time from the fake clock
    }

    void pump()
    {
        while(orvane::net_socket_event* e = endpoint->get_next_event())
            events.push_back({e->event_type, e->connection_index, bytes(e->data, e->data + e->data_size),
                              bytes(e->key, e->key + e->key_size), fake_now});
    }

    const event_copy* find(uint32_t kind) const
    {
        for(const event_copy& e : events)
            if(e.kind == kind)
                return &e;
        return nullptr;
    }

    const event_copy* find(uint32_t kind, uint32_t index) const
    {
        for(const event_copy& e : events)
            if(e.kind == kind && e.index == index)
                return &e;
        return nullptr;
    }

    std::vector<uint32_t> kinds() const
    {
        std::vector<uint32_t> result;
        for(const event_copy& e : events)
            result.push_back(e.kind);
        return result;
    }

    std::vector<uint32_t> kinds_of(uint32_t index) const
    {
        std::vector<uint32_t> result;
        for(const event_copy& e : events)
            if(e.index == index)
                result.push_back(e.kind);
        return result;
    }
};

// Pumps every side until done() holds, or the puzzle worker had far longer
// than it needs.
template <class condition> bool pump_until(std::initializer_list<side*> sides, condition done)
{
    const int64_t deadline = orvane::time::get_monotonic().get_milliseconds() + 60000;
    while(!done())
    {
        if(orvane::time::get_monotonic().get_milliseconds() > deadline)
            return false;
        for(side* s : sides)
            s->pump();
        std::this_thread::yield();
    }
    return true;
}

// A bare socket on 127.0.0.1 that plays the other end by hand.
struct raw_socket
{
    orvane::udp_socket socket;
    orvane::address bound;

    raw_socket()
    {
        EXPECT_EQ(socket.bind(orvane::address(orvane::named_address::localhost, 0), true, 0, false, 32768, 32768),
                  orvane::bind_success);
        bound = socket.get_bound_address();
    }

    void send(const orvane::address& to, const bytes& datagram)
    {
        socket.send_to(to, datagram.data(), uint32_t(datagram.size()));
    }

    std::vector<bytes> receive_all()
    {
        std::vector<bytes> received;
        uint8_t buffer[orvane::udp_socket::max_datagram_size];
        uint32_t size;
        while(socket.recv_from(nullptr, buffer, sizeof(buffer), &size) == orvane::udp_socket::recv_from_success)
            received.emplace_back(buffer, buffer + size);
        return received;
    }
};

// A bare socket that takes the initiator's part of a handshake by hand: its
// own key pair and the handshake fields it has learnt.
struct handshake_peer : raw_socket
{
    orvane::random_generator generator;
    orvane::ref_ptr<orvane::asymmetric_key> key;
    uint64_t initiator_nonce = 0x1122334455667788ull;
    uint64_t puzzle_nonce = 0;
    uint32_t token = 0;
    uint32_t difficulty = 0;
    orvane::ref_ptr<orvane::byte_buffer> secret;

    handshake_peer() { key = new orvane::asymmetric_key(orvane::asymmetric_key::standard_key_size, generator); }

    // The connect request for the learnt challenge, its puzzle solved.
    bytes connect_request(const bytes& connect_data) const
    {
        using namespace orvane;
        puzzle_solver::puzzle puzzle{initiator_nonce, puzzle_nonce, difficulty, token};
        uint32_t solution = 0;
        EXPECT_TRUE(puzzle_solver::solve(puzzle, nullptr, solution));
        packet_stream stream(packet_stream::max_datagram_size);
        write(stream, uint8_t(3));
        write(stream, initiator_nonce);
        write(stream, puzzle_nonce);
        write(stream, token);
        write(stream, difficulty);
        write(stream, solution);
        write(stream, key->get_public_key());
        const uint32_t sealed_start = stream.get_next_byte_position();
        EXPECT_EQ(sealed_start, 33u + key->get_public_key()->get_buffer_size());
        const uint8_t session_half[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
        stream.write_bytes(session_half, 16);
        write(stream, uint32_t(0xABCD0000));
        ref_ptr<byte_buffer> data = new byte_buffer(connect_data.data(), uint32_t(connect_data.size()));
        write(stream, data);
        symmetric_cipher cipher(secret);
        EXPECT_TRUE(bit_stream_hash_and_encrypt(stream, 5, sealed_start, &cipher));
        return stream_bytes(stream);
    }
};

} // namespace test_endpoints

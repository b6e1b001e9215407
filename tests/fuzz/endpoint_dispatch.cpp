// The datagram endpoint's dispatch of outside datagrams. Two endpoints on a
// fake 127.0.0.1 network (no real sockets) complete a handshake once, so the
// host holds a live connection and the initiator a live connection and a
// pending record (a connect to a port nobody answers). Each input is a list
// of datagrams, each delivered to one of the two endpoints from the peer's
// own address, from a stranger or from the silent port, optionally with the
// live connection's two nonces written over bytes 1 to 16 so that handshake
// datagrams reach the checks behind the nonce match, and optionally after
// moving the shared clock forward. After every datagram both endpoints run
// as their connection manager would: the host accepts what it is asked to
// accept, and the initiator starts no puzzle for a challenge it did not ask.
//
// Input record: [control][length, u16 little-endian, taken mod 1601][bytes]
//   control bit 0     0: to the host, 1: to the initiator
//   control bits 1-2  source: 0 the other endpoint, 1 port 40000, 2 the
//                     silent port, 3 port 40001
//   control bit 3     write the live connection's nonces over bytes 1..16
//   control bits 4-7  advance the clock by that many times 400 ms first
#include "core/time.h"
#include "notify_sockets/notify_socket.h"
#include "tests/fuzz/fuzz_sockets.h"
#include "tests/fuzz/fuzz_support.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sched.h>

using namespace orvane;

namespace
{

int64_t fake_now;
orvane::time fake_clock()
{
    return orvane::time(fake_now);
}

constexpr uint16_t silent_port = 1;
const uint8_t connect_data[] = {'f', 'u', 'z', 'z'};

// The two endpoints and what the handshake left them with. Rebuilt when an
// input ends the live connection.
struct fixture
{
    ref_ptr<notify_socket> host;
    ref_ptr<notify_socket> initiator;
    uint16_t host_port = 0;
    uint16_t initiator_port = 0;
    uint32_t host_index = 0;
    uint32_t initiator_index = 0;
    uint8_t nonces[16] = {};
    bool broken = false;
};

fixture* world;

ref_ptr<notify_socket> make_endpoint(bool hosts)
{
    ref_ptr<notify_socket> endpoint = new notify_socket();
    endpoint->set_clock_source(&fake_clock);
    endpoint->set_allows_connections(hosts);
    if(endpoint->bind(address(named_address::localhost, 0)) != bind_success)
        abort();
    return endpoint;
}

// Runs the host as its manager would; notes the end of the live connection.
void drain_host()
{
    while(net_socket_event* event = world->host->get_next_event())
    {
        if(event->event_type == connection_requested_event)
            world->host->accept_connection(event->connection_index);
        if(event->event_type == connection_established_event && !world->host_index)
            world->host_index = event->connection_index;
        if((event->event_type == connection_disconnected_event || event->event_type == connection_timed_out_event) &&
           event->connection_index == world->host_index)
            world->broken = true;
    }
}

// Runs the initiator; true once its connection to the host is established.
bool drain_initiator()
{
    bool established = false;
    while(net_socket_event* event = world->initiator->get_next_event())
    {
        const bool ours = event->connection_index == world->initiator_index;
        if(event->event_type == challenge_response_event && ours && !world->host_index)
            world->initiator->accept_connection_challenge(event->connection_index);
        if(event->event_type == connection_established_event && ours)
            established = true;
        if((event->event_type == connection_disconnected_event || event->event_type == connection_timed_out_event) &&
           ours)
            world->broken = true;
    }
    return established;
}

// The nonces of the live connection, from the accept the host sent.
void take_nonces()
{
    for(const auto& [port, sent] : fuzz::fake_network::tapped)
        if(!sent.bytes.empty() && sent.bytes[0] == connect_accept_packet && sent.bytes.size() >= 17)
            memcpy(world->nonces, &sent.bytes[1], 16);
}

// A full handshake. The initiator's puzzle is solved on its worker thread,
// so this polls, within a bound, until the connection is up on both sides.
void build_world()
{
    delete world;
    fuzz::fake_network::clear();
    fuzz::fake_network::tapped.clear();
    fuzz::fake_network::tapping = true;
    fake_now = orvane::time::get_current().get_milliseconds();
    world = new fixture();
    world->host = make_endpoint(true);
    world->initiator = make_endpoint(false);
    world->host_port = world->host->get_first_bound_interface_address().get_port();
    world->initiator_port = world->initiator->get_first_bound_interface_address().get_port();
    world->initiator_index = world->initiator->connect(address(named_address::localhost, world->host_port),
                                                       connect_data, sizeof connect_data);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool established = false;
    while(!established || !world->host_index)
    {
        drain_host();
        established = drain_initiator() || established;
        if(std::chrono::steady_clock::now() > deadline || world->broken)
        {
            fprintf(stderr, "the handshake between two fresh endpoints did not complete\n");
            abort();
        }
        sched_yield();
    }
    take_nonces();
    // A second connect nobody answers stays pending on the initiator.
    world->initiator->connect(address(named_address::localhost, silent_port), connect_data, sizeof connect_data);
    drain_initiator();
    fuzz::fake_network::tapping = false;
}

uint16_t source_port(uint32_t selector, bool to_initiator)
{
    switch(selector)
    {
    case 0: return to_initiator ? world->host_port : world->initiator_port;
    case 1: return 40000;
    case 2: return silent_port;
    default: return 40001;
    }
}

void deliver_one(uint8_t control, const uint8_t* bytes, uint32_t size)
{
    fake_now += int64_t(control >> 4) * 400;
    const bool to_initiator = control & 1;
    fuzz::bytes datagram(bytes, bytes + size);
    if(control & 8)
        for(uint32_t i = 1; i < 17 && i < size; i++)
            datagram[i] = world->nonces[i - 1];
    fuzz::fake_network::deliver(to_initiator ? world->initiator_port : world->host_port,
                                source_port((control >> 1) & 3, to_initiator), datagram.data(), datagram.size());
    // Two rounds, so that answers (accepts, pings, acks) reach the other side.
    for(int round = 0; round < 2; round++)
    {
        drain_host();
        drain_initiator();
    }
}

void append_record(fuzz::bytes& out, uint8_t control, const fuzz::bytes& datagram)
{
    out.push_back(control);
    fuzz::append_sized(out, datagram);
}

std::vector<fuzz::bytes> make_seeds()
{
    // Every datagram of the handshake, each sent again the way it went, plus
    // a data packet each way and an info datagram.
    fuzz::fake_network::tapping = true;
    const uint8_t payload[] = {1, 2, 3, 4, 5};
    uint32_t sequence;
    world->initiator->send_to_connection(world->initiator_index, payload, sizeof payload, &sequence);
    world->host->send_to_connection(world->host_index, payload, sizeof payload, &sequence);
    fuzz::fake_network::tapping = false;
    std::vector<fuzz::bytes> seeds;
    fuzz::bytes all;
    for(const auto& [port, sent] : fuzz::fake_network::tapped)
    {
        if(port != world->host_port && port != world->initiator_port)
            continue;
        const uint8_t control = port == world->initiator_port ? 1 : 0;
        fuzz::bytes one;
        append_record(one, control, sent.bytes);
        seeds.push_back(one);
        append_record(all, control | 8, sent.bytes);
    }
    seeds.push_back(all);
    fuzz::bytes info;
    append_record(info, 2, {33, 'h', 'i'});
    seeds.push_back(info);
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enable_logging();
    fuzz::fake_network::install();
    build_world();
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 16384)
        return 0;
    size_t next = 0;
    while(next + 3 <= size && !world->broken)
    {
        const uint8_t control = data[next];
        const uint32_t claimed = (data[next + 1] | uint32_t(data[next + 2]) << 8) % 1601;
        next += 3;
        const uint32_t length = claimed < size - next ? claimed : uint32_t(size - next);
        deliver_one(control, data + next, length);
        next += length;
    }
    if(world->broken)
        build_world();
    return 0;
}

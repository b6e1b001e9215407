// A connection's reading of data packets that carry remote calls. An
// initiator and a host connection with calls of every guarantee and
// direction, and arguments of the kinds game calls use (integers, ranged
// integers, texts, interned strings through the string table, byte buffers,
// arrays), agree on their calls through the connect request; then the input
// is read as a list of packets, each handed to one side as the payload of a
// data packet from its peer. Between packets the receiving side may learn the
// fate of its own oldest packet and may send one. A side that the packets
// make end its connection reads nothing more.
//
// Input record: [control][length, u16 little-endian, taken mod 1533][bytes]
// (a payload is at most a 1536-byte datagram less its 4-byte smallest header)
//   control bit 0     0: to the host, 1: to the initiator
//   control bit 1     first report the receiver's oldest outstanding packet
//   control bit 2     ... as delivered (else as dropped)
//   control bit 3     afterwards let the receiver send a packet
#include "core/base_type_io.h"
#include "core/net_type_io.h"

#include "core/byte_buffer.h"
#include "core/context.h"
#include "core/packet_stream.h"
#include "replicator/rpc_connection.h"
#include "tests/fuzz/fuzz_connections.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

using namespace orvane;

namespace
{

class call_connection : public rpc_connection
{
public:
    explicit call_connection(bool is_initiator) : rpc_connection(is_initiator)
    {
        register_rpc(&call_connection::ordered, rpc_guaranteed_ordered, rpc_direction_any);
        register_rpc(&call_connection::guaranteed, rpc_guaranteed, rpc_direction_any);
        register_rpc(&call_connection::unguaranteed, rpc_unguaranteed, rpc_direction_any);
        register_rpc(&call_connection::to_initiator, rpc_guaranteed_ordered, rpc_direction_host_to_initiator);
        register_rpc(&call_connection::to_host, rpc_guaranteed, rpc_direction_initiator_to_host);
        register_rpc(&call_connection::blob, rpc_guaranteed_ordered, rpc_direction_any);
        register_rpc(&call_connection::list, rpc_unguaranteed, rpc_direction_any);
        use_indexed_strings();
    }

    void ordered(unsigned int, int_ranged<-1, 15>) { calls_run++; }
    void guaranteed(string text) { calls_run += text.length() <= 255 ? 1 : 1000000; }
    void unguaranteed(indexed_string name, float) { calls_run++; }
    void to_initiator(unsigned char) { calls_run++; }
    void to_host(bool, unsigned short) { calls_run++; }
    void blob(ref_ptr<byte_buffer> bytes) { calls_run += bytes.is_null() ? 1000000 : 1; }
    void list(array<unsigned int>) { calls_run++; }

    uint32_t calls_run = 0;
};

// Stands in for the connection manager: keeps the packets sent, numbers them
// from 1 and ends a connection by marking it disconnected.
class owner_stand_in : public net_connection_owner
{
public:
    orvane::time get_process_start_time() const override { return orvane::time(1000); }
    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        last_sent.assign(bytes, bytes + size);
        *sequence = ++sent;
        return true;
    }
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>&) override
    {
        connection->set_connection_state(connection_disconnected);
    }

    fuzz::bytes last_sent;
    uint32_t sent = 0;
};

context* engine;

struct side
{
    ref_ptr<call_connection> connection;
    ref_ptr<owner_stand_in> owner;
    uint32_t outstanding = 0; // packets sent whose fate is not yet reported
};

// An initiator and a host that have exchanged the connect request.
struct pair_of_sides
{
    pair_of_sides()
    {
        for(side* s : {&initiator, &host})
        {
            s->connection = new call_connection(s == &initiator);
            s->owner = new owner_stand_in();
            s->connection->set_interface(s->owner);
        }
        fuzz::establish(*initiator.connection, *host.connection);
    }
    // The connections go before their owners.
    ~pair_of_sides()
    {
        initiator.connection = nullptr;
        host.connection = nullptr;
    }

    side initiator;
    side host;
};

// The longest payload a data packet can bring.
constexpr uint32_t max_payload_size = packet_stream::max_datagram_size - 4;

void receive(side& to, const uint8_t* bytes, uint32_t size)
{
    packet_stream stream(packet_stream::max_datagram_size);
    stream.set_from_buffer(bytes, size);
    to.connection->on_packet(1, stream);
}

bool send(side& from)
{
    const uint32_t before = from.owner->sent;
    from.connection->check_packet_send(true, orvane::time(1000));
    if(from.owner->sent == before)
        return false;
    from.outstanding++;
    return true;
}

void record(fuzz::bytes& out, uint8_t control, const fuzz::bytes& packet)
{
    out.push_back(control);
    fuzz::append_sized(out, packet);
}

std::vector<fuzz::bytes> make_seeds()
{
    // Every call made once from the side that may make it, the packets
    // carrying them handed to the other side in order.
    pair_of_sides sides;
    call_connection& from_initiator = *sides.initiator.connection;
    call_connection& from_host = *sides.host.connection;
    from_initiator.call(&call_connection::ordered, 7u, int_ranged<-1, 15>(3));
    from_initiator.call(&call_connection::guaranteed, string("hello"));
    from_initiator.call(&call_connection::unguaranteed, indexed_string(engine->get_string_table(), "Ship"), 0.5f);
    from_initiator.call(&call_connection::to_host, true, uint16_t(9));
    from_initiator.call(&call_connection::blob, ref_ptr<byte_buffer>(new byte_buffer(16)));
    array<unsigned int> values;
    values.push_back(1);
    values.push_back(2);
    from_initiator.call(&call_connection::list, values);
    from_host.call(&call_connection::to_initiator, uint8_t(4));
    from_host.call(&call_connection::unguaranteed, indexed_string(engine->get_string_table(), "Ship"), 1.0f);

    fuzz::bytes all;
    std::vector<fuzz::bytes> seeds;
    for(side* s : {&sides.initiator, &sides.host})
    {
        const uint8_t to = s == &sides.initiator ? 0 : 1;
        for(int packet = 0; packet < 4 && send(*s); packet++)
        {
            fuzz::bytes one;
            record(one, to, s->owner->last_sent);
            seeds.push_back(one);
            record(all, uint8_t(to | 0x0E), s->owner->last_sent);
        }
    }
    seeds.push_back(all);
    // A record that claims 1600 bytes, more than any payload holds; the
    // bytes are there, so only the length rule keeps it to a datagram.
    fuzz::bytes oversized;
    record(oversized, 0, fuzz::bytes(1600, 0x80));
    seeds.push_back(oversized);
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::start_with_context(engine, *argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 16384)
        return 0;
    pair_of_sides sides;
    size_t next = 0;
    while(next + 3 <= size)
    {
        const uint8_t control = data[next];
        const uint32_t claimed = (data[next + 1] | uint32_t(data[next + 2]) << 8) % (max_payload_size + 1);
        next += 3;
        const uint32_t length = claimed < size - next ? claimed : uint32_t(size - next);
        side& to = (control & 1) ? sides.initiator : sides.host;
        if(to.connection->get_connection_state() != connection_established)
            break;
        if((control & 2) && to.outstanding)
        {
            to.connection->on_packet_notify(0, control & 4);
            to.outstanding--;
        }
        receive(to, data + next, length);
        next += length;
        if((control & 8) && to.connection->get_connection_state() == connection_established)
            send(to);
    }
    if(sides.initiator.connection->calls_run >= 1000000 || sides.host.connection->calls_run >= 1000000)
        abort(); // a call ran with an argument its codec cannot produce
    return 0;
}

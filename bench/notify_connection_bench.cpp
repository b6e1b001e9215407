// Per-packet cost of the sequenced layer: writing a header, and one data
// packet each way between two connections (header write, header read, mask
// update, delivery report and the payload event), with no socket below.
#include "core/packet_stream.h"
#include "core/random_generator.h"
#include "notify_sockets/notify_connection.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace orvane;

namespace
{

// Keeps the last datagram sent and counts events; copies nothing else.
class bench_owner : public notify_connection_owner
{
public:
    void send_to(const address&, uint32_t size, const uint8_t* bytes) override
    {
        memcpy(last, bytes, size);
        last_size = size;
    }
    void send_to_delayed(const address&, bit_stream&, uint32_t) override {}
    random_generator& random() override { return generator; }
    void post_connection_packet(const notify_connection&, uint32_t, const uint8_t*,
                                uint32_t payload_size) override
    {
        payload_bytes += payload_size;
    }
    void post_packet_notify(const notify_connection&, uint32_t, bool delivered) override
    {
        delivered_count += delivered;
    }

    uint8_t last[packet_stream::max_datagram_size];
    uint32_t last_size = 0;
    uint64_t payload_bytes = 0;
    uint64_t delivered_count = 0;
    random_generator generator;
};

void hand_over(bench_owner& from, notify_connection& to)
{
    packet_stream stream(packet_stream::max_datagram_size);
    stream.set_from_buffer(from.last, from.last_size);
    to.read_raw_packet(stream);
}

void BM_header_write(benchmark::State& state)
{
    ref_ptr<bench_owner> owner = new(__FILE__, __LINE__) bench_owner;
    notify_connection connection(1, 0xFFFFFF00u, 1, true);
    connection.set_net_socket(owner);
    packet_stream stream(packet_stream::max_datagram_size);
    for(auto _ : state)
    {
        stream.set_bit_position(0);
        connection.write_packet_header(stream, ack_packet);
        benchmark::DoNotOptimize(stream.get_buffer());
    }
}
BENCHMARK(BM_header_write);

// One 100-byte data packet from a to b and one back, so each side's
// packets are acknowledged by the other's next data packet.
void BM_data_packet_exchange(benchmark::State& state)
{
    ref_ptr<bench_owner> a_owner = new(__FILE__, __LINE__) bench_owner;
    ref_ptr<bench_owner> b_owner = new(__FILE__, __LINE__) bench_owner;
    notify_connection a(1, 0xFFFFF000u, 1, true);
    notify_connection b(1, 0x7F0u, 2, false);
    a.set_net_socket(a_owner);
    b.set_net_socket(b_owner);
    a.set_initial_recv_sequence(0x7F0u);
    b.set_initial_recv_sequence(0xFFFFF000u);
    uint8_t payload[100] = {};
    for(auto _ : state)
    {
        a.send_packet(data_packet, payload, sizeof payload, nullptr);
        hand_over(*a_owner, b);
        b.send_packet(data_packet, payload, sizeof payload, nullptr);
        hand_over(*b_owner, a);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 2);
    benchmark::DoNotOptimize(a_owner->delivered_count + b_owner->payload_bytes);
}
BENCHMARK(BM_data_packet_exchange);

} // namespace

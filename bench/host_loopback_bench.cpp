// The host side of 64 connections at the game rate, over real UDP on
// 127.0.0.1: each client sends one 16-byte guaranteed call in a data packet
// every 50 ms, and the host receives, reads and runs them, acknowledges and
// sends its own data packet on every connection, once per 50-ms tick. The
// clock is a fake one moved 50 ms per tick, so ticks run back to back.
//
// Each iteration is one tick; only the host's part is timed, as CPU time of
// this thread (the clients live in the same thread, outside the timing).
// Counters, per datagram the host received:
//   host_cpu_ns          host CPU time (user and system)
//   receive_calls        socket receive calls
//   send_calls           socket send calls
//
// Instructions per datagram come from callgrind beside it, collecting only
// in the host's part:
//   valgrind --tool=callgrind --toggle-collect='*host_tick*' bench_host_loopback_bench
// (one command line); Ir of the run divided by the datagrams it reports.
#include "core/context.h"
#include "core/time.h"
#include "notify_sockets/notify_socket.h"
#include "replicator/net_interface.h"
#include "replicator/rpc_connection.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <vector>

using namespace orvane;

namespace
{

constexpr uint32_t connection_count = 64;
constexpr uint32_t tick_ms = 50;
constexpr uint32_t bench_connection_type = 0x0be4c400;

int64_t fake_now_ms = 0;
orvane::time fake_clock()
{
    return orvane::time(fake_now_ms);
}

// A connection at the game's rate that always sends, as a game connection
// does, and takes one guaranteed call of 16 bytes.
class bench_connection : public rpc_connection
{
public:
    explicit bench_connection(bool is_initiator = false) : rpc_connection(is_initiator)
    {
        register_rpc(&bench_connection::message, rpc_guaranteed_ordered, rpc_direction_initiator_to_host);
        set_fixed_rate_parameters(50, 50, 2000, 2000);
    }
    type_record* get_type_record() const override { return get_global_type_record(this); }
    bool is_data_to_transmit() override { return true; }

    // Only the host's connections receive calls.
    void message(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
    {
        host_messages++;
        checksum += a ^ b ^ c ^ d;
    }

    static inline uint64_t host_messages = 0;
    uint32_t checksum = 0;
};

// The live socket calls, counted while the host's part runs.
struct call_counts
{
    static inline bool counting = false;
    static inline uint64_t receive_calls = 0;
    static inline uint64_t datagrams_received = 0;
    static inline uint64_t send_calls = 0;
    static inline socket_system_calls table;

    static void install()
    {
        table = live_socket_system_calls();
        table.recvfrom = [](int handle, void* buffer, uint64_t length, int flags, sockaddr* source,
                            uint32_t* source_size) -> int64_t {
            const int64_t result = live_socket_system_calls().recvfrom(handle, buffer, length, flags, source, source_size);
            if(counting)
            {
                receive_calls++;
                datagrams_received += result >= 0;
            }
            return result;
        };
        table.recvmmsg = [](int handle, mmsghdr* messages, uint32_t count, int flags) -> int {
            const int result = live_socket_system_calls().recvmmsg(handle, messages, count, flags);
            if(counting)
            {
                receive_calls++;
                datagrams_received += result > 0 ? uint64_t(result) : 0;
            }
            return result;
        };
        table.sendmmsg = [](int handle, mmsghdr* messages, uint32_t count, int flags) -> int {
            send_calls += counting;
            return live_socket_system_calls().sendmmsg(handle, messages, count, flags);
        };
        table.sendto = [](int handle, const void* bytes, uint64_t length, int flags, const sockaddr* destination,
                          uint32_t destination_size) -> int64_t {
            send_calls += counting;
            return live_socket_system_calls().sendto(handle, bytes, length, flags, destination, destination_size);
        };
        set_socket_system_calls(&table);
    }
};

// The host, its clients and their connections, made once and connected on
// the fake clock: the clock stands still while puzzles are being solved.
struct loopback_game
{
    loopback_game()
    {
        engine.set_current_on_thread();
        call_counts::install();
        fake_now_ms = orvane::time::get_current().get_milliseconds();
        host = new(__FILE__, __LINE__) net_interface();
        host->set_clock_source(&fake_clock);
        host->bind(address(named_address::localhost, 0));
        host->set_allows_connections(true);
        host->add_connection_type<bench_connection>(bench_connection_type, incoming_connections::accepted);
        const address host_address = host->get_socket()->get_first_bound_interface_address();
        for(uint32_t i = 0; i < connection_count; i++)
        {
            ref_ptr<net_interface> client = new(__FILE__, __LINE__) net_interface();
            client->set_clock_source(&fake_clock);
            client->bind(address(named_address::localhost, 0));
            client->add_connection_type<bench_connection>(bench_connection_type, incoming_connections::refused);
            clients.push_back(client);
            connections.push_back(new(__FILE__, __LINE__) bench_connection(true));
        }
        connect_all(host_address);
    }

    // Opens the connections a few a second (the pace one address is
    // answered at) and serves every side until all are established.
    void connect_all(const address& host_address)
    {
        const int64_t start = fake_now_ms;
        uint32_t opened = 0;
        while(true)
        {
            while(opened < connection_count && fake_now_ms - start >= int64_t(opened) * 250)
            {
                clients[opened]->connect(host_address, connections[opened]);
                opened++;
            }
            host->process_socket();
            host->check_for_packet_sends();
            bool solving = false;
            uint32_t established = 0;
            for(uint32_t i = 0; i < connection_count; i++)
            {
                clients[i]->process_socket();
                clients[i]->check_for_packet_sends();
                const uint32_t state = connections[i]->get_connection_state();
                solving = solving || state == connection_requesting_connection;
                established += state == connection_established;
            }
            if(established == connection_count)
                return;
            if(!solving)
                fake_now_ms += 10;
        }
    }

    // The clients' part of a tick: read the host's packets, queue a call,
    // send.
    void clients_tick()
    {
        for(uint32_t i = 0; i < connection_count; i++)
        {
            clients[i]->process_socket();
            connections[i]->call(&bench_connection::message, sequence, sequence + 1, sequence + 2, i);
            clients[i]->check_for_packet_sends();
        }
        sequence++;
    }

    context engine;
    ref_ptr<net_interface> host;
    std::vector<ref_ptr<net_interface>> clients;
    std::vector<ref_ptr<bench_connection>> connections;
    uint32_t sequence = 0;
};

int64_t thread_cpu_ns()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The host's part of a tick; its own function so that callgrind can collect
// in it alone.
__attribute__((noinline)) void host_tick(net_interface& host)
{
    host.process_socket();
    host.check_for_packet_sends();
}

void BM_host_64_connections_game_rate(benchmark::State& state)
{
    static loopback_game* game = new loopback_game();
    int64_t cpu_ns = 0;
    call_counts::receive_calls = 0;
    call_counts::datagrams_received = 0;
    call_counts::send_calls = 0;
    const uint64_t messages_before = bench_connection::host_messages;
    for(auto _ : state)
    {
        fake_now_ms += tick_ms;
        game->clients_tick();
        call_counts::counting = true;
        const int64_t before = thread_cpu_ns();
        host_tick(*game->host);
        const int64_t used = thread_cpu_ns() - before;
        call_counts::counting = false;
        cpu_ns += used;
        state.SetIterationTime(double(used) * 1e-9);
    }
    const double datagrams = double(call_counts::datagrams_received);
    state.counters["datagrams"] = datagrams;
    // One call in each datagram, every one run.
    state.counters["calls_run"] = datagrams ? double(bench_connection::host_messages - messages_before) / datagrams : 0;
    state.counters["host_cpu_ns"] = datagrams ? double(cpu_ns) / datagrams : 0;
    state.counters["receive_calls"] = datagrams ? double(call_counts::receive_calls) / datagrams : 0;
    state.counters["send_calls"] = datagrams ? double(call_counts::send_calls) / datagrams : 0;
}
// A fixed number of ticks, so that every run (and every callgrind run) does
// the same work.
BENCHMARK(BM_host_64_connections_game_rate)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace

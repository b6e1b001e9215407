// What a challenge request costs the host: received in batches, judged by
// the answer-rate limit, and either answered (the identity token, the
// response written and sent) or refused. The requests come from a socket
// double, from spoofed hosts; every answer is really sent, through the
// kernel, to a sink socket of the benchmark's own on 127.0.0.1 (nothing is
// ever sent to the spoofed hosts), so the figure includes the send.
//
// Each iteration is 256 requests, drained by the host; only the host's
// part is timed, as CPU time of this thread. Counters, per request:
//   host_cpu_ns   host CPU time (user and system)
//   answers       the share answered
// answered: each request from a new host, the fake clock moving on so that
// every one is answered; refused: a flood of 2,000 hosts at one instant,
// past the overall answer rate.
#include "core/context.h"
#include "core/time.h"
#include "notify_sockets/notify_socket.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <deque>

using namespace orvane;

namespace
{

constexpr uint32_t requests_per_iteration = 256;

int64_t fake_now_ms = 0;
orvane::time fake_clock()
{
    return orvane::time(fake_now_ms);
}

int64_t thread_cpu_ns()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The host's receiving and sending: requests from the queue, answers to the
// sink.
struct request_double
{
    struct request
    {
        uint32_t host;
        uint64_t nonce;
    };
    static inline std::deque<request> queue;
    static inline sockaddr_in sink{};
    static inline uint64_t answers = 0;
    static inline socket_system_calls table;

    static int64_t recvfrom(int, void* buffer, uint64_t length, int, sockaddr* source, uint32_t* source_size)
    {
        if(queue.empty() || length < 17)
        {
            errno = EAGAIN;
            return -1;
        }
        const request next = queue.front();
        queue.pop_front();
        uint8_t* const bytes = static_cast<uint8_t*>(buffer);
        memset(bytes, 0, 17);
        memcpy(bytes + 1, &next.nonce, 8);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(next.host);
        from.sin_port = htons(40000);
        memcpy(source, &from, sizeof from);
        *source_size = sizeof from;
        return 17;
    }

    static int recvmmsg(int handle, mmsghdr* messages, uint32_t count, int flags)
    {
        uint32_t got = 0;
        for(; got < count; got++)
        {
            msghdr& header = messages[got].msg_hdr;
            uint32_t size = header.msg_namelen;
            const int64_t length = recvfrom(handle, header.msg_iov[0].iov_base, header.msg_iov[0].iov_len, flags,
                                            static_cast<sockaddr*>(header.msg_name), &size);
            if(length < 0)
                break;
            header.msg_namelen = size;
            messages[got].msg_len = uint32_t(length);
        }
        return got ? int(got) : -1;
    }

    // Every destination becomes the sink.
    static int64_t sendto(int handle, const void* bytes, uint64_t length, int flags, const sockaddr*, uint32_t)
    {
        answers++;
        return ::sendto(handle, bytes, length, flags, reinterpret_cast<const sockaddr*>(&sink), sizeof sink);
    }

    static void install(uint16_t sink_port)
    {
        sink.sin_family = AF_INET;
        sink.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        sink.sin_port = htons(sink_port);
        table = live_socket_system_calls();
        table.recvfrom = &request_double::recvfrom;
        table.recvmmsg = &request_double::recvmmsg;
        table.sendto = &request_double::sendto;
        table.sendmmsg = nullptr;
        set_socket_system_calls(&table);
    }
};

// The sink, drained between iterations.
struct sink_socket
{
    sink_socket()
    {
        fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int buffer = 4 << 20;
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where);
        socklen_t size = sizeof where;
        getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size);
        port = ntohs(where.sin_port);
    }
    ~sink_socket() { close(fd); }
    void drain()
    {
        uint8_t bytes[1536];
        while(recv(fd, bytes, sizeof bytes, 0) > 0)
        {
        }
    }
    int fd;
    uint16_t port;
};

void challenge_requests(benchmark::State& state, bool answered)
{
    context engine;
    engine.set_current_on_thread();
    sink_socket sink;
    request_double::install(sink.port);
    fake_now_ms = 1000000;
    ref_ptr<notify_socket> host = new(__FILE__, __LINE__) notify_socket();
    host->set_clock_source(&fake_clock);
    host->bind(address(named_address::localhost, 0));
    host->set_allows_connections(true);
    uint32_t next_host = 0x0A000001;
    uint64_t nonce = 1;
    int64_t cpu_ns = 0;
    uint64_t requests = 0;
    request_double::answers = 0;
    for(auto _ : state)
    {
        for(uint32_t i = 0; i < requests_per_iteration; i++, nonce++)
        {
            // A flood: 2,000 hosts in turn. Answered: a new host each time.
            const uint32_t host_address = answered ? next_host++ : 0x0A000001 + uint32_t(nonce % 2000);
            request_double::queue.push_back({host_address, nonce});
        }
        const int64_t before = thread_cpu_ns();
        while(host->get_next_event())
        {
        }
        cpu_ns += thread_cpu_ns() - before;
        requests += requests_per_iteration;
        state.PauseTiming();
        sink.drain();
        // The overall rate refills 256 answers in 256 ms.
        if(answered)
            fake_now_ms += requests_per_iteration * 1000 / request_rate_limit::total_rate_per_second;
        state.ResumeTiming();
    }
    state.counters["host_cpu_ns"] = double(cpu_ns) / double(requests);
    state.counters["answers"] = double(request_double::answers) / double(requests);
    host = nullptr;
    set_socket_system_calls(nullptr);
}

void BM_ChallengeRequestsAnswered(benchmark::State& state)
{
    challenge_requests(state, true);
}
BENCHMARK(BM_ChallengeRequestsAnswered);

void BM_ChallengeRequestsRefused(benchmark::State& state)
{
    challenge_requests(state, false);
}
BENCHMARK(BM_ChallengeRequestsRefused);

} // namespace

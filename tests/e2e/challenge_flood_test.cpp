// The dedicated server under a flood of challenge requests from 2,000
// spoofed sources, each asking three times a second (6,000 requests a
// second, each source below its own answer rate), while joiners that the
// server never saw keep coming:
//   - 50 fresh joiners, one a second, each asking as an initiator does (its
//     challenge request, and the same request again 2500 ms later unless
//     answered): at least 45 must be answered within 3 s;
//   - 10 players joining for real with the program's own client game, each
//     from a fresh address, one every 5 s: every one must get in.
// The flood's sources and the joiners are addresses of the 127/8 range
// inside a network namespace this test makes itself; every datagram goes to
// the server on 127.0.0.1. The verdicts follow what the server answers;
// the figures (answers within 1 s and 3 s, the server's CPU and log lines
// during the flood, the answer's size against the request's) are printed.
#include "notify_sockets/request_rate_limit.h"
#include "tests/e2e/dedicated_server.h"
#include "tests/e2e/loopback_flooder.h"
#include "tests/support/net_namespace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{

using e2e::now_ms;

constexpr uint32_t flood_sources = 2000;
constexpr uint32_t requests_per_source_per_second = 3;
constexpr uint32_t flood_rate = flood_sources * requests_per_source_per_second;
// Fresh joiners asking: one a second from this far into the flood.
constexpr uint32_t probe_count = 50;
constexpr int64_t probe_start_ms = 5000;
constexpr int64_t retry_ms = 2500;
constexpr int64_t answered_within_ms = 3000;
constexpr uint32_t probes_needed = 45;
// Players joining for real.
constexpr uint32_t join_count = 10;
constexpr int64_t join_start_ms = 6500;
constexpr int64_t join_spacing_ms = 5000;
// Five challenge requests and a connect request, late on a loaded machine.
constexpr int64_t join_limit_ms = 40000;
constexpr size_t request_size = 17;

// 127.1.0.1 to 127.1.7.250; the joiners' hosts lie apart from them.
uint32_t flood_source(uint32_t i)
{
    return 0x7F010000u | ((i / 250) << 8) | (i % 250 + 1);
}
uint32_t probe_source(uint32_t k)
{
    return 0x7F020000u | (k + 1);
}
uint32_t join_source(uint32_t j)
{
    return 0x7F030000u | (j + 1);
}

// Kind 0: the initiator nonce, and a host nonce of 0 on a first attempt.
std::vector<uint8_t> challenge_request(uint64_t nonce)
{
    std::vector<uint8_t> bytes(request_size, 0);
    for(int i = 0; i < 8; i++)
        bytes[1 + i] = uint8_t(nonce >> (8 * i));
    return bytes;
}

// A challenge response (kind 1) echoes the initiator nonce; 0 otherwise.
uint64_t answered_nonce(const uint8_t* bytes, uint32_t size)
{
    if(size < 9 || bytes[0] != 1)
        return 0;
    uint64_t nonce = 0;
    for(int i = 0; i < 8; i++)
        nonce |= uint64_t(bytes[1 + i]) << (8 * i);
    return nonce;
}

// A fresh joiner: its host, its nonce, when it is due to ask (from the
// flood's start), when it asked (now_ms), and how long its answer took.
struct probe
{
    uint32_t host;
    uint64_t nonce;
    int64_t due_ms;
    int64_t asked_at = -1;
    bool resent = false;
    int64_t answered_after_ms = -1;
};

// A player joining from host through the program's client game, in a child
// process of its own (the client game is one per process); it writes how
// long it took, or -1, to report and ends.
[[noreturn]] void join_as_player(uint32_t host, uint16_t port, int report)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    const int64_t start = now_ms();
    orvane::address bound;
    bound.set_host(host);
    // Never deleted: the process ends with _exit, running no destructor of
    // what it shares with the driver (the server's child_process above all).
    e2e::TestClient* const client = new e2e::TestClient("Joiner", bound);
    orvane::joinGame(orvane::address(orvane::named_address::localhost, port), 0, false);
    int64_t last = now_ms();
    while(!client->established() && now_ms() - start < join_limit_ms)
    {
        usleep(2000);
        const int64_t now = now_ms();
        if(now - last >= 10)
        {
            client->game->idle(uint32_t(now - last));
            last = now;
        }
    }
    const long long took = client->established() ? now_ms() - start : -1;
    dprintf(report, "%lld\n", took);
    _exit(0);
}

struct player_join
{
    pid_t pid = -1;
    int report = -1;
    long long took_ms = -2; // -2: not reported
};

void start_join(player_join& join, uint32_t host, uint16_t port)
{
    int fds[2];
    if(pipe(fds) != 0)
        return;
    fflush(stdout);
    join.pid = fork();
    if(join.pid == 0)
    {
        close(fds[0]);
        join_as_player(host, port, fds[1]);
    }
    close(fds[1]);
    join.report = fds[0];
    fcntl(join.report, F_SETFL, O_NONBLOCK);
}

void read_join(player_join& join)
{
    if(join.report < 0)
        return;
    char text[32] = {};
    const ssize_t got = read(join.report, text, sizeof text - 1);
    if(got < 0)
        return;
    // A child that ended without a word did not get in.
    join.took_ms = got > 0 ? atoll(text) : -1;
    close(join.report);
    join.report = -1;
    waitpid(join.pid, nullptr, 0);
}

// User and system time of a process so far, in ms.
int64_t cpu_ms(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t name_end = text.rfind(')');
    if(name_end == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(name_end + 2));
    std::string field;
    long long user = 0, system = 0;
    for(int i = 3; i <= 15 && fields >> field; i++)
    {
        if(i == 14)
            user = atoll(field.c_str());
        if(i == 15)
            system = atoll(field.c_str());
    }
    return (user + system) * 1000 / sysconf(_SC_CLK_TCK);
}

class ChallengeFlood : public testing::Test
{
protected:
    void SetUp() override
    {
        std::string why;
        if(!net_namespace::in_own_network(why))
            GTEST_SKIP() << "no network namespace could be made here (" << why
                         << "); the flood's sources are addresses of a namespace of the test's own";
        char pattern[] = "/tmp/orvane_flood_XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern) && chdir(pattern) == 0);
        folder = pattern;
    }
    void TearDown() override
    {
        if(!folder.empty())
            system(("rm -rf " + folder).c_str());
    }

    std::string folder;
};

// The flood's requests due by now since start (now_ms), the sources in
// turn, each request with a nonce of its own.
class flood_pace
{
public:
    explicit flood_pace(int64_t start) : _start(start) {}

    void send_due(e2e::loopback_flooder& flooder)
    {
        const uint64_t due = uint64_t(now_ms() - _start) * flood_rate / 1000;
        std::vector<e2e::loopback_flooder::datagram> requests;
        for(uint64_t n = sent; n < due && requests.size() < 4096; n++)
            requests.push_back({flood_source(uint32_t(n % flood_sources)), challenge_request(_first_nonce + n)});
        sent += flooder.send(requests);
    }

    uint64_t sent = 0;

private:
    int64_t _start;
    const uint64_t _first_nonce = 1ull << 61;
};

// The joiners due ask, and those not answered ask again at the retry
// interval.
void send_probes(e2e::loopback_flooder& flooder, std::vector<probe>& probes, int64_t flood_start)
{
    std::vector<e2e::loopback_flooder::datagram> asking;
    const int64_t now = now_ms();
    for(probe& p : probes)
    {
        if(p.asked_at < 0 && now - flood_start >= p.due_ms)
        {
            p.asked_at = now;
            asking.push_back({p.host, challenge_request(p.nonce)});
        }
        else if(p.asked_at >= 0 && !p.resent && p.answered_after_ms < 0 && now - p.asked_at >= retry_ms)
        {
            p.resent = true;
            asking.push_back({p.host, challenge_request(p.nonce)});
        }
    }
    flooder.send(asking);
}

struct flood_answers
{
    std::unordered_map<uint32_t, uint32_t> by_source;
    uint64_t count = 0;
    uint32_t size = 0; // of one answer, in bytes
};

// Answers to joiners are timed; the flood's are counted by source.
void take_answers(e2e::loopback_flooder& flooder, std::vector<probe>& probes, flood_answers& flood)
{
    flooder.receive([&](uint32_t to, const uint8_t* bytes, uint32_t size) {
        const uint64_t nonce = answered_nonce(bytes, size);
        if(nonce == 0)
            return;
        flood.size = size;
        const uint32_t k = (to & 0xFFFFu) - 1;
        if((to & 0xFFFF0000u) == 0x7F020000u && k < probes.size())
        {
            probe& p = probes[k];
            if(p.nonce == nonce && p.answered_after_ms < 0 && p.asked_at >= 0)
                p.answered_after_ms = now_ms() - p.asked_at;
            return;
        }
        flood.by_source[to]++;
        flood.count++;
    });
}

uint32_t answered_within(const std::vector<probe>& probes, int64_t ms)
{
    return uint32_t(std::count_if(probes.begin(), probes.end(), [&](const probe& p) {
        return p.answered_after_ms >= 0 && p.answered_after_ms <= ms;
    }));
}

TEST_F(ChallengeFlood, FreshJoinersAreAnsweredAndPlayersGetInDuringAFloodFromThousandsOfSources)
{
    const uint16_t port = e2e::free_port();
    e2e::child_process server("server");
    ASSERT_TRUE(e2e::start_server(server, ORVANE_PROGRAM_PATH, port, "ctf1.txt")) << "the server starts";
    e2e::loopback_flooder flooder(port);
    ASSERT_TRUE(flooder.valid());

    std::vector<probe> probes;
    for(uint32_t k = 0; k < probe_count; k++)
        probes.push_back(probe{probe_source(k), (2ull << 60) | k, probe_start_ms + 1000 * int64_t(k)});
    std::vector<player_join> joins(join_count);
    flood_answers flood;

    const int64_t flood_start = now_ms();
    const int64_t server_cpu_before = cpu_ms(server.pid());
    const size_t log_lines_before = e2e::read_lines("orvane.log").size();
    flood_pace pace(flood_start);
    const auto all_done = [&] {
        const int64_t now = now_ms();
        const bool probes_done = std::all_of(probes.begin(), probes.end(), [&](const probe& p) {
            return p.answered_after_ms >= 0 || (p.asked_at >= 0 && now - p.asked_at > answered_within_ms);
        });
        const bool joins_done =
            std::all_of(joins.begin(), joins.end(), [](const player_join& j) { return j.took_ms != -2; });
        return probes_done && joins_done;
    };
    std::string line;
    while(!all_done() && now_ms() - flood_start < 180000)
    {
        pace.send_due(flooder);
        send_probes(flooder, probes, flood_start);
        take_answers(flooder, probes, flood);
        const int64_t t = now_ms() - flood_start;
        for(uint32_t j = 0; j < join_count; j++)
        {
            if(joins[j].pid < 0 && t >= join_start_ms + join_spacing_ms * int64_t(j))
                start_join(joins[j], join_source(j), port);
            read_join(joins[j]);
        }
        // Drains the server's output, and waits a millisecond.
        server.read_line(line, now_ms() + 1);
    }
    const int64_t flood_ms = now_ms() - flood_start;
    const int64_t server_cpu_ms = cpu_ms(server.pid()) - server_cpu_before;
    const size_t log_lines = e2e::read_lines("orvane.log").size() - log_lines_before;

    const uint32_t within_1s = answered_within(probes, 1000);
    const uint32_t within_3s = answered_within(probes, answered_within_ms);
    std::vector<long long> join_times;
    for(const player_join& j : joins)
        join_times.push_back(j.took_ms);
    std::sort(join_times.begin(), join_times.end());
    printf("flood: %" PRIu64 " requests from %u sources in %.1f s (%.0f/s), %" PRIu64 " answered\n", pace.sent,
           flood_sources, flood_ms / 1000.0, pace.sent * 1000.0 / flood_ms, flood.count);
    printf("fresh joiners answered: %u of %u within 1 s, %u within 3 s\n", within_1s, probe_count, within_3s);
    printf("players joined: %zu of %u, slowest %lld ms\n",
           size_t(std::count_if(join_times.begin(), join_times.end(), [](long long ms) { return ms >= 0; })),
           join_count, join_times.back());
    printf("server: %.1f%% of a core, %.0f log lines a minute during the flood\n", 100.0 * server_cpu_ms / flood_ms,
           log_lines * 60000.0 / flood_ms);
    printf("an answer is %u bytes for a request of %zu: %.1f times the payload, %.1f times with the IPv4 and UDP "
           "headers\n",
           flood.size, request_size, double(flood.size) / request_size, (flood.size + 28.0) / (request_size + 28.0));

    EXPECT_GE(pace.sent, uint64_t(flood_rate) * uint64_t(flood_ms) / 1000 * 95 / 100) << "the flood kept its rate";
    EXPECT_GE(within_3s, probes_needed);
    for(size_t j = 0; j < joins.size(); j++)
        EXPECT_GE(joins[j].took_ms, 0) << "player " << j << " joined";
    // Nobody was sent more than its own rate, nor everybody more than the
    // overall rate.
    const uint64_t seconds = uint64_t(flood_ms / 1000 + 1);
    uint32_t most = 0;
    for(const auto& [source, answers] : flood.by_source)
        most = std::max(most, answers);
    EXPECT_LE(most, orvane::request_rate_limit::host_burst + orvane::request_rate_limit::host_rate_per_second * seconds);
    EXPECT_LE(flood.count, orvane::request_rate_limit::total_burst +
                               uint64_t(orvane::request_rate_limit::total_rate_per_second) * seconds);

    server.send_signal(SIGTERM);
    EXPECT_EQ(server.wait_exit(now_ms() + e2e::patience_ms), 0) << "the server ran through the flood and stops";
}

} // namespace

// Load check: one echo_node host against one echo_node client process that
// opens many connections at once, each from its own endpoint on 127.0.0.1
// (so many players behind one address), and keeps calls of every guarantee
// flowing on all of them for a while.
//
//   load_check CONNECTIONS SECONDS PATH_TO_ECHO_NODE
//
// Passes when every connection is established, none times out or is
// dropped, and both ends' delivery checks hold. Prints the slowest handshake
// and the host's CPU use (user + system, from getrusage in the host process)
// over the time all connections were up.

#include "tests/e2e/child_process.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using e2e::child_process;
using e2e::field_of;
using e2e::now_ms;

namespace
{

// Calls of each guarantee per connection and second.
constexpr const char* calls_per_second = "10";
// Time for every connection to come up: the host answers the first 32
// challenges from one address at once and the rest on their first retry.
constexpr int connect_seconds = 10;

bool failed = false;

void check(bool condition, const char* what)
{
    if(!condition)
    {
        failed = true;
        printf("FAILED: %s\n", what);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 4 || atoi(argv[1]) <= 0 || atoi(argv[2]) < 0)
    {
        fprintf(stderr, "usage: load_check CONNECTIONS SECONDS PATH_TO_ECHO_NODE\n");
        return 2;
    }
    const std::string connections = argv[1];
    const std::string seconds = argv[2];
    const std::string node = argv[3];
    // The connects, then a minute for the closing exchange, on top of the
    // run.
    const std::string limit = std::to_string(connect_seconds + atoi(argv[2]) + 60);
    const int64_t deadline = now_ms() + (connect_seconds + atoi(argv[2]) + 70) * int64_t(1000);

    child_process host("host");
    child_process client("client");
    std::string line;
    check(host.start({node, "--role", "host", "--address", "127.0.0.1:0", "--connections", connections, "--limit",
                      limit}) &&
              host.wait_for("ready ", line, deadline),
          "the host reports its address");
    if(failed)
        return 1;
    const std::string where = line.substr(6);
    check(client.start({node, "--role", "client", "--address", where, "--connections", connections, "--seconds",
                        seconds, "--rate", calls_per_second, "--limit", limit}),
          "the client starts");
    check(client.wait_for("established ", line, deadline), "every connection is established");
    const long long slowest_handshake_ms = field_of(line, "slowest_handshake_ms");

    const std::vector<std::string> client_results = client.collect("result ", deadline);
    check(client.wait_exit(deadline) == 0, "the client exits with success");
    check(client_results.size() == 1 && client_results[0] == "result pass", "the client's checks pass");
    const std::vector<std::string> cpu = host.collect("host-cpu ", deadline);
    const int host_status = host.wait_exit(deadline);
    check(host_status == 0, "the host exits with success: no time-outs, every run complete");
    check(cpu.size() == 1, "the host reports its CPU use");
    if(cpu.size() == 1)
        printf("load: connections=%s seconds=%s slowest_handshake_ms=%lld host_wall_ms=%lld host_cpu_ms=%lld "
               "host_cpu_percent_of_one_core=%.1f\n",
               connections.c_str(), seconds.c_str(), slowest_handshake_ms, field_of(cpu[0], "wall_ms"),
               field_of(cpu[0], "cpu_ms"),
               atof(cpu[0].substr(cpu[0].find("percent_of_one_core=") + 20).c_str()));
    printf("load: %s\n", failed ? "FAILED" : "passed");
    return failed ? 1 : 0;
}

// End-to-end checks of the connection stack between separate processes on
// 127.0.0.1: runs echo_node as a host and as a client and judges what they
// report. One scenario per run, named on the command line:
//
//   echo_check handshake PATH_TO_ECHO_NODE   handshake time, clean echo run
//   echo_check loss      PATH_TO_ECHO_NODE   10% loss each way, 50 ms latency
//   echo_check silence   PATH_TO_ECHO_NODE   a stopped client times out
//   echo_check introduced PATH_TO_ECHO_NODE  echo run over a connection that
//                                            a third process introduced
//   echo_check late      PATH_TO_ECHO_NODE   a guaranteed echo arrives after
//                                            the host's closing answer, and
//                                            every disconnect is lost
//
// Exit status 0 when the scenario passed. Every wait is bounded; the driver
// synchronises only on the lines the nodes print.

#include "tests/e2e/child_process.h"

#include <signal.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using e2e::child_process;
using e2e::field_of;
using e2e::now_ms;

namespace
{

// A handshake that needed a single resend of any of its datagrams takes at
// least the 2500 ms retry interval; one that ran clean takes the puzzle time,
// which on a loaded machine under the sanitizers reaches well past 2 s.
constexpr long long max_handshake_ms = 2500;
// Silence to time-out: five pings more than 5 s apart, then one more check
// past 5 s, so more than 30 s after the last packet, which left the client
// at most one 50-ms packet period before it was stopped; each of the six
// checks may run up to 1.5 s late.
constexpr long long min_silence_ms = 29000;
constexpr long long max_silence_ms = 45000;

bool failed = false;

void check(bool condition, const char* what)
{
    if(!condition)
    {
        failed = true;
        printf("FAILED: %s\n", what);
    }
}

struct scenario
{
    std::vector<std::string> host_options;
    std::vector<std::string> client_options;
    int64_t limit_ms;
};

std::vector<std::string> node_command(const std::string& node, const std::vector<std::string>& options)
{
    std::vector<std::string> command{node};
    command.insert(command.end(), options.begin(), options.end());
    return command;
}

// Starts the host and reads the address it is listening on.
bool start_host(child_process& host, const std::string& node, const std::vector<std::string>& options,
                std::string& where, int64_t deadline)
{
    std::vector<std::string> command = node_command(node, {"--role", "host", "--address", "127.0.0.1:0"});
    command.insert(command.end(), options.begin(), options.end());
    std::string line;
    if(!host.start(command) || !host.wait_for("ready ", line, deadline))
        return false;
    where = line.substr(strlen("ready "));
    return true;
}

bool start_client(child_process& client, const std::string& node, const std::string& where,
                  const std::vector<std::string>& options)
{
    std::vector<std::string> command = node_command(node, {"--role", "client", "--address", where});
    command.insert(command.end(), options.begin(), options.end());
    return client.start(command);
}

// The end of a node's run: it must exit with success and report its checks
// passed exactly once.
void check_finish(child_process& node, int64_t deadline, const char* exits, const char* passes)
{
    const std::vector<std::string> results = node.collect("result ", deadline);
    check(node.wait_exit(deadline) == 0, exits);
    check(results.size() == 1 && results[0] == "result pass", passes);
}

// Host and client run to their ends; both must pass.
void run_echo(const std::string& node, const scenario& plan)
{
    const int64_t deadline = now_ms() + plan.limit_ms;
    child_process host("host");
    child_process client("client");
    std::string where;
    check(start_host(host, node, plan.host_options, where, deadline), "the host reports its address");
    if(failed)
        return;
    check(start_client(client, node, where, plan.client_options), "the client starts");
    std::string line;
    check(client.wait_for("established ", line, deadline), "the client's connection is established");
    const long long handshake_ms = field_of(line, "slowest_handshake_ms");
    printf("measured handshake_ms=%lld\n", handshake_ms);
    check(handshake_ms >= 0 && handshake_ms < max_handshake_ms, "the handshake completes without a resend");

    check_finish(client, deadline, "the client exits with success", "the client's checks pass");
    check_finish(host, deadline, "the host exits with success", "the host's checks pass");
}

// The client is stopped mid-stream; the host must time it out within the
// keep-alive window, and not before.
void run_silence(const std::string& node)
{
    const int64_t deadline = now_ms() + 90000;
    child_process host("host");
    child_process client("client");
    std::string where;
    check(start_host(host, node, {"--expect", "timeout", "--limit", "80"}, where, deadline),
          "the host reports its address");
    if(failed)
        return;
    check(start_client(client, node, where, {"--seconds", "600", "--limit", "85"}), "the client starts");
    std::string line;
    check(client.wait_for("echo-flowing", line, deadline), "calls make the round trip before the stop");
    if(failed)
        return;
    client.send_signal(SIGSTOP);
    const int64_t stopped_ms = now_ms();
    check(host.wait_for("timed-out ", line, stopped_ms + 60000), "the host times the silent client out");
    const long long after_stop_ms = now_ms() - stopped_ms;
    printf("measured stop_to_timeout_ms=%lld host_silence_ms=%lld\n", after_stop_ms, field_of(line, "silence_ms"));
    check(after_stop_ms >= min_silence_ms, "no time-out before five pings went unanswered");
    check(after_stop_ms <= max_silence_ms, "the time-out comes within the keep-alive window");
    check_finish(host, deadline, "the host exits with success", "the host's checks pass");
}

// Host and client each link to an introducer, which introduces them; the
// echo run goes over the introduced connection. The client is given no
// address of the host: only the introduction can bring them together.
void run_introduced(const std::string& node)
{
    const int64_t deadline = now_ms() + 45000;
    child_process introducer("introducer");
    child_process host("host");
    child_process client("client");
    std::string where;
    std::string line;
    check(introducer.start(node_command(node, {"--role", "introducer", "--address", "127.0.0.1:0", "--limit", "40"})) &&
              introducer.wait_for("ready ", line, deadline),
          "the introducer reports its address");
    if(failed)
        return;
    where = line.substr(strlen("ready "));
    check(host.start(node_command(node, {"--role", "host", "--via", where, "--limit", "40"})) &&
              host.wait_for("ready ", line, deadline),
          "the host starts");
    check(start_client(client, node, "127.0.0.1:1", {"--via", where, "--seconds", "3", "--limit", "40"}),
          "the client starts");
    check(introducer.wait_for("introduced ", line, deadline), "the introducer arranges the pair");
    check(client.wait_for("established ", line, deadline), "the introduced connection is established");
    const long long handshake_ms = field_of(line, "slowest_handshake_ms");
    printf("measured introduced_handshake_ms=%lld\n", handshake_ms);
    check(handshake_ms >= 0 && handshake_ms < max_handshake_ms, "the introduced handshake completes without a resend");
    for(child_process* side : {&client, &host, &introducer})
        check_finish(*side, deadline, "each process exits with success", "each process's checks pass");
}

int usage()
{
    fprintf(stderr, "usage: echo_check handshake|loss|silence|introduced|late PATH_TO_ECHO_NODE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 3)
        return usage();
    const std::string which = argv[1];
    const std::string node = argv[2];
    if(which == "handshake")
        run_echo(node, {{"--limit", "40", "--min-unguaranteed", "1"},
                        {"--seconds", "2", "--limit", "40", "--min-unguaranteed", "1"},
                        45000});
    else if(which == "loss")
        run_echo(node, {{"--latency", "50", "--limit", "60", "--min-unguaranteed", "0.7"},
                        {"--loss", "0.1", "--latency", "50", "--seconds", "12", "--limit", "60",
                         "--min-unguaranteed", "0.7"},
                        65000});
    else if(which == "silence")
        run_silence(node);
    else if(which == "introduced")
        run_introduced(node);
    else if(which == "late")
        // Orders the stack allows: guaranteed echoes are unordered, and a
        // disconnect is one datagram. Neither end may judge by them.
        run_echo(node, {{"--late-echo", "--limit", "40", "--min-unguaranteed", "1"},
                        {"--lose-disconnects", "--seconds", "2", "--limit", "40", "--min-unguaranteed", "1"},
                        45000});
    else
        return usage();
    printf("%s: %s\n", which.c_str(), failed ? "FAILED" : "passed");
    return failed ? 1 : 0;
}

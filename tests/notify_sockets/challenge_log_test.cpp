// The log of answered challenge requests under a flood: a few lines a
// minute whatever the rate, a summary of each minute that left answers out,
// and every answer on the trace channel for whoever switches it on.
#include "tests/notify_sockets/challenge_double.h"
#include "tests/notify_sockets/test_endpoints.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace orvane;
using challenge_double::drain;
using challenge_double::socket_double;
using challenge_double::spoofable_host;
using test_endpoints::fake_now;
using test_support::channel_messages;

namespace
{

const std::string request_line = "Received Connect Challenge Request from ";
const std::string answer_line = "Sending Challenge Response: ";
const std::string summary_end = " challenge requests answered in the last minute";

// The trace channel, on while this lives and off again after.
struct trace_channel_on
{
    static log_type_ref& channel()
    {
        static log_type_ref ref("notify_handshake");
        return ref;
    }
    trace_channel_on() { channel().type->enabled = true; }
    ~trace_channel_on() { channel().type->enabled = false; }
};

// The counts of the summary lines, in order.
std::vector<uint64_t> summaries(const channel_messages& lines)
{
    std::vector<uint64_t> counts;
    for(const std::string& line : lines.lines)
        if(line.size() > summary_end.size() &&
           line.compare(line.size() - summary_end.size(), summary_end.size(), summary_end) == 0)
            counts.push_back(strtoull(line.c_str(), nullptr, 10));
    return counts;
}

// 50 spoofed sources ask 2,000 times a second for two minutes, in ticks of
// 10 ms; a real client asks once in the second minute. Then five quiet
// seconds pass.
TEST(challenge_log, AFloodAddsAFewLinesAMinuteAndEveryAnswerCanBeTraced)
{
    ORVANE_LOG_ENABLE("notify_socket");
    const trace_channel_on trace_on;
    socket_double::installed double_socket;
    const int64_t start = 3000000;
    fake_now = start;
    ref_ptr<notify_socket> host = challenge_double::make_host();
    channel_messages log("notify_socket");
    channel_messages trace("notify_handshake");

    std::mt19937 generator(0xF100D);
    std::vector<address> flooders;
    for(int i = 0; i < 50; i++)
        flooders.push_back(spoofable_host(generator));
    const address client = spoofable_host(generator);
    uint64_t nonce = 0;
    for(int64_t ms = 0; ms < 120000; ms += 10)
    {
        fake_now = start + ms;
        for(int i = 0; i < 20; i++, nonce++)
            socket_double::push_challenge_request(flooders[nonce % flooders.size()], nonce);
        if(ms == 90000)
            socket_double::push_challenge_request(client, 1);
        drain(*host);
    }
    for(int64_t ms = 120000; ms <= 125000; ms += 10)
    {
        fake_now = start + ms;
        drain(*host);
    }

    // The first answers of each minute, both lines of each.
    const size_t burst = notify_socket::answer_log_burst;
    EXPECT_EQ(log.count_starting_with(request_line), 2 * burst);
    EXPECT_EQ(log.count_starting_with(answer_line), 2 * burst);
    // Each minute's summary counts all its answers, logged or not.
    const std::vector<uint64_t> counts = summaries(log);
    ASSERT_EQ(counts.size(), 2u) << "one summary a minute";
    EXPECT_EQ(counts[0] + counts[1], socket_double::answers_sent);
    EXPECT_GT(counts[0], burst);
    // Refusals have their own budget: about a line a second.
    const size_t refusal_lines = log.count_starting_with("dropped challenge request from ");
    EXPECT_LE(refusal_lines, datagram_drops::log_burst + 125);
    EXPECT_EQ(log.lines.size(), 4 * burst + counts.size() + refusal_lines) << "nothing else";
    printf("%zu lines in two minutes of flood, %u answers\n", log.lines.size(), socket_double::answers_sent);

    // The answers left out of the main channel are on the trace channel,
    // the real client's among them.
    EXPECT_EQ(trace.count_starting_with(request_line) + 2 * burst, socket_double::answers_sent);
    EXPECT_TRUE(trace.has(request_line + client.to_string().c_str()));
}

// Answers that stay within the budget are logged as they come, with no
// summary; with the trace channel off the rest go nowhere.
TEST(challenge_log, AFewAnswersAMinuteAreAllLoggedAndTheTraceIsOffByDefault)
{
    ORVANE_LOG_ENABLE("notify_socket");
    channel_messages log("notify_socket");
    test_support::log_lines all;
    socket_double::installed double_socket;
    const int64_t start = 3000000;
    fake_now = start;
    ref_ptr<notify_socket> host = challenge_double::make_host();
    std::mt19937 generator(0xA11);
    const uint32_t burst = notify_socket::answer_log_burst;
    for(uint32_t minute = 0; minute < 3; minute++)
    {
        for(uint32_t i = 0; i < burst + minute; i++)
        {
            fake_now = start + minute * 60000 + i * 1000;
            const address asking = spoofable_host(generator);
            socket_double::push_challenge_request(asking, i);
            drain(*host);
        }
    }
    fake_now = start + 3 * 60000 + 2000;
    drain(*host);
    EXPECT_EQ(socket_double::answers_sent, 3 * burst + 3);
    EXPECT_EQ(log.count_starting_with(request_line), 3 * burst);
    // Minute 0 logged every answer; minutes 1 and 2 left one and two out.
    EXPECT_EQ(summaries(log), (std::vector<uint64_t>{burst + 1, burst + 2}));
    EXPECT_FALSE(all.contains("notify_handshake"));
}

// 2,000 sources ask twice a second each, within their own rate but twice
// the overall one: the refusals name the overall rate, not the source's.
TEST(challenge_log, ARefusalForTheOverallRateSaysSo)
{
    ORVANE_LOG_ENABLE("notify_socket");
    channel_messages log("notify_socket");
    socket_double::installed double_socket;
    const int64_t start = 4000000;
    fake_now = start;
    ref_ptr<notify_socket> host = challenge_double::make_host();
    std::mt19937 generator(0x0CA9);
    std::vector<address> sources;
    for(int i = 0; i < 2000; i++)
        sources.push_back(spoofable_host(generator));
    uint64_t nonce = 0;
    for(int64_t ms = 0; ms < 5000; ms += 10)
    {
        fake_now = start + ms;
        for(int i = 0; i < 40; i++, nonce++)
            socket_double::push_challenge_request(sources[nonce % sources.size()], nonce);
        drain(*host);
    }
    const datagram_drops& drops = host->get_drops();
    EXPECT_EQ(drops.get_count(drop_reason::rate_limited), 0u);
    EXPECT_GT(drops.get_count(drop_reason::total_rate_limited), 5000u);
    const auto logged = [&](const std::string& reason) {
        return std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
            return line.rfind("dropped challenge request from ", 0) == 0 && line.find(reason) != std::string::npos;
        });
    };
    EXPECT_TRUE(logged(": over the answer rate of all sources together"));
    EXPECT_FALSE(logged(": over the source host's answer rate"));
}

} // namespace

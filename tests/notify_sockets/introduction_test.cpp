// Introductions and punching between endpoints on 127.0.0.1. Three real
// endpoints (introducer and two sides) for the whole path, and hand-driven
// peers that build and read the introduction datagrams from the layouts
// themselves, so the layouts and the checks are tested against an
// independent writer. Puzzles are solved at the real difficulty, so each
// test keeps its handshakes few. Time comes from a fake clock; the only
// waiting is for the puzzle worker, bounded by a deadline.
#include "notify_sockets/notify_socket.h"

#include "core/base_type_io.h"
#include "core/log.h"
#include "core/packet_stream.h"
#include "notify_sockets/address_io.h"
#include "tests/notify_sockets/test_endpoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace orvane;
using namespace test_endpoints;

namespace
{

// Joined by this file's overloads for the events it waits on.
using test_endpoints::pump_until;

bool pump_until(std::initializer_list<side*> sides, const side& watched, uint32_t kind, uint32_t index)
{
    return pump_until(sides, [&] { return watched.find(kind, index) != nullptr; });
}

// The index of one connection on each end.
struct connection_pair
{
    uint32_t at_client = 0;
    uint32_t at_host = 0;
};

// Connects client to host through the whole handshake.
connection_pair establish(side& client, side& host)
{
    connection_pair pair;
    pair.at_client = client.endpoint->connect(host.bound, nullptr, 0);
    EXPECT_TRUE(pump_until({&client, &host}, client, challenge_response_event, pair.at_client));
    client.endpoint->accept_connection_challenge(pair.at_client);
    const size_t seen = host.events.size();
    EXPECT_TRUE(pump_until({&client, &host}, [&] { return host.events.size() > seen; }));
    EXPECT_EQ(host.events.back().kind, uint32_t(connection_requested_event));
    pair.at_host = host.events.back().index;
    host.endpoint->accept_connection(pair.at_host);
    EXPECT_TRUE(pump_until({&client, &host}, client, connection_established_event, pair.at_client));
    host.pump();
    return pair;
}

// The introduction datagrams as a hand-driven peer writes and reads them.
bytes introduction_request(uint64_t nonce, uint32_t remote_index, uint8_t from_initiator)
{
    packet_stream stream(packet_stream::max_datagram_size);
    write(stream, uint8_t(6));
    write(stream, nonce);
    write(stream, remote_index);
    write(stream, from_initiator);
    return stream_bytes(stream);
}

struct introduction_fields
{
    uint64_t nonce = 0;
    uint32_t other_index = 0;
    address other;
    uint64_t initiator_nonce = 0;
    uint64_t host_nonce = 0;
};

bytes introduction(const introduction_fields& f)
{
    packet_stream stream(packet_stream::max_datagram_size);
    write(stream, uint8_t(7));
    write(stream, f.nonce);
    write(stream, f.other_index);
    write(stream, f.other);
    write(stream, f.initiator_nonce);
    write(stream, f.host_nonce);
    return stream_bytes(stream);
}

introduction_fields read_introduction(bytes datagram)
{
    bit_stream stream(datagram.data(), uint32_t(datagram.size()));
    introduction_fields f;
    uint8_t type = 0;
    read(stream, type);
    EXPECT_EQ(type, 7);
    f.nonce = read_u64(stream);
    read(stream, f.other_index);
    read(stream, f.other);
    f.initiator_nonce = read_u64(stream);
    f.host_nonce = read_u64(stream);
    return f;
}

// Punches and challenge requests share a layout: type, then two nonces.
bytes nonce_pair_datagram(uint8_t type, uint64_t initiator_nonce, uint64_t host_nonce)
{
    packet_stream stream(packet_stream::max_datagram_size);
    write(stream, type);
    write(stream, initiator_nonce);
    write(stream, host_nonce);
    return stream_bytes(stream);
}

// The hand-driven initiator, with the challenge exchange built from the
// layouts.
struct raw_peer : handshake_peer
{
    // What arrived, leaving out connection packets (keep-alive pings).
    std::vector<bytes> receive_unconnected()
    {
        std::vector<bytes> received;
        for(bytes& datagram : receive_all())
            if(!(datagram[0] & 0x80))
                received.push_back(datagram);
        return received;
    }

    // Asks host for a challenge (naming host_nonce) and takes the answer.
    bool challenge(side& host, uint64_t host_nonce)
    {
        send(host.bound, nonce_pair_datagram(0, initiator_nonce, host_nonce));
        host.pump();
        const std::vector<bytes> answers = receive_unconnected();
        if(answers.size() != 1 || answers[0][0] != 1)
            return false;
        bit_stream stream(const_cast<uint8_t*>(answers[0].data()), uint32_t(answers[0].size()));
        uint8_t type = 0;
        read(stream, type);
        if(read_u64(stream) != initiator_nonce)
            return false;
        read(stream, token);
        puzzle_nonce = read_u64(stream);
        read(stream, difficulty);
        ref_ptr<asymmetric_key> host_key = new asymmetric_key(stream);
        if(!host_key->is_valid())
            return false;
        secret = key->compute_shared_secret_key(host_key);
        return secret.is_valid();
    }

    // Connects to host as a live connection whose initiator nonce this peer
    // knows; returns the host's index for it.
    uint32_t connect_to(side& host)
    {
        EXPECT_TRUE(challenge(host, 0));
        send(host.bound, connect_request({}));
        host.pump();
        EXPECT_FALSE(host.events.empty());
        if(host.events.empty() || host.events.back().kind != connection_requested_event)
            return 0;
        const uint32_t index = host.events.back().index;
        host.endpoint->accept_connection(index);
        host.pump();
        receive_all(); // the accept
        return index;
    }
};

class introduction_test : public ::testing::Test
{
protected:
    // Real time, so that the puzzle nonce keeps its age rule.
    void SetUp() override { fake_now = orvane::time::get_current().get_milliseconds(); }

    // Moves the clock in 100 ms steps up to until_ms from now, pumping s.
    static void run_clock(side& s, int64_t until_ms)
    {
        const int64_t end = fake_now + until_ms;
        while(fake_now < end)
        {
            fake_now += 100;
            s.pump();
        }
    }
};

// A real side (a) whose connection to its introducer is held by a hand-driven
// peer, so that the test reads the side's requests and writes the
// introductions itself.
class introduced_side_test : public introduction_test
{
protected:
    void SetUp() override
    {
        introduction_test::SetUp();
        a = std::make_unique<side>(true);
        introducer_at_a = introducer.connect_to(*a);
        ASSERT_NE(introducer_at_a, 0u);
        a->events.clear();
    }

    introduction_fields introduction_for_a(uint32_t remote_index, const address& other) const
    {
        return {introducer.initiator_nonce, remote_index, other, 0x0123456789ABCDEFull, 0xFEDCBA9876543210ull};
    }

    raw_peer introducer;
    std::unique_ptr<side> a;
    uint32_t introducer_at_a = 0;
};

// ------------------------------------------------------------ three real endpoints

TEST_F(introduction_test, IntroductionEndsInAConnectionBetweenTheSides)
{
    side introducer(true), a(false), b(true);
    const connection_pair a_link = establish(a, introducer);
    const connection_pair b_link = establish(b, introducer);
    introducer.endpoint->add_introduction(a_link.at_host, b_link.at_host);

    const bytes connect_data = {'i', 'n', 't', 'r', 'o'};
    const uint32_t a_index = a.endpoint->connect_introduced(a_link.at_client, b_link.at_host,
                                                            uint32_t(connect_data.size()), connect_data.data());
    const uint32_t b_index = b.endpoint->accept_introduction(b_link.at_client, a_link.at_host);
    ASSERT_NE(a_index, 0u);
    ASSERT_NE(b_index, 0u);

    ASSERT_TRUE(pump_until({&introducer, &a, &b}, a, challenge_response_event, a_index));
    a.endpoint->accept_connection_challenge(a_index);
    ASSERT_TRUE(pump_until({&introducer, &a, &b}, b, connection_requested_event, b_index));
    EXPECT_EQ(b.find(connection_requested_event, b_index)->data, connect_data);
    b.endpoint->accept_connection(b_index);
    ASSERT_TRUE(pump_until({&introducer, &a, &b}, a, connection_established_event, a_index));

    EXPECT_EQ(a.kinds_of(a_index), std::vector<uint32_t>({challenge_response_event, connection_established_event}));
    EXPECT_EQ(b.kinds_of(b_index), std::vector<uint32_t>({connection_requested_event, connection_established_event}));
    const uint8_t payload[2] = {4, 2};
    ASSERT_TRUE(a.endpoint->send_to_connection(a_index, payload, 2, nullptr));
    ASSERT_TRUE(pump_until({&a, &b}, b, connection_packet_event, b_index));
    EXPECT_EQ(b.find(connection_packet_event, b_index)->data, bytes({4, 2}));
    EXPECT_TRUE(a.endpoint->send_to_connection(a_link.at_client, payload, 2, nullptr))
        << "the link to the introducer stays";
}

// The introducer against a hand-driven host side (b): it answers only a side
// that holds a live connection with the nonce it names, and only once both
// sides have asked; the introduction then lets b punch a.
TEST_F(introduction_test, IntroducerAnswersOnlyWhenBothSidesHaveAsked)
{
    side introducer(true), a(false);
    const connection_pair a_link = establish(a, introducer);
    raw_peer b, stranger;
    const uint32_t b_at_introducer = b.connect_to(introducer);
    ASSERT_NE(b_at_introducer, 0u);
    introducer.endpoint->add_introduction(a_link.at_host, b_at_introducer);

    struct row
    {
        const char* what;
        raw_peer* sender;
        bytes datagram;
    };
    const bytes good = introduction_request(b.initiator_nonce, a_link.at_host, 0);
    const row asked[] = {
        {"a stranger", &stranger, good},
        {"another nonce", &b, introduction_request(b.initiator_nonce + 1, a_link.at_host, 0)},
        {"another remote index", &b, introduction_request(b.initiator_nonce, a_link.at_host + 7, 0)},
        {"a role flag of 2", &b, introduction_request(b.initiator_nonce, a_link.at_host, 2)},
        {"a cut request", &b, bytes(good.begin(), good.end() - 1)},
        {"the host asking alone", &b, good},
    };
    for(const row& r : asked)
    {
        SCOPED_TRACE(r.what);
        r.sender->send(introducer.bound, r.datagram);
        introducer.pump();
        EXPECT_TRUE(b.receive_unconnected().empty());
        EXPECT_TRUE(stranger.receive_unconnected().empty());
    }

    const uint32_t a_index = a.endpoint->connect_introduced(a_link.at_client, b_at_introducer, 0, nullptr);
    introducer.pump();
    const std::vector<bytes> answers = b.receive_unconnected();
    ASSERT_EQ(answers.size(), 1u);
    ASSERT_EQ(answers[0].size(), 35u);
    const introduction_fields to_b = read_introduction(answers[0]);
    EXPECT_EQ(to_b.nonce, b.initiator_nonce);
    EXPECT_EQ(to_b.other_index, a_link.at_host);
    EXPECT_EQ(to_b.other, a.bound);

    // a got the same pair of nonces and punches b with them; b's punch moves
    // a on to its challenge request, sent to wherever the punch came from.
    a.pump();
    const bytes punch = nonce_pair_datagram(8, to_b.initiator_nonce, to_b.host_nonce);
    EXPECT_EQ(b.receive_unconnected(), std::vector<bytes>({punch}));
    b.send(a.bound, punch);
    a.pump();
    EXPECT_EQ(b.receive_unconnected(),
              std::vector<bytes>({nonce_pair_datagram(0, to_b.initiator_nonce, to_b.host_nonce)}));
    EXPECT_TRUE(a.kinds_of(a_index).empty());
}

TEST_F(introduction_test, IntroducerForgetsAPairAfterThirtySeconds)
{
    ORVANE_LOG_ENABLE("notify_socket");
    test_support::log_lines log;
    side introducer(true);
    introducer.endpoint->add_introduction(5, 6);
    run_clock(introducer, 30000);
    EXPECT_FALSE(log.contains("clearing introduction"));
    run_clock(introducer, 1600);
    EXPECT_TRUE(log.contains("clearing introduction from 5 to 6"));
}

// ------------------------------------------------------------ a side against a hand-driven introducer

TEST_F(introduced_side_test, RequestsNameTheIntroducerNonceAndRoleUntilTheyTimeOut)
{
    EXPECT_EQ(a->endpoint->connect_introduced(introducer_at_a + 100, 7, 0, nullptr), 0u);
    EXPECT_EQ(a->endpoint->accept_introduction(introducer_at_a + 100, 7), 0u);
    a->pump();
    EXPECT_TRUE(introducer.receive_unconnected().empty()) << "no live introducer, nothing sent";

    const int64_t start = fake_now;
    const uint32_t initiator = a->endpoint->connect_introduced(introducer_at_a, 7, 0, nullptr);
    const uint32_t host = a->endpoint->accept_introduction(introducer_at_a, 8);
    std::vector<bytes> requests = introducer.receive_unconnected();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0], introduction_request(introducer.initiator_nonce, 7, 1));
    EXPECT_EQ(requests[1], introduction_request(introducer.initiator_nonce, 8, 0));

    run_clock(*a, 21000);
    for(bytes& request : introducer.receive_unconnected())
        requests.push_back(request);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), introduction_request(introducer.initiator_nonce, 7, 1)),
              5);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), introduction_request(introducer.initiator_nonce, 8, 0)),
              5);
    for(uint32_t index : {initiator, host})
    {
        const event_copy* const timed_out = a->find(connection_timed_out_event, index);
        ASSERT_NE(timed_out, nullptr);
        EXPECT_GE(timed_out->when - start, 12500);
        EXPECT_LE(timed_out->when - start, 20000);
    }
}

TEST_F(introduced_side_test, IntroductionStartsPunchingUntilItTimesOut)
{
    const uint32_t index = a->endpoint->connect_introduced(introducer_at_a, 7, 0, nullptr);
    introducer.receive_all();
    raw_peer other, second_other, stranger;
    const introduction_fields good = introduction_for_a(7, other.bound);

    struct row
    {
        const char* what;
        raw_peer* sender;
        introduction_fields fields;
        uint32_t cut;
        drop_reason reason;
    };
    introduction_fields wrong_nonce = good, wrong_remote = good, port_zero = good;
    wrong_nonce.nonce++;
    wrong_remote.other_index = 8;
    port_zero.other.set_port(0);
    const row ignored[] = {
        {"from a stranger", &stranger, good, 0, drop_reason::no_connection},
        {"another nonce", &introducer, wrong_nonce, 0, drop_reason::wrong_nonces},
        {"for another remote index", &introducer, wrong_remote, 0, drop_reason::no_introduction},
        {"cut short", &introducer, good, 1, drop_reason::truncated},
        {"naming port 0", &introducer, port_zero, 0, drop_reason::unpunchable_address},
    };
    for(const row& r : ignored)
    {
        SCOPED_TRACE(r.what);
        const uint64_t before = a->endpoint->get_drops().get_count(r.reason);
        const bytes datagram = introduction(r.fields);
        r.sender->send(a->bound, bytes(datagram.begin(), datagram.end() - r.cut));
        a->pump();
        EXPECT_TRUE(other.receive_all().empty());
        EXPECT_EQ(a->endpoint->get_drops().get_count(r.reason), before + 1) << drop_reason_text(r.reason);
    }

    // Each ignored introduction left the record asking: this one is taken.
    const int64_t start = fake_now;
    introducer.send(a->bound, introduction(good));
    a->pump();
    const bytes punch = nonce_pair_datagram(8, good.initiator_nonce, good.host_nonce);
    EXPECT_EQ(other.receive_all(), std::vector<bytes>({punch}));

    // A second introduction while punching changes nothing.
    introducer.send(a->bound, introduction(introduction_for_a(7, second_other.bound)));
    a->pump();
    run_clock(*a, 30000);
    EXPECT_TRUE(second_other.receive_all().empty());
    EXPECT_EQ(other.receive_all(), std::vector<bytes>(6, punch));
    const event_copy* const timed_out = a->find(connection_timed_out_event, index);
    ASSERT_NE(timed_out, nullptr);
    EXPECT_GE(timed_out->when - start, 17500);
    EXPECT_LE(timed_out->when - start, 28000);
}

// The hand-driven peer (other) plays the introduced initiator against a as
// the introduced host.
TEST_F(introduced_side_test, IntroducedHostTakesTheInitiatorsHandshake)
{
    const uint32_t index = a->endpoint->accept_introduction(introducer_at_a, 7);
    raw_peer other;
    const introduction_fields fields = introduction_for_a(7, other.bound);
    introducer.send(a->bound, introduction(fields));
    a->pump();
    const bytes punch = nonce_pair_datagram(8, fields.initiator_nonce, fields.host_nonce);
    EXPECT_EQ(other.receive_all(), std::vector<bytes>({punch}));

    other.send(a->bound, punch);
    a->pump();
    EXPECT_TRUE(other.receive_all().empty()) << "the host does not answer punches";

    other.initiator_nonce = fields.initiator_nonce;
    ASSERT_TRUE(other.challenge(*a, fields.host_nonce));
    // Now it waits for the connect request: no more punches, and the request
    // is taken even though a no longer takes connections.
    a->endpoint->set_allows_connections(false);
    run_clock(*a, 3000);
    EXPECT_TRUE(other.receive_all().empty());
    other.send(a->bound, other.connect_request({'h', 'i'}));
    a->pump();
    const event_copy* const requested = a->find(connection_requested_event, index);
    ASSERT_NE(requested, nullptr);
    EXPECT_EQ(requested->data, bytes({'h', 'i'}));

    a->endpoint->accept_connection(index);
    a->pump();
    EXPECT_EQ(a->kinds_of(index), std::vector<uint32_t>({connection_requested_event, connection_established_event}));
    const std::vector<bytes> accept = other.receive_all();
    ASSERT_EQ(accept.size(), 1u);
    EXPECT_EQ(accept[0].size(), 42u);
}

TEST(punch_targets, AddressesNoSinglePeerOwnsAreRefused)
{
    struct row
    {
        uint32_t host;
        uint16_t port;
        bool punchable;
    };
    const row rows[] = {
        {0x00000000, 28000, false}, // host 0
        {0xFFFFFFFF, 28000, false}, // broadcast
        {0xE0000001, 28000, false}, // lowest multicast group
        {0xEFFFFFFA, 1900, false},  // highest multicast block
        {0x7F000001, 0, false},     // port 0
        {0x7F000001, 28000, true},
        {0x0A000007, 1, true},
        {0xDFFFFFFF, 65535, true},  // just below multicast
        {0xF0000001, 28000, true},  // just above multicast
    };
    for(const row& r : rows)
    {
        address candidate;
        candidate.set_host(r.host);
        candidate.set_port(r.port);
        EXPECT_EQ(is_punchable_address(candidate), r.punchable) << candidate.to_string().c_str();
    }
}

} // namespace

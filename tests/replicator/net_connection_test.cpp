/*
 * Tests net_connection with a recording_owner that stamps sequence numbers on data packets and
 * stores them, and with tagged_connection. Its 16-bit tag per packet lets each notify record be
 * traced to the received or dropped report it gets. The tests cover rate negotiation and the rate
 * block a packet carries, the receive-delay byte, paced sending with its 30-record window,
 * round-trip smoothing, the order of notifications, state texts and host-side defaults.
 * parse_payload reads a sent payload back in wire order: rate flag, optional rate block, 8-bit
 * delay, then the tag.
 */
#include "replicator/net_connection.h"

#include "core/bit_stream.h"
#include "core/packet_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orvane;

namespace
{

// The manager's side of a connection: a pass time the test sets, and a
// record of every data packet handed over for sending.
class recording_owner : public net_connection_owner
{
public:
    struct datagram
    {
        std::vector<uint8_t> bytes;
        uint32_t sequence;
    };

    // Tests move pass_time to control the time stamps the connection puts on sends and
    // acknowledgements.
    orvane::time get_process_start_time() const override { return pass_time; }

    // Sequences start at next_sequence + 1, so a fresh owner numbers packets 1, 2, 3, which is
    // what the tests pass to on_packet_notify. A dead link refuses the send and stamps no
    // sequence.
    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        if(!link_alive)
            return false;
        *sequence = ++next_sequence;
        sent.push_back({std::vector<uint8_t>(bytes, bytes + size), *sequence});
        return true;
    }

    // Counts the call and marks the connection disconnected, so tests can check both.
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>&) override
    {
        disconnects++;
        connection->set_connection_state(connection_disconnected);
    }

    orvane::time pass_time = orvane::time(1000);
    bool link_alive = true;
    // Set near the top of the range in one test, so that sequences cross the 32-bit wrap.
    uint32_t next_sequence = 0;
    std::vector<datagram> sent;
    int disconnects = 0;
};

// A record of the derived class: which of its packets it was.
struct tagged_notify : packet_notify
{
    int tag = 0;
};

// A connection class above the base: always has data, writes a 16-bit tag
// per packet into its own records, and logs what it hears of them.
class tagged_connection : public net_connection
{
public:
    // With no log, note records nothing; the base is built with true, making this end the
    // initiator.
    explicit tagged_connection(std::vector<std::string>* log = nullptr) : net_connection(true), _log(log) {}

    // With has_data false the connection reports nothing to send, and even a forced check writes
    // no data packet.
    bool is_data_to_transmit() override { return has_data; }
    packet_notify* alloc_notify() override { return new tagged_notify(); }
    // Tags run 1, 2, 3 in write order, matching the sequences the owner stamps, so "dropped 2"
    // refers to the second packet sent.
    void write_packet(bit_stream& stream, packet_notify* record) override
    {
        auto* own = static_cast<tagged_notify*>(record);
        own->tag = ++_next_tag;
        stream.write_integer(uint32_t(own->tag), 16);
    }
    void read_packet(bit_stream& stream) override
    {
        // Captured during the read, to check that the stream names the receiving connection then
        // and no connection after on_packet returns.
        read_connection = stream.get_connection();
        read_tags.push_back(int(stream.read_integer(16)));
    }
    void packet_received(packet_notify* record) override { note("recvd", record); }
    void packet_dropped(packet_notify* record) override { note("dropped", record); }

    bool has_data = true;
    std::vector<int> read_tags;
    codec_connection* read_connection = nullptr;

private:
    void note(const char* what, packet_notify* record)
    {
        if(_log)
            _log->push_back(std::string(what) + " " + std::to_string(static_cast<tagged_notify*>(record)->tag));
    }

    std::vector<std::string>* _log;
    int _next_tag = 0;
};

// One connection of the class above, registered with a recording owner.
struct connection_fixture
{
    // The first argument the owner receives in send_to_connection goes unused, so the 7 given here
    // does not affect what is recorded.
    connection_fixture()
        : owner(new recording_owner()), connection(new tagged_connection(&log))
    {
        connection->set_interface(owner);
        connection->set_notify_connection(7);
    }

    // Sends one packet now, whatever the rate says.
    void force_send() { connection->check_packet_send(true, owner->pass_time); }

    const std::vector<uint8_t>& last_sent() const { return owner->sent.back().bytes; }

    std::vector<std::string> log;
    ref_ptr<recording_owner> owner;
    ref_ptr<tagged_connection> connection;
};

// The leading fields of a data packet's payload, read back in wire order.
struct payload_fields
{
    bool rate_changed;
    connection_rate rate;
    uint32_t delay;
    uint32_t tag;
};

// Works on a copy because bit_stream is given a writable pointer. Periods are sent as value − 1 in
// 11 bits and read back with + 1, so 50 goes as 49 and the range is 1 to 2048. A payload too short
// for these fields fails the EXPECT on the error flag.
payload_fields parse_payload(const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> copy = bytes;
    bit_stream stream(copy.data(), uint32_t(copy.size()));
    payload_fields fields{};
    fields.rate_changed = stream.read_bool();
    if(fields.rate_changed)
    {
        fields.rate.max_recv_bandwidth = stream.read_integer(16);
        fields.rate.max_send_bandwidth = stream.read_integer(16);
        fields.rate.min_packet_recv_period = stream.read_integer(11) + 1;
        fields.rate.min_packet_send_period = stream.read_integer(11) + 1;
    }
    fields.delay = stream.read_integer(8);
    fields.tag = stream.read_integer(16);
    EXPECT_FALSE(stream.was_error_detected());
    return fields;
}

// The parameters are in send/receive order, not in the order the rate block writes them.
connection_rate make_rate(uint32_t send_period, uint32_t recv_period, uint32_t send_bandwidth,
                          uint32_t recv_bandwidth)
{
    connection_rate rate;
    rate.min_packet_send_period = send_period;
    rate.min_packet_recv_period = recv_period;
    rate.max_send_bandwidth = send_bandwidth;
    rate.max_recv_bandwidth = recv_bandwidth;
    return rate;
}

TEST(net_connection_rate, negotiation_table)
{
    const connection_rate defaults;
    const connection_rate game = make_rate(50, 50, 2000, 2000);
    struct row
    {
        const char* name;
        connection_rate local;
        connection_rate remote;
        uint32_t size;
        uint32_t period;
    };
    // The rows fit period = larger of local send and remote receive period, and size = smaller of
    // local send and remote receive bandwidth × period / 1000, held between 64 and 1536. For
    // example, 2500 × 2047 / 1000 = 5117 is cut to 1536, 1 × 1 / 1000 = 0 is raised to 64, and
    // game here against defaults gives 2000 × 200 / 1000 = 400.
    const row rows[] = {
        {"defaults both sides", defaults, defaults, 500, 200},
        {"game rate both sides", game, game, 100, 50},
        {"game rate here, peer still on defaults", game, defaults, 400, 200},
        {"peer allows 65535 every 2047 ms: capped", defaults, make_rate(200, 2047, 2500, 65535), 1536, 2047},
        {"peer reads 2048 ms from the wire", defaults, make_rate(200, 2048, 2500, 2500), 1536, 2048},
        {"peer announces bandwidth 0: smallest packet", defaults, make_rate(200, 200, 2500, 0), 64, 200},
        {"local send bandwidth smaller", make_rate(100, 100, 1000, 2500), defaults, 200, 200},
        {"one byte per second", make_rate(1, 1, 1, 1), make_rate(1, 1, 1, 1), 64, 1},
    };
    for(const row& r : rows)
    {
        const negotiated_rate result = compute_negotiated_rate(r.local, r.remote);
        EXPECT_EQ(result.packet_send_size, r.size) << r.name;
        EXPECT_EQ(result.packet_send_period, r.period) << r.name;
    }
}

TEST(net_connection_rate, a_fresh_connection_starts_at_the_defaults)
{
    const ref_ptr<net_connection> connection(new net_connection(true));
    EXPECT_EQ(connection->get_packet_send_size(), 500u);
    EXPECT_EQ(connection->get_packet_send_period(), 200u);
    EXPECT_EQ(connection->get_connection_state(), uint32_t(connection_start));
    EXPECT_TRUE(connection->is_connection_initiator());
    EXPECT_FALSE(connection->is_connection_host());
}

TEST(net_connection_rate, the_fixed_rate_reaches_the_peer_in_the_next_packet)
{
    connection_fixture sender;
    connection_fixture receiver;
    sender.connection->set_fixed_rate_parameters(50, 50, 2000, 2000);
    receiver.connection->set_fixed_rate_parameters(50, 50, 2000, 2000);
    // Each side alone: its own bandwidth, but the period the peer's defaults allow.
    EXPECT_EQ(sender.connection->get_packet_send_period(), 200u);
    EXPECT_EQ(sender.connection->get_packet_send_size(), 400u);

    sender.force_send();
    const payload_fields fields = parse_payload(sender.last_sent());
    ASSERT_TRUE(fields.rate_changed);
    EXPECT_EQ(fields.rate.max_recv_bandwidth, 2000u);
    EXPECT_EQ(fields.rate.max_send_bandwidth, 2000u);
    EXPECT_EQ(fields.rate.min_packet_recv_period, 50u);
    EXPECT_EQ(fields.rate.min_packet_send_period, 50u);

    std::vector<uint8_t> bytes = sender.last_sent();
    bit_stream stream(bytes.data(), uint32_t(bytes.size()));
    receiver.connection->on_packet(1, stream);
    // Once the peer's rate block is read, both sides run at 50 ms and 2000 × 50 / 1000 = 100
    // bytes.
    EXPECT_EQ(receiver.connection->get_packet_send_period(), 50u);
    EXPECT_EQ(receiver.connection->get_packet_send_size(), 100u);
    EXPECT_EQ(receiver.connection->read_tags, std::vector<int>{1});
    EXPECT_EQ(receiver.connection->read_connection, receiver.connection.get_pointer());
    EXPECT_EQ(stream.get_connection(), nullptr);
}

TEST(net_connection_rate, malformed_payloads_are_ignored_whole)
{
    struct row
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each payload is too short for the fields it starts. A cut-short read must leave the rate
    // unchanged and pass nothing to read_packet.
    const row rows[] = {
        {"empty payload", {}},
        {"rate block cut short", {0xFF, 0xFF}},
        {"no receive delay after a bare rate bit", {0x00}},
    };
    for(const row& r : rows)
    {
        connection_fixture receiver;
        std::vector<uint8_t> bytes = r.bytes;
        bit_stream stream(bytes.data(), uint32_t(bytes.size()));
        receiver.connection->on_packet(1, stream);
        EXPECT_TRUE(receiver.connection->read_tags.empty()) << r.name;
        EXPECT_EQ(receiver.connection->get_packet_send_size(), 500u) << r.name;
        EXPECT_EQ(receiver.connection->get_remote_rate().max_recv_bandwidth, 2500u) << r.name;
    }
}

TEST(net_connection_rate, rate_written_once_and_again_only_after_the_packet_carrying_it_was_lost)
{
    struct row
    {
        const char* name;
        std::vector<bool> fates; // of packets 1 and 2
        bool third_carries_rate;
    };
    // Only packet 1 carries the rate; it is written again only if packet 1 itself is reported
    // lost, whatever happens to later packets.
    const row rows[] = {
        {"both delivered", {true, true}, false},
        {"the one with the rate lost", {false, true}, true},
        {"a later one lost", {true, false}, false},
        {"both lost", {false, false}, true},
    };
    for(const row& r : rows)
    {
        connection_fixture fixture;
        fixture.force_send();
        fixture.force_send();
        EXPECT_TRUE(parse_payload(fixture.owner->sent[0].bytes).rate_changed) << r.name;
        EXPECT_FALSE(parse_payload(fixture.owner->sent[1].bytes).rate_changed) << r.name;
        fixture.connection->on_packet_notify(1, r.fates[0]);
        fixture.connection->on_packet_notify(2, r.fates[1]);
        fixture.force_send();
        EXPECT_EQ(parse_payload(fixture.last_sent()).rate_changed, r.third_carries_rate) << r.name;
    }
}

TEST(net_connection_rate, receive_delay_byte)
{
    struct row
    {
        int64_t last_receive;
        int64_t now;
        uint32_t value;
    };
    // The rows fit value = elapsed ms >> 3, capped at 255, with 0 for a clock that went back and
    // 255 while the last receive time is 0. So 7 ms gives 0, 8 ms gives 1, and 2047 >> 3 = 255.
    const row rows[] = {
        {0, 123456, 255},      // never heard from the peer
        {5000, 5000, 0},
        {5000, 5007, 0},
        {5000, 5008, 1},
        {5000, 7047, 255},
        {5000, 60000, 255},    // capped at 2047 ms
        {5000, 4000, 0},       // clock went back
    };
    for(const row& r : rows)
        EXPECT_EQ(receive_delay::encode(orvane::time(r.last_receive), orvane::time(r.now)), r.value)
            << r.last_receive << " " << r.now;
    // Decoding gives value × 8 + 4, the middle of its 8-ms step: 0 gives 4 and 255 gives 2044.
    EXPECT_EQ(receive_delay::decode(0), 4u);
    EXPECT_EQ(receive_delay::decode(255), 2044u);
}

TEST(net_connection_rate, packets_report_how_long_the_peer_was_silent)
{
    connection_fixture fixture;
    fixture.force_send();
    // Nothing received yet, so the first packet reports the top value, 255.
    EXPECT_EQ(parse_payload(fixture.last_sent()).delay, 255u);

    // The peer's packet is read at pass time 1000; this side sends at 1100.
    std::vector<uint8_t> incoming = {0x00, 0x00, 0x00, 0x00};
    bit_stream stream(incoming.data(), uint32_t(incoming.size()));
    fixture.connection->on_packet(1, stream);
    EXPECT_EQ(fixture.connection->get_peer_receive_delay().get_milliseconds(), 4);
    fixture.owner->pass_time = orvane::time(1100);
    fixture.connection->check_packet_send(true, orvane::time(1100));
    // Received at 1000 and sent at 1100: 100 ms, encoded as 100 >> 3 = 12.
    EXPECT_EQ(parse_payload(fixture.last_sent()).delay, 100u >> 3);
}

// ---- send credit -------------------------------------------------------------

// Runs a connection at period_ms with 10-ms ticks from start to end, the peer
// acknowledging every packet at once. Returns the send times.
std::vector<int64_t> run_ticks(connection_fixture& fixture, int64_t start, int64_t end, bool acknowledge)
{
    // A tick counts as a send only when the owner's list grew. pass_time follows the tick, so
    // acknowledgements time samples at the tick they arrive on.
    std::vector<int64_t> sends;
    for(int64_t now = start; now < end; now += 10)
    {
        const size_t before = fixture.owner->sent.size();
        fixture.owner->pass_time = orvane::time(now);
        fixture.connection->check_packet_send(false, orvane::time(now));
        if(fixture.owner->sent.size() == before)
            continue;
        sends.push_back(now);
        if(acknowledge)
            fixture.connection->on_packet_notify(fixture.owner->sent.back().sequence, true);
    }
    return sends;
}

TEST(net_connection_credit, average_interval_keeps_to_a_period_the_ticks_do_not_divide)
{
    connection_fixture fixture;
    fixture.connection->set_fixed_rate_parameters(35, 35, 2000, 2000);
    connection_fixture peer;
    peer.connection->set_fixed_rate_parameters(35, 35, 2000, 2000);
    peer.force_send();
    std::vector<uint8_t> bytes = peer.last_sent();
    bit_stream stream(bytes.data(), uint32_t(bytes.size()));
    fixture.connection->on_packet(1, stream);
    ASSERT_EQ(fixture.connection->get_packet_send_period(), 35u);

    // Let the start-up burst pass, then count over 7 s: 200 sends at 35 ms,
    // where sending on the first tick past each period would give 175.
    run_ticks(fixture, 100000, 102000, true);
    const std::vector<int64_t> sends = run_ticks(fixture, 102000, 109000, true);
    EXPECT_NEAR(double(sends.size()), 200.0, 1.0);
    for(size_t i = 1; i < sends.size(); i++)
        EXPECT_LE(sends[i] - sends[i - 1], 40) << "no gap longer than the tick after the period";
}

TEST(net_connection_credit, a_stall_gives_a_bounded_burst)
{
    struct row
    {
        uint32_t period;
        bool acknowledge;
        size_t burst; // packets on consecutive ticks after the stall
    };
    // The burst sizes fit ⌊1000 / (period − 10)⌋ + 1: 200 gives 5 + 1 = 6, 50 gives 25 + 1 = 26,
    // and 35 gives 40 + 1 = 41.
    const row rows[] = {
        {200, true, 6},   // 1000 ms of credit, 190 ms used up per 10-ms tick
        {50, true, 26},   // 40 ms per tick
        {35, false, 30},  // would be 41, but the window holds 30 records
    };
    for(const row& r : rows)
    {
        connection_fixture fixture;
        fixture.connection->set_fixed_rate_parameters(r.period, r.period, 2000, 2000);
        connection_fixture peer;
        peer.connection->set_fixed_rate_parameters(r.period, r.period, 2000, 2000);
        peer.force_send();
        std::vector<uint8_t> bytes = peer.last_sent();
        bit_stream stream(bytes.data(), uint32_t(bytes.size()));
        fixture.connection->on_packet(1, stream);

        // Steady running, then 5 s with no tick at all.
        run_ticks(fixture, 100000, 103000, true);
        // The ticks resume 5 s after the steady run ended, at 108000.
        const std::vector<int64_t> sends = run_ticks(fixture, 108000, 109000, r.acknowledge);
        ASSERT_GE(sends.size(), r.burst) << r.period;
        for(size_t i = 0; i < r.burst; i++)
            EXPECT_EQ(sends[i], 108000 + int64_t(i) * 10) << r.period << " packet " << i;
        if(sends.size() > r.burst)
        {
            // After the burst the next send must skip at least one tick, showing the credit has
            // run out.
            EXPECT_GT(sends[r.burst], 108000 + int64_t(r.burst) * 10) << r.period;
        }
        if(!r.acknowledge)
        {
            EXPECT_EQ(sends.size(), r.burst) << "nothing more while the window is full";
        }
    }
}

TEST(net_connection_credit, first_send_and_quiet_connections)
{
    connection_fixture fixture;
    // The very first check has the whole capped credit: a burst as after a stall.
    const std::vector<int64_t> sends = run_ticks(fixture, 50000, 50100, true);
    // With the default 200-ms period this gives the same 6 sends in 100 ms as the 200-ms stall
    // row.
    EXPECT_EQ(sends.size(), 6u);

    connection_fixture quiet;
    quiet.connection->has_data = false;
    run_ticks(quiet, 50000, 51000, true);
    quiet.force_send();
    // Forced or not, a connection with no data sends nothing, even after a second of ticks.
    EXPECT_TRUE(quiet.owner->sent.empty()) << "nothing to say, no data packet";
}

TEST(net_connection_credit, a_full_window_stops_writing)
{
    connection_fixture fixture;
    // Nothing is acknowledged, so only 30 records fit; the other 10 forced sends write nothing.
    for(int i = 0; i < 40; i++)
        fixture.force_send();
    EXPECT_EQ(fixture.owner->sent.size(), 30u);
    EXPECT_TRUE(fixture.connection->window_full());

    // Acknowledging sequence 1 frees one slot, so of the two forced sends below only the first
    // goes out, giving 31.
    fixture.connection->on_packet_notify(1, true);
    EXPECT_FALSE(fixture.connection->window_full());
    fixture.force_send();
    fixture.force_send();
    EXPECT_EQ(fixture.owner->sent.size(), 31u);
}

TEST(net_connection_credit, window_counts_across_the_sequence_wrap)
{
    connection_fixture fixture;
    // Sequences run from 0xFFFFFFF1 across the wrap; 0xFFFFFFF0 + 30 wraps to 14 in 32 bits, and
    // the window still counts 30 outstanding.
    fixture.owner->next_sequence = 0xFFFFFFF0u;
    for(int i = 0; i < 40; i++)
        fixture.force_send();
    EXPECT_EQ(fixture.owner->sent.size(), 30u);
    EXPECT_EQ(fixture.owner->sent.back().sequence, 0xFFFFFFF0u + 30u);
}

// ---- round-trip time ----------------------------------------------------------------

TEST(net_connection_round_trip, smoothing_and_floor)
{
    connection_fixture fixture;
    // Sent at pass time 1000, acknowledged at 1100: a 100-ms sample.
    fixture.force_send();
    fixture.owner->pass_time = orvane::time(1100);
    fixture.connection->on_packet_notify(1, true);
    // One 100-ms sample moves the average from 0 to 10, and the one-way time is half the round
    // trip.
    EXPECT_FLOAT_EQ(fixture.connection->get_round_trip_time(), 10.0f);
    EXPECT_FLOAT_EQ(fixture.connection->get_one_way_time(), 5.0f);
    EXPECT_EQ(fixture.connection->get_last_acked_send_time().get_milliseconds(), 1000);

    // A lost packet takes no sample.
    fixture.force_send();
    fixture.connection->on_packet_notify(2, false);
    EXPECT_FLOAT_EQ(fixture.connection->get_round_trip_time(), 10.0f);

    // The peer says it held our packet 2044 ms: the sample is far below 0,
    // and the average stops at 0.
    std::vector<uint8_t> incoming = {0xFE, 0x01};
    bit_stream stream(incoming.data(), uint32_t(incoming.size()));
    fixture.connection->on_packet(1, stream);
    ASSERT_EQ(fixture.connection->get_peer_receive_delay().get_milliseconds(), 2044);
    fixture.force_send();
    fixture.owner->pass_time = orvane::time(1200);
    fixture.connection->on_packet_notify(3, true);
    EXPECT_EQ(fixture.connection->get_round_trip_time(), 0.0f);
}

TEST(net_connection_round_trip, a_packet_sent_at_time_zero_takes_no_sample)
{
    connection_fixture fixture;
    // A send stamped at time 0 gives no round-trip sample when acknowledged, whatever the time
    // then.
    fixture.owner->pass_time = orvane::time(0);
    fixture.force_send();
    fixture.owner->pass_time = orvane::time(500);
    fixture.connection->on_packet_notify(1, true);
    EXPECT_EQ(fixture.connection->get_round_trip_time(), 0.0f);
}

// ---- notifications -----------------------------------------------------------

TEST(net_connection_notify, derived_records_hear_their_fate_in_order)
{
    connection_fixture fixture;
    for(int i = 0; i < 5; i++)
        fixture.force_send();
    // The current write record is the one last written, tag 5; once all five are notified there is
    // none.
    EXPECT_EQ(static_cast<tagged_notify*>(fixture.connection->get_current_write_packet_notify())->tag, 5);
    const bool fates[] = {true, false, false, true, true};
    for(uint32_t i = 0; i < 5; i++)
        fixture.connection->on_packet_notify(i + 1, fates[i]);
    const std::vector<std::string> expected = {"recvd 1", "dropped 2", "dropped 3", "recvd 4", "recvd 5"};
    // Each record hears its fate in sequence order, through packet_received or packet_dropped on
    // the derived class.
    EXPECT_EQ(fixture.log, expected);
    EXPECT_EQ(fixture.connection->get_current_write_packet_notify(), nullptr);
}

TEST(net_connection_notify, a_notify_with_nothing_outstanding_is_ignored)
{
    connection_fixture fixture;
    // Notifies with nothing outstanding call no hook and take no round-trip sample.
    fixture.connection->on_packet_notify(1, true);
    fixture.connection->on_packet_notify(2, false);
    EXPECT_TRUE(fixture.log.empty());
    EXPECT_EQ(fixture.connection->get_round_trip_time(), 0.0f);
}

TEST(net_connection_notify, releasing_the_connection_reports_outstanding_records_as_dropped)
{
    std::vector<std::string> log;
    {
        const ref_ptr<recording_owner> owner(new recording_owner());
        // The owner is declared first, so it is still alive when the connection is released inside
        // the scope.
        ref_ptr<tagged_connection> connection(new tagged_connection(&log));
        connection->set_interface(owner);
        for(int i = 0; i < 3; i++)
            connection->check_packet_send(true, orvane::time(1000));
        connection->on_packet_notify(1, true);
        // Releasing the last reference reports every record still outstanding as dropped, in send
        // order, after the one already acknowledged.
        connection = nullptr;
    }
    const std::vector<std::string> expected = {"recvd 1", "dropped 2", "dropped 3"};
    EXPECT_EQ(log, expected);
}

TEST(net_connection_notify, clear_all_reports_every_record)
{
    connection_fixture fixture;
    for(int i = 0; i < 3; i++)
        fixture.force_send();
    // Every record is reported dropped in order and the window is emptied.
    fixture.connection->_clear_all_packet_notifies();
    const std::vector<std::string> expected = {"dropped 1", "dropped 2", "dropped 3"};
    EXPECT_EQ(fixture.log, expected);
    EXPECT_FALSE(fixture.connection->window_full());
}

TEST(net_connection_notify, a_send_the_endpoint_cannot_make_is_dropped_and_ends_the_connection)
{
    connection_fixture fixture;
    fixture.force_send();
    fixture.owner->link_alive = false;
    // The refused send's record is dropped at once and the owner disconnects the connection.
    fixture.force_send();
    EXPECT_EQ(fixture.owner->disconnects, 1);
    EXPECT_EQ(fixture.connection->get_connection_state(), uint32_t(connection_disconnected));
    EXPECT_EQ(fixture.log, std::vector<std::string>{"dropped 2"});
    // The packet that did go out is still reported normally.
    fixture.connection->on_packet_notify(1, true);
    const std::vector<std::string> expected = {"dropped 2", "recvd 1"};
    EXPECT_EQ(fixture.log, expected);
}

TEST(net_connection_notify, a_connection_without_a_manager_sends_nothing)
{
    const ref_ptr<tagged_connection> connection(new tagged_connection());
    // Without an owner nothing is written, no record is left current, and disconnect leaves the
    // state at start.
    connection->check_packet_send(true, orvane::time(1000));
    EXPECT_EQ(connection->get_current_write_packet_notify(), nullptr);
    ref_ptr<byte_buffer> reason;
    connection->disconnect(reason);
    EXPECT_EQ(connection->get_connection_state(), uint32_t(connection_start));
}

// ---- states and defaults -------------------------------------------------------

TEST(net_connection_state, texts)
{
    const char* const expected[] = {
        "Start",        "Awaiting Challenge Response", "Requesting Connection",
        "Reqeusting Introduction", "Accepted", "Established",
        "Rejected",     "Timed Out",                   "Disconnected",
    };
    // States 0 to 8 each have a text; any larger value, up to 0xFFFFFFFF, gives "Unknown".
    for(uint32_t state = 0; state < 9; state++)
        EXPECT_STREQ(net_connection::get_connection_state_c_str(state), expected[state]);
    EXPECT_STREQ(net_connection::get_connection_state_c_str(9), "Unknown");
    EXPECT_STREQ(net_connection::get_connection_state_c_str(0xFFFFFFFF), "Unknown");

    const ref_ptr<net_connection> connection(new net_connection(false));
    connection->set_connection_state(connection_established);
    EXPECT_STREQ(connection->get_connection_state_c_str(), "Established");
}

TEST(net_connection_state, host_side_defaults)
{
    // Built with no argument the connection is the host. The default read_connect_request reads
    // and writes no bits, keeps the remote address and accepts.
    const ref_ptr<net_connection> connection(new net_connection());
    EXPECT_TRUE(connection->is_connection_host());
    uint8_t bytes[4] = {};
    bit_stream request(bytes, sizeof bytes);
    bit_stream response(bytes, sizeof bytes);
    address remote;
    ASSERT_TRUE(remote.set("127.0.0.1:4000", false, 0));
    EXPECT_TRUE(connection->read_connect_request(remote, request, response));
    EXPECT_TRUE(connection->get_remote_address() == remote);
    EXPECT_EQ(request.get_bit_position(), 0u);
    EXPECT_EQ(response.get_bit_position(), 0u);
    EXPECT_EQ(connection->get_type_record(), get_global_type_record<net_connection>());

    float loss = 1;
    uint32_t latency = 1;
    connection->get_simulated_net_params(loss, latency);
    EXPECT_EQ(loss, 0.0f);
    EXPECT_EQ(latency, 0u);
    // Simulated loss and latency start at 0 and read back exactly as set.
    connection->set_simulated_net_params(0.25f, 80);
    connection->get_simulated_net_params(loss, latency);
    EXPECT_EQ(loss, 0.25f);
    EXPECT_EQ(latency, 80u);

    EXPECT_FALSE(connection->has_string_table());
    // The string table is created only on request and points back to its connection.
    connection->use_indexed_strings();
    EXPECT_TRUE(connection->has_string_table());
    EXPECT_EQ(connection->get_string_table()->get_connection(), connection.get_pointer());
}

TEST(net_connection_state_death_test, rates_that_do_not_fit_the_rate_block)
{
    const ref_ptr<net_connection> connection(new net_connection(true));
    // A period of 0 or 2048 and a bandwidth of 65536 each stop the program with an assertion
    // message containing is_writable.
    EXPECT_DEATH(connection->set_fixed_rate_parameters(0, 200, 2500, 2500), "is_writable");
    EXPECT_DEATH(connection->set_fixed_rate_parameters(200, 2048, 2500, 2500), "is_writable");
    EXPECT_DEATH(connection->set_fixed_rate_parameters(200, 200, 65536, 2500), "is_writable");
}

} // namespace

namespace
{
// Writes bytes until the layers' own stop rule says the packet is full.
class filling_connection : public tagged_connection
{
public:
    void write_packet(bit_stream& stream, packet_notify* record) override
    {
        // Stops at the limits the layers above use, a full stream or less than min_remaining_bits
        // left, so the packet size shows how much room those limits leave.
        while(!stream.is_full() && stream.get_bit_space_available() >= min_remaining_bits)
            stream.write_integer(0xA5, 8);
    }
};
} // namespace

TEST(net_connection_rate, a_full_packet_leaves_room_for_the_sequenced_header)
{
    const ref_ptr<recording_owner> owner(new recording_owner());
    const ref_ptr<filling_connection> sender(new filling_connection());
    sender->set_interface(owner.get_pointer());
    sender->set_notify_connection(7);
    connection_fixture receiver;
    // The fastest rate both ways negotiates the largest packet.
    sender->set_fixed_rate_parameters(2047, 2047, 65535, 65535);
    receiver.connection->set_fixed_rate_parameters(2047, 2047, 65535, 65535);
    receiver.force_send();
    std::vector<uint8_t> bytes = receiver.last_sent();
    bit_stream stream(bytes.data(), uint32_t(bytes.size()));
    sender->on_packet(1, stream);
    ASSERT_EQ(sender->get_packet_send_size(), 1536u);

    sender->check_packet_send(true, owner->pass_time);
    ASSERT_EQ(owner->sent.size(), 1u);
    // The filled payload plus the largest header must fit one datagram. The second check, above
    // 1500 bytes, shows the fill came near the negotiated size.
    EXPECT_LE(owner->sent.back().bytes.size() + net_connection::max_packet_header_size,
              size_t(packet_stream::max_datagram_size));
    EXPECT_GT(owner->sent.back().bytes.size(), size_t(1500));
}

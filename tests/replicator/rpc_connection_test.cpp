/*
 * Tests the call layer of rpc_connection by joining an initiator and a host test_connection over
 * an in-memory link and checking which recorded calls run, in what order and how often. The
 * RpcLink fixture sends one packet at a time through check_packet_send, hands it to the peer when
 * the test marks it delivered, and later reports each fate to the sender oldest first through
 * on_packet_notify. This lets each test choose what is lost and how late the sender learns of it.
 * Helper functions build call blocks bit by bit, so tests can compare blocks the sender writes and
 * feed hand-made blocks, including malformed ones, to a receiver.
 */
#include "replicator/rpc_connection.h"

#include "core/base_type_io.h"
#include "core/byte_buffer.h"
#include "core/log.h"
#include "core/packet_stream.h"
#include "tests/replicator/test_connections.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace orvane;
using namespace test_connections;
using test_support::log_lines;

namespace
{

// Registration numbers of the calls below, 3 bits on the wire.
enum : uint32_t
{
    ordered_call,
    guaranteed_call,
    unguaranteed_call,
    to_initiator_call,
    to_host_call,
    ordered_blob_call,
    guaranteed_blob_call,
    call_count,
};
// Seven calls take indices 0 to 6, so three bits are enough; index 7, equal to call_count, names
// no call and serves below as a malformed index.
constexpr uint32_t index_width = 3;

// Records every call it runs as a short text, in running order.
class test_connection : public rpc_connection
{
public:
    // Registration order gives each call its number, so it must stay in step with the enum above,
    // which the hand-built blocks and the connect request test depend on. to_initiator may only be
    // sent by the host and to_host only by the initiator; the protocol-error test checks both
    // directions.
    explicit test_connection(bool is_initiator) : rpc_connection(is_initiator)
    {
        register_rpc(&test_connection::ordered, rpc_guaranteed_ordered, rpc_direction_any);
        register_rpc(&test_connection::guaranteed, rpc_guaranteed, rpc_direction_any);
        register_rpc(&test_connection::unguaranteed, rpc_unguaranteed, rpc_direction_any);
        register_rpc(&test_connection::to_initiator, rpc_guaranteed_ordered, rpc_direction_host_to_initiator);
        register_rpc(&test_connection::to_host, rpc_guaranteed_ordered, rpc_direction_initiator_to_host);
        register_rpc(&test_connection::ordered_blob, rpc_guaranteed_ordered, rpc_direction_any);
        register_rpc(&test_connection::guaranteed_blob, rpc_guaranteed, rpc_direction_any);
    }

    // Each handler appends its kind letter and its argument, so tests compare ran against strings
    // such as o3 or g1; the random test reads the number back from the text after the first
    // letter.
    void ordered(unsigned int n) { ran.push_back("o" + std::to_string(n)); }
    void guaranteed(unsigned int n) { ran.push_back("g" + std::to_string(n)); }
    void unguaranteed(unsigned int n) { ran.push_back("u" + std::to_string(n)); }
    void to_initiator(unsigned int n) { ran.push_back("i" + std::to_string(n)); }
    void to_host(unsigned int n) { ran.push_back("h" + std::to_string(n)); }
    // Blob handlers record the byte count, not the contents, so ob1200 shows that a 1200-byte
    // buffer arrived with its full size.
    void ordered_blob(ref_ptr<byte_buffer> blob) { ran.push_back("ob" + std::to_string(blob->get_buffer_size())); }
    void guaranteed_blob(ref_ptr<byte_buffer> blob)
    {
        ran.push_back("gb" + std::to_string(blob->get_buffer_size()));
    }
    // Collects each reason the connection gives for ending, so a test can check it was told
    // exactly once.
    void on_connection_ending(const char* why) override { endings.push_back(why); }

    std::vector<std::string> ran;
    std::vector<std::string> endings;
};

// One more call than test_connection: a peer built from other code.
class longer_connection : public test_connection
{
public:
    // Registers the seven inherited calls and then an eighth, so its connect request carries a
    // count one higher than a test_connection accepts.
    explicit longer_connection(bool is_initiator) : test_connection(is_initiator)
    {
        register_rpc(&longer_connection::extra, rpc_guaranteed, rpc_direction_any);
    }
    void extra() {}
};

// Makes a buffer of the given size with each byte set to the same value; the handlers only look at
// its size.
ref_ptr<byte_buffer> blob(uint32_t size)
{
    ref_ptr<byte_buffer> bytes = new(__FILE__, __LINE__) byte_buffer(size);
    memset(bytes->get_buffer(), 0xA5, size);
    return bytes;
}

// An initiator and a host joined by an in-memory link. Packets go one way at
// a time; the link plays the sequenced layer below: a packet is delivered or
// lost, packets arrive in sending order, and the sender learns each fate in
// sending order, as late as the test decides.
class RpcLink : public testing::Test
{
protected:
    // The owner is declared after the connection, so by default the owner would be destroyed
    // first; the fixture's destructor releases the connections before that happens.
    struct side
    {
        ref_ptr<test_connection> connection;
        fake_owner owner;
        // Fates not yet reported to the sender, oldest first.
        std::deque<bool> unreported;
    };

    RpcLink()
    {
        // Both connections register the same seven calls, so the connect exchange succeeds. The
        // state is then forced to established, because a connection still at connection_start
        // discards the calls it reads.
        initiator.connection = new(__FILE__, __LINE__) test_connection(true);
        host.connection = new(__FILE__, __LINE__) test_connection(false);
        initiator.connection->set_interface(&initiator.owner);
        host.connection->set_interface(&host.owner);
        EXPECT_TRUE(exchange_connect_request(*initiator.connection, *host.connection));
        initiator.connection->set_connection_state(connection_established);
        host.connection->set_connection_state(connection_established);
    }

    // The connections go before their owners.
    ~RpcLink() override
    {
        initiator.connection = nullptr;
        host.connection = nullptr;
    }

    // Picks the opposite side by comparing addresses, so send can hand a packet to the peer.
    side& other(side& s) { return &s == &initiator ? host : initiator; }

    // Sends one packet when the connection has something to say and room in
    // its window; the receiver reads it when it is delivered.
    bool send(side& from, bool delivered = true)
    {
        // A packet counts as sent only if the owner's sent list grows; check_packet_send writes
        // nothing when there is nothing to say or no room in the window.
        const size_t before = from.owner.sent.size();
        from.connection->check_packet_send(true, orvane::time(1000));
        if(from.owner.sent.size() == before)
            return false;
        if(delivered)
            receive(*other(from).connection, from.owner.sent.back());
        // A fate is queued only for a packet that was actually sent, so later reports stay matched
        // to packets in sending order, whether delivered or lost.
        from.unreported.push_back(delivered);
        return true;
    }

    // A packet of the connection layer whose call block is the given bits.
    static void receive_block(rpc_connection& to, const std::string& block)
    {
        // Puts in front of the block the same false bit and eight-bit zero field that the
        // too-large-call test writes before write_packet, so the block sits where the connection
        // reads calls.
        receive(to, bytes_of("0" + field(0, 8) + block));
    }

    void report_oldest(side& from)
    {
        const bool delivered = from.unreported.front();
        from.unreported.pop_front();
        // Fates go back oldest first, as the link promises; the tests below depend on a reported
        // loss making the sender queue that packet's guaranteed calls again.
        from.connection->on_packet_notify(0, delivered);
    }

    void report_all(side& from)
    {
        while(!from.unreported.empty())
            report_oldest(from);
    }

    // Reports what is outstanding, then sends and reports until the sender
    // has nothing left to say.
    void drain(side& from)
    {
        report_all(from);
        // Each packet is reported right after it is sent, so the window never stays full. The
        // 200-packet cap ends the loop even if the sender never runs out, and the expectation
        // below then fails.
        for(int packet = 0; packet < 200 && send(from); packet++)
            report_all(from);
        EXPECT_FALSE(from.connection->is_data_to_transmit());
    }

    side initiator;
    side host;
};

std::string unordered(uint32_t index, uint32_t argument)
{
    // An unordered call is a 1 bit saying a call follows, the three-bit index and the 32-bit
    // argument; a 0 bit ends the list.
    return "1" + field(index, index_width) + field(argument, 32);
}

std::string ordered_with_sequence(uint32_t sequence, uint32_t index, uint32_t argument)
{
    // An ordered call that carries its sequence: 1 for a call, 0 for a sequence present, then the
    // low seven bits, so sequence 130 is written as 2.
    return "10" + field(sequence & 127, 7) + field(index, index_width) + field(argument, 32);
}

std::string ordered_next_in_line(uint32_t index, uint32_t argument)
{
    // Flag bits 11 mean no sequence is written: the call takes the one after the previous call in
    // the same packet. A packet's first ordered call may not use this form.
    return "11" + field(index, index_width) + field(argument, 32);
}

std::vector<std::string> numbered(const char* prefix, int from, int to)
{
    // Builds the names prefix plus n for n from from up to but not including to; for example,
    // numbered("o", 0, 4) gives o0 to o3.
    std::vector<std::string> names;
    for(int n = from; n < to; n++)
        names.push_back(prefix + std::to_string(n));
    return names;
}

} // namespace

TEST_F(RpcLink, CallBlockLayout)
{
    test_connection& sender = *initiator.connection;

    // Sequences start at 0. A block is the unordered list with its 0 end bit, then the ordered
    // list with its 0 end bit.
    sender.call(&test_connection::ordered, 5u);
    sender.call(&test_connection::ordered, 6u);
    sender.call(&test_connection::ordered, 7u);
    EXPECT_EQ(next_block(sender), "0" + ordered_with_sequence(0, ordered_call, 5) +
                                      ordered_next_in_line(ordered_call, 6) + ordered_next_in_line(ordered_call, 7) +
                                      "0")
        << "three ordered calls: the first with its sequence, the others next in line";

    // Call 8 takes sequence 3. The unguaranteed and guaranteed calls go into the unordered list,
    // ahead of it, even though they were called after it.
    sender.call(&test_connection::ordered, 8u);
    sender.call(&test_connection::unguaranteed, 3u);
    sender.call(&test_connection::guaranteed, 9u);
    EXPECT_EQ(next_block(sender), unordered(unguaranteed_call, 3) + unordered(guaranteed_call, 9) + "0" +
                                      ordered_with_sequence(3, ordered_call, 8) + "0")
        << "unordered calls first, in calling order";

    EXPECT_EQ(next_block(sender), "00") << "nothing queued";

    // Sequence 4 is lost while 5 is in flight: the resent 4 and the new 6
    // are not next in line, so each carries its sequence.
    packet_stream lost_stream(500), in_flight_stream(500);
    // Call 10 takes sequence 4 and goes in one packet, and call 11 takes 5 in a second packet.
    // Dropping the first packet queues 4 again, ahead of the new call 12 at sequence 6.
    packet_notify* const lost = sender.alloc_notify();
    packet_notify* const in_flight = sender.alloc_notify();
    sender.call(&test_connection::ordered, 10u);
    sender.write_packet(lost_stream, lost);
    sender.call(&test_connection::ordered, 11u);
    sender.write_packet(in_flight_stream, in_flight);
    sender.packet_dropped(lost);
    sender.call(&test_connection::ordered, 12u);
    EXPECT_EQ(next_block(sender),
              "0" + ordered_with_sequence(4, ordered_call, 10) + ordered_with_sequence(6, ordered_call, 12) + "0");
    // Settles the in-flight packet and frees both records, which this test allocated itself.
    sender.packet_received(in_flight);
    delete lost;
    delete in_flight;

    // Sequences 7 to 129 go out until the block is empty again, so the next call takes 130, which
    // wraps to 2 in seven bits.
    for(unsigned int n = 0; n < 123; n++)
        sender.call(&test_connection::ordered, n);
    while(next_block(sender) != "00")
        ;
    sender.call(&test_connection::ordered, 99u);
    EXPECT_EQ(next_block(sender), "0" + ordered_with_sequence(130, ordered_call, 99) + "0")
        << "sequence 130 goes out as its low seven bits";
}

TEST_F(RpcLink, ConnectRequestCarriesTheCallCount)
{
    // The request holds nothing but the call count as 32 bits, seven here.
    packet_stream request(packet_stream::max_datagram_size);
    initiator.connection->write_connect_request(request);
    EXPECT_EQ(bits_of(request.get_buffer(), 0, request.get_bit_position()), field(call_count, 32));
    EXPECT_EQ(initiator.connection->get_rpc_count(), call_count);
    EXPECT_EQ(initiator.connection->get_rpc_index_width(), index_width);
    EXPECT_EQ(host.connection->get_rpc_index_width(), index_width);

    struct refusal_case
    {
        const char* name;
        std::vector<uint8_t> request;
    };
    // A count one too high, a count one too low, an empty request and a count of only 16 bits must
    // each be refused.
    const refusal_case refused[] = {
        {"one call more", bytes_of(field(call_count + 1, 32))},
        {"one call fewer", bytes_of(field(call_count - 1, 32))},
        {"no count at all", {}},
        {"a count cut short", bytes_of(field(call_count, 16))},
    };
    for(const refusal_case& row : refused)
    {
        SCOPED_TRACE(row.name);
        // Each row gets its own fresh host, so one refusal cannot affect the next.
        ref_ptr<test_connection> fresh_host = new(__FILE__, __LINE__) test_connection(false);
        packet_stream reading(packet_stream::max_datagram_size);
        reading.set_from_buffer(row.request.data(), uint32_t(row.request.size()));
        packet_stream response(511);
        EXPECT_FALSE(fresh_host->read_connect_request(address(), reading, response));
        EXPECT_EQ(response.get_bit_position(), 0u) << "a refusal carries no data";
    }

    // Eight registered calls against seven: the exchange fails, as in the one-call-more row.
    ref_ptr<longer_connection> longer = new(__FILE__, __LINE__) longer_connection(true);
    ref_ptr<test_connection> fresh_host = new(__FILE__, __LINE__) test_connection(false);
    EXPECT_FALSE(exchange_connect_request(*longer, *fresh_host)) << "a peer built with other calls";
}

TEST_F(RpcLink, OrderedCallsLostAndResentRunOnceInOrder)
{
    test_connection& sender = *initiator.connection;
    // Calls 0 and 1 share a packet that is lost but not yet reported. Calls 2 and 3 arrive as
    // sequences 2 and 3, and the host holds them until 0 and 1 come.
    sender.call(&test_connection::ordered, 0u);
    sender.call(&test_connection::ordered, 1u);
    ASSERT_TRUE(send(initiator, false));
    sender.call(&test_connection::ordered, 2u);
    sender.call(&test_connection::ordered, 3u);
    ASSERT_TRUE(send(initiator, true));
    EXPECT_TRUE(host.connection->ran.empty()) << "2 and 3 wait for 0 and 1";

    // Reporting the loss queues 0 and 1 again, and one more delivered packet lets all four run in
    // order.
    report_all(initiator);
    ASSERT_TRUE(send(initiator, true));
    EXPECT_EQ(host.connection->ran, numbered("o", 0, 4));
    // Draining must not run 2 or 3 a second time.
    drain(initiator);
    EXPECT_EQ(host.connection->ran, numbered("o", 0, 4));
}

TEST_F(RpcLink, GuaranteedCallsResentAheadOfNewerOnesUnguaranteedForgotten)
{
    test_connection& sender = *initiator.connection;
    // g1, u2 and g3 share a lost packet. Once the loss is reported, g1 and g3 go before the newer
    // g4, u2 is never sent again, and u5 still goes out.
    sender.call(&test_connection::guaranteed, 1u);
    sender.call(&test_connection::unguaranteed, 2u);
    sender.call(&test_connection::guaranteed, 3u);
    ASSERT_TRUE(send(initiator, false));
    sender.call(&test_connection::guaranteed, 4u);
    sender.call(&test_connection::unguaranteed, 5u);
    report_all(initiator);
    drain(initiator);
    EXPECT_EQ(host.connection->ran, (std::vector<std::string>{"g1", "g3", "g4", "u5"}));
}

// Guaranteed calls keep no order with ordered ones: one whose packet is lost
// runs after an ordered call sent later, once its loss is known. A check
// that counts guaranteed calls when a later ordered call arrives may come too
// early; the call is never lost.
TEST_F(RpcLink, AGuaranteedCallFromALostPacketRunsAfterALaterOrderedCall)
{
    test_connection& sender = *initiator.connection;
    sender.call(&test_connection::guaranteed, 1u);
    ASSERT_TRUE(send(initiator, false));
    sender.call(&test_connection::ordered, 2u);
    ASSERT_TRUE(send(initiator, true));
    EXPECT_EQ(host.connection->ran, std::vector<std::string>{"o2"}) << "the later ordered call came first";
    report_all(initiator);
    drain(initiator);
    EXPECT_EQ(host.connection->ran, (std::vector<std::string>{"o2", "g1"}));
}

TEST_F(RpcLink, OrderedWindowHolds126CallsBeyondTheLastDelivered)
{
    // Calls 0 to 129 take sequences 0 to 129. With no delivery reported, four delivered packets
    // carry only sequences 0 to 125, the 126 the window allows.
    for(unsigned int n = 0; n < 130; n++)
        initiator.connection->call(&test_connection::ordered, n);
    for(int packet = 0; packet < 4; packet++)
        ASSERT_TRUE(send(initiator)) << "calls are queued, so packets keep going";
    EXPECT_EQ(host.connection->ran, numbered("o", 0, 126)) << "sequences 0 to 125 only";

    // Reporting the first packet as delivered moves the window, so the next packet carries
    // sequences 126 to 129.
    report_oldest(initiator);
    ASSERT_TRUE(send(initiator));
    EXPECT_EQ(host.connection->ran, numbered("o", 0, 130)) << "a delivery moves the window";
    drain(initiator);
}

TEST_F(RpcLink, APeerThatLetsCallsPileUpLosesItsConnectionAtTheBudget)
{
    // The peer keeps the connection alive but reports every packet lost,
    // so the guaranteed calls go again and again while new ones are made.
    ORVANE_LOG_ENABLE("notify_socket"); // on in the program
    test_support::channel_messages log("notify_socket");
    test_connection& sender = *initiator.connection;
    uint32_t most_queued = 0;
    int tick = 0;
    // Each tick queues ten 100-byte guaranteed calls and sends a packet that is reported lost. The
    // loop stops at the first disconnect or after 2000 ticks.
    for(; tick < 2000 && initiator.owner.disconnects == 0; tick++)
    {
        for(int i = 0; i < 10; i++)
            sender.call(&test_connection::guaranteed_blob, blob(100));
        // Tracks the highest queue count seen after queuing, which must never pass
        // max_queued_calls.
        most_queued = std::max(most_queued, sender.get_queued_call_count());
        send(initiator, false);
        report_all(initiator);
    }
    EXPECT_EQ(initiator.owner.disconnects, 1) << "after " << tick << " ticks";
    EXPECT_LE(most_queued, rpc_connection::max_queued_calls);
    // Logged on the channel a running program shows, told to the peer, and
    // told to the connection's own class once before it goes.
    const std::string why = "more calls held unsent than a connection may hold";
    EXPECT_TRUE(std::any_of(log.lines.begin(), log.lines.end(), [&](const std::string& line) {
        return line.find(why + "; disconnecting") != std::string::npos;
    }));
    // The owner's reason holds the text followed by its terminating zero byte.
    EXPECT_EQ(initiator.owner.last_reason, why + std::string(1, '\0'));
    EXPECT_EQ(sender.endings, std::vector<std::string>{why});
    // No packet was delivered, so the host ran nothing.
    EXPECT_TRUE(host.connection->ran.empty());
}

TEST_F(RpcLink, ProtocolErrorsEndTheConnectionWithoutRunningAnything)
{
    // Each block starts with a well-formed guaranteed call, to show that a fault anywhere throws
    // away the whole packet before any of its calls runs.
    const std::string earlier_calls = unordered(guaranteed_call, 1);
    struct malformed_case
    {
        const char* name;
        bool to_host;
        std::string block;
    };
    // Rows in order: index 7 names no call; each direction row sends a call to the side that may
    // not run it; a 20-bit argument ends the packet early; a blob announcing 1000000 bytes has
    // only 64 bits after it; and a first ordered call flagged next in line has no earlier sequence
    // to follow.
    const malformed_case cases[] = {
        {"an index without a call", true, earlier_calls + "1" + field(call_count, index_width) + "00"},
        {"a call for the initiator read by the host", true,
         earlier_calls + "0" + ordered_with_sequence(0, to_initiator_call, 1) + "0"},
        {"a call for the host read by the initiator", false,
         earlier_calls + "0" + ordered_with_sequence(0, to_host_call, 1) + "0"},
        {"an argument cut short", true, earlier_calls + "1" + field(guaranteed_call, index_width) + field(7, 20)},
        {"a buffer announcing more bytes than the packet holds", true,
         earlier_calls + "1" + field(guaranteed_blob_call, index_width) + field(1000000, 32) + field(0, 64)},
        {"a packet's first ordered call without its sequence", true,
         earlier_calls + "0" + "11" + field(ordered_call, index_width) + field(1, 32) + "0"},
    };
    for(const malformed_case& row : cases)
    {
        SCOPED_TRACE(row.name);
        RpcLink::side& receiver = row.to_host ? host : initiator;
        // The fresh receiver uses the side's owner, so its disconnect is counted there. It is
        // joined to the fixture's other connection and leaves the fixture's own receiver
        // untouched.
        ref_ptr<test_connection> fresh = new(__FILE__, __LINE__) test_connection(!row.to_host);
        fresh->set_interface(&receiver.owner);
        ASSERT_TRUE(row.to_host ? exchange_connect_request(*initiator.connection, *fresh)
                                : exchange_connect_request(*fresh, *host.connection));
        fresh->set_connection_state(connection_established);
        // Taken before each row, because the shared owner keeps the disconnects from earlier rows.
        const int disconnects_before = receiver.owner.disconnects;

        receive_block(*fresh, row.block);
        EXPECT_EQ(receiver.owner.disconnects, disconnects_before + 1);
        EXPECT_EQ(fresh->get_connection_state(), connection_disconnected);
        EXPECT_TRUE(fresh->ran.empty()) << "not even the well-formed call before the fault";
    }
}

TEST_F(RpcLink, WellFormedBlocksFromTheTableRunWhenTheFaultIsTakenOut)
{
    // The malformed cases above differ from these only in the fault.
    receive_block(*host.connection, unordered(guaranteed_call, 1) + "0" +
                                        ordered_with_sequence(0, to_host_call, 2) + "0");
    // to_initiator runs here because the initiator reads it, which matches its host-to-initiator
    // direction.
    receive_block(*initiator.connection, "0" + ordered_with_sequence(0, to_initiator_call, 3) + "0");
    EXPECT_EQ(host.connection->ran, (std::vector<std::string>{"g1", "h2"}));
    EXPECT_EQ(initiator.connection->ran, (std::vector<std::string>{"i3"}));
    EXPECT_EQ(host.owner.disconnects + initiator.owner.disconnects, 0);
}

TEST_F(RpcLink, OrderedCallAlreadyHeldIsDropped)
{
    test_connection& receiver = *host.connection;
    // Sequence 1 arrives before 0 and is held with argument 11.
    receive_block(receiver, "0" + ordered_with_sequence(1, ordered_call, 11) + "0");
    std::string copies = "0";
    // Each of the 200 copies of sequence 1 with argument 12 is dropped, because sequence 1 is
    // already held; nothing runs while 0 is missing.
    for(int copy = 0; copy < 200; copy++)
        copies += ordered_with_sequence(1, ordered_call, 12);
    receive_block(receiver, copies + "0");
    EXPECT_TRUE(receiver.ran.empty());

    receive_block(receiver, "0" + ordered_with_sequence(0, ordered_call, 10) + ordered_next_in_line(ordered_call, 11) +
                                ordered_next_in_line(ordered_call, 12) + "0");
    EXPECT_EQ(receiver.ran, (std::vector<std::string>{"o10", "o11", "o12"}))
        << "sequence 1 runs once, with the arguments that came first";
    EXPECT_EQ(host.owner.disconnects, 0);
}

TEST_F(RpcLink, CallTooLargeForAnyPacketIsDroppedAndItsQueueMovesOn)
{
    log_lines log;
    ORVANE_LOG_ENABLE("rpc_connection");
    test_connection& sender = *initiator.connection;
    // Buffers of 2000 bytes fit no packet. Each is dropped and logged, and the calls queued after
    // it in the same list still go out.
    sender.call(&test_connection::guaranteed_blob, blob(2000));
    sender.call(&test_connection::guaranteed, 1u);
    sender.call(&test_connection::ordered_blob, blob(2000));
    sender.call(&test_connection::ordered, 2u);
    sender.call(&test_connection::ordered, 3u);
    drain(initiator);
    EXPECT_EQ(host.connection->ran, (std::vector<std::string>{"g1", "o2", "o3"}));
    EXPECT_TRUE(log.contains("does not fit an empty packet"));

    // o2, o3 and now o4 all running shows the host is not left waiting on the place of the dropped
    // ordered call.
    sender.call(&test_connection::ordered, 4u);
    drain(initiator);
    EXPECT_EQ(host.connection->ran.back(), "o4") << "the sequences after the dropped call have no gap";
}

// 90 small calls take about 420 bytes, below the 500-byte packet size, so
// the 1200-byte call starts in the same packet, runs past the end of the
// buffer and is taken back; it goes alone in the next packet.
TEST_F(RpcLink, CallThatDoesNotFitWaitsForTheNextPacketWithTheErrorFlagClear)
{
    struct kind
    {
        const char* name;
        void (test_connection::*small)(unsigned int);
        void (test_connection::*large)(ref_ptr<byte_buffer>);
        const char* small_prefix;
        const char* large_name;
    };
    const kind kinds[] = {
        {"ordered", &test_connection::ordered, &test_connection::ordered_blob, "o", "ob1200"},
        {"guaranteed", &test_connection::guaranteed, &test_connection::guaranteed_blob, "g", "gb1200"},
    };
    for(const kind& row : kinds)
    {
        SCOPED_TRACE(row.name);
        test_connection& sender = *initiator.connection;
        std::vector<std::string>& ran = host.connection->ran;
        ran.clear();
        // The sender is reused for both rows, so ran is cleared and the sequences carry on from
        // the first row.
        for(unsigned int n = 0; n < 90; n++)
            sender.call(row.small, n);
        sender.call(row.large, blob(1200));
        sender.call(row.small, 90u);

        // The packet is written by hand instead of through send, so its error flag and end
        // position can be read afterwards.
        packet_stream stream(500);
        stream.write_bool(false);
        stream.write_integer(0, 8);
        packet_notify* const record = sender.alloc_notify();
        sender.write_packet(stream, record);
        EXPECT_FALSE(stream.was_error_detected()) << "the call taken back leaves no error behind";
        // Taking the call back leaves the stream short of its 500-byte end.
        EXPECT_LT(stream.get_next_byte_position(), 500u);
        receive(*host.connection,
                std::vector<uint8_t>(stream.get_buffer(), stream.get_buffer() + stream.get_next_byte_position()));
        // The packet is reported delivered and its record freed before draining.
        sender.packet_received(record);
        delete record;
        EXPECT_EQ(ran, numbered(row.small_prefix, 0, 90));

        drain(initiator);
        // The large call runs next and small call 90 after it, even though call 90 would have fit
        // in the first packet.
        ASSERT_EQ(ran.size(), 92u);
        EXPECT_EQ(ran[90], row.large_name);
        EXPECT_EQ(ran[91], row.small_prefix + std::to_string(90));
    }
}

TEST_F(RpcLink, CallsArrivingBeforeEstablishmentAreDiscarded)
{
    // The host goes back to connection_start, so it discards what it reads while the initiator
    // keeps sending.
    host.connection->set_connection_state(connection_start);
    initiator.connection->call(&test_connection::ordered, 1u);
    initiator.connection->call(&test_connection::guaranteed, 2u);
    drain(initiator);
    EXPECT_TRUE(host.connection->ran.empty());

    host.connection->set_connection_state(connection_established);
    // o1 took sequence 0 and o3 takes 1; o3 running shows the host does not wait for the discarded
    // sequence 0.
    initiator.connection->call(&test_connection::ordered, 3u);
    drain(initiator);
    EXPECT_EQ(host.connection->ran, (std::vector<std::string>{"o3"})) << "the discarded call used its sequence";
}

// Both ways at once, with loss and late reports: ordered calls run once each
// in calling order, guaranteed calls once each, unguaranteed at most once.
TEST_F(RpcLink, RandomLossAndLateReports)
{
    // A fixed seed gives every run of the test the same losses and report timings.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> percent(0, 99);
    // Each direction numbers its calls from 0 across all kinds, so a number identifies one call
    // whatever its kind.
    unsigned int next_number[2] = {0, 0};
    std::vector<unsigned int> unguaranteed_sent[2];

    auto queue_calls = [&](int which, side& from) {
        // Zero to three calls per step, with kinds drawn as 50 in 100 ordered, 30 guaranteed and
        // 20 unguaranteed.
        for(int calls = percent(random) % 4; calls > 0; calls--)
        {
            const unsigned int n = next_number[which]++;
            const int kind = percent(random);
            if(kind < 50)
                from.connection->call(&test_connection::ordered, n);
            else if(kind < 80)
                from.connection->call(&test_connection::guaranteed, n);
            else
            {
                from.connection->call(&test_connection::unguaranteed, n);
                unguaranteed_sent[which].push_back(n);
            }
        }
    };

    for(int step = 0; step < 3000; step++)
    {
        for(int which = 0; which < 2; which++)
        {
            side& from = which == 0 ? initiator : host;
            queue_calls(which, from);
            // Four packets in five are delivered; the fate is drawn even when nothing is sent.
            send(from, percent(random) >= 20);
            // Reports go out one at a time with a 40 in 100 chance each, and are forced once more
            // than 20 are outstanding.
            while(!from.unreported.empty() && (percent(random) < 40 || from.unreported.size() > 20))
                report_oldest(from);
        }
    }
    // Draining both sides reports every fate and sends what remains, so every guaranteed call
    // still owed gets delivered.
    drain(initiator);
    drain(host);

    for(int which = 0; which < 2; which++)
    {
        SCOPED_TRACE(which == 0 ? "initiator to host" : "host to initiator");
        const std::vector<std::string>& ran = (which == 0 ? host : initiator).connection->ran;
        std::vector<unsigned int> ordered_run;
        std::multiset<unsigned int> others_run;
        for(const std::string& name : ran)
        {
            const unsigned int n = unsigned(std::stoul(name.substr(1)));
            if(name[0] == 'o')
                ordered_run.push_back(n);
            else
                others_run.insert(n);
        }
        // Strictly rising numbers show that each ordered call ran once, in calling order.
        for(size_t i = 1; i < ordered_run.size(); i++)
            ASSERT_LT(ordered_run[i - 1], ordered_run[i]) << "ordered calls run once each, in order";
        for(const unsigned int n : others_run)
            ASSERT_EQ(others_run.count(n), 1u) << "call " << n << " ran twice";
        // Every number was one call: each ordered and guaranteed one ran.
        for(unsigned int n = 0; n < next_number[which]; n++)
        {
            const bool was_unguaranteed = std::find(unguaranteed_sent[which].begin(), unguaranteed_sent[which].end(),
                                                    n) != unguaranteed_sent[which].end();
            // binary_search is valid because the loop above asserted that ordered_run is sorted.
            const bool ran_ordered = std::binary_search(ordered_run.begin(), ordered_run.end(), n);
            if(!was_unguaranteed)
            {
                ASSERT_TRUE(ran_ordered || others_run.count(n) == 1) << "call " << n << " never ran";
            }
        }
    }
}

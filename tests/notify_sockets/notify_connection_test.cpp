// Two sequenced connections wired back to back through an in-memory link.
// Each end records the datagrams its connection sends and the events it
// raises; the tests decide which datagrams arrive, in which order and how
// often, and drive the silence clock by hand.
#include "notify_sockets/notify_connection.h"

#include "core/bit_stream.h"
#include "core/memory_functions.h"
#include "core/packet_stream.h"
#include "core/random_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

using namespace orvane;

namespace
{

using bytes = std::vector<uint8_t>;

// Draws come from a script (0 once it runs out); every draw is counted.
class scripted_generator : public random_generator
{
public:
    // Each call counts as one draw, whatever its size. Byte i takes byte (3 - i % 4) of the
    // scripted value, counted from the low end, so a 4-byte buffer holds the value most
    // significant byte first and a longer buffer repeats it.
    void random_buffer(uint8_t* out, uint32_t size) override
    {
        draws++;
        // Once the script runs out, every further draw reads as draw_zero, and it is still
        // counted.
        const uint32_t value = next < script.size() ? script[next++] : 0;
        for(uint32_t i = 0; i < size; i++)
            out[i] = uint8_t(value >> (8 * (3 - i % 4)));
    }

    std::vector<uint32_t> script; // random_integer values; 0 is a unit float of 0
    size_t next = 0;
    // Counted even when the script is empty, so a test can assert that a path drew no random
    // number at all.
    int draws = 0;
};

constexpr uint32_t draw_zero = 0;          // below any loss fraction: dropped
constexpr uint32_t draw_one = 0xFFFFFFFFu; // below no loss fraction: kept

// One callback the connection made on its owner. Packet events carry a copy of the payload; notify
// events carry the delivered flag and no data.
struct event
{
    enum kind_t
    {
        packet = 7,
        notify = 8
    };
    kind_t kind;
    uint32_t sequence;
    bool delivered;
    bytes data;
};

// One end of the link: stands in for the endpoint that owns a connection.
class link_end : public notify_connection_owner
{
public:
    // A send held back by simulated latency. Nothing delivers it on its own; a test reads it and
    // hands it to receive itself.
    struct delayed_datagram
    {
        bytes data;
        uint32_t delay_ms;
    };

    // Copies the datagram into outbox, where it stays until take_outbox or deliver removes it. Any
    // destination other than the peer set by link::wire fails the test.
    void send_to(const address& destination, uint32_t size, const uint8_t* data) override
    {
        EXPECT_TRUE(destination == peer);
        outbox.emplace_back(data, data + size);
    }
    // Keeps the bytes written so far, up to the next byte position, together with the delay the
    // connection asked for.
    void send_to_delayed(const address& destination, bit_stream& stream, uint32_t delay_ms) override
    {
        EXPECT_TRUE(destination == peer);
        const uint8_t* data = stream.get_buffer();
        delayed.push_back({bytes(data, data + stream.get_next_byte_position()), delay_ms});
    }
    // Loss decisions come from the scripted generator, so its draws counter shows when and how
    // often the connection drew.
    random_generator& random() override { return generator; }
    // The index check catches a connection reporting to the wrong end. The payload is copied
    // because the connection's buffer does not outlive the call.
    void post_connection_packet(const notify_connection& connection, uint32_t sequence,
                                const uint8_t* payload, uint32_t payload_size) override
    {
        EXPECT_EQ(connection.get_connection_index(), index);
        events.push_back({event::packet, sequence, false, bytes(payload, payload + payload_size)});
    }
    // Only the sequence and the delivered flag are recorded.
    void post_packet_notify(const notify_connection& connection, uint32_t sequence,
                            bool delivered) override
    {
        EXPECT_EQ(connection.get_connection_index(), index);
        events.push_back({event::notify, sequence, delivered, {}});
    }

    // Swapping empties outbox, so each datagram is handed out only once.
    std::vector<bytes> take_outbox()
    {
        std::vector<bytes> taken;
        taken.swap(outbox);
        return taken;
    }

    address peer;
    uint32_t index = 0;
    std::vector<bytes> outbox;
    std::vector<delayed_datagram> delayed;
    std::vector<event> events;
    scripted_generator generator;
};

// Each side's initial send sequence. link::wire makes the other side's receive start equal to it.
struct start_sequences
{
    uint32_t a_send;
    uint32_t b_send;
};

// Start points that cross 2^32, the 11-bit sequence field (2048) and the
// 10-bit acknowledgement field (1024) within the first few packets.
const start_sequences wrap_starts[] = {
    {0, 0},
    {0xFFFFFFFEu, 0xFFFFFFFDu},
    {0x7FEu, 0x3FEu},
    {0x3FFu, 0xFFFFFFFFu},
};

// Little-endian, so 3 becomes {3, 0, 0, 0}. The value travels as the packet's payload.
bytes u32_payload(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// A payload that is not 4 bytes fails the expectation and reads as 0.
uint32_t payload_u32(const bytes& payload)
{
    EXPECT_EQ(payload.size(), 4u);
    if(payload.size() != 4)
        return 0;
    return payload[0] | (payload[1] << 8) | (payload[2] << 16) | (uint32_t(payload[3]) << 24);
}

// Copies the datagram into a fresh stream and returns whether read_raw_packet accepted it. The
// tests use this result to tell an accepted packet from a dropped one.
bool receive(notify_connection& connection, const bytes& datagram)
{
    packet_stream stream(packet_stream::max_datagram_size);
    stream.set_from_buffer(datagram.data(), uint32_t(datagram.size()));
    return connection.read_raw_packet(stream);
}

// A connection pair as the handshake leaves it: a is the initiator at
// 10.0.0.1:1000, b the host at 10.0.0.2:2000.
class link
{
public:
    // Both connections share the same 64-bit value and differ in start sequence, index (1 and 2)
    // and the final flag, which is true only for a.
    explicit link(start_sequences start)
        : a_end(new(__FILE__, __LINE__) link_end), b_end(new(__FILE__, __LINE__) link_end),
          a(0x0123456789ABCDEFull, start.a_send, 1, true),
          b(0x0123456789ABCDEFull, start.b_send, 2, false)
    {
        // Each end points at the other's address and expects to receive from the other's send
        // start. b mirrors a, so the pair starts as a finished handshake with nothing sent yet.
        wire(a, *a_end, address(named_address::none, 2000), 0x0A000002, start.b_send);
        wire(b, *b_end, address(named_address::none, 1000), 0x0A000001, start.a_send);
    }

    // Sends a data packet whose payload is its own number; returns that number.
    uint32_t send_numbered(notify_connection& from)
    {
        // The reported sequence is counted from the initial send sequence, so the first data
        // packet is 1 whatever the start. Unsigned subtraction keeps this right across 2^32: from
        // start 0xFFFFFFFE with nothing sent, last minus initial is 0 and next is 1.
        const uint32_t next = from.get_last_send_sequence() - from.get_initial_send_sequence() + 1;
        const bytes payload = u32_payload(next);
        uint32_t sequence = 0;
        from.send_packet(data_packet, payload.data(), uint32_t(payload.size()), &sequence);
        EXPECT_EQ(sequence, next);
        return sequence;
    }

    // Hands the sender's datagrams to the other side in the given order: an
    // index left out is lost, one repeated arrives twice.
    void deliver(link_end& from, const std::vector<int>& order)
    {
        const std::vector<bytes> sent = from.take_outbox();
        // The receiver is whichever connection does not own the given end.
        notify_connection& to = &from == a_end.get_pointer() ? b : a;
        // sent.at fails loudly on an index beyond what was sent.
        for(const int index : order)
            receive(to, sent.at(size_t(index)));
    }
    // Delivers everything in the outbox once, in sending order.
    void deliver_all(link_end& from)
    {
        std::vector<int> order(from.outbox.size());
        for(size_t i = 0; i < order.size(); i++)
            order[i] = int(i);
        deliver(from, order);
    }

    // The ends are declared before a and b, so they are built first and destroyed last. Each
    // connection keeps a pointer to its end through set_net_socket, so the end must outlive it.
    ref_ptr<link_end> a_end;
    ref_ptr<link_end> b_end;
    notify_connection a;
    notify_connection b;

private:
    // peer is a copy, so setting its host here leaves the caller's address untouched. The index is
    // recorded so the callbacks can check who is reporting.
    static void wire(notify_connection& connection, link_end& end, address peer, uint32_t host,
                     uint32_t peer_send_start)
    {
        peer.set_host(host);
        end.peer = peer;
        end.index = connection.get_connection_index();
        connection.set_address(peer);
        connection.set_net_socket(&end);
        connection.set_initial_recv_sequence(peer_send_start);
    }
};

// Numbers of the handed-up payloads in arrival order; notify events are skipped.
std::vector<uint32_t> handed_up(const link_end& end)
{
    std::vector<uint32_t> numbers;
    for(const event& e : end.events)
        if(e.kind == event::packet)
            numbers.push_back(payload_u32(e.data));
    return numbers;
}

// The pointers point into end.events and become invalid once more events are pushed, so the tests
// take them only after the last delivery.
std::vector<const event*> notifies(const link_end& end)
{
    std::vector<const event*> found;
    for(const event& e : end.events)
        if(e.kind == event::notify)
            found.push_back(&e);
    return found;
}

// The header fields as a reader that knows only the layout sees them.
struct header_fields
{
    uint32_t type;
    uint32_t sequence; // 11 bits
    // The connection flag; a packet with it clear is refused.
    uint32_t flag;
    uint32_t ack; // 10 bits
    // Number of mask bytes. Values 5 to 7 still mean 32 mask bits, because the mask width is
    // capped at 4 bytes.
    uint32_t count;
    uint32_t mask;
};

// Reads the header field by field: 2 type bits, the low 5 sequence bits, the flag, the high 6
// sequence bits, 10 ack bits, 3 count bits, then the mask. It works on a copy because bit_stream
// takes a non-const buffer.
header_fields decode(const bytes& datagram)
{
    bytes copy = datagram;
    bit_stream stream(copy.data(), uint32_t(copy.size()));
    header_fields h{};
    h.type = stream.read_integer(2);
    h.sequence = stream.read_integer(5);
    h.flag = stream.read_integer(1);
    // The sequence is split around the flag bit, so its high part is shifted up by 5 and joined to
    // the low part.
    h.sequence |= stream.read_integer(6) << 5;
    h.ack = stream.read_integer(10);
    h.count = stream.read_integer(3);
    h.mask = stream.read_integer(8 * std::min(h.count, 4u));
    // A datagram too short for the header or its mask sets the error flag, which fails this
    // expectation.
    EXPECT_FALSE(stream.was_error_detected());
    return h;
}

// A header laid out bit by bit, any field value allowed; a count of 5-7 is
// followed by 32 mask bits.
bytes craft(const header_fields& h, const bytes& payload = {})
{
    // The zeroed buffer makes the padding bits 0. Each field is masked to its width, so
    // out-of-range values cannot spill into the next field.
    uint8_t buffer[64] = {};
    bit_stream stream(buffer, sizeof buffer);
    stream.write_integer(h.type, 2);
    stream.write_integer(h.sequence & 0x1F, 5);
    stream.write_integer(h.flag, 1);
    stream.write_integer((h.sequence >> 5) & 0x3F, 6);
    stream.write_integer(h.ack & 0x3FF, 10);
    stream.write_integer(h.count, 3);
    stream.write_integer(h.mask, 8 * std::min(h.count, 4u));
    // The payload starts on a byte boundary, as it does in a real packet.
    stream.zero_to_byte_boundary();
    bytes datagram(buffer, buffer + stream.get_byte_position());
    datagram.insert(datagram.end(), payload.begin(), payload.end());
    return datagram;
}

// A valid data packet from a to b, lead sequences past b's last received.
bytes data_from_a(const link& l, uint32_t lead, const bytes& payload = {1, 2, 3, 4})
{
    // Acknowledges exactly a's last received sequence, which is neither ahead of what a sent nor
    // behind what b already knows, and carries no mask bytes.
    return craft({data_packet, l.b.get_last_received_sequence() + lead, 1,
                  l.a.get_last_received_sequence(), 0, 0},
                 payload);
}

// ---------------------------------------------------------------------------

TEST(notify_connection_test, header_bytes_follow_the_layout)
{
    // Send start 0x5A2, so the first data packet is 0x5A3: bits 0-4 = 3,
    // bits 5-10 = 45. Receive start 0x2C1; data arrives at 0x2C2, 0x2C4 and
    // 0x2C5, so the mask is 0b1011 and one mask byte is due.
    link l({0x5A2, 0x2C1});
    // A one-byte payload keeps the expected data datagram short enough to compare byte for byte.
    const bytes payload = {0xEE};

    // The ping goes out before anything has been received, so its header has no mask bytes.
    l.a.send_ping_packet();
    EXPECT_EQ(l.a_end->take_outbox(), (std::vector<bytes>{{0x89, 0x6D, 0xB0, 0x00}}));

    // These acknowledge 0x5A2, a's send start, so they settle nothing on a's side and only fill
    // a's receive mask.
    for(const uint32_t sequence : {0x2C2u, 0x2C4u, 0x2C5u})
        ASSERT_TRUE(receive(l.a, craft({data_packet, sequence, 1, 0x5A2, 0, 0})));
    // This data packet takes 0x5A3 and carries the acknowledgement of 0x2C5 with one mask byte
    // before its payload.
    l.a.send_packet(data_packet, payload.data(), 1, nullptr);
    EXPECT_EQ(l.a_end->take_outbox(), (std::vector<bytes>{{0x8C, 0x6D, 0xB1, 0x59, 0x00, 0xEE}}));

    // The ack packet takes no new sequence: it still carries 0x5A3, the data packet's sequence.
    l.a.send_ack_packet();
    const header_fields ack = decode(l.a_end->take_outbox().at(0));
    EXPECT_EQ(ack.type, uint32_t(ack_packet));
    EXPECT_EQ(ack.sequence, 0x5A3u);
    EXPECT_EQ(ack.flag, 1u);
    EXPECT_EQ(ack.ack, 0x2C5u);
    EXPECT_EQ(ack.count, 1u);
    // Bit 0 is the newest sequence: 0x2C5 gives bit 0, 0x2C4 bit 1, the missing 0x2C3 leaves bit 2
    // clear, and 0x2C2 gives bit 3, so the mask is 0b1011.
    EXPECT_EQ(ack.mask, 0x0Bu);
}

struct delivery_scenario
{
    const char* name;
    const char* sends; // per packet from a: 'd' data, 'p' ping, 'a' ack
    // Indices into a's outbox, in arrival order, as deliver takes them.
    std::vector<int> order;
    std::vector<uint32_t> handed_up;
    uint32_t notified; // data packets of a whose fate a learns
};

// A packet arriving after a newer one is dropped, not handed up, and reported lost. With all
// packets lost, b's reply acknowledges nothing new, so a hears of none.
const delivery_scenario delivery_scenarios[] = {
    {"in order", "ddd", {0, 1, 2}, {1, 2, 3}, 3},
    {"middle lost", "ddd", {0, 2}, {1, 3}, 3},
    {"every packet twice", "dd", {0, 0, 1, 1}, {1, 2}, 2},
    {"older packet after a newer one", "ddd", {1, 0, 2}, {2, 3}, 3},
    {"ack overtakes its data packet", "da", {1, 0}, {1}, 1},
    // b answers the ping at once, reporting 1 lost; 1 must then stay lost.
    {"ping overtakes its data packet", "dp", {1, 0}, {}, 1},
    {"all lost", "dd", {}, {}, 0},
};

TEST(notify_connection_test, every_sent_packet_is_reported_once_and_delivered_means_handed_up)
{
    for(const start_sequences& start : wrap_starts)
        for(const delivery_scenario& scenario : delivery_scenarios)
        {
            // std::hex stays in effect for the rest of the message, so both starts print in hex.
            SCOPED_TRACE(testing::Message() << scenario.name << ", starts " << std::hex
                                            << start.a_send << "/" << start.b_send);
            link l(start);
            // Only 'd' takes a sequence. Pings and acks add to the outbox without adding a
            // numbered packet.
            for(const char* kind = scenario.sends; *kind; kind++)
            {
                if(*kind == 'd')
                    l.send_numbered(l.a);
                else if(*kind == 'p')
                    l.a.send_ping_packet();
                else
                    l.a.send_ack_packet();
            }
            l.deliver(*l.a_end, scenario.order);
            EXPECT_EQ(handed_up(*l.b_end), scenario.handed_up);
            // Packet events carry the absolute sequence, start plus payload number. The notify
            // events checked below count from 1 instead.
            for(const event& e : l.b_end->events)
                EXPECT_EQ(e.sequence, start.a_send + payload_u32(e.data));

            // b's reply is a data packet: its notifies come before its data.
            l.send_numbered(l.b);
            l.deliver_all(*l.b_end);
            ASSERT_FALSE(l.a_end->events.empty());
            EXPECT_EQ(l.a_end->events.back().kind, event::packet);

            const std::vector<const event*> found = notifies(*l.a_end);
            ASSERT_EQ(found.size(), scenario.notified);
            // Notifies arrive one per numbered packet, in sending order. Each says delivered
            // exactly when b handed that packet up.
            for(uint32_t i = 0; i < found.size(); i++)
            {
                const uint32_t number = i + 1;
                const bool was_handed_up = std::count(scenario.handed_up.begin(),
                                                      scenario.handed_up.end(), number) != 0;
                EXPECT_EQ(found[i]->sequence, number);
                EXPECT_EQ(found[i]->delivered, was_handed_up) << "packet " << number;
            }
        }
}

// The second copy of the same packet must neither add a mask bit nor clear the first one.
TEST(notify_connection_test, a_repeated_data_packet_keeps_bit_zero_of_the_mask)
{
    link l({100, 200});
    l.send_numbered(l.a);
    l.deliver(*l.a_end, {0, 0});
    l.b.send_ack_packet();
    const header_fields ack = decode(l.b_end->take_outbox().at(0));
    EXPECT_EQ(ack.count, 1u);
    EXPECT_EQ(ack.mask, 1u);
}

// Leads of 32 and 2047 are refused; 2047 is the largest lead the 11-bit sequence field can carry.
TEST(notify_connection_test, receive_window_reaches_31_sequences_ahead)
{
    const struct
    {
        uint32_t lead;
        bool accepted;
    } cases[] = {{1, true}, {31, true}, {32, false}, {2047, false}};

    for(const start_sequences& start : wrap_starts)
        for(const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "lead " << c.lead << ", start " << start.a_send);
            link l(start);
            EXPECT_EQ(receive(l.b, data_from_a(l, c.lead)), c.accepted);
            // A refused packet leaves last received at the other side's send start.
            EXPECT_EQ(l.b.get_last_received_sequence(), start.a_send + (c.accepted ? c.lead : 0));
            ASSERT_EQ(l.b_end->events.size(), c.accepted ? 1u : 0u);
            if(!c.accepted)
                continue;
            EXPECT_EQ(l.b_end->events[0].sequence, start.a_send + c.lead);
            EXPECT_EQ(l.b_end->events[0].data, (bytes{1, 2, 3, 4}));

            // Only the newest sequence arrived; the skipped ones read as lost
            // and the mask stays within 4 bytes.
            l.b.send_ack_packet();
            const header_fields ack = decode(l.b_end->take_outbox().back());
            EXPECT_EQ(ack.ack, (start.a_send + c.lead) & 0x3FF);
            // One mask bit per sequence of the lead, rounded up to bytes: lead 1 gives 1 byte,
            // lead 31 gives 4.
            EXPECT_EQ(ack.count, (c.lead + 7) / 8);
            EXPECT_EQ(ack.mask, 1u);
        }
}

TEST(notify_connection_test, malformed_or_unacceptable_headers_change_nothing)
{
    struct header_case
    {
        const char* name;
        // Each case builds its datagram from the link, so the values follow each start in
        // wrap_starts.
        bytes (*make)(const link& l);
        bool accepted;
    };
    const header_case cases[] = {
        {"valid data packet (control)", [](const link& l) { return data_from_a(l, 1); }, true},
        {"connection flag clear",
         [](const link& l) {
             return craft({data_packet, l.b.get_last_received_sequence() + 1, 0,
                           l.a.get_last_received_sequence(), 0, 0});
         },
         false},
        {"packet type 3",
         [](const link& l) {
             return craft({invalid_packet_type, l.b.get_last_received_sequence() + 1, 1,
                           l.a.get_last_received_sequence(), 0, 0});
         },
         false},
        {"ack byte count 5",
         [](const link& l) {
             return craft({data_packet, l.b.get_last_received_sequence() + 1, 1,
                           l.a.get_last_received_sequence(), 5, 0});
         },
         false},
        {"ack byte count 6",
         [](const link& l) {
             return craft({data_packet, l.b.get_last_received_sequence() + 1, 1,
                           l.a.get_last_received_sequence(), 6, 0});
         },
         false},
        {"ack byte count 7",
         [](const link& l) {
             return craft({ping_packet, l.b.get_last_received_sequence() + 1, 1,
                           l.a.get_last_received_sequence(), 7, 0});
         },
         false},
        {"acknowledges one packet beyond the last sent",
         [](const link& l) {
             // b has sent nothing, so any acknowledgement beyond its last send sequence names a
             // packet that never existed.
             return craft({data_packet, l.b.get_last_received_sequence() + 1, 1,
                           l.b.get_last_send_sequence() + 1, 0, 0});
         },
         false},
        {"acknowledges one packet before the last acknowledged",
         [](const link& l) {
             // b's last acknowledged sequence is still its send start, so one less is older than
             // what a already confirmed.
             return craft({ack_packet, l.b.get_last_received_sequence() + 1, 1,
                           l.b.get_last_send_sequence() - 1, 0, 0});
         },
         false},
        {"one sequence behind",
         [](const link& l) {
             return craft({data_packet, l.b.get_last_received_sequence() - 1, 1,
                           l.a.get_last_received_sequence(), 0, 0});
         },
         false},
        {"32 sequences ahead", [](const link& l) { return data_from_a(l, 32); }, false},
        {"empty datagram", [](const link&) { return bytes{}; }, false},
        {"header cut after 3 bytes",
         [](const link& l) {
             // Three bytes cannot hold the 27 header bits plus padding.
             bytes d = data_from_a(l, 1, {});
             d.resize(3);
             return d;
         },
         false},
        {"mask cut short",
         [](const link& l) {
             // 27 header bits plus 32 mask bits need 8 bytes; cut to 6, the mask runs off the end.
             bytes d = craft({data_packet, l.b.get_last_received_sequence() + 1, 1,
                              l.a.get_last_received_sequence(), 4, 0xFFFFFFFF});
             d.resize(6);
             return d;
         },
         false},
    };

    // Silence is measured from this check. The check at 5001 ms below pings only if nothing
    // accepted came in between.
    const orvane::time start_of_silence(1000000);
    for(const start_sequences& start : wrap_starts)
        for(const header_case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.name << ", start " << start.b_send);
            link l(start);
            EXPECT_FALSE(l.b.check_timeout(start_of_silence));
            const uint32_t last_received = l.b.get_last_received_sequence();

            EXPECT_EQ(receive(l.b, c.make(l)), c.accepted);
            EXPECT_EQ(l.b_end->events.size(), c.accepted ? 1u : 0u);
            EXPECT_EQ(l.b.get_last_received_sequence(), last_received + (c.accepted ? 1 : 0));
            // Accepting a single packet does not make b answer at once.
            EXPECT_TRUE(l.b_end->outbox.empty());

            // Only an accepted packet restarts the silence clock: otherwise
            // the check past 5000 ms pings.
            EXPECT_FALSE(l.b.check_timeout(start_of_silence + orvane::time(5001)));
            // Exactly one ping for the refused cases, none for the accepted one.
            EXPECT_EQ(l.b_end->outbox.size(), c.accepted ? 0u : 1u);
        }
}

TEST(notify_connection_test, pings_and_many_unacknowledged_packets_are_answered_at_once)
{
    // a's sequences cross 2^32 after 16 packets.
    link l({0xFFFFFFF0u, 7});
    for(int i = 0; i < 16; i++)
        l.send_numbered(l.a);
    l.deliver_all(*l.a_end);
    // After 16 unacknowledged packets b still sends nothing; the 17th below makes it answer with
    // an ack packet at once.
    EXPECT_TRUE(l.b_end->outbox.empty()) << "16 unacknowledged sequences wait for b's next packet";

    l.send_numbered(l.a);
    l.deliver_all(*l.a_end);
    ASSERT_EQ(l.b_end->outbox.size(), 1u);
    EXPECT_EQ(decode(l.b_end->outbox[0]).type, uint32_t(ack_packet));
    l.deliver_all(*l.b_end);
    // The one ack settles all 17 packets, since the mask spans 32 sequences.
    EXPECT_EQ(notifies(*l.a_end).size(), 17u);

    // A ping makes b answer at once even though nothing is waiting to be acknowledged.
    l.a.send_ping_packet();
    l.deliver_all(*l.a_end);
    ASSERT_EQ(l.b_end->outbox.size(), 1u);
    EXPECT_EQ(decode(l.b_end->outbox[0]).type, uint32_t(ack_packet));
    EXPECT_EQ(handed_up(*l.b_end).size(), 17u) << "pings carry no data";
}

// b sends only acknowledgements, so it never learns that a has seen them: its
// mask must still stop at 4 bytes, and every packet must still be settled.
TEST(notify_connection_test, one_way_stream_keeps_the_ack_mask_within_4_bytes)
{
    link l({0xFFFFFFC0u, 0x3F0u});
    for(int i = 0; i < 100; i++)
    {
        l.send_numbered(l.a);
        l.deliver_all(*l.a_end);
        // b answers every 17th packet, and each of its acks must keep the mask within 4 bytes.
        for(const bytes& datagram : l.b_end->outbox)
            EXPECT_LE(decode(datagram).count, 4u);
        l.deliver_all(*l.b_end);
    }
    EXPECT_EQ(handed_up(*l.b_end).size(), 100u);
    const std::vector<const event*> found = notifies(*l.a_end);
    // Up to 16 of the last packets may still be waiting for b's next ack, so at least 84 are
    // settled.
    EXPECT_GE(found.size(), 100u - 16u);
    // Nothing is lost here, so every settled packet must be delivered.
    for(const event* e : found)
        EXPECT_TRUE(e->delivered);
}

TEST(notify_connection_test, send_window_fills_at_30_outstanding_packets)
{
    // a's sequences cross 2^32 inside the window.
    link l({0xFFFFFFF8u, 0});
    for(int i = 0; i < 29; i++)
        l.send_numbered(l.a);
    EXPECT_FALSE(l.a.window_full());
    l.send_numbered(l.a);
    EXPECT_TRUE(l.a.window_full());

    // Only the last one arrives; its acknowledgement settles all 30.
    l.deliver(*l.a_end, {29});
    l.b.send_ack_packet();
    l.deliver_all(*l.b_end);
    const std::vector<const event*> found = notifies(*l.a_end);
    ASSERT_EQ(found.size(), 30u);
    const auto delivered = [](const event* e) { return e->delivered; };
    EXPECT_EQ(std::count_if(found.begin(), found.end(), delivered), 1);
    EXPECT_TRUE(found.back()->delivered);
    // Once the notifies settle the window, a can send data again.
    EXPECT_FALSE(l.a.window_full());
}

// The 31st data packet hits the assertion, whose text the regular expression matches with its
// special characters escaped.
TEST(notify_connection_test, sending_data_into_a_full_window_is_a_programming_error)
{
    link l({0, 0});
    for(int i = 0; i < 30; i++)
        l.send_numbered(l.a);
    EXPECT_DEATH(l.send_numbered(l.a), "type != data_packet \\|\\| !window_full\\(\\)");
}

TEST(notify_connection_test, a_payload_too_large_for_a_datagram_is_not_sent_and_reported_lost)
{
    link l({0, 0});
    // With nothing received yet the header is 4 bytes, so this payload fills the datagram exactly.
    const bytes fits(packet_stream::max_datagram_size - 4, 0x5A);
    const bytes too_large(fits.size() + 1, 0x5A);
    uint32_t sequence = 0;

    l.a.send_packet(data_packet, fits.data(), uint32_t(fits.size()), &sequence);
    ASSERT_EQ(l.a_end->outbox.size(), 1u);
    EXPECT_EQ(l.a_end->outbox[0].size(), size_t(packet_stream::max_datagram_size));
    // The oversized packet still takes sequence 2, but nothing is added to the outbox.
    l.a.send_packet(data_packet, too_large.data(), uint32_t(too_large.size()), &sequence);
    EXPECT_EQ(sequence, 2u);
    EXPECT_EQ(l.a_end->outbox.size(), 1u);
    // The third packet gets sequence 3, so the gap left by sequence 2 is reported lost.
    l.send_numbered(l.a);

    l.deliver_all(*l.a_end);
    l.b.send_ack_packet();
    l.deliver_all(*l.b_end);
    const std::vector<const event*> found = notifies(*l.a_end);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(found[0]->delivered);
    EXPECT_FALSE(found[1]->delivered);
    EXPECT_TRUE(found[2]->delivered);
    // b handed up only packets 1 and 3.
    EXPECT_EQ(l.b_end->events.size(), 2u);
}

TEST(notify_connection_test, silence_brings_five_pings_then_the_time_out)
{
    // Checks every 1500 ms, as the endpoint's periodic pass makes them.
    const int64_t t0 = 1000000;
    // The start sits at 0xFFFFFFFF, so the first packet's sequence wraps to 0.
    link l({0xFFFFFFFFu, 0});
    std::vector<int64_t> ping_times;
    int64_t timed_out_at = -1;
    for(int64_t offset = 0; offset <= 45000 && timed_out_at < 0; offset += 1500)
    {
        if(l.a.check_timeout(orvane::time(t0 + offset)))
            timed_out_at = offset;
        for(const bytes& datagram : l.a_end->take_outbox())
        {
            EXPECT_EQ(decode(datagram).type, uint32_t(ping_packet));
            ping_times.push_back(offset);
        }
    }
    // With checks every 1500 ms, the first check past 5000 ms is at 6000. Each ping restarts the
    // wait, so pings come every 6000 ms, and the sixth expiry, at 36000, is the time out.
    EXPECT_EQ(ping_times, (std::vector<int64_t>{6000, 12000, 18000, 24000, 30000}));
    EXPECT_EQ(timed_out_at, 36000);
}

TEST(notify_connection_test, a_clock_set_back_keeps_the_silence_clock_running)
{
    // Ten seconds of silence, then the wall clock is set back an hour: the
    // wait counts as over at once (a ping), and the rest runs on the new
    // clock, so the silent peer still times out about 30 s later, not an
    // hour and 30 s later.
    const int64_t t0 = 10000000;
    const int64_t step_back = 3600 * 1000;
    link l({0xFFFFFFFFu, 0});
    EXPECT_FALSE(l.a.check_timeout(orvane::time(t0)));
    EXPECT_FALSE(l.a.check_timeout(orvane::time(t0 + 6000)));
    // The silence limit passes by 6000, so one ping is already sent.
    EXPECT_EQ(l.a_end->take_outbox().size(), 1u);
    std::vector<int64_t> ping_times;
    int64_t timed_out_at = -1;
    for(int64_t offset = 7500; offset <= 60000 && timed_out_at < 0; offset += 1500)
    {
        // Each check time is an hour earlier than the previous ones.
        if(l.a.check_timeout(orvane::time(t0 + offset - step_back)))
            timed_out_at = offset;
        for(const bytes& datagram : l.a_end->take_outbox())
        {
            EXPECT_EQ(decode(datagram).type, uint32_t(ping_packet));
            ping_times.push_back(offset);
        }
    }
    // The first backward check, at 7500, counts the wait as over and pings. Later checks count
    // from it: 13500, 19500 and 25500, then the time out at 31500. That is five pings in all, with
    // the one at 6000.
    EXPECT_EQ(ping_times, (std::vector<int64_t>{7500, 13500, 19500, 25500}));
    EXPECT_EQ(timed_out_at, 31500);
}

TEST(notify_connection_test, silence_limit_is_more_than_5000_ms_and_any_answer_restarts_it)
{
    const int64_t t0 = 5000000;
    link l({10, 20});
    EXPECT_FALSE(l.a.check_timeout(orvane::time(t0)));
    EXPECT_FALSE(l.a.check_timeout(orvane::time(t0 + 5000)));
    EXPECT_TRUE(l.a_end->outbox.empty());
    // 5001 ms is the first moment past the limit, so a pings.
    EXPECT_FALSE(l.a.check_timeout(orvane::time(t0 + 5001)));
    ASSERT_EQ(l.a_end->outbox.size(), 1u);

    // b answers the ping with an ack packet, which restarts a's clock at
    // its next check.
    l.deliver_all(*l.a_end);
    l.deliver_all(*l.b_end);
    // The ack arrived before this check, so silence now counts from 9000: 14000 is exactly 5000 ms
    // later and stays quiet, 14001 pings.
    EXPECT_FALSE(l.a.check_timeout(orvane::time(t0 + 9000)));
    EXPECT_FALSE(l.a.check_timeout(orvane::time(t0 + 14000)));
    EXPECT_TRUE(l.a_end->outbox.empty());
    EXPECT_FALSE(l.a.check_timeout(orvane::time(t0 + 14001)));
    EXPECT_EQ(l.a_end->outbox.size(), 1u);
}

TEST(notify_connection_test, simulated_loss_of_zero_draws_no_random_number)
{
    link l({0xFFFFFFF0u, 0xFFFFFFF0u});
    l.a.set_simulated_net_params(0.0f, 0);
    l.b.set_simulated_net_params(0.0f, 0);
    // 40 rounds send data both ways plus pings, enough to show that a zero loss rate never draws.
    for(int i = 0; i < 40; i++)
    {
        l.send_numbered(l.a);
        l.send_numbered(l.b);
        l.a.send_ping_packet();
        l.deliver_all(*l.a_end);
        l.deliver_all(*l.b_end);
    }
    EXPECT_EQ(handed_up(*l.b_end).size(), 40u);
    EXPECT_EQ(l.a_end->generator.draws, 0);
    EXPECT_EQ(l.b_end->generator.draws, 0);
}

TEST(notify_connection_test, simulated_loss_on_send_uses_the_sequence_and_reports_it_lost)
{
    link l({0, 0});
    l.a.set_simulated_net_params(0.5f, 0);
    // Loss works both ways: the third draw is for b's acknowledgement.
    l.a_end->generator.script = {draw_zero, draw_one, draw_one};
    EXPECT_EQ(l.send_numbered(l.a), 1u);
    EXPECT_EQ(l.send_numbered(l.a), 2u);
    // One draw per data packet sent; the dropped one still used sequence 1.
    EXPECT_EQ(l.a_end->generator.draws, 2);
    ASSERT_EQ(l.a_end->outbox.size(), 1u);

    l.deliver_all(*l.a_end);
    EXPECT_EQ(handed_up(*l.b_end), (std::vector<uint32_t>{2}));
    l.b.send_ack_packet();
    l.deliver_all(*l.b_end);
    const std::vector<const event*> found = notifies(*l.a_end);
    ASSERT_EQ(found.size(), 2u);
    // The dropped packet is reported lost, not skipped.
    EXPECT_FALSE(found[0]->delivered);
    EXPECT_TRUE(found[1]->delivered);
    EXPECT_EQ(l.a_end->generator.draws, 3);
}

TEST(notify_connection_test, simulated_loss_on_receive_drops_before_the_header_is_read)
{
    link l({0, 0});
    // Loss is set on b only, so the draws happen as b receives.
    l.b.set_simulated_net_params(0.25f, 0);
    l.b_end->generator.script = {draw_zero, draw_one};
    l.send_numbered(l.a);
    l.send_numbered(l.a);
    l.deliver_all(*l.a_end);
    // Both datagrams drew once each; the first draw dropped packet 1 before its header was read.
    EXPECT_EQ(l.b_end->generator.draws, 2);
    EXPECT_EQ(handed_up(*l.b_end), (std::vector<uint32_t>{2}));
}

TEST(notify_connection_test, simulated_latency_sends_through_the_delayed_path)
{
    link l({0, 0});
    l.a.set_simulated_net_params(0.0f, 250);
    l.send_numbered(l.a);
    // With latency set, nothing goes through send_to.
    EXPECT_TRUE(l.a_end->outbox.empty());
    ASSERT_EQ(l.a_end->delayed.size(), 1u);
    EXPECT_EQ(l.a_end->delayed[0].delay_ms, 250u);
    // The test delivers the delayed datagram itself, at once.
    EXPECT_TRUE(receive(l.b, l.a_end->delayed[0].data));
    EXPECT_EQ(handed_up(*l.b_end), (std::vector<uint32_t>{1}));
}

// Both sides send for a long time over a link that loses, duplicates and
// reorders, starting just below 2^32 so the counters wrap on the way.
TEST(notify_connection_test, lossy_link_keeps_reports_exact)
{
    link l({0xFFFFF000u, 0xFFFFFFF0u});
    // A fixed seed makes each run see the same losses, duplicates and holds.
    std::mt19937 network(20240611);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::vector<bytes> in_flight[2]; // to b, to a

    // A full window would fail the data-packet assertion, so a ping keeps the traffic going and
    // invites an ack that opens the window again.
    const auto send_one = [&](notify_connection& from) {
        if(from.window_full())
            from.send_ping_packet();
        else
            l.send_numbered(from);
    };
    // Lost 20%, duplicated 2%; each datagram is held back a step with 5%,
    // letting later ones overtake it.
    const auto carry = [&](link_end& from, std::vector<bytes>& queue, notify_connection& to,
                           bool lossy) {
        for(bytes& datagram : from.take_outbox())
        {
            if(lossy && chance(network) < 0.20)
                continue;
            if(lossy && chance(network) < 0.02)
                queue.push_back(datagram);
            // A duplicate is queued before the original and arrives twice in the same pass.
            queue.push_back(std::move(datagram));
        }
        std::vector<bytes> held;
        for(const bytes& datagram : queue)
        {
            if(lossy && chance(network) < 0.05)
                held.push_back(datagram);
            else
                receive(to, datagram);
        }
        // Held datagrams stay in the queue, and next pass's new datagrams go after them. By then
        // the datagrams delivered in this pass have overtaken them.
        queue.swap(held);
    };

    for(int step = 0; step < 5000; step++)
    {
        send_one(l.a);
        send_one(l.b);
        carry(*l.a_end, in_flight[0], l.b, true);
        carry(*l.b_end, in_flight[1], l.a, true);
    }
    // A clean exchange settles everything still open.
    for(int round = 0; round < 2; round++)
    {
        send_one(l.a);
        send_one(l.b);
        carry(*l.a_end, in_flight[0], l.b, false);
        carry(*l.b_end, in_flight[1], l.a, false);
    }
    // A final ack from each side settles the packets sent in the clean rounds.
    l.a.send_ack_packet();
    carry(*l.a_end, in_flight[0], l.b, false);
    l.b.send_ack_packet();
    carry(*l.b_end, in_flight[1], l.a, false);

    const struct
    {
        const notify_connection& sender;
        const link_end& sender_end;
        const link_end& receiver_end;
    } directions[] = {{l.a, *l.a_end, *l.b_end}, {l.b, *l.b_end, *l.a_end}};
    for(const auto& d : directions)
    {
        const std::vector<uint32_t> received = handed_up(d.receiver_end);
        // Handed-up payloads must come in rising order, since a packet older than one already
        // received is dropped.
        EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
        const std::set<uint32_t> received_set(received.begin(), received.end());
        EXPECT_EQ(received_set.size(), received.size()) << "a payload was handed up twice";

        const std::vector<const event*> found = notifies(d.sender_end);
        // Only data packets take sequences, so this is the number of payloads sent, each of which
        // must be reported once.
        const uint32_t sent =
            d.sender.get_last_send_sequence() - d.sender.get_initial_send_sequence();
        ASSERT_EQ(found.size(), sent);
        uint32_t mismatches = 0;
        for(uint32_t i = 0; i < found.size(); i++)
        {
            EXPECT_EQ(found[i]->sequence, i + 1);
            // A notify's delivered flag must agree with whether the receiver handed that payload
            // up.
            mismatches += found[i]->delivered != (received_set.count(i + 1) != 0);
        }
        EXPECT_EQ(mismatches, 0u);
        // With about 20% loss, more than half arrive and not all do. A result outside this range
        // means the link or the counting went wrong.
        EXPECT_GT(received.size(), sent / 2);
        EXPECT_LT(received.size(), sent);
    }
    // No simulated loss was set, so neither connection drew a random number in the whole run.
    EXPECT_EQ(l.a_end->generator.draws, 0);
    EXPECT_EQ(l.b_end->generator.draws, 0);
}

} // namespace

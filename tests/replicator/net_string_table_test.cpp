/*
 * Tests net_string_table, which gives each string it writes a 10-bit slot out of 1024 and writes a
 * record made of the slot, a held bit, a 7-bit length and the text bytes. Records written by one
 * table are compared against bit patterns built by text_record and read back through a second
 * table. Further tests check least-recently-used slot reuse against a model list, the
 * 127-character cut, reads of held slots, and packet reference lists. Malformed, truncated or
 * random input must fail with the stream's error flag raised, leave the target value untouched,
 * and leave the slots unchanged. Bits are handled as strings of '0' and '1' in stream order.
 */
#include "replicator/net_string_table.h"

#include "core/bit_stream.h"
#include "core/codec_connection.h"
#include "core/context.h"
#include "core/net_type_io.h"
#include "tests/replicator/test_connections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <random>
#include <string>
#include <vector>

using namespace orvane;
using test_connections::field;

namespace
{

// A record that carries its text: slot, held bit 0, length, bytes.
std::string text_record(uint32_t slot, const std::string& text)
{
    // The header takes 10 + 1 + 7 = 18 bits and each character adds 8, so "alpha" needs 18 + 40 =
    // 58 bits.
    std::string bits = field(slot, 10) + "0" + field(uint32_t(text.size()), 7);
    for(const char c : text)
        bits += field(uint8_t(c), 8);
    return bits;
}

// A record that names a slot the receiver is meant to hold already.
std::string held_record(uint32_t slot)
{
    // Eleven bits in all and no text; the reader has to find the string in its own slot.
    return field(slot, 10) + "1";
}

// A stream over bits given in stream order, exactly as long as the text.
struct bits_stream
{
    explicit bits_stream(const std::string& bits) : stream(bytes, sizeof bytes)
    {
        // Bit i goes into byte i / 8 at position i % 8; for example, bit 10 sets 0x04 in byte 1.
        for(uint32_t bit = 0; bit < bits.size(); bit++)
            if(bits[bit] == '1')
                bytes[bit >> 3] |= uint8_t(1u << (bit & 7));
        // Limiting the stream to exactly the given bits makes a read past the last bit fail,
        // rather than read the zero padding.
        stream.set_stream_bit_size(uint32_t(bits.size()));
    }

    // 8800 bits is more than any record here needs; the longest, with 127 characters, is 18 + 1016
    // = 1034 bits.
    uint8_t bytes[1100] = {};
    bit_stream stream;
};

// The connection side of the value codec, reduced to its string table.
struct table_connection : codec_connection
{
    // Sends the value codec's indexed-string calls to a single table and reports no point
    // compression and no replicants.
    explicit table_connection(net_string_table& table) : table(table) {}

    bool has_string_table() const override { return true; }
    void write_indexed_string(bit_stream& stream, const indexed_string& text) override
    {
        table.write_indexed_string(stream, text);
    }
    bool read_indexed_string(bit_stream& stream, indexed_string& text) override
    {
        return table.read_indexed_string(stream, text);
    }
    bool compressing_points() const override { return false; }
    vec2 get_compression_point() const override { return vec2(); }
    uint32_t get_replicant_index(net_object*) override { return no_replicant_index; }
    net_object* resolve_replicant(uint32_t) override { return nullptr; }

    net_string_table& table;
};

// A writing table and a reading table, as at the two ends of a connection,
// in a context of their own.
struct NetStringTable : testing::Test
{
    NetStringTable() { engine.set_current_on_thread(); }

    indexed_string text(const std::string& chars)
    {
        // Strings are interned in the context's table, so equal text compares equal as the same
        // node.
        return indexed_string(engine.get_string_table(), chars.c_str(), uint32_t(chars.size()));
    }

    // The bits of one string written by the writing table.
    std::string sent(const indexed_string& value)
    {
        uint8_t bytes[200] = {};
        bit_stream stream(bytes, sizeof bytes);
        writer.write_indexed_string(stream, value);
        EXPECT_FALSE(stream.was_error_detected());
        std::string bits;
        // Reads the bits back in the same order that bits_stream lays them out.
        for(uint32_t bit = 0; bit < stream.get_bit_position(); bit++)
            bits += ((bytes[bit >> 3] >> (bit & 7)) & 1) ? '1' : '0';
        return bits;
    }

    // The slot that the writing table gave value.
    uint32_t sent_slot(const indexed_string& value)
    {
        const std::string bits = sent(value);
        uint32_t slot = 0;
        // The slot is the first 10 bits, with bit i weighted 2^i.
        for(uint32_t bit = 0; bit < 10; bit++)
            slot |= uint32_t(bits[bit] == '1') << bit;
        return slot;
    }

    // Reads one record into value; true when the read succeeded and used
    // every bit.
    bool received(const std::string& bits, indexed_string& value)
    {
        bits_stream in(bits);
        const bool ok = reader.read_indexed_string(in.stream, value);
        // A failed read has to raise the error flag, and a successful one must leave it clear.
        EXPECT_EQ(ok, !in.stream.was_error_detected()) << "a failed read raises the error flag";
        // Also requires every bit to be consumed, so a reader that stops early counts as a
        // failure.
        return ok && in.stream.get_bit_position() == bits.size();
    }

    context engine;
    net_string_table writer{nullptr};
    net_string_table reader{nullptr};
};

TEST_F(NetStringTable, EveryStringTravelsWithItsTextUnderASharedSlot)
{
    struct step
    {
        const char* value;
        std::string bits;
    };
    // Nothing acknowledges a slot here, so a string seen before goes out with its text again under
    // the same slot. The empty string gets slot 2 with a length of 0.
    const step steps[] = {
        {"alpha", text_record(0, "alpha")},
        {"beta", text_record(1, "beta")},
        {"alpha", text_record(0, "alpha")}, // same slot, text sent again
        {"", text_record(2, "")},
        {"Alpha", text_record(3, "Alpha")}, // a case twin is another string
        {"", text_record(2, "")},
        {"beta", text_record(1, "beta")},
    };
    for(const step& s : steps)
    {
        SCOPED_TRACE(s.value);
        EXPECT_EQ(sent(text(s.value)), s.bits);
        // The value starts as "stale" so that the check proves the read overwrote it.
        indexed_string value = text("stale");
        ASSERT_TRUE(received(s.bits, value));
        EXPECT_EQ(value, text(s.value)) << "read back as the same interned node";
    }
}

TEST_F(NetStringTable, ValueCodecCarriesStringsThroughTheTables)
{
    table_connection sending(writer);
    table_connection receiving(reader);
    // Includes repeats and a case twin, so the same slots are reused through the codec's write and
    // read.
    const std::vector<std::string> values = {"Orvane", "red team", "Orvane", "", "orvane", "blue team"};

    uint8_t bytes[256] = {};
    bit_stream out(bytes, sizeof bytes);
    out.set_connection(&sending);
    for(const std::string& value : values)
        ASSERT_TRUE(write(out, text(value)));
    ASSERT_FALSE(out.was_error_detected());

    bit_stream in(bytes, sizeof bytes);
    in.set_stream_bit_size(out.get_bit_position());
    in.set_connection(&receiving);
    for(const std::string& value : values)
    {
        indexed_string received_value;
        ASSERT_TRUE(read(in, received_value)) << value;
        EXPECT_EQ(received_value, text(value));
    }
    // The reader consumed exactly the bits the writer produced.
    EXPECT_EQ(in.get_bit_position(), out.get_bit_position());
    EXPECT_FALSE(in.was_error_detected());
}

TEST_F(NetStringTable, LeastRecentlyUsedSlotIsTakenOnceAllAreUsed)
{
    struct scenario
    {
        uint32_t distinct_before; // strings s0, s1, ... written first
        std::vector<uint32_t> rewritten; // then these again, in order
        uint32_t expected_slot; // of the next new string
        int evicted; // the string that slot held, or -1
    };
    // For example, {2049, {1025}, 2, 1026}: s1024 to s2047 evict s0 to s1023 in slot order, s2048
    // takes slot 0, s1025 refreshes slot 1, and so "new" takes slot 2 from s1026.
    const scenario scenarios[] = {
        {0, {}, 0, -1},
        {1023, {}, 1023, -1},
        {1024, {}, 0, 0},
        {1025, {}, 1, 1},
        {1024, {0}, 1, 1},
        {1024, {0, 1, 2}, 3, 3},
        {1024, {5, 0}, 1, 1},
        {2048, {}, 0, 1024},
        {2049, {1025}, 2, 1026},
    };
    for(const scenario& s : scenarios)
    {
        SCOPED_TRACE(testing::Message() << s.distinct_before << " strings, " << s.rewritten.size() << " rewritten");
        net_string_table table(nullptr);
        auto slot_of = [&](const std::string& chars) {
            uint8_t bytes[200] = {};
            bit_stream stream(bytes, sizeof bytes);
            table.write_indexed_string(stream, text(chars));
            bit_stream in(bytes, sizeof bytes);
            // Only the first 10 bits are read, which form the slot.
            return in.read_integer(10);
        };
        auto name = [](uint32_t i) { return "s" + std::to_string(i); };

        for(uint32_t i = 0; i < s.distinct_before; i++)
            ASSERT_EQ(slot_of(name(i)), i % 1024);
        for(const uint32_t i : s.rewritten)
            ASSERT_EQ(slot_of(name(i)), i % 1024) << "a string keeps its slot";
        EXPECT_EQ(slot_of("new"), s.expected_slot);
        if(s.evicted < 0)
            continue;
        // An evicted string no longer has a slot, so writing it takes a different one.
        EXPECT_NE(slot_of(name(uint32_t(s.evicted))), s.expected_slot)
            << "the string that lost its slot is no longer found";
    }
}

// Random writes over a pool larger than the table, with case twins sharing
// hash chains, checked against a plain least-recently-used list.
TEST_F(NetStringTable, SlotsFollowALeastRecentlyUsedModel)
{
    std::vector<std::string> pool;
    // 1600 distinct strings against 1024 slots forces evictions.
    for(uint32_t i = 0; i < 800; i++)
    {
        pool.push_back("name" + std::to_string(i));
        pool.push_back("NAME" + std::to_string(i));
    }
    std::vector<std::string> slot_text(1024);
    std::vector<bool> slot_used(1024, false);
    std::list<uint32_t> order; // least recently used first
    for(uint32_t slot = 0; slot < 1024; slot++)
        order.push_back(slot);

    // A fixed seed makes the sequence of writes repeatable.
    std::mt19937 random(1234);
    for(uint32_t write_count = 0; write_count < 6000; write_count++)
    {
        const std::string& chars = pool[random() % pool.size()];
        uint32_t expected = 0;
        // A hit keeps its slot. A miss takes the least recently used slot at the front of the list
        // and overwrites its text. Either way, the slot moves to the back of the list.
        const auto held = std::find_if(order.begin(), order.end(),
                                       [&](uint32_t slot) { return slot_used[slot] && slot_text[slot] == chars; });
        if(held != order.end())
            expected = *held;
        else
        {
            expected = order.front();
            slot_text[expected] = chars;
            slot_used[expected] = true;
        }
        order.remove(expected);
        order.push_back(expected);

        const std::string bits = sent(text(chars));
        ASSERT_EQ(bits, text_record(expected, chars)) << "write " << write_count;
        indexed_string value;
        ASSERT_TRUE(received(bits, value));
        ASSERT_EQ(value, text(chars));
    }
}

TEST_F(NetStringTable, TextsAreCutTo127Characters)
{
    for(const uint32_t length : {0u, 1u, 126u, 127u, 128u, 200u, 1512u})
    {
        SCOPED_TRACE(length);
        const std::string chars(length, char('a' + length % 26));
        const std::string bits = sent(text(chars));
        // The length is cut to 127; for example, 200 characters give 18 + 8 × 127 = 1034 bits.
        EXPECT_EQ(bits.size(), 18u + 8 * std::min(length, 127u));
        indexed_string value;
        ASSERT_TRUE(received(bits, value));
        // The reader receives only the first 127 characters.
        EXPECT_EQ(value, text(chars.substr(0, 127)));
    }
}

TEST_F(NetStringTable, HeldSlotGivesTheStringLastReceivedThere)
{
    indexed_string value;
    ASSERT_TRUE(received(text_record(5, "kept"), value));
    ASSERT_TRUE(received(text_record(6, ""), value));

    value = text("stale");
    ASSERT_TRUE(received(held_record(5), value)) << "11 bits, no text";
    EXPECT_EQ(value, text("kept"));
    ASSERT_TRUE(received(held_record(6), value)) << "a slot filled with the empty string";
    // A slot filled with empty text reads back as a default indexed_string.
    EXPECT_EQ(value, indexed_string());

    ASSERT_TRUE(received(text_record(5, "replaced"), value));
    ASSERT_TRUE(received(held_record(5), value));
    EXPECT_EQ(value, text("replaced"));
}

TEST_F(NetStringTable, PacketRecordsKeepTheTextsTheyCarried)
{
    net_string_table::packet_ref_list packet;
    // While a list is set, each write appends a reference naming the string and its table entry,
    // repeats included; once the list is cleared, nothing is appended.
    writer.set_write_packet_refs(&packet);
    sent(text("a"));
    sent(text("b"));
    sent(text("a"));
    writer.set_write_packet_refs(nullptr);
    sent(text("between packets"));

    std::vector<std::pair<std::string, uint32_t>> refs;
    for(const net_string_table::packet_ref* ref = packet.get_head(); ref; ref = ref->next_ref)
        refs.emplace_back(ref->string.c_str(), ref->string_table_entry->slot);
    const std::vector<std::pair<std::string, uint32_t>> expected = {{"a", 0}, {"b", 1}, {"a", 0}};
    EXPECT_EQ(refs, expected);

    // Delivered or dropped, the record's references simply go with it: no
    // entry becomes held, so the text keeps going out.
    packet.clear();
    EXPECT_EQ(packet.get_head(), nullptr);
    EXPECT_EQ(sent(text("a")), text_record(0, "a"));
    EXPECT_EQ(sent(text("b")), text_record(1, "b"));
}

TEST_F(NetStringTable, MalformedRecordsFailAndChangeNothing)
{
    indexed_string value;
    ASSERT_TRUE(received(text_record(3, "before"), value));

    struct malformed
    {
        const char* what;
        std::string bits;
    };
    // The slot 3 read above fills only that slot, so slots 4 and 1023 have never been filled. The
    // last case claims 127 bytes of text but supplies 24 bits.
    const malformed cases[] = {
        {"held bit for a slot never filled", held_record(4)},
        {"held bit for the highest slot, never filled", held_record(1023)},
        {"empty stream", ""},
        {"slot cut short", field(3, 10).substr(0, 6)},
        {"held bit missing", field(3, 10)},
        {"length cut short", field(3, 10) + "0" + "101"},
        {"text cut short", text_record(3, "after").substr(0, 18 + 8 * 3)},
        {"largest length with three bytes", field(3, 10) + "0" + field(127, 7) + std::string(24, '1')},
    };
    for(const malformed& c : cases)
    {
        SCOPED_TRACE(c.what);
        bits_stream in(c.bits);
        value = text("untouched");
        EXPECT_FALSE(reader.read_indexed_string(in.stream, value));
        EXPECT_TRUE(in.stream.was_error_detected());
        EXPECT_EQ(value, text("untouched"));
        // After each failure, slot 3 still holds "before".
        ASSERT_TRUE(received(held_record(3), value));
        EXPECT_EQ(value, text("before")) << "the slot keeps its string";
    }
}

TEST_F(NetStringTable, RecordCutAtAnyBitFailsAndTheWholeRecordSucceeds)
{
    indexed_string value;
    ASSERT_TRUE(received(text_record(700, "before"), value));

    // Tries every prefix of each record, from 0 bits up to one bit short: 58 cuts for "hello" and
    // 11 for the held record.
    for(const std::string& record : {text_record(700, "hello"), held_record(700)})
    {
        for(uint32_t cut = 0; cut < record.size(); cut++)
        {
            SCOPED_TRACE(testing::Message() << "cut at bit " << cut << " of " << record.size());
            bits_stream in(record.substr(0, cut));
            value = text("untouched");
            EXPECT_FALSE(reader.read_indexed_string(in.stream, value));
            EXPECT_TRUE(in.stream.was_error_detected());
            EXPECT_EQ(value, text("untouched"));
            ASSERT_TRUE(received(held_record(700), value));
            ASSERT_EQ(value, text("before"));
        }
    }
    ASSERT_TRUE(received(text_record(700, "hello"), value));
    EXPECT_EQ(value, text("hello"));
}

// Outside bytes of any shape: every read either succeeds with at most 127
// characters or fails with the error flag raised.
TEST_F(NetStringTable, RandomBytesNeverBreakTheReader)
{
    std::mt19937 random(99);
    for(uint32_t round = 0; round < 2000; round++)
    {
        uint8_t bytes[48];
        // Buffers of 0 to 47 random bytes, each read as up to 40 records until a read fails or the
        // bits run out.
        const uint32_t size = random() % sizeof bytes;
        for(uint32_t i = 0; i < size; i++)
            bytes[i] = uint8_t(random());
        bit_stream in(bytes, size);
        for(uint32_t records = 0; records < 40 && in.get_bit_space_available() > 0; records++)
        {
            indexed_string value;
            if(!reader.read_indexed_string(in, value))
            {
                EXPECT_TRUE(in.was_error_detected());
                break;
            }
            EXPECT_LE(std::string(value.c_str()).size(), 127u);
        }
    }
}

} // namespace

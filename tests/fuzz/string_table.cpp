// The connection string table from both ends. First the input is read as
// string records by a receiving table, as a peer's packets would be. Then
// the input becomes a script for a sending table: every two bytes name one of
// 65536 texts, which are written in packets of up to 1536 bytes and read by a
// receiving table, which must get every text back, through slot reuse once
// more than 1024 texts have been sent.
#include "core/bit_stream.h"
#include "core/context.h"
#include "core/packet_stream.h"
#include "replicator/net_string_table.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace orvane;

namespace
{

context* engine;

void read_records(const uint8_t* data, size_t size)
{
    fuzz::bytes bytes(data, data + size);
    bit_stream stream(bytes.data(), uint32_t(bytes.size()));
    net_string_table table(nullptr);
    indexed_string text;
    while(table.read_indexed_string(stream, text))
        if(strlen(text.c_str()) > net_string_table::max_text_length)
            abort(); // a text longer than its length field can say
}

indexed_string scripted_text(uint32_t number)
{
    char text[32];
    snprintf(text, sizeof text, number & 1 ? "T%u" : "text_%u", number);
    return indexed_string(engine->get_string_table(), text);
}

void send_and_receive(const uint8_t* data, size_t size)
{
    net_string_table sender(nullptr);
    net_string_table receiver(nullptr);
    size_t next = 0;
    while(next + 1 < size)
    {
        // One packet: texts until it has no room for the longest record.
        uint8_t packet[packet_stream::max_datagram_size];
        bit_stream out(packet, sizeof packet);
        net_string_table::packet_ref_list refs;
        sender.set_write_packet_refs(&refs);
        indexed_string sent[packet_stream::max_datagram_size / 2];
        uint32_t count = 0;
        while(next + 1 < size && out.get_bit_space_available() >= 18 + 8 * net_string_table::max_text_length)
        {
            sent[count] = scripted_text(data[next] | uint32_t(data[next + 1]) << 8);
            sender.write_indexed_string(out, sent[count++]);
            next += 2;
        }
        sender.set_write_packet_refs(nullptr);

        bit_stream in(packet, out.get_next_byte_position());
        for(uint32_t i = 0; i < count; i++)
        {
            indexed_string received;
            if(!receiver.read_indexed_string(in, received) || received != sent[i])
                abort(); // a text the sender wrote came back wrong
        }
    }
}

std::vector<fuzz::bytes> make_seeds()
{
    // Records as a sender writes them, and a script that reuses slots.
    std::vector<fuzz::bytes> seeds;
    net_string_table sender(nullptr);
    uint8_t packet[256] = {};
    bit_stream out(packet, sizeof packet);
    for(uint32_t number : {1u, 2u, 1u, 300u, 2u})
        sender.write_indexed_string(out, scripted_text(number));
    seeds.emplace_back(packet, packet + out.get_next_byte_position());
    fuzz::bytes script;
    for(uint32_t number = 0; number < 1100; number++)
        fuzz::append_u16(script, uint16_t(number % 3 == 0 ? 7 : number));
    seeds.push_back(script);
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::start_with_context(engine, *argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 8192)
        return 0;
    read_records(data, size);
    send_and_receive(data, size);
    return 0;
}

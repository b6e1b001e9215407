// The value codecs and the bit stream's own readers over outside bits. The
// input is one bit stream: its first byte sets up the connection the stream
// belongs to (string table, point compression), then a 5-bit operation code
// picks the next read, which takes its bits from the same stream, until the
// stream runs out or fails. Every read that succeeds is written again and
// read back, where the codec is exact, and must give the same value: the two
// ends of a connection run these same functions.
#include "core/base_type_io.h"
#include "core/bit_stream.h"
#include "core/context.h"
#include "core/net_type_io.h"
#include "notify_sockets/address_io.h"
#include "replicator/net_string_table.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace orvane;

namespace
{

// A connection reduced to what the codecs ask of it: a real string table
// when switched on, a compression point and four resolvable replicants.
struct codec_only_connection : codec_connection
{
    bool has_string_table() const override { return with_table; }
    void write_indexed_string(bit_stream& stream, const indexed_string& text) override
    {
        table.write_indexed_string(stream, text);
    }
    bool read_indexed_string(bit_stream& stream, indexed_string& text) override
    {
        return table.read_indexed_string(stream, text);
    }
    bool compressing_points() const override { return compressing; }
    vec2 get_compression_point() const override { return point; }
    uint32_t get_replicant_index(net_object* object) override
    {
        for(uint32_t index = 0; index < 4; index++)
            if(object == replicant(index))
                return index;
        return no_replicant_index;
    }
    net_object* resolve_replicant(uint32_t index) override { return index < 4 ? replicant(index) : nullptr; }

    // Never dereferenced: the codec only hands the pointer back.
    net_object* replicant(uint32_t index) { return reinterpret_cast<net_object*>(&objects[index]); }

    net_string_table table{nullptr};
    bool with_table = false;
    bool compressing = false;
    vec2 point;
    uint64_t objects[4] = {};
};

context* engine;
// The stream's connection, and the one a value read is written again on:
// made afresh for each input so that no table state carries over.
codec_only_connection* connection;
codec_only_connection* echo;

bool same(const vec2& a, const vec2& b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}
bool same(const string& a, const string& b)
{
    return strcmp(a.c_str(), b.c_str()) == 0;
}
bool same(const ref_ptr<byte_buffer>& a, const ref_ptr<byte_buffer>& b)
{
    return a->get_buffer_size() == b->get_buffer_size() &&
           memcmp(a->get_buffer(), b->get_buffer(), a->get_buffer_size()) == 0;
}
bool same(const indexed_string& a, const indexed_string& b)
{
    return a == b;
}
template <typename T>
bool same(const T& a, const T& b)
{
    return a == b;
}

// Writes value on a stream of the same connection and reads it back.
template <typename T>
void check_round_trip(const T& value)
{
    uint8_t buffer[2048];
    bit_stream out(buffer, sizeof buffer);
    out.set_connection(echo);
    if(!write(out, value) || out.was_error_detected())
        abort(); // a value that was read cannot be written
    bit_stream in(buffer, out.get_next_byte_position());
    in.set_connection(echo);
    T again{};
    if(!read(in, again) || !same(value, again))
        abort(); // the writer and the reader disagree
}

// exact: the codec gives back every value it reads, bit for bit.
template <typename T, bool exact>
void read_value(bit_stream& stream)
{
    T value{};
    if constexpr(exact)
    {
        if(read(stream, value) && !stream.was_error_detected())
            check_round_trip(value);
    }
    else
    {
        read(stream, value);
    }
}

void read_bit_stream_forms(bit_stream& stream, uint32_t which)
{
    char text[256];
    switch(which)
    {
    case 0:
        stream.read_c_str(text, 255);
        if(strlen(text) > 255)
            abort();
        break;
    case 1:
        stream.read_ranged_uint32(3, 1000);
        break;
    case 2:
        stream.read_signed_unit_float(stream.read_integer(5) + 1);
        break;
    default:
        stream.read_unit_float(stream.read_integer(5) + 1);
        break;
    }
}

// One read chosen by a 5-bit code.
void read_one(bit_stream& stream, uint32_t code)
{
    switch(code)
    {
    case 0: read_value<bool, true>(stream); break;
    case 1: read_value<unsigned char, true>(stream); break;
    case 2: read_value<unsigned short, true>(stream); break;
    case 3: read_value<int, true>(stream); break;
    case 4: read_value<unsigned int, true>(stream); break;
    case 5: read_value<float, false>(stream); break; // NaN never equals itself
    case 6: read_value<unsigned long long, true>(stream); break;
    case 7: read_value<int_ranged<-1, 15>, true>(stream); break;
    case 8: read_value<int_ranged<-1000, 100000>, true>(stream); break;
    case 9: read_value<enumeration<5>, true>(stream); break;
    case 10:
    {
        unit_float<7> value(0.0f);
        read(stream, value);
        break;
    }
    case 11: read_value<string, true>(stream); break;
    case 12: read_value<ref_ptr<byte_buffer>, true>(stream); break;
    case 13: read_value<vec2, true>(stream); break;
    case 14: read_value<array<unsigned int>, false>(stream); break;
    case 15: read_value<array<string>, false>(stream); break;
    case 16: read_value<max_sized_array<unsigned short, 10>, false>(stream); break;
    case 17: read_value<fixed_array<int_ranged<0, 7>, 3>, false>(stream); break;
    case 18: read_value<array<ref_ptr<byte_buffer>>, false>(stream); break;
    case 19: read_value<indexed_string, true>(stream); break;
    case 20: read_value<compressed_point, false>(stream); break;
    case 21: read_value<compressed_velocity<511>, false>(stream); break;
    case 22: read_value<compressed_velocity<2047>, false>(stream); break;
    case 23: read_value<address, true>(stream); break;
    case 24:
    {
        net_object* object = nullptr;
        codec_detail::read_replicant_reference(stream, object);
        break;
    }
    default: read_bit_stream_forms(stream, code - 25); break;
    }
}

// Makes the two connections for one input, set up as its first byte says.
struct connection_pair
{
    explicit connection_pair(uint8_t setup)
    {
        for(codec_only_connection* made : {&first, &second})
        {
            made->with_table = setup & 1;
            made->compressing = setup & 2;
            made->point = vec2(100.5f, -20.25f);
        }
        connection = &first;
        echo = &second;
    }
    ~connection_pair() { connection = echo = nullptr; }

    codec_only_connection first;
    codec_only_connection second;
};

std::vector<fuzz::bytes> make_seeds()
{
    // Each seed: the connection byte, then a few values written by the codecs.
    std::vector<fuzz::bytes> seeds;
    for(uint8_t setup = 0; setup < 4; setup++)
    {
        connection_pair pair(setup);
        uint8_t buffer[512] = {setup};
        bit_stream stream(buffer, sizeof buffer);
        stream.set_connection(connection);
        stream.set_bit_position(8);
        stream.write_integer(11, 5);
        write(stream, string("a text"));
        stream.write_integer(15, 5);
        array<string> texts;
        texts.push_back(string("one"));
        texts.push_back(string("two"));
        write(stream, texts);
        stream.write_integer(19, 5);
        write(stream, indexed_string(engine->get_string_table(), "Ship"));
        stream.write_integer(20, 5);
        write(stream, compressed_point(vec2(12, -40)));
        stream.write_integer(21, 5);
        write(stream, compressed_velocity<511>(vec2(100, 3)));
        stream.write_integer(12, 5);
        write(stream, ref_ptr<byte_buffer>(new byte_buffer(reinterpret_cast<const uint8_t*>("bytes"), 5)));
        seeds.emplace_back(buffer, buffer + stream.get_next_byte_position());
    }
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
    if(size < 1 || size > 4096)
        return 0;
    connection_pair pair(data[0]);

    fuzz::bytes bytes(data + 1, data + size);
    bit_stream stream(bytes.data(), uint32_t(bytes.size()));
    stream.set_connection(connection);
    for(int reads = 0; reads < 256 && !stream.was_error_detected() && stream.get_bit_space_available() >= 5; reads++)
        read_one(stream, stream.read_integer(5));
    return 0;
}

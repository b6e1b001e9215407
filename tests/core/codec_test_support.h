#pragma once
// Helpers shared by the value codec tests: the bits a codec writes, spelled
// in stream order ("1" for bit 0 of byte 0 first), and exact value
// comparisons for every type the codecs carry.

#include "core/base_type_io.h"
#include "core/memory_functions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <initializer_list>
#include <string>

namespace codec_test
{

// The first bit_count bits of bytes, in stream order.
inline std::string stream_bits(const uint8_t* bytes, uint32_t bit_count)
{
    std::string bits;
    for(uint32_t bit = 0; bit < bit_count; bit++)
        bits += ((bytes[bit >> 3] >> (bit & 7)) & 1) ? '1' : '0';
    return bits;
}

// Whole bytes in the order they lie in the stream, each from its bit 0.
inline std::string byte_bits(std::initializer_list<uint8_t> bytes)
{
    std::string bits;
    for(const uint8_t byte : bytes)
        bits += stream_bits(&byte, 8);
    return bits;
}

// The stream bits of value written alone into a fresh stream; "write failed"
// when the codec reports a failure.
template <typename T>
std::string written_bits(const T& value, orvane::codec_connection* connection = nullptr)
{
    uint8_t bytes[1024] = {};
    orvane::bit_stream stream(bytes, sizeof bytes);
    stream.set_connection(connection);
    if(!write(stream, value))
        return "write failed";
    return stream_bits(bytes, stream.get_bit_position());
}

// A stream over bits given in stream order, exactly as long as the text.
struct bits_stream
{
    explicit bits_stream(const std::string& bits) : stream(bytes, sizeof bytes)
    {
        for(uint32_t bit = 0; bit < bits.size(); bit++)
            if(bits[bit] == '1')
                bytes[bit >> 3] |= uint8_t(1u << (bit & 7));
        stream.set_stream_bit_size(uint32_t(bits.size()));
    }

    uint8_t bytes[1024] = {};
    orvane::bit_stream stream;
};

// The caller bytes of every live guarded-heap block.
inline uint64_t live_heap_bytes()
{
    uint64_t total = 0;
    for(orvane::mem_header* walk = orvane::get_alloc_list()->next; walk != orvane::get_alloc_list(); walk = walk->next)
        total += walk->size;
    return total;
}

// A stream over given bits that notes the live heap at the moment a read
// runs out of them: whatever a codec allocated from a size or count it read
// is alive then.
struct heap_probe_stream : orvane::bit_stream
{
    explicit heap_probe_stream(const std::string& bits) : bit_stream(bytes, sizeof bytes)
    {
        for(uint32_t bit = 0; bit < bits.size(); bit++)
            if(bits[bit] == '1')
                bytes[bit >> 3] |= uint8_t(1u << (bit & 7));
        set_stream_bit_size(uint32_t(bits.size()));
    }

    bool more(uint32_t) override
    {
        const uint64_t live = live_heap_bytes();
        heap_at_end = live > heap_at_end ? live : heap_at_end;
        return false;
    }

    uint8_t bytes[1024] = {};
    uint64_t heap_at_end = 0; // the most seen; 0 while the stream has not run out
};

// Exact equality: floats by bit pattern, texts by content, references by
// identity, containers element by element, anything else by ==.
template <typename T>
bool same(const T& a, const T& b)
{
    return a == b;
}
inline bool same(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}
inline bool same(const orvane::vec2& a, const orvane::vec2& b)
{
    return same(a.x, b.x) && same(a.y, b.y);
}
inline bool same(const orvane::string& a, const orvane::string& b)
{
    return a.length() == b.length() && std::strcmp(a.c_str(), b.c_str()) == 0;
}
inline bool same(const orvane::ref_ptr<orvane::byte_buffer>& a, const orvane::ref_ptr<orvane::byte_buffer>& b)
{
    return a.get_pointer() == b.get_pointer();
}
template <typename T>
bool same(const orvane::safe_ptr<T>& a, const orvane::safe_ptr<T>& b)
{
    return a.get_pointer() == b.get_pointer();
}
template <int low, int high>
bool same(const int_ranged<low, high>& a, const int_ranged<low, high>& b)
{
    return int(a) == int(b);
}
template <unsigned count>
bool same(const enumeration<count>& a, const enumeration<count>& b)
{
    return unsigned(a) == unsigned(b);
}
template <unsigned bits>
bool same(const unit_float<bits>& a, const unit_float<bits>& b)
{
    return same(float(a), float(b));
}
template <typename T, typename P>
bool same(const orvane::array<T, P>& a, const orvane::array<T, P>& b)
{
    if(a.size() != b.size())
        return false;
    for(uint32_t index = 0; index < a.size(); index++)
        if(!same(a[index], b[index]))
            return false;
    return true;
}
template <typename T, uint32_t N>
bool same(const orvane::max_sized_array<T, N>& a, const orvane::max_sized_array<T, N>& b)
{
    return same(static_cast<const orvane::array<T>&>(a), static_cast<const orvane::array<T>&>(b));
}
template <typename T, uint32_t N>
bool same(const orvane::fixed_array<T, N>& a, const orvane::fixed_array<T, N>& b)
{
    for(uint32_t index = 0; index < N; index++)
        if(!same(a[index], b[index]))
            return false;
    return true;
}

// An array holding elements, in order.
template <typename T>
orvane::array<T> make_array(std::initializer_list<T> elements)
{
    orvane::array<T> result;
    for(const T& element : elements)
        result.push_back(element);
    return result;
}

// Writes value, compares the bits with expected (stream order), then reads
// them back into read_into from a stream exactly that long: the read must
// succeed, use every bit, raise no error and give value again.
template <typename T>
testing::AssertionResult golden(const T& value, const std::string& expected, T read_into,
                                orvane::codec_connection* connection = nullptr)
{
    const std::string bits = written_bits(value, connection);
    if(bits != expected)
        return testing::AssertionFailure() << "wrote " << bits << "\n  expected " << expected;
    bits_stream in(bits);
    in.stream.set_connection(connection);
    if(!read(in.stream, read_into))
        return testing::AssertionFailure() << "read failed";
    if(in.stream.was_error_detected() || in.stream.get_bit_position() != bits.size())
        return testing::AssertionFailure() << "read used " << in.stream.get_bit_position() << " of "
                                           << bits.size() << " bits";
    if(!same(read_into, value))
        return testing::AssertionFailure() << "read back a different value";
    return testing::AssertionSuccess();
}

} // namespace codec_test

// Writing and reading back a full 1536-byte datagram of mixed 1- to 32-bit
// fields, against copying the same bytes out and back with memcpy.
#include "core/bit_stream.h"
#include "core/packet_stream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
struct field
{
    uint32_t width;
    uint32_t value;
};

// Widths and values from a fixed linear congruential sequence, filling the
// datagram exactly.
std::vector<field> make_fields()
{
    std::vector<field> fields;
    uint32_t seed = 12345;
    uint32_t bits_left = orvane::packet_stream::max_datagram_size * 8;
    while(bits_left)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top five bits of the step give a width of 1 to 32; the next step's full 32-bit seed
        // becomes the value.
        uint32_t width = 1 + (seed >> 27);
        // Clamping the last field makes the widths sum to exactly the datagram's bits, so the loop
        // ends with bits_left at zero.
        if(width > bits_left)
            width = bits_left;
        seed = seed * 1664525u + 1013904223u;
        fields.push_back({width, seed});
        bits_left -= width;
    }
    return fields;
}

// The rate flag divides fields times iterations by the elapsed time, and the invert flag turns
// that into time per field.
void per_field_counter(benchmark::State& state, size_t fields)
{
    // Shown as time per field.
    state.counters["per_field"] = benchmark::Counter(
        double(fields), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_bit_stream_write_read_packet(benchmark::State& state)
{
    const std::vector<field> fields = make_fields();
    uint8_t buffer[orvane::packet_stream::max_datagram_size];
    orvane::bit_stream stream(buffer, sizeof buffer);
    for(auto _ : state)
    {
        // Resetting to bit 0 with the full capacity each iteration keeps the writes from running
        // past the buffer.
        stream.set_buffer(buffer, 0, sizeof buffer * 8);
        for(const field& f : fields)
            stream.write_integer(f.value, f.width);
        stream.set_bit_position(0);
        // The sum uses every value read, so the reads cannot be optimized away.
        uint32_t sum = 0;
        for(const field& f : fields)
            sum += stream.read_integer(f.width);
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    // The error flag is checked once, after all iterations.
    if(stream.was_error_detected())
        state.SkipWithError("the fields did not fit the datagram");
    per_field_counter(state, fields.size());
    // Each byte is counted twice, once written and once read, matching the two copies in the
    // memcpy benchmark.
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(sizeof buffer));
}

void BM_memcpy_packet(benchmark::State& state)
{
    uint8_t source[orvane::packet_stream::max_datagram_size];
    uint8_t packet[sizeof source];
    uint8_t back[sizeof source];
    memset(source, 0x5A, sizeof source);
    for(auto _ : state)
    {
        // These barriers keep the compiler from eliding the two copies.
        benchmark::DoNotOptimize(source);
        memcpy(packet, source, sizeof packet);
        benchmark::ClobberMemory();
        memcpy(back, packet, sizeof back);
        benchmark::DoNotOptimize(back);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 2 * int64_t(sizeof source));
}
} // namespace

BENCHMARK(BM_bit_stream_write_read_packet);
BENCHMARK(BM_memcpy_packet);

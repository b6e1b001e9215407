// The game world's readers of peer bits: moves (delta-coded against the
// previous move, with and without their time) and timers. The input is one bit
// stream read as a chain of records, each chosen by a 2-bit code. A changed
// move must pack again to the very bits it was read from, a repeated one must
// be the previous move, and a timer must count down from what it was given.
#include "core/packet_stream.h"
#include "game/move.h"
#include "game/timer.h"
#include "tests/fuzz/fuzz_support.h"

#include <cmath>
#include <cstring>

using namespace orvane;

namespace
{

context* engine;

// Every bit of a stream's first bit_count bits, as a comparable string.
std::string bits(const uint8_t* buffer, uint32_t from, uint32_t to)
{
    std::string out;
    for(uint32_t bit = from; bit < to; bit++)
        out += char('0' + ((buffer[bit / 8] >> (bit % 8)) & 1));
    return out;
}

void check_move(bit_stream& stream, Move& previous, bool with_time)
{
    const uint32_t start = stream.get_bit_position();
    const bool read_as_same = stream.get_bit_space_available() > 0 && ((stream.get_buffer()[start / 8] >> (start % 8)) & 1);
    Move move = previous;
    move.unpack(stream, with_time);
    if(stream.was_error_detected())
        return;
    const uint32_t end = stream.get_bit_position();
    if(read_as_same)
    {
        // Only the time came; the rest is the previous move's, bit for bit.
        if(memcmp(&move.angle, &previous.angle, sizeof move.angle) != 0 || move.fire != previous.fire)
            abort();
    }
    else
    {
        // A changed move packs again to the very bits it came from, NaN
        // angles included.
        packet_stream again(packet_stream::max_datagram_size);
        move.pack(again, nullptr, with_time);
        if(bits(again.get_buffer(), 0, again.get_bit_position()) != bits(stream.get_buffer(), start, end))
            abort();
    }
    if(with_time && move.time > Move::max_wire_time)
        abort();
    move.holdAngle(previous.angle);
    if(!std::isfinite(move.angle))
        abort();
    previous = move;
}

void check_timer(bit_stream& stream)
{
    Timer timer(5);
    read(stream, timer);
    if(stream.was_error_detected())
        return;
    if(timer.getPeriod() == 0 && timer.getCurrent() != 0)
        abort();
    timer.update(timer.getCurrent());
    if(timer.getCurrent() != 0)
        abort();
}

std::vector<fuzz::bytes> make_seeds()
{
    std::vector<fuzz::bytes> seeds;
    packet_stream stream(packet_stream::max_datagram_size);
    Move first;
    first.left = 1.0f;
    first.angle = 2.0f;
    first.time = 40;
    stream.write_integer(3, 2);
    first.pack(stream, nullptr, true);
    stream.write_integer(1, 2);
    first.pack(stream, &first, true);
    stream.write_integer(0, 2);
    write(stream, Timer(300));
    seeds.emplace_back(stream.get_buffer(), stream.get_buffer() + stream.get_next_byte_position());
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
    if(size > 1024)
        return 0;
    fuzz::bytes bytes(data, data + size);
    bit_stream stream(bytes.data(), uint32_t(bytes.size()));
    Move previous;
    for(int records = 0; records < 64 && !stream.was_error_detected() && stream.get_bit_space_available() >= 2;
        records++)
    {
        const uint32_t code = stream.read_integer(2);
        if(code == 0)
            check_timer(stream);
        else
            check_move(stream, previous, code & 2);
    }
    return 0;
}

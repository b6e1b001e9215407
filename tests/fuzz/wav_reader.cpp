// Sound files from outside: the input is read as a WAV file. A file that is
// taken must describe samples that lie wholly inside it, in whole frames,
// with a format the rest of the loader can rely on.
#include "tests/fuzz/fuzz_support.h"
#include "vantel/sfx/wav_reader.h"

#include <cstdlib>

using namespace orvane;

namespace
{

void append_id(fuzz::bytes& out, const char* id)
{
    for(int i = 0; i < 4; i++)
        out.push_back(uint8_t(id[i]));
}

// [id][u32 size][body][pad to even]
void append_chunk(fuzz::bytes& out, const char* id, const fuzz::bytes& body)
{
    append_id(out, id);
    fuzz::append_u32(out, uint32_t(body.size()));
    fuzz::append(out, body);
    if(body.size() & 1)
        out.push_back(0);
}

// [encoding][channels][rate][bytes per second][bytes per frame][bits]
fuzz::bytes format(uint32_t encoding, uint32_t channels, uint32_t rate, uint32_t bits)
{
    const uint32_t frame = channels * ((bits + 7) / 8);
    fuzz::bytes out;
    fuzz::append_u16(out, uint16_t(encoding));
    fuzz::append_u16(out, uint16_t(channels));
    fuzz::append_u32(out, rate);
    fuzz::append_u32(out, rate * frame);
    fuzz::append_u16(out, uint16_t(frame));
    fuzz::append_u16(out, uint16_t(bits));
    return out;
}

// "RIFF" [size] "WAVE" [fmt chunk][optional LIST chunk][data chunk]
fuzz::bytes wav(const fuzz::bytes& fmt, bool with_list, uint32_t data_bytes)
{
    fuzz::bytes body;
    append_id(body, "WAVE");
    append_chunk(body, "fmt ", fmt);
    if(with_list)
        append_chunk(body, "LIST", {'I', 'N', 'F', 'O', 'x'});
    fuzz::bytes data;
    for(uint32_t i = 0; i < data_bytes; i++)
        data.push_back(uint8_t(i * 37));
    append_chunk(body, "data", data);
    fuzz::bytes out;
    append_id(out, "RIFF");
    fuzz::append_u32(out, uint32_t(body.size()));
    fuzz::append(out, body);
    return out;
}

std::vector<fuzz::bytes> make_seeds()
{
    fuzz::bytes extensible = format(0xFFFE, 2, 11025, 16);
    fuzz::append_u16(extensible, 22);
    fuzz::append_u16(extensible, 16);
    fuzz::append_u32(extensible, 3);
    fuzz::append(extensible, {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38,
                              0x9B, 0x71});
    return {
        wav(format(1, 1, 11025, 16), false, 40),
        wav(format(1, 1, 8000, 8), true, 33),
        wav(extensible, false, 24),
        wav(format(3, 1, 22050, 32), false, 16),
    };
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 1 << 16)
        return 0;
    wav_layout layout;
    if(read_wav_layout(data, uint32_t(size), layout))
        return 0;
    const uint8_t* const end = data + size;
    if(layout.samples < data || layout.samples > end || layout.sample_bytes > size_t(end - layout.samples))
        abort(); // samples outside the file
    if(layout.channels == 0 || layout.sample_rate == 0 || layout.bits_per_sample == 0)
        abort(); // a format the loader would divide by or hand to OpenAL
    if(layout.frame_bytes != layout.channels * ((layout.bits_per_sample + 7u) / 8u))
        abort();
    if(layout.sample_bytes % layout.frame_bytes != 0)
        abort(); // a partial frame
    // Every sample byte is read, for the address checker.
    uint64_t sum = 0;
    for(uint32_t i = 0; i < layout.sample_bytes; i++)
        sum += layout.samples[i];
    if(sum > 255ull * layout.sample_bytes)
        abort();
    return 0;
}

// The RIFF WAVE reader on files built byte by byte: what it takes, and why
// it refuses the rest.
#include "tests/vantel/sfx_test_support.h"
#include "vantel/sfx/wav_reader.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvane;
using test_sfx::bytes;

namespace
{

// Builds one chunk: a 4-byte id, a 32-bit body size, the body, and a zero pad byte when the size
// is odd. The size field keeps the unpadded length, so "LIST" with 3 bytes takes 12 bytes in the
// file but says 3.
bytes chunk(const char* id, const bytes& body)
{
    bytes out;
    test_sfx::append_id(out, id);
    test_sfx::append_u32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    if(body.size() & 1)
        out.push_back(0);
    return out;
}

bytes riff(const std::vector<bytes>& chunks)
{
    // The RIFF size counts "WAVE" and every chunk, pad bytes included, but not the 8-byte RIFF id
    // and size themselves.
    bytes body;
    test_sfx::append_id(body, "WAVE");
    for(const bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    bytes out;
    test_sfx::append_id(out, "RIFF");
    test_sfx::append_u32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The 16 basic bytes; frame_bytes 0 means the right value.
bytes format(uint32_t encoding, uint32_t channels, uint32_t rate, uint32_t bits, uint32_t frame_bytes = 0)
{
    // The default frame size is the channel count times whole bytes per sample: stereo 16-bit
    // gives 2 * 2 = 4, and 4-bit mono rounds up to 1. Because 0 selects this default, a frame size
    // of 0 cannot be written.
    if(frame_bytes == 0)
        frame_bytes = channels * ((bits + 7) / 8);
    bytes out;
    test_sfx::append_u16(out, encoding);
    test_sfx::append_u16(out, channels);
    test_sfx::append_u32(out, rate);
    // The byte rate is rate times frame size, e.g. 11025 * 4 = 44100 for stereo 16-bit.
    test_sfx::append_u32(out, rate * frame_bytes);
    test_sfx::append_u16(out, frame_bytes);
    test_sfx::append_u16(out, bits);
    return out;
}

// The extensible form, as OpenAL's wave writer makes it.
bytes extensible(uint32_t encoding, uint32_t channels, uint32_t rate, uint32_t bits, uint8_t guid_byte = 0x00)
{
    // The basic 16 bytes carry encoding 0xFFFE. The 22 bytes after the extension size hold the
    // valid bits, a channel mask and a subformat. The subformat's first two bytes are the real
    // encoding, and guid_byte replaces the first of the 14 bytes that follow.
    bytes out = format(0xFFFE, channels, rate, bits);
    test_sfx::append_u16(out, 22);
    test_sfx::append_u16(out, bits);
    test_sfx::append_u32(out, channels == 2 ? 3 : 4);
    test_sfx::append_u16(out, encoding);
    const bytes suffix = {guid_byte, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    out.insert(out.end(), suffix.begin(), suffix.end());
    return out;
}

const bytes some_samples = {1, 2, 3, 4, 5, 6, 7, 8};

// Returns the reader's reason for refusing the file, or null when it was read and layout filled.
const char* read(const bytes& file, wav_layout& layout)
{
    return read_wav_layout(file.data(), uint32_t(file.size()), layout);
}

TEST(WavReader, ReadsPlainAndExtensibleFormats)
{
    struct accepted
    {
        const char* what;
        bytes file;
        wav_layout::encoding encoding;
        uint16_t channels;
        uint32_t rate;
        uint16_t bits;
    };
    const accepted cases[] = {
        {"16-bit mono", riff({chunk("fmt ", format(1, 1, 22050, 16)), chunk("data", some_samples)}),
         wav_layout::encoding::pcm, 1, 22050, 16},
        {"8-bit mono", riff({chunk("fmt ", format(1, 1, 8000, 8)), chunk("data", some_samples)}),
         wav_layout::encoding::pcm, 1, 8000, 8},
        {"extensible 16-bit stereo", riff({chunk("fmt ", extensible(1, 2, 11025, 16)), chunk("data", some_samples)}),
         wav_layout::encoding::pcm, 2, 11025, 16},
        {"32-bit floating point", riff({chunk("fmt ", format(3, 1, 44100, 32)), chunk("data", some_samples)}),
         wav_layout::encoding::ieee_float, 1, 44100, 32},
    };
    for(const accepted& c : cases)
    {
        wav_layout layout;
        ASSERT_EQ(read(c.file, layout), nullptr) << c.what;
        EXPECT_EQ(layout.sample_encoding, c.encoding) << c.what;
        EXPECT_EQ(layout.channels, c.channels) << c.what;
        EXPECT_EQ(layout.sample_rate, c.rate) << c.what;
        EXPECT_EQ(layout.bits_per_sample, c.bits) << c.what;
        EXPECT_EQ(layout.sample_bytes, 8u) << c.what;
        // The data chunk is last and 8 bytes long with no pad, so samples must point at the final
        // 8 bytes of the caller's own buffer.
        EXPECT_EQ(layout.samples, c.file.data() + c.file.size() - 8) << c.what;
    }
}

TEST(WavReader, SkipsOtherChunksWithTheirPadByteAndIgnoresBytesPastTheRiffSize)
{
    bytes file = riff({chunk("LIST", {'a', 'b', 'c'}), chunk("fmt ", format(1, 1, 11025, 16)),
                       chunk("fact", {0, 0, 0, 0}), chunk("data", some_samples)});
    // Bytes past the RIFF size must be ignored rather than parsed as another chunk.
    file.insert(file.end(), {'j', 'u', 'n', 'k'});
    wav_layout layout;
    ASSERT_EQ(read(file, layout), nullptr);
    EXPECT_EQ(layout.sample_bytes, 8u);
    // A first sample of 1 shows the reader stepped over LIST's pad byte and the fact chunk to the
    // right data.
    EXPECT_EQ(layout.samples[0], 1);
}

TEST(WavReader, KeepsOnlyWholeFrames)
{
    // Stereo 16-bit frames take 4 bytes, so only 4 of the 7 data bytes count; chunk pads the body
    // to 8 in the file.
    const bytes file = riff({chunk("fmt ", format(1, 2, 11025, 16)), chunk("data", {1, 2, 3, 4, 5, 6, 7})});
    wav_layout layout;
    ASSERT_EQ(read(file, layout), nullptr);
    EXPECT_EQ(layout.sample_bytes, 4u);
}

TEST(WavReader, RefusesMalformedAndTruncatedFilesWithAReason)
{
    const bytes valid = riff({chunk("fmt ", format(1, 1, 11025, 16)), chunk("data", some_samples)});
    bytes rifx = valid;
    // Changes the last id byte so the file starts "RIFX".
    rifx[3] = 'X';
    bytes cut_short = valid;
    // Dropping 3 bytes leaves the RIFF size larger than the file.
    cut_short.resize(valid.size() - 3);
    // The file ends with "data", its 4-byte size and 8 sample bytes, so size - 12 is the size's
    // low byte. A size of 9 asks for one byte more than follows.
    bytes data_overrun = valid;
    data_overrun[data_overrun.size() - 12] = 9; // the data size, within an unchanged RIFF size
    bytes too_large(wav_max_file_bytes + 1, 0);
    const bytes full_format = format(1, 1, 11025, 16);
    // 14 bytes stop two short of the basic 16.
    const bytes short_format(full_format.begin(), full_format.begin() + 14);

    struct refused
    {
        bytes file;
        const char* reason;
    };
    // The zero-channel and zero-bit formats pass a frame size of 2, so that field is not 0 as
    // well. A mono 16-bit format with frame size 4 differs only in the frame size. A 0xFFFE format
    // without the extension bytes is cut short.
    const refused cases[] = {
        {{}, "shorter than a RIFF header"},
        {bytes(valid.begin(), valid.begin() + 10), "shorter than a RIFF header"},
        {rifx, "not a RIFF WAVE file"},
        {cut_short, "truncated"},
        {data_overrun, "runs past the end"},
        {too_large, "larger than a sound file may be"},
        {riff({chunk("data", some_samples)}), "no fmt chunk"},
        {riff({chunk("fmt ", format(1, 1, 11025, 16))}), "no data chunk"},
        {riff({chunk("fmt ", short_format), chunk("data", some_samples)}), "shorter than 16 bytes"},
        {riff({chunk("fmt ", format(1, 0, 11025, 16, 2)), chunk("data", some_samples)}), "no channels"},
        {riff({chunk("fmt ", format(1, 1, 0, 16)), chunk("data", some_samples)}), "sample rate of 0"},
        {riff({chunk("fmt ", format(1, 1, 11025, 0, 2)), chunk("data", some_samples)}), "0 bits per sample"},
        {riff({chunk("fmt ", format(1, 1, 11025, 16, 4)), chunk("data", some_samples)}), "frame size"},
        {riff({chunk("fmt ", format(2, 1, 11025, 4)), chunk("data", some_samples)}), "neither PCM nor floating point"},
        {riff({chunk("fmt ", format(0xFFFE, 1, 11025, 16)), chunk("data", some_samples)}), "cut short"},
        {riff({chunk("fmt ", extensible(1, 1, 11025, 16, 0x01)), chunk("data", some_samples)}),
         "not a WAVE encoding"},
        {riff({chunk("fmt ", format(1, 1, 11025, 16)), chunk("fmt ", format(1, 1, 11025, 16)),
               chunk("data", some_samples)}),
         "two fmt chunks"},
        {riff({chunk("fmt ", format(1, 1, 11025, 16)), chunk("data", some_samples), chunk("data", some_samples)}),
         "two data chunks"},
    };
    for(const refused& c : cases)
    {
        wav_layout layout;
        const char* reason = read(c.file, layout);
        ASSERT_NE(reason, nullptr) << "expected: " << c.reason;
        // Reasons are matched as substrings, so the reader's message may carry more detail than
        // the expected text.
        EXPECT_NE(std::string(reason).find(c.reason), std::string::npos) << reason;
    }
}

} // namespace

// The voice codec interface over LPC-10: whole-buffer coding with the
// remainder kept, and decoding of runs of 1-, 4- and 7-byte frames with a
// bound on the frames one buffer may hold.
#include "vantel/voiceCodec.h"

#include "lpc10/lpc10.h"
#include "tests/vantel/sfx_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace orvane;

namespace
{

ref_ptr<byte_buffer> sample_buffer(const std::vector<short>& samples)
{
    return new byte_buffer(reinterpret_cast<const uint8_t*>(samples.data()), uint32_t(samples.size() * sizeof(short)));
}

std::vector<short> samples_of(const byte_buffer& buffer)
{
    std::vector<short> out(buffer.get_buffer_size() / sizeof(short));
    memcpy(out.data(), buffer.get_buffer(), out.size() * sizeof(short));
    return out;
}

std::vector<short> tone(size_t count, double frequency, double amplitude)
{
    std::vector<short> out(count);
    for(size_t i = 0; i < count; i++)
        out[i] = short(amplitude * std::sin(2 * M_PI * frequency * double(i) / 8000.0));
    return out;
}
} // namespace

TEST(VoiceCodec, LessThanAFrameIsKeptForLater)
{
    ref_ptr<VoiceEncoder> encoder = new LPC10VoiceEncoder();
    ref_ptr<byte_buffer> samples = sample_buffer(tone(179, 300, 8000));
    EXPECT_TRUE(encoder->compressBuffer(samples).is_null());
    EXPECT_EQ(samples->get_buffer_size(), 179u * 2);

    // One more sample makes a frame; nothing is left.
    std::vector<short> more = samples_of(*samples);
    more.push_back(7);
    samples = sample_buffer(more);
    ref_ptr<byte_buffer> coded = encoder->compressBuffer(samples);
    ASSERT_TRUE(coded.is_valid());
    EXPECT_EQ(coded->get_buffer_size(), 1u); // the first frame of a fresh encoder is silence
    EXPECT_EQ(samples->get_buffer_size(), 0u);
}

TEST(VoiceCodec, WholeFramesAreCodedAndTheRemainderMovesToTheFront)
{
    ref_ptr<VoiceEncoder> encoder = new LPC10VoiceEncoder();
    const std::vector<short> input = tone(800, 200, 12000);
    ref_ptr<byte_buffer> samples = sample_buffer(input);
    ref_ptr<byte_buffer> coded = encoder->compressBuffer(samples);
    ASSERT_TRUE(coded.is_valid());
    const std::vector<short> rest = samples_of(*samples);
    EXPECT_EQ(rest, std::vector<short>(input.begin() + 720, input.end()));

    // The coded bytes are exactly the frames the codec makes of those samples.
    lpc10_encoder_state* st = create_lpc10_encoder_state();
    init_lpc10_encoder_state(st);
    std::vector<uint8_t> expected;
    for(int frame = 0; frame < 4; frame++)
    {
        unsigned char out[lpc10_max_frame_bytes];
        const int length = vbr_lpc10_encode(&input[frame * 180], out, st);
        expected.insert(expected.end(), out, out + length);
    }
    destroy_lpc10_encoder_state(st);
    EXPECT_EQ(std::vector<uint8_t>(coded->get_buffer(), coded->get_buffer() + coded->get_buffer_size()), expected);
}

TEST(VoiceCodec, DecodedSizes)
{
    ref_ptr<VoiceDecoder> decoder = new LPC10VoiceDecoder();
    const byte_buffer nothing(uint32_t(0));
    EXPECT_EQ(decoder->decompressBuffer(nothing)->get_buffer_size(), 0u);

    // A 7-byte, a 4-byte and a 1-byte frame.
    const uint8_t three[] = {0x13, 0x0A, 1, 2, 3, 4, 5, 0x00, 0x55, 0x12, 0x34, 0x7F};
    EXPECT_EQ(decoder->decompressBuffer(byte_buffer(three, sizeof three))->get_buffer_size(), 540u * 2);

    // A full frame cut after 3 bytes still decodes as one frame.
    EXPECT_EQ(decoder->decompressBuffer(byte_buffer(three, 3))->get_buffer_size(), 180u * 2);

    // Many silence frames grow the output past its first estimate.
    const std::vector<uint8_t> quiet(30, 0x7F);
    EXPECT_EQ(decoder->decompressBuffer(byte_buffer(quiet.data(), 30))->get_buffer_size(), 30u * 180 * 2);
}

TEST(VoiceCodec, OneBufferDecodesAtMostASecond)
{
    test_sfx::log_capture sink;
    ref_ptr<VoiceDecoder> decoder = new LPC10VoiceDecoder();
    const std::vector<uint8_t> flood(1500, 0x7F);
    for(int call = 0; call < 5; call++)
    {
        ref_ptr<byte_buffer> out = decoder->decompressBuffer(byte_buffer(flood.data(), uint32_t(flood.size())));
        EXPECT_EQ(out->get_buffer_size(), VoiceDecoder::max_frames_per_buffer * 180 * 2);
    }
    // Logged on the 1st, 2nd and 4th buffer cut.
    ASSERT_EQ(sink.lines.size(), 3u);
    EXPECT_NE(sink.lines[0].find("1500 bytes"), std::string::npos) << sink.lines[0];
    EXPECT_NE(sink.lines[0].find("1455 bytes dropped"), std::string::npos) << sink.lines[0];
}

TEST(VoiceCodec, SpeechSurvivesTheRoundTrip)
{
    ref_ptr<VoiceEncoder> encoder = new LPC10VoiceEncoder();
    ref_ptr<VoiceDecoder> decoder = new LPC10VoiceDecoder();
    // A vowel-like buzz: a 125 Hz pulse train through one resonance.
    std::vector<short> input(8000);
    double y1 = 0, y2 = 0;
    for(size_t i = 0; i < input.size(); i++)
    {
        const double x = i % 64 == 0 ? 40000.0 : 0.0;
        const double y = x + 1.6 * y1 - 0.9 * y2;
        y2 = y1;
        y1 = y;
        input[i] = short(std::fmax(-32767.0, std::fmin(32767.0, y / 4)));
    }
    ref_ptr<byte_buffer> samples = sample_buffer(input);
    ref_ptr<byte_buffer> coded = encoder->compressBuffer(samples);
    ASSERT_TRUE(coded.is_valid());
    const std::vector<short> output = samples_of(*decoder->decompressBuffer(*coded));
    EXPECT_EQ(output.size(), 44u * 180);
    double energy = 0;
    for(size_t i = 10 * 180; i < output.size(); i++)
        energy += double(output[i]) * output[i];
    EXPECT_GT(std::sqrt(energy / double(output.size() - 1800)), 500.0);
}

/*
 * Cuts sample buffers into codec frames and joins decoded frames back into sample buffers, using
 * the per-frame virtual methods, and binds those methods to the LPC-10 library. compressBuffer
 * takes whole frames off the front of its input and keeps the remainder for the next call.
 * decompressBuffer grows its output as frames are decoded, stops at max_frames_per_buffer, and
 * counts the buffers it cuts.
 */
#include "vantel/voiceCodec.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "lpc10/lpc10.h"

#include <algorithm>
#include <cstring>

namespace orvane
{

namespace
{

constexpr uint32_t bytes_per_sample = sizeof(short);
// Frames are staged in a buffer of this many samples on the stack.
constexpr uint32_t max_frame_samples = 1024;

} // namespace

ref_ptr<byte_buffer> VoiceEncoder::compressBuffer(ref_ptr<byte_buffer> samples)
{
    const uint32_t frame_samples = getSamplesPerFrame();
    const uint32_t count = samples->get_buffer_size() / bytes_per_sample;
    // A zero frame size yields no frames instead of dividing by zero. For example, 1000 bytes are
    // 500 samples, which make 2 frames of 180 with 140 samples left.
    const uint32_t frames = frame_samples ? count / frame_samples : 0;
    if(frames == 0)
        return ref_ptr<byte_buffer>();

    // The stack array below holds at most 1024 samples, so a larger frame would overrun it.
    core_assert(frame_samples <= max_frame_samples);
    // Sized for the worst case of every frame at its maximum size, then cut to the bytes actually
    // written.
    ref_ptr<byte_buffer> out = new byte_buffer(frames * getMaxCompressedFrameSize());
    uint32_t written = 0;
    short frame[max_frame_samples];
    const uint32_t frame_bytes = frame_samples * bytes_per_sample;
    uint8_t* const input = samples->get_buffer();
    for(uint32_t i = 0; i < frames; i++)
    {
        // Copied out so the samples are aligned whatever the buffer's offset.
        memcpy(frame, input + i * frame_bytes, frame_bytes);
        written += compressFrame(frame, out->get_buffer() + written);
    }
    out->resize(written);

    // Continuing the example, 2 frames of 360 bytes leave 280 bytes. They are moved to offset 0,
    // so the next call starts with them.
    const uint32_t remaining = samples->get_buffer_size() - frames * frame_bytes;
    memmove(input, input + frames * frame_bytes, remaining);
    samples->resize(remaining);
    return out;
}

ref_ptr<byte_buffer> VoiceDecoder::decompressBuffer(const byte_buffer& data)
{
    const uint32_t frame_samples = getSamplesPerFrame();
    core_assert(frame_samples <= max_frame_samples);
    const uint32_t average = getAvgCompressedFrameSize();
    const uint32_t length = data.get_buffer_size();
    // The first guess is 100 bytes / 4 + 1 = 26 frames, capped at 45. A zero average starts with
    // room for one frame.
    uint32_t capacity = std::min(average ? length / average + 1 : 1, max_frames_per_buffer);
    ref_ptr<byte_buffer> out = new byte_buffer(frame_samples * bytes_per_sample * capacity);

    uint32_t position = 0;
    uint32_t frames = 0;
    short frame[max_frame_samples];
    while(position < length && frames < max_frames_per_buffer)
    {
        // When full, the output is resized to the frames done plus the frames the remaining bytes
        // suggest, plus one. Since frames is below the cap here, capacity always grows by at least
        // one frame.
        if(frames == capacity)
        {
            const uint32_t wanted = (average ? (length - position) / average : 0) + frames + 1;
            capacity = std::min(wanted, max_frames_per_buffer);
            out->resize(frame_samples * bytes_per_sample * capacity);
        }
        const uint8_t* const in = data.get_buffer() + position;
        const uint32_t used = decompressFrame(frame, const_cast<unsigned char*>(in), length - position);
        memcpy(out->get_buffer() + frames * frame_samples * bytes_per_sample, frame, frame_samples * bytes_per_sample);
        frames++;
        if(used == 0)
            break; // a decoder that takes nothing would never reach the end
        position += used;
    }
    // Bytes left over mean decoding stopped before the end of the data.
    if(position < length)
    {
        dropped_buffers++;
        // A peer can send these at will: the 1st, 2nd, 4th, 8th... are logged.
        if((dropped_buffers & (dropped_buffers - 1)) == 0)
            ORVANE_LOG("vantel", "voice data of %u bytes holds more than %u frames; %u bytes dropped (%u buffers so far)",
                       length, max_frames_per_buffer, length - position, dropped_buffers);
    }
    // Cut to the frames actually decoded, which may be fewer than the estimate.
    out->resize(frame_samples * bytes_per_sample * frames);
    return out;
}

LPC10VoiceEncoder::LPC10VoiceEncoder() : state(create_lpc10_encoder_state())
{
    // The state is allocated and then initialised. The destructor frees it, and with copying
    // deleted only one encoder ever owns it.
    init_lpc10_encoder_state(state);
}

LPC10VoiceEncoder::~LPC10VoiceEncoder()
{
    destroy_lpc10_encoder_state(state);
}

uint32_t LPC10VoiceEncoder::getSamplesPerFrame()
{
    return lpc10_samples_per_frame;
}

uint32_t LPC10VoiceEncoder::getMaxCompressedFrameSize()
{
    return lpc10_max_frame_bytes;
}

uint32_t LPC10VoiceEncoder::compressFrame(short* samples, unsigned char* out)
{
    return uint32_t(vbr_lpc10_encode(samples, out, state));
}

LPC10VoiceDecoder::LPC10VoiceDecoder() : state(create_lpc10_decoder_state())
{
    init_lpc10_decoder_state(state);
}

LPC10VoiceDecoder::~LPC10VoiceDecoder()
{
    destroy_lpc10_decoder_state(state);
}

uint32_t LPC10VoiceDecoder::getSamplesPerFrame()
{
    return lpc10_samples_per_frame;
}

uint32_t LPC10VoiceDecoder::getAvgCompressedFrameSize()
{
    // Used only to size decompressBuffer's output. A poor value changes how often that output is
    // resized, not what is decoded.
    return 4;
}

uint32_t LPC10VoiceDecoder::decompressFrame(short* out, unsigned char* in, unsigned int inLength)
{
    unsigned consumed = 0;
    // inLength is clamped so that the conversion to int cannot turn negative for lengths of 2^31
    // and above.
    vbr_lpc10_decode(in, int(std::min(inLength, 0x7fffffffu)), out, state, &consumed);
    return consumed;
}

} // namespace orvane

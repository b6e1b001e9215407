#pragma once
// The speech codec interface of voice chat. The recorder codes captured
// samples with a VoiceEncoder; each remote speaker's voice is decoded with a
// VoiceDecoder of its own. Samples are 16-bit signed mono at 8000 Hz in
// native byte order; coded data is frames one after another with no header.
//
// Encoders and decoders are made with new and held through ref_ptr; each
// keeps its codec state for its whole life (an encoder across recordings, a
// decoder across received packets). Main thread only.

#include "core/byte_buffer.h"
#include "core/ref_object.h"

#include <cstdint>

namespace orvane
{

struct lpc10_encoder_state;
struct lpc10_decoder_state;

class VoiceEncoder : public ref_object
{
public:
    ~VoiceEncoder() override = default;

    virtual uint32_t getSamplesPerFrame() = 0;
    // Room compressFrame needs at out, whatever it returns.
    virtual uint32_t getMaxCompressedFrameSize() = 0;
    // Codes one frame of samples at out; returns the bytes of the frame.
    virtual uint32_t compressFrame(short* samples, unsigned char* out) = 0;

    // Codes every whole frame at the front of samples and leaves the
    // remaining samples (less than a frame) at the front of the buffer, cut
    // to them. Null, with the buffer unchanged, when it holds less than one
    // frame.
    ref_ptr<byte_buffer> compressBuffer(ref_ptr<byte_buffer> samples);
};

class VoiceDecoder : public ref_object
{
public:
    // At most this many frames (about a second of speech) are decoded from
    // one buffer; the rest of a longer buffer is dropped with a log line. A
    // recorder sends about five frames a call.
    static constexpr uint32_t max_frames_per_buffer = 45;

    ~VoiceDecoder() override = default;

    virtual uint32_t getSamplesPerFrame() = 0;
    virtual uint32_t getAvgCompressedFrameSize() = 0;
    // Decodes the frame at in (reading no more than inLength bytes) into one
    // frame of samples at out; returns the bytes the frame took.
    virtual uint32_t decompressFrame(short* out, unsigned char* in, unsigned int inLength) = 0;

    // Decodes a run of frames into samples: samples per frame × the frames
    // decoded, at most max_frames_per_buffer of them.
    ref_ptr<byte_buffer> decompressBuffer(const byte_buffer& data);

private:
    uint32_t dropped_buffers = 0; // buffers cut at the frame limit, for the log
};

// Variable-rate LPC-10 at 2400 bit/s: 180 samples a frame, coded as 1, 4 or
// 7 bytes.
class LPC10VoiceEncoder : public VoiceEncoder
{
public:
    LPC10VoiceEncoder();
    ~LPC10VoiceEncoder() override;
    LPC10VoiceEncoder(const LPC10VoiceEncoder&) = delete;
    LPC10VoiceEncoder& operator=(const LPC10VoiceEncoder&) = delete;

    uint32_t getSamplesPerFrame() override;
    uint32_t getMaxCompressedFrameSize() override;
    uint32_t compressFrame(short* samples, unsigned char* out) override;

private:
    lpc10_encoder_state* state; // owned; process heap
};

class LPC10VoiceDecoder : public VoiceDecoder
{
public:
    LPC10VoiceDecoder();
    ~LPC10VoiceDecoder() override;
    LPC10VoiceDecoder(const LPC10VoiceDecoder&) = delete;
    LPC10VoiceDecoder& operator=(const LPC10VoiceDecoder&) = delete;

    uint32_t getSamplesPerFrame() override;
    // 4 bytes a frame on average.
    uint32_t getAvgCompressedFrameSize() override;
    uint32_t decompressFrame(short* out, unsigned char* in, unsigned int inLength) override;

private:
    lpc10_decoder_state* state; // owned; process heap
};

} // namespace orvane

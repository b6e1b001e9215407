// Voice data from a peer: the input is decoded as one relayed voice buffer by
// the voice decoder, and frame by frame through the codec's own entry point
// at variable and at fixed rate. Every frame must take the length its first
// 7 bits give (1, 4 or 7 bytes; always 7 at fixed rate), one buffer must
// decode to at most the frame limit, and the decoder's memories must stay
// finite numbers whatever the codes.
#include "lpc10/lpc10.h"
#include "lpc10/lpc10_state.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/lpc10/lpc10_test_support.h"
#include "vantel/voiceCodec.h"

#include <cstdlib>

using namespace orvane;

namespace
{

uint32_t frame_length(uint8_t first_byte, int vbr)
{
    if(!vbr)
        return 7;
    const uint8_t code = first_byte & 0x7F;
    if(code == 127)
        return 1;
    return code == 0 || code == 126 ? 4 : 7;
}

void decode_frames(const uint8_t* data, size_t size, int vbr)
{
    lpc10_decoder_state* st = create_lpc10_decoder_state();
    init_lpc10_decoder_state(st);
    size_t position = 0;
    while(position < size)
    {
        short out[lpc10_samples_per_frame];
        unsigned consumed = 0;
        if(lpc10_decode_int(data + position, int(size - position), out, st, &consumed, vbr) != 180)
            abort();
        if(consumed != frame_length(data[position], vbr))
            abort(); // a length other than the first 7 bits say
        if(!lpc10_test::decoder_state_is_finite(*st))
            abort(); // a memory that is no longer a number
        position += consumed;
    }
    destroy_lpc10_decoder_state(st);
}

void decode_buffer(const uint8_t* data, size_t size)
{
    uint32_t frames = 0;
    for(size_t position = 0; position < size && frames < VoiceDecoder::max_frames_per_buffer; frames++)
        position += frame_length(data[position], 1);

    ref_ptr<VoiceDecoder> decoder = new LPC10VoiceDecoder();
    const uint8_t none = 0;
    const byte_buffer input(size ? data : &none, uint32_t(size));
    const ref_ptr<byte_buffer> samples = decoder->decompressBuffer(input);
    if(samples->get_buffer_size() != frames * lpc10_samples_per_frame * sizeof(short))
        abort(); // not one frame of samples for each frame read
}

std::vector<fuzz::bytes> make_seeds()
{
    // A voiced 7-byte frame (pitch/voicing 19, RMS 20), an unvoiced 4-byte
    // frame, silence, then the speech of a vowel as the encoder codes it.
    std::vector<fuzz::bytes> seeds = {
        {0x13, 0x0A, 0x21, 0x43, 0x65, 0x07, 0x3C},
        {0x00, 0x0F, 0xA5, 0x5A},
        {0x7F, 0x7F, 0x7F},
    };
    lpc10_encoder_state* st = create_lpc10_encoder_state();
    init_lpc10_encoder_state(st);
    fuzz::bytes speech;
    for(int frame = 0; frame < 20; frame++)
    {
        short block[lpc10_samples_per_frame];
        for(int i = 0; i < lpc10_samples_per_frame; i++)
            block[i] = short(((frame * 180 + i) % 57 < 6 ? 9000 : -600) + (frame & 1 ? 3000 * ((i * 7) % 5 - 2) : 0));
        unsigned char out[lpc10_max_frame_bytes];
        const int length = vbr_lpc10_encode(block, out, st);
        speech.insert(speech.end(), out, out + length);
    }
    destroy_lpc10_encoder_state(st);
    seeds.push_back(speech);
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enable_logging();
    ORVANE_LOG_ENABLE("vantel");
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Longer inputs add nothing but time: the frame limit is 45 frames.
    if(size > 512)
        return 0;
    decode_buffer(data, size);
    decode_frames(data, size, 1);
    decode_frames(data, size, 0);
    return 0;
}

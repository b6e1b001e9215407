// The frame entry points: analysis, quantisation and packing on the way in;
// unpacking, dequantisation and synthesis on the way out.
#include "lpc10/lpc10.h"
#include "lpc10/lpc10_channel.h"
#include "lpc10/lpc10_routines.h"

#include <cstring>

namespace orvane
{

int lpc10_encode_int(const short* samples, unsigned char* out, lpc10_encoder_state* state, int vbr)
{
    float speech[lpc10::frame_length];
    for(int i = 0; i < lpc10::frame_length; i++)
        speech[i] = float(samples[i]) / 32768.0f;
    lpc10::hp100(speech, state);
    const lpc10::frame_codes codes = lpc10::encode(lpc10::analys(speech, state));

    unsigned char bits[lpc10::frame_bits];
    const int length = lpc10::chanwr(codes.ipitv, codes.irms, codes.irc, bits, vbr);
    // Clearing all 7 bytes first is what makes bits 54 and 55 zero. Bit n then lands in bit n & 7
    // of byte n >> 3, so bit 12 (RC1's first bit) becomes bit 4 of byte 1.
    memset(out, 0, lpc10_max_frame_bytes);
    for(int n = 0; n < lpc10::frame_bits; n++)
        if(bits[n])
            out[n >> 3] |= uint8_t(1u << (n & 7));
    return length;
}

int vbr_lpc10_encode(const short* samples, unsigned char* out, lpc10_encoder_state* state)
{
    return lpc10_encode_int(samples, out, state, 1);
}

int lpc10_encode(const short* samples, unsigned char* out, lpc10_encoder_state* state)
{
    return lpc10_encode_int(samples, out, state, 0);
}

int lpc10_decode_int(const unsigned char* in, int length, short* samples, lpc10_decoder_state* state,
                     unsigned* consumed, int vbr)
{
    // The byte count is capped at 7, so length 3 gives 24 bits and bits 24..53 read as zero; a
    // zero or negative length gives no bits and an all-zero frame.
    const int available_bits = length > 0 ? 8 * (length < lpc10_max_frame_bytes ? length : lpc10_max_frame_bytes) : 0;
    unsigned char bits[lpc10::frame_bits];
    // in is indexed only below available_bits, which keeps every read inside in + length.
    for(int n = 0; n < lpc10::frame_bits; n++)
        bits[n] = n < available_bits ? (in[n >> 3] >> (n & 7)) & 1 : 0;

    lpc10::frame_codes codes;
    lpc10::chanrd(&codes.ipitv, &codes.irms, codes.irc, bits, consumed, vbr);
    lpc10::synths(lpc10::decode(codes, state), samples, state);
    return lpc10::frame_length;
}

int vbr_lpc10_decode(const unsigned char* in, int length, short* samples, lpc10_decoder_state* state,
                     unsigned* consumed)
{
    return lpc10_decode_int(in, length, samples, state, consumed, 1);
}

int lpc10_decode(const unsigned char* in, int length, short* samples, lpc10_decoder_state* state)
{
    // The fixed-rate caller has no use for the frame length, which is always 7, so it is dropped
    // here.
    unsigned consumed;
    return lpc10_decode_int(in, length, samples, state, &consumed, 0);
}

} // namespace orvane

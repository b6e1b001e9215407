#pragma once
// The LPC-10 speech codec at 2400 bit/s: 8000 samples per second, frames of
// 180 samples (22.5 ms), each coded as a voicing decision per half frame, a
// pitch period, an RMS amplitude and ten reflection coefficients.
//
// Plain functions over explicit state records. A record is allocated from the
// process heap (not the guarded heap) by its create function, uninitialised;
// the init function gives it its starting values and the destroy function
// frees it (null is accepted). One encoder record per speaker, one decoder
// record per received stream; a record carries the speech history from frame
// to frame and is never reset while its owner lives.
//
// A coded frame is 7 bytes (fixed rate) or 1, 4 or 7 bytes (variable rate);
// its bit layout is drawn in lpc10_channel.h.
//
// Threads: the decoders of a process share one noise source, so no two
// decoders may run at once; the codec is meant for one thread.

#include <cstdint>

namespace orvane
{

constexpr int lpc10_samples_per_frame = 180;
// Every encode writes this many bytes, whatever the frame's length.
constexpr int lpc10_max_frame_bytes = 7;

struct lpc10_encoder_state;
struct lpc10_decoder_state;

lpc10_encoder_state* create_lpc10_encoder_state();
void init_lpc10_encoder_state(lpc10_encoder_state* state);
void destroy_lpc10_encoder_state(lpc10_encoder_state* state);

lpc10_decoder_state* create_lpc10_decoder_state();
void init_lpc10_decoder_state(lpc10_decoder_state* state);
void destroy_lpc10_decoder_state(lpc10_decoder_state* state);

// Encodes 180 samples and writes the frame at out, returning its length in
// bytes: 1, 4 or 7 when vbr is non-zero, else 7. Always clears and writes 7
// bytes at out (bytes past a shorter frame are zero). The frame describes the
// speech of two calls earlier: the analysis looks two frames ahead.
int lpc10_encode_int(const short* samples, unsigned char* out, lpc10_encoder_state* state, int vbr);
int vbr_lpc10_encode(const short* samples, unsigned char* out, lpc10_encoder_state* state);
int lpc10_encode(const short* samples, unsigned char* out, lpc10_encoder_state* state);

// Decodes one frame from the first min(8 × length, 54) bits at in (bits past
// the input read as zero; no byte past in + length is read) into 180 samples,
// and stores in consumed the length of the frame read: 1, 4 or 7 by its first
// 7 bits when vbr is non-zero, else 7. A frame cut short still reports its
// full length. Returns 180. No input is ever refused.
int lpc10_decode_int(const unsigned char* in, int length, short* samples, lpc10_decoder_state* state,
                     unsigned* consumed, int vbr);
int vbr_lpc10_decode(const unsigned char* in, int length, short* samples, lpc10_decoder_state* state,
                     unsigned* consumed);
int lpc10_decode(const unsigned char* in, int length, short* samples, lpc10_decoder_state* state);

// The length in bytes (1, 4 or 7) of the variable-rate frame whose first
// byte is first_byte: its first 7 bits decide, as vbr_lpc10_decode reads it.
int vbr_lpc10_frame_length(unsigned char first_byte);

} // namespace orvane

#pragma once
// Reads the layout of a RIFF WAVE file held in memory: its sample format and
// where its samples lie. Nothing is copied or converted; the result points
// into the caller's bytes. Every field comes through a bounded reader, so a
// malformed or truncated file is refused with a reason, never read past.
//
// Layout (all integers little-endian):
//   "RIFF" [u32 size of what follows] "WAVE", then chunks:
//   [4-byte id][u32 size][size bytes][one pad byte when size is odd]
//   "fmt " (at least 16 bytes): [u16 encoding][u16 channels]
//       [u32 sample rate][u32 bytes per second][u16 bytes per frame]
//       [u16 bits per sample]; encoding 0xFFFE (extensible) continues with
//       [u16 extension size, at least 22][u16 valid bits][u32 channel mask]
//       [16-byte subformat: u16 encoding, then the fixed WAVE suffix]
//   "data": the sample frames, each of (bytes per frame) bytes.
// Other chunks are skipped. A RIFF size beyond the file is a truncated file;
// bytes past the RIFF size are ignored; a data chunk that ends in part of a
// frame keeps its whole frames.

#include <cstdint>

namespace orvane
{

// Larger files are refused before anything is read or allocated; the
// game's longest sound is a few seconds.
constexpr uint32_t wav_max_file_bytes = 16u << 20;

struct wav_layout
{
    enum class encoding
    {
        pcm,        // integers: unsigned at 8 bits, signed above
        ieee_float, // floating point
    };

    encoding sample_encoding;
    uint16_t channels;        // at least 1
    uint32_t sample_rate;     // frames per second, at least 1
    uint16_t bits_per_sample; // at least 1
    uint16_t frame_bytes;     // channels × whole bytes per sample
    const uint8_t* samples;   // inside the file's bytes
    uint32_t sample_bytes;    // a whole number of frames
};

// Reads the file bytes[0, size). Null when the file is well formed, with
// layout filled in; otherwise the reason it was refused, and layout is
// unspecified.
const char* read_wav_layout(const uint8_t* bytes, uint32_t size, wav_layout& layout);

} // namespace orvane

/*
 * Parses a RIFF WAVE file held in memory into a wav_layout. read_wav_layout checks the 12-byte
 * header and the RIFF size, read_chunks walks the chunks, read_format decodes the fmt body
 * (following the extensible subformat when it is present), and check_format checks its numbers.
 * Each step returns null on success or a message naming the first refusal, and stops there.
 * layout.samples points into the caller's bytes, so those bytes must outlive the layout.
 */
#include "vantel/sfx/wav_reader.h"

#include "core/bit_stream.h"

#include <cstring>

namespace orvane
{

namespace
{
constexpr uint16_t encoding_pcm = 1;
constexpr uint16_t encoding_float = 3;
constexpr uint16_t encoding_extensible = 0xFFFE;
// What follows the encoding number in an extensible file's subformat.
constexpr uint8_t wave_subformat_suffix[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                               0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t riff_header_bytes = 12;
constexpr uint32_t chunk_header_bytes = 8;

// Compares exactly four bytes, so name needs no terminator within the id.
bool is_id(const uint8_t id[4], const char* name)
{
    return memcmp(id, name, 4) == 0;
}

// The reader never writes: bit_stream only takes a mutable pointer.
uint8_t* readable(const uint8_t* bytes)
{
    return const_cast<uint8_t*>(bytes);
}

// The encoding behind the extensible marker, read after the 16 basic bytes.
const char* read_subformat(bit_stream& format, uint16_t& encoding)
{
    // Every read goes ahead even past the end. The error flag and the size are checked afterwards:
    // 22 bytes are 2 for the valid bits, 4 for the mask, 2 for the encoding and 14 for the suffix.
    const uint32_t extension_size = format.read_integer(16);
    format.read_integer(16); // valid bits
    format.read_integer(32); // channel mask
    encoding = uint16_t(format.read_integer(16));
    uint8_t suffix[sizeof wave_subformat_suffix];
    format.read_bytes(suffix, sizeof suffix);
    if(format.was_error_detected() || extension_size < 22)
        return "the extensible fmt chunk is cut short";
    if(memcmp(suffix, wave_subformat_suffix, sizeof suffix) != 0)
        return "the extensible subformat is not a WAVE encoding";
    return nullptr;
}

const char* check_format(const wav_layout& layout)
{
    if(layout.channels == 0)
        return "the fmt chunk gives no channels";
    if(layout.sample_rate == 0)
        return "the fmt chunk gives a sample rate of 0";
    if(layout.bits_per_sample == 0)
        return "the fmt chunk gives 0 bits per sample";
    // Bytes per sample are rounded up: 2 channels of 12-bit samples give (12 + 7) / 8 = 2 bytes
    // each, so 4 bytes a frame.
    const uint32_t frame_bytes = uint32_t(layout.channels) * ((layout.bits_per_sample + 7u) / 8u);
    if(layout.frame_bytes != frame_bytes)
        return "the frame size does not match the channels and bits per sample";
    return nullptr;
}

// The fmt chunk's body, size bytes at bytes.
const char* read_format(const uint8_t* bytes, uint32_t size, wav_layout& layout)
{
    bit_stream format(readable(bytes), size);
    // The basic part is 16 bytes, all read before the error check. Bytes after it matter only to
    // an extensible file.
    uint16_t encoding = uint16_t(format.read_integer(16));
    layout.channels = uint16_t(format.read_integer(16));
    layout.sample_rate = format.read_integer(32);
    format.read_integer(32); // bytes per second
    layout.frame_bytes = uint16_t(format.read_integer(16));
    layout.bits_per_sample = uint16_t(format.read_integer(16));
    if(format.was_error_detected())
        return "the fmt chunk is shorter than 16 bytes";
    if(encoding == encoding_extensible)
    {
        if(const char* refusal = read_subformat(format, encoding))
            return refusal;
    }
    // For an extensible file, the encoding read from its subformat decides here.
    if(encoding == encoding_pcm)
        layout.sample_encoding = wav_layout::encoding::pcm;
    else if(encoding == encoding_float)
        layout.sample_encoding = wav_layout::encoding::ieee_float;
    else
        return "the samples are neither PCM nor floating point";
    return check_format(layout);
}

// Walks the chunks between riff_header_bytes and end, reading the fmt chunk
// and noting the data chunk; each must come exactly once.
const char* read_chunks(const uint8_t* bytes, uint32_t end, wav_layout& layout)
{
    bit_stream headers(readable(bytes), end);
    bool have_format = false;
    bool have_data = false;
    uint64_t at = riff_header_bytes;
    // Positions are 64-bit, so at + 8 and body + size cannot wrap even for a size near 2^32.
    while(at + chunk_header_bytes <= end)
    {
        headers.set_byte_position(uint32_t(at));
        uint8_t id[4];
        headers.read_bytes(id, 4);
        const uint32_t size = headers.read_integer(32);
        const uint64_t body = at + chunk_header_bytes;
        if(body + size > end)
            return "a chunk runs past the end of the file";
        // Chunks other than fmt and data are stepped over unread.
        if(is_id(id, "fmt "))
        {
            if(have_format)
                return "the file has two fmt chunks";
            // The fmt body is read within its own size, so a fmt chunk shorter than 16 bytes fails
            // even when more file follows.
            if(const char* refusal = read_format(bytes + body, size, layout))
                return refusal;
            have_format = true;
        }
        else if(is_id(id, "data"))
        {
            if(have_data)
                return "the file has two data chunks";
            layout.samples = bytes + body;
            layout.sample_bytes = size;
            have_data = true;
        }
        // Odd-sized chunks carry one pad byte: a 7-byte body at 20 puts the next chunk at 28.
        at = body + size + (size & 1);
    }
    if(!have_format)
        return "the file has no fmt chunk";
    if(!have_data)
        return "the file has no data chunk";
    return nullptr;
}
} // namespace

const char* read_wav_layout(const uint8_t* bytes, uint32_t size, wav_layout& layout)
{
    // Checked before any byte is read.
    if(size > wav_max_file_bytes)
        return "the file is larger than a sound file may be";
    bit_stream header(readable(bytes), size);
    uint8_t riff[4];
    uint8_t wave[4];
    header.read_bytes(riff, 4);
    const uint32_t riff_size = header.read_integer(32);
    header.read_bytes(wave, 4);
    if(header.was_error_detected())
        return "the file is shorter than a RIFF header";
    if(!is_id(riff, "RIFF") || !is_id(wave, "WAVE"))
        return "the file is not a RIFF WAVE file";
    // The RIFF size counts everything after its first 8 bytes. Bytes past that end are ignored,
    // but a file shorter than it is refused.
    if(uint64_t(riff_size) + 8 > size)
        return "the file is truncated: its RIFF size runs past its end";
    if(const char* refusal = read_chunks(bytes, riff_size + 8, layout))
        return refusal;
    // Trims the data to whole frames: 10 bytes of 4-byte frames become 8. check_format has made
    // frame_bytes at least 1.
    layout.sample_bytes -= layout.sample_bytes % layout.frame_bytes;
    return nullptr;
}

} // namespace orvane

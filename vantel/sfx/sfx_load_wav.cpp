// Decoding one sound file into an OpenAL buffer.
#include "core/byte_buffer.h"
#include "core/log.h"
#include "vantel/sfx/sfx_manager.h"
#include "vantel/sfx/wav_reader.h"

#include <bit>
#include <cstdio>

#include <sys/stat.h>

namespace orvane
{

// 16-bit samples go to OpenAL as the file stores them, little-endian.
static_assert(std::endian::native == std::endian::little, "16-bit samples would need swapping");

namespace
{
// The whole file at path; null, with the reason, when it cannot be read or
// is larger than a sound file may be.
ref_ptr<byte_buffer> read_sound_file(const char* path, const char*& refusal)
{
    FILE* const file = fopen(path, "rb");
    if(!file)
    {
        refusal = "the file cannot be opened";
        return nullptr;
    }
    ref_ptr<byte_buffer> bytes;
    struct stat status;
    if(fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode))
        refusal = "not a regular file";
    else if(uint64_t(status.st_size) > wav_max_file_bytes)
        refusal = "the file is larger than a sound file may be";
    else
    {
        bytes = new byte_buffer(uint32_t(status.st_size));
        if(fread(bytes->get_buffer(), 1, bytes->get_buffer_size(), file) != bytes->get_buffer_size())
        {
            refusal = "the file cannot be read whole";
            bytes = nullptr;
        }
    }
    fclose(file);
    return bytes;
}

// The number logged for a sample format that is not taken: bits per sample,
// + 0x8000 for signed samples, + 0x100 for floating point (the usual
// audio-format numbering).
int format_number(const wav_layout& layout)
{
    if(layout.sample_encoding == wav_layout::encoding::ieee_float)
        return 0x8100 | layout.bits_per_sample;
    return layout.bits_per_sample > 8 ? 0x8000 | layout.bits_per_sample : layout.bits_per_sample;
}

// 8-bit PCM (unsigned) and 16-bit PCM (signed) only, one channel.
bool pick_format(const char* path, const wav_layout& layout, sfx_device::sample_format& format)
{
    const bool pcm = layout.sample_encoding == wav_layout::encoding::pcm;
    if(!pcm || (layout.bits_per_sample != 8 && layout.bits_per_sample != 16))
    {
        ORVANE_LOG("vantel", "Failure (1.5) loading sound file '%s - unknown format %d'", path,
                   format_number(layout));
        return false;
    }
    // Several channels would play interleaved at a fraction of the speed.
    if(layout.channels != 1)
    {
        ORVANE_LOG("vantel", "Failure (1.5) loading sound file '%s - %u channels, not mono'", path,
                   unsigned(layout.channels));
        return false;
    }
    format = layout.bits_per_sample == 8 ? sfx_device::sample_format::mono8 : sfx_device::sample_format::mono16;
    return true;
}
} // namespace

bool SFXManager::loadWav(const char* path, unsigned int buffer)
{
    SFXManager* const manager = get_active();
    if(!manager)
        return false;
    const char* refusal = nullptr;
    const ref_ptr<byte_buffer> file = read_sound_file(path, refusal);
    wav_layout layout;
    if(file.is_valid())
        refusal = read_wav_layout(file->get_buffer(), file->get_buffer_size(), layout);
    if(refusal)
    {
        ORVANE_LOG("vantel", "Failure (1) loading sound file '%s'", path);
        ORVANE_LOG("vantel", "Sound file '%s': %s", path, refusal);
        return false;
    }
    sfx_device::sample_format format;
    if(!pick_format(path, layout, format))
        return false;
    manager->device->had_error();
    manager->device->buffer_data(buffer, format, layout.samples, layout.sample_bytes, layout.sample_rate);
    if(manager->device->had_error())
    {
        ORVANE_LOG("vantel", "Failure (2) loading sound file '%s'", path);
        return false;
    }
    return true;
}

} // namespace orvane

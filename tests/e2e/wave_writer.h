#pragma once
// OpenAL Soft's wave writer as a program's sound device: what it plays is
// written to a WAV file (16-bit stereo), in real time, so a test hears what a
// player would. And what a test reads of such a file while it is written.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace e2e
{

// Points OpenAL Soft of a process at its wave writer, writing to output; the
// configuration goes to folder/name.conf. Returns the environment entries
// for a child; sets them here when self.
inline std::vector<std::string> wave_writer(const std::string& folder, const std::string& name,
                                            const std::string& output, bool self)
{
    const std::string config = folder + "/" + name + ".conf";
    std::ofstream(config) << "[general]\nchannels = stereo\nsample-type = int16\nperiod_size = 256\nhrtf = false\n"
                          << "[wave]\nfile = " << output << "\n";
    if(self)
    {
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
    }
    return {"ALSOFT_DRIVERS=wave", "ALSOFT_CONF=" + config};
}

// A wave file as written so far: where its samples start, the bytes of one
// second, and every byte.
struct written_wave
{
    std::vector<uint8_t> bytes;
    size_t samples = 0; // offset of the first sample; 0 before the header is whole
    uint32_t bytes_per_second = 0;

    explicit written_wave(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        // RIFF header, then chunks: "fmt " holds the byte rate at 8, the
        // samples follow "data" and its length.
        for(size_t at = 12; at + 8 <= bytes.size();)
        {
            uint32_t length;
            memcpy(&length, &bytes[at + 4], 4);
            if(memcmp(&bytes[at], "fmt ", 4) == 0 && at + 16 <= bytes.size())
                memcpy(&bytes_per_second, &bytes[at + 16], 4);
            if(memcmp(&bytes[at], "data", 4) == 0)
            {
                samples = at + 8;
                break;
            }
            at += 8 + length;
        }
    }

    // The bytes of samples written so far (whole 16-bit samples).
    size_t end() const { return samples ? samples + (bytes.size() - samples) / 2 * 2 : 0; }

    // The largest sample magnitude in [from, to) (byte offsets, clipped to
    // what was written).
    int peak(size_t from, size_t to = SIZE_MAX) const
    {
        int most = 0;
        for(size_t at = std::max(from, samples) & ~size_t(1); at + 2 <= std::min(to, end()); at += 2)
        {
            const int16_t value = int16_t(bytes[at] | bytes[at + 1] << 8);
            most = std::max(most, std::abs(int(value)));
        }
        return most;
    }
};

} // namespace e2e

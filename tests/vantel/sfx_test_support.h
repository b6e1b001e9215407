#pragma once
// What the sound and voice tests share: a log sink that keeps the "vantel"
// lines, a temporary folder, and WAV files written from samples.

#include "core/log.h"
#include "tests/support/log_lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace test_sfx
{

// Collects every log line while it exists, with the "vantel" channel on.
struct log_capture : test_support::log_lines
{
    log_capture() { ORVANE_LOG_ENABLE("vantel"); }
};

// A folder of its own under the system's temporary folder, removed with
// everything in it when the object goes.
struct temp_folder
{
    std::filesystem::path path;
    temp_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "orvane_sfx_XXXXXX").string();
        if(!mkdtemp(pattern.data()))
            ADD_FAILURE() << "cannot make a temporary folder";
        path = pattern;
    }
    ~temp_folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// Runs in a folder (the sound files are found relative to the working
// directory) and goes back where it was.
struct working_directory
{
    std::string before;
    explicit working_directory(const std::string& folder)
    {
        char here[4096];
        before = getcwd(here, sizeof here) ? here : ".";
        EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
    }
    ~working_directory() { EXPECT_EQ(chdir(before.c_str()), 0); }
};

// A copy of the committed sound tree, "sfx/" in a folder of its own, with
// one file left out.
inline void copy_sound_tree_without(const temp_folder& folder, const char* missing)
{
    std::filesystem::copy(ORVANE_SOURCE_DIR "/sfx", folder.path / "sfx", std::filesystem::copy_options::recursive);
    std::filesystem::remove(folder.path / missing);
}

using bytes = std::vector<uint8_t>;

inline void append_u16(bytes& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

inline void append_u32(bytes& out, uint32_t value)
{
    for(int i = 0; i < 4; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void append_id(bytes& out, const char* id)
{
    for(int i = 0; i < 4; i++)
        out.push_back(uint8_t(id[i]));
}

// A RIFF WAVE file with a plain 16-byte fmt chunk: encoding 1 (PCM) or 3
// (floating point), and the given data bytes.
inline bytes wav_file(uint32_t encoding, uint32_t channels, uint32_t rate, uint32_t bits, const bytes& data)
{
    const uint32_t frame = channels * ((bits + 7) / 8);
    bytes out;
    append_id(out, "RIFF");
    append_u32(out, uint32_t(4 + 8 + 16 + 8 + data.size() + (data.size() & 1)));
    append_id(out, "WAVE");
    append_id(out, "fmt ");
    append_u32(out, 16);
    append_u16(out, encoding);
    append_u16(out, channels);
    append_u32(out, rate);
    append_u32(out, rate * frame);
    append_u16(out, frame);
    append_u16(out, bits);
    append_id(out, "data");
    append_u32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    if(data.size() & 1)
        out.push_back(0);
    return out;
}

// 16-bit mono PCM of the samples.
inline bytes mono16_file(uint32_t rate, const std::vector<int16_t>& samples)
{
    bytes data;
    for(int16_t sample : samples)
        append_u16(data, uint16_t(sample));
    return wav_file(1, 1, rate, 16, data);
}

inline void write_file(const std::string& path, const bytes& contents)
{
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    EXPECT_EQ(fwrite(contents.data(), 1, contents.size(), file), contents.size());
    fclose(file);
}

} // namespace test_sfx

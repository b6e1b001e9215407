#pragma once
// Stand-ins for the microphone behind the sound manager's capture interface
// (the wave writer has no capture, and test machines have no microphone):
//   - scripted_capture hands out exactly the samples a test feeds it;
//   - realtime_capture plays samples (a speech file) as a microphone would
//     deliver them: 8 a millisecond of real time from start, silence after
//     the end.
// Install one with SFXManager::set_capture.

#include "vantel/sfx/sfx_capture.h"
#include "vantel/sfx/wav_reader.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace test_sfx
{

inline void append_samples(orvane::byte_buffer& buffer, const int16_t* samples, size_t count)
{
    const uint32_t start = buffer.get_buffer_size();
    buffer.resize(start + uint32_t(count * sizeof(int16_t)));
    if(count)
        memcpy(buffer.get_buffer() + start, samples, count * sizeof(int16_t));
}

class scripted_capture : public orvane::sfx_capture
{
public:
    bool start() override
    {
        if(!startable)
            return false;
        capturing = true;
        starts++;
        return true;
    }
    void read(orvane::byte_buffer& buffer) override
    {
        if(!capturing)
            return;
        append_samples(buffer, pending.data(), pending.size());
        pending.clear();
    }
    void stop() override
    {
        capturing = false;
        stops++;
    }
    // Samples the next read hands out (captured whether or not capturing,
    // as a device that was open before would have them).
    void feed(const std::vector<int16_t>& samples) { pending.insert(pending.end(), samples.begin(), samples.end()); }

    bool startable = true;
    bool capturing = false;
    int starts = 0;
    int stops = 0;
    std::vector<int16_t> pending;
};

class realtime_capture : public orvane::sfx_capture
{
public:
    explicit realtime_capture(std::vector<int16_t> samples) : speech(std::move(samples)) {}

    bool start() override
    {
        began = std::chrono::steady_clock::now();
        delivered = 0;
        capturing = true;
        return true;
    }
    void read(orvane::byte_buffer& buffer) override
    {
        if(!capturing)
            return;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
        const size_t due = size_t(elapsed.count()) * sample_rate / 1000;
        std::vector<int16_t> out;
        for(; delivered < due; delivered++)
            out.push_back(delivered < speech.size() ? speech[delivered] : 0);
        append_samples(buffer, out.data(), out.size());
    }
    void stop() override { capturing = false; }

    // Every speech sample has been handed out.
    bool finished() const { return delivered >= speech.size(); }

    std::vector<int16_t> speech;
    size_t delivered = 0;
    bool capturing = false;

private:
    std::chrono::steady_clock::time_point began;
};

// The samples of a 16-bit mono WAV file; empty when it is not one.
inline std::vector<int16_t> read_mono16_wav(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    orvane::wav_layout layout;
    if(orvane::read_wav_layout(bytes.data(), uint32_t(bytes.size()), layout) || layout.channels != 1 ||
       layout.bits_per_sample != 16)
        return {};
    std::vector<int16_t> samples(layout.sample_bytes / 2);
    for(size_t i = 0; i < samples.size(); i++)
        samples[i] = int16_t(layout.samples[2 * i] | layout.samples[2 * i + 1] << 8);
    return samples;
}

} // namespace test_sfx

#pragma once
// OpenAL Soft's wave-file output for the sound tests. OpenAL Soft reads its
// configuration once per process, at the first OpenAL call, from the file
// that ALSOFT_CONF names; these helpers write that file and set the
// environment, so they must run before the process's first OpenAL call.
//
// With an output file named, every device the process opens writes what it
// mixes to that file, in real time, as 16-bit stereo at the context's rate;
// closing the device completes the file. Without one the wave driver opens
// no device at all: the machine has no sound output.
//
// The recording is read back with the game's own WAV reader and measured
// tone by tone (Goertzel filters over Hann-windowed stretches).

#include "tests/vantel/sfx_test_support.h"
#include "vantel/sfx/wav_reader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace test_sfx
{

// Points OpenAL Soft at the wave driver: writing to output_path, or, when
// it is empty, refusing to open. Lives for the whole process.
class wave_driver
{
public:
    static wave_driver& writing_to_file() { return get(true); }
    static wave_driver& without_file() { return get(false); }

    std::string output_path;

private:
    static wave_driver& get(bool with_file)
    {
        static wave_driver driver(with_file);
        return driver;
    }

    explicit wave_driver(bool with_file)
    {
        const std::string config = folder.file("alsoft.conf");
        output_path = with_file ? folder.file("out.wav") : "";
        std::ofstream(config) << "[general]\n"
                              << "channels = stereo\n"
                              << "sample-type = int16\n"
                              << "period_size = 256\n"
                              << "hrtf = false\n"
                              << "[wave]\n"
                              << "file = " << output_path << "\n";
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", config.c_str(), 1);
    }

    temp_folder folder;
};

// OpenAL Soft's configuration is the first one a process asks for, so a test
// that needs the driver otherwise than the tests before it in the same
// process runs its body in a process of its own: GoogleTest's death-test
// machinery starts this program again and runs only this test up to here
// (see tests/test_main.cpp); the child's failures and its output come back
// through its exit status and the death test's report.
template<class Body>
void in_own_process(Body body)
{
    EXPECT_EXIT(
        {
            body();
            std::exit(testing::Test::HasFailure() ? 1 : 0);
        },
        testing::ExitedWithCode(0), "")
        << "the test failed in its own process (its output is above)";
}

// The writer renders in real time: this much sound comes out while waiting.
inline void let_play(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The writer renders in real time on its own thread, which falls behind on
// a busy machine: waits, for at most bound_ms, until the file holds the
// given seconds of stereo 16-bit sound (its header names the rate).
inline bool wait_until_written(const std::string& path, double seconds, int bound_ms = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
    for(;;)
    {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> header(44);
        file.read(reinterpret_cast<char*>(header.data()), std::streamsize(header.size()));
        if(file.gcount() == 44)
        {
            const uint32_t rate = header[24] | header[25] << 8 | header[26] << 16 | uint32_t(header[27]) << 24;
            file.seekg(0, std::ios::end);
            const double written = double(file.tellg()) - 44;
            if(rate > 0 && written >= seconds * rate * 4)
                return true;
        }
        if(std::chrono::steady_clock::now() >= deadline)
            return false;
        let_play(10);
    }
}

// What the device wrote, as floats in -1 .. 1.
struct recording
{
    uint32_t rate = 0;
    std::vector<float> left;
    std::vector<float> right;

    std::vector<float> mono() const
    {
        std::vector<float> sum(left.size());
        for(size_t i = 0; i < left.size(); i++)
            sum[i] = (left[i] + right[i]) / 2;
        return sum;
    }
    float peak() const
    {
        float largest = 0;
        for(size_t i = 0; i < left.size(); i++)
            largest = std::max({largest, std::fabs(left[i]), std::fabs(right[i])});
        return largest;
    }
    // The first sample louder than threshold, or the length when none is.
    size_t onset(float threshold) const
    {
        for(size_t i = 0; i < left.size(); i++)
            if(std::fabs(left[i]) > threshold || std::fabs(right[i]) > threshold)
                return i;
        return left.size();
    }
    size_t samples(double seconds) const { return size_t(seconds * rate); }
};

inline recording read_recording(const std::string& path)
{
    recording out;
    std::ifstream file(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    orvane::wav_layout layout;
    const char* refusal = orvane::read_wav_layout(bytes.data(), uint32_t(bytes.size()), layout);
    EXPECT_EQ(refusal, nullptr) << path;
    if(refusal || layout.channels != 2 || layout.bits_per_sample != 16)
    {
        ADD_FAILURE() << "the writer's output is not 16-bit stereo";
        return out;
    }
    out.rate = layout.sample_rate;
    for(uint32_t at = 0; at + 4 <= layout.sample_bytes; at += 4)
    {
        const uint8_t* frame = layout.samples + at;
        out.left.push_back(int16_t(frame[0] | frame[1] << 8) / 32768.0f);
        out.right.push_back(int16_t(frame[2] | frame[3] << 8) / 32768.0f);
    }
    return out;
}

// The amplitude of a sine of frequency Hz in samples [begin, begin + count),
// through a Hann window so that neighbouring tones hardly leak in.
inline double tone_level(const std::vector<float>& samples, uint32_t rate, double frequency, size_t begin,
                         size_t count)
{
    if(begin + count > samples.size() || count < 2)
        return 0;
    const double pi = 3.14159265358979;
    const double coefficient = 2 * std::cos(2 * pi * frequency / rate);
    double previous = 0;
    double before = 0;
    for(size_t i = 0; i < count; i++)
    {
        const double window = 0.5 - 0.5 * std::cos(2 * pi * i / (count - 1));
        const double next = samples[begin + i] * window + coefficient * previous - before;
        before = previous;
        previous = next;
    }
    const double power = previous * previous + before * before - coefficient * previous * before;
    return 4 * std::sqrt(std::max(power, 0.0)) / count;
}

// The level of one tone in frames of frame_size samples every hop samples.
inline std::vector<double> tone_track(const std::vector<float>& samples, uint32_t rate, double frequency,
                                      size_t frame_size = 256, size_t hop = 128)
{
    std::vector<double> track;
    for(size_t begin = 0; begin + frame_size <= samples.size(); begin += hop)
        track.push_back(tone_level(samples, rate, frequency, begin, frame_size));
    return track;
}

// Samples of a sine: amplitude in 0 .. 1, phase continuing from start_sample.
inline std::vector<int16_t> sine(double frequency, uint32_t rate, size_t count, double amplitude,
                                 size_t start_sample = 0)
{
    std::vector<int16_t> out(count);
    for(size_t i = 0; i < count; i++)
        out[i] = int16_t(std::lround(amplitude * 32767 * std::sin(2 * 3.14159265358979 * frequency * double(start_sample + i) / rate)));
    return out;
}

} // namespace test_sfx

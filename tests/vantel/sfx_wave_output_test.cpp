// The sound manager on OpenAL Soft itself, heard through its wave-file
// output: which tones come out, when, where and how loud.
#include "tests/vantel/sfx_test_support.h"
#include "tests/vantel/wave_output.h"
#include "vantel/sfx/game_sounds.h"
#include "vantel/sfx/sfx_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using namespace orvane;
using test_sfx::recording;

namespace
{

// Positional loops at full gain up to 1000 units: ranked by distance, heard
// at one level.
constexpr SFXProfile far_reaching_loop = {"", false, 1.0f, true, 1000, 2000};
constexpr SFXProfile listener_loop = {"", true, 1.0f, true, 0, 0};
constexpr SFXProfile listener_one_shot = {"", true, 1.0f, false, 0, 0};
// Fades from 100 units to nothing at 600.
constexpr SFXProfile fading_loop = {"", false, 1.0f, true, 100, 600};

constexpr uint32_t file_rate = 11025;

class WaveOutput : public testing::Test
{
protected:
    static void SetUpTestSuite() { test_sfx::wave_driver::writing_to_file(); }

    // Opens the device and loads one sound per row as table 0, with the
    // given profiles.
    void start(const std::vector<SFXProfile>& profiles, const std::vector<std::vector<int16_t>>& sounds)
    {
        rows = profiles;
        manager.init();
        ASSERT_TRUE(manager.initialized) << "OpenAL Soft's wave driver did not open";
        uint32_t* buffers = manager.allocBuffers(uint32_t(rows.size()), rows.data(), false);
        for(size_t row = 0; row < sounds.size(); row++)
        {
            const std::string path = folder.file("row" + std::to_string(row) + ".wav");
            test_sfx::write_file(path, test_sfx::mono16_file(file_rate, sounds[row]));
            ASSERT_TRUE(SFXManager::loadWav(path.c_str(), buffers[row]));
        }
    }

    // Closes the device, which completes the file, and reads it.
    recording finish()
    {
        manager.shutdown();
        return test_sfx::read_recording(test_sfx::wave_driver::writing_to_file().output_path);
    }

    // Ticks until no sound is wanted any more, for at most max_ms.
    void tick_until_quiet(int max_ms)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
        manager.process();
        while(!manager.playingSounds.is_empty() && std::chrono::steady_clock::now() < deadline)
        {
            test_sfx::let_play(5);
            manager.process();
        }
        EXPECT_TRUE(manager.playingSounds.is_empty()) << "sounds still playing after " << max_ms << " ms";
    }

    test_sfx::log_capture log;
    test_sfx::temp_folder folder;
    std::vector<SFXProfile> rows; // table 0's profiles while the device is open
    SFXManager manager;
};

// ---- Sixteen sources ----

// Twenty looping tones, started in a scrambled order at 20, 40, ... 400
// units: only the sixteen nearest reach the output.
TEST_F(WaveOutput, OfTwentyTonesOnlyTheSixteenNearestAreHeard)
{
    const auto frequency = [](int k) { return 300.0 + 150.0 * k; };
    std::vector<std::vector<int16_t>> tones;
    for(int k = 0; k < 20; k++)
        tones.push_back(test_sfx::sine(frequency(k), file_rate, file_rate, 0.05));
    ASSERT_NO_FATAL_FAILURE(start(std::vector<SFXProfile>(20, far_reaching_loop), tones));

    std::vector<ref_ptr<SFXObject>> sounds;
    for(int i = 0; i < 20; i++)
    {
        const int k = (i * 7) % 20;
        sounds.push_back(SFXObject::play(k, vec2(0, 20.0f + 20.0f * k), vec2(), 1));
    }
    manager.process();
    test_sfx::let_play(450);
    manager.process();
    EXPECT_EQ(std::count_if(sounds.begin(), sounds.end(), [](const ref_ptr<SFXObject>& s) { return s->isPlaying(); }), 16);
    const recording out = finish();

    const std::vector<float> mono = out.mono();
    const size_t begin = out.onset(0.01f) + out.samples(0.08);
    double quietest_near = 1;
    double loudest_far = 0;
    for(int k = 0; k < 20; k++)
    {
        const double level = test_sfx::tone_level(mono, out.rate, frequency(k), begin, 2048);
        if(k < 16)
            quietest_near = std::min(quietest_near, level);
        else
            loudest_far = std::max(loudest_far, level);
    }
    EXPECT_GT(quietest_near, 0.01) << "a near tone is missing";
    EXPECT_LT(loudest_far, quietest_near / 50) << "a far tone is heard";
}

// ---- A displaced loop ----

// The loop opens with a 2000 Hz marker, then holds 500 Hz. Sixteen sounds at
// the listener (1000 Hz) push it off its source; when they stop it comes
// back from its beginning: the marker, not the middle of the hold.
TEST_F(WaveOutput, ADisplacedLoopFallsSilentAndRestartsAtItsMarker)
{
    const double marker = 2000;
    const double hold = 500;
    const double crowd = 1000;
    std::vector<int16_t> loop = test_sfx::sine(marker, file_rate, file_rate * 15 / 100, 0.3);
    const std::vector<int16_t> rest = test_sfx::sine(hold, file_rate, file_rate - loop.size(), 0.3);
    loop.insert(loop.end(), rest.begin(), rest.end());
    ASSERT_NO_FATAL_FAILURE(
        start({far_reaching_loop, listener_loop}, {loop, test_sfx::sine(crowd, file_rate, file_rate, 0.03)}));

    const ref_ptr<SFXObject> looping = SFXObject::play(0, vec2(0, 200), vec2(), 1);
    manager.process();
    test_sfx::let_play(400);
    std::vector<ref_ptr<SFXObject>> pushers;
    for(int i = 0; i < 16; i++)
        pushers.push_back(SFXObject::play(1, 1));
    manager.process();
    EXPECT_FALSE(looping->isPlaying());
    test_sfx::let_play(400);
    for(const ref_ptr<SFXObject>& pusher : pushers)
        pusher->stop();
    manager.process();
    EXPECT_TRUE(looping->isPlaying());
    test_sfx::let_play(300);
    const recording out = finish();

    const std::vector<float> mono = out.mono();
    const std::vector<double> marks = test_sfx::tone_track(mono, out.rate, marker);
    const std::vector<double> holds = test_sfx::tone_track(mono, out.rate, hold);
    const std::vector<double> crowds = test_sfx::tone_track(mono, out.rate, crowd);
    const double mark_top = *std::max_element(marks.begin(), marks.end());
    const double hold_top = *std::max_element(holds.begin(), holds.end());
    const double crowd_top = *std::max_element(crowds.begin(), crowds.end());
    ASSERT_GT(mark_top, 0.05);
    ASSERT_GT(crowd_top, 0.05);
    size_t crowd_first = 0;
    while(crowds[crowd_first] < crowd_top / 2)
        crowd_first++;
    size_t crowd_last = crowds.size() - 1;
    while(crowds[crowd_last] < crowd_top / 2)
        crowd_last--;
    ASSERT_GT(crowd_last, crowd_first + 20) << "the crowd played about 400 ms";

    EXPECT_GT(holds[crowd_first - 4], hold_top / 2) << "the loop held its tone before it was pushed off";
    for(size_t frame = crowd_first + 3; frame + 3 < crowd_last; frame++)
    {
        EXPECT_LT(marks[frame], mark_top / 20) << "frame " << frame;
        EXPECT_LT(holds[frame], hold_top / 20) << "frame " << frame;
    }
    size_t back = crowd_last + 1;
    while(back < marks.size() && marks[back] < mark_top / 3 && holds[back] < hold_top / 3)
        back++;
    ASSERT_LT(back, marks.size()) << "the loop never came back";
    EXPECT_LE(back - crowd_last, 6u) << "the loop came back late";
    EXPECT_GT(marks[back] / mark_top, holds[back] / hold_top) << "it came back in the middle, not at its marker";
}

// ---- Position and distance ----

struct placement
{
    float left;  // the reference tone's level per channel
    float right;
    float fade;  // the fading tone's level over the reference's
};

class WavePlacement : public WaveOutput
{
protected:
    // One session per place: at (x, y), with the listener at (0, 0), a
    // fading 660 Hz loop and a 440 Hz loop at full gain as a reference that
    // the same pan acts on.
    placement heard_at(float x, float y)
    {
        start({fading_loop, far_reaching_loop},
              {test_sfx::sine(660, file_rate, file_rate, 0.3), test_sfx::sine(440, file_rate, file_rate, 0.3)});
        if(HasFatalFailure())
            return {};
        const ref_ptr<SFXObject> fading = SFXObject::play(0, vec2(x, y), vec2(), 1);
        const ref_ptr<SFXObject> reference = SFXObject::play(1, vec2(x, y), vec2(), 1);
        manager.process();
        test_sfx::let_play(300);
        EXPECT_TRUE(test_sfx::wait_until_written(test_sfx::wave_driver::writing_to_file().output_path, 0.3))
            << "the writer wrote less than 0.3 s in 5 s";
        const recording out = finish();
        const std::vector<float> mono = out.mono();
        const size_t begin = out.onset(0.005f) + out.samples(0.05);
        const auto level = [&](const std::vector<float>& samples, double frequency) {
            return float(test_sfx::tone_level(samples, out.rate, frequency, begin, 2048));
        };
        return {level(out.left, 440), level(out.right, 440), level(mono, 660) / level(mono, 440)};
    }
};

TEST_F(WavePlacement, ASoundToOneSideIsLouderOnThatSide)
{
    const placement right = heard_at(300, 0);
    const placement left = heard_at(-300, 0);
    EXPECT_GT(right.right, 3 * right.left);
    EXPECT_GT(left.left, 3 * left.right);
    EXPECT_NEAR(right.right, left.left, 0.01f) << "the two sides mirror each other";
}

// The distance factor: 1 up to 100 units, 0.6 at 300, 0.2 at 500, nothing
// from 600 on.
TEST_F(WavePlacement, TheLevelFadesWithDistanceToNothing)
{
    EXPECT_NEAR(heard_at(0, 50).fade, 1.0f, 0.02f);
    EXPECT_NEAR(heard_at(300, 0).fade, 0.6f, 0.02f);
    EXPECT_NEAR(heard_at(-300, 400).fade, 0.2f, 0.02f);
    EXPECT_LT(heard_at(0, -700).fade, 0.005f) << "nothing is heard beyond the zero-gain distance";
}

// ---- A voice stream ----

// Every source last played a loaded beep when 50 blocks of a 700 Hz voice
// stream arrive, a few ahead of playback as voice chat sends them. All are
// heard, back to back, and the stream buffers all come home.
TEST_F(WaveOutput, FiftyStreamBlocksOnAReusedSourceAreHeardWholeAndThePoolRefills)
{
    ASSERT_NO_FATAL_FAILURE(
        start({listener_one_shot, listener_one_shot}, {{}, test_sfx::sine(1500, file_rate, file_rate / 20, 0.05)}));
    std::vector<ref_ptr<SFXObject>> beeps;
    for(int i = 0; i < 16; i++)
        beeps.push_back(SFXObject::play(1, 1));
    manager.process();
    EXPECT_TRUE(beeps[15]->isPlaying());
    tick_until_quiet(2000);

    const ref_ptr<SFXObject> voice = new SFXObject(&rows[0], 0, 1);
    const uint32_t block_samples = 400;
    const int block_count = 50;
    int queued = 0;
    int dropped = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while(queued < block_count && std::chrono::steady_clock::now() < deadline)
    {
        manager.process();
        const uint32_t in_flight = SFXManager::stream_buffer_count - manager.freeStreamBuffers.size();
        if(queued > 0 && in_flight >= 8)
        {
            test_sfx::let_play(5);
            continue;
        }
        const std::vector<int16_t> samples =
            test_sfx::sine(700, SFXManager::stream_frequency, block_samples, 0.3, size_t(queued) * block_samples);
        const uint32_t free_before = manager.freeStreamBuffers.size();
        voice->queueBuffer(new byte_buffer(reinterpret_cast<const uint8_t*>(samples.data()), block_samples * 2));
        if(voice->isPlaying() && manager.freeStreamBuffers.size() != free_before - 1)
            dropped++;
        queued++;
    }
    ASSERT_EQ(queued, block_count);
    EXPECT_EQ(dropped, 0);
    tick_until_quiet(3000);
    EXPECT_EQ(manager.freeStreamBuffers.size(), SFXManager::stream_buffer_count);
    const recording out = finish();

    const std::vector<double> voice_track = test_sfx::tone_track(out.mono(), out.rate, 700);
    std::vector<double> sorted = voice_track;
    std::sort(sorted.begin(), sorted.end());
    const double top = sorted.back();
    ASSERT_GT(top, 0.05) << "the stream was not heard";
    size_t first = 0;
    while(voice_track[first] < top / 2)
        first++;
    size_t last = voice_track.size() - 1;
    while(voice_track[last] < top / 2)
        last--;
    const double heard_seconds = double(last - first) * 128 / out.rate;
    EXPECT_NEAR(heard_seconds, block_count * double(block_samples) / SFXManager::stream_frequency, 0.08);
    for(size_t frame = first; frame <= last; frame++)
        EXPECT_GT(voice_track[frame], top / 4) << "a gap in the stream at frame " << frame;
}

// ---- The game's own sounds ----

TEST_F(WaveOutput, TheCommittedTreeLoadsAndAVoiceClipIsHeard)
{
    manager.init();
    {
        test_sfx::working_directory in(ORVANE_SOURCE_DIR);
        ASSERT_TRUE(init_game_sfx());
    }
    EXPECT_EQ(manager.buffers.size(), sound_table_count);
    SFXObject::playVoice(0, 30, 1);
    tick_until_quiet(3000);
    EXPECT_GT(finish().peak(), 0.1f);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(WaveOutput, WithOneFileMissingLoadingFailsAndNoVoiceIsHeard)
{
    test_sfx::copy_sound_tree_without(folder, "sfx/ship_heal.wav");
    manager.init();
    {
        test_sfx::working_directory in(folder.path.string());
        EXPECT_FALSE(init_game_sfx());
    }
    const ref_ptr<SFXObject> voice = SFXObject::playVoice(0, 30, 1);
    const ref_ptr<SFXObject> announcer = SFXObject::playVoice(announcer_pack, 32, 1);
    manager.process();
    test_sfx::let_play(200);
    manager.process();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_FALSE(announcer->isPlaying());
    EXPECT_LT(finish().peak(), 0.001f);
}

} // namespace

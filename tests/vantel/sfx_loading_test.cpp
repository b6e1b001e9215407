// Loading sound files into OpenAL buffers and the game's sound tables,
// against the stand-in device: sample formats, refusals and their log
// lines, the file names, the committed loops and offsets, and loads of the
// committed tree, whole or with a file missing.
#include "tests/vantel/fake_sfx_device.h"
#include "tests/vantel/sfx_test_support.h"
#include "vantel/sfx/game_sounds.h"
#include "vantel/sfx/sfx_manager.h"
#include "vantel/sfx/wav_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using namespace orvane;
using test_sfx::bytes;
using test_sfx::fake_sfx_device;

namespace
{

// The one profile row SetUp allocates its buffer against; the load tests only need that buffer's
// name, not the row's values.
const SFXProfile one_row[1] = {{"x.wav", true, 1.0f, false, 0, 0}};

class SoundLoading : public testing::Test
{
protected:
    void SetUp() override
    {
        manager.init(device);
        buffer = *manager.allocBuffers(1, one_row, false);
    }

    bool load(const std::string& name, const bytes& contents)
    {
        test_sfx::write_file(folder.file(name), contents);
        return SFXManager::loadWav(folder.file(name).c_str(), buffer);
    }

    test_sfx::log_capture log;
    test_sfx::temp_folder folder;
    fake_sfx_device device;
    SFXManager manager;
    uint32_t buffer = 0;
};

TEST_F(SoundLoading, MonoPcmGoesToTheBufferAtTheFilesOwnRate)
{
    // Four 16-bit samples give 8 bytes. The frequency recorded is the file's 22050, whatever rate
    // the device was opened with.
    ASSERT_TRUE(load("a.wav", test_sfx::mono16_file(22050, {0, 100, -100, 32767})));
    EXPECT_EQ(device.buffers.at(buffer).format, sfx_device::sample_format::mono16);
    EXPECT_EQ(device.buffers.at(buffer).bytes, 8u);
    EXPECT_EQ(device.buffers.at(buffer).frequency, 22050u);

    // The 8-bit file holds three one-byte samples, so 3 bytes at the file's 7000 Hz. Successful
    // loads write no log line.
    ASSERT_TRUE(load("b.wav", test_sfx::wav_file(1, 1, 7000, 8, {128, 255, 0})));
    EXPECT_EQ(device.buffers.at(buffer).format, sfx_device::sample_format::mono8);
    EXPECT_EQ(device.buffers.at(buffer).bytes, 3u);
    EXPECT_EQ(device.buffers.at(buffer).frequency, 7000u);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(SoundLoading, OtherSampleFormatsAndStereoAreRefusedWithALogLine)
{
    struct refused
    {
        const char* name;
        bytes file;
        // Expected text after the path. The closing quote follows the reason, so the log reads
        // '<path> - reason'.
        const char* line; // after the path
    };
    // wav_file's arguments run as in the test above: format tag, channels, rate, bits a sample,
    // sample bytes. Only the 16-bit and 8-bit mono files with tag 1 load.
    const refused cases[] = {
        {"float.wav", test_sfx::wav_file(3, 1, 11025, 32, bytes(8, 0)), " - unknown format 33056'"},
        {"int32.wav", test_sfx::wav_file(1, 1, 11025, 32, bytes(8, 0)), " - unknown format 32800'"},
        {"int24.wav", test_sfx::wav_file(1, 1, 11025, 24, bytes(6, 0)), " - unknown format 32792'"},
        {"stereo.wav", test_sfx::wav_file(1, 2, 11025, 16, bytes(8, 0)), " - 2 channels, not mono'"},
        {"stereo8.wav", test_sfx::wav_file(1, 2, 11025, 8, bytes(8, 0)), " - 2 channels, not mono'"},
    };
    for(const refused& c : cases)
    {
        EXPECT_FALSE(load(c.name, c.file)) << c.name;
        const std::string line = "Failure (1.5) loading sound file '" + folder.file(c.name) + c.line;
        EXPECT_TRUE(log.contains(line)) << line;
    }
    // Every case is refused, so the buffer keeps the unfilled record gen_buffers gave it.
    EXPECT_FALSE(device.buffers.at(buffer).filled);
}

TEST_F(SoundLoading, UnreadableFilesAreRefusedWithTheReason)
{
    // Fifty 16-bit samples are 100 sample bytes; cutting 20 off the end leaves the file shorter
    // than its sample block.
    bytes truncated = test_sfx::mono16_file(11025, std::vector<int16_t>(50, 7));
    truncated.resize(truncated.size() - 20);
    struct refused
    {
        std::string path;
        const char* reason;
    };
    test_sfx::write_file(folder.file("truncated.wav"), truncated);
    test_sfx::write_file(folder.file("text.wav"), {'h', 'e', 'l', 'l', 'o'});
    // These failures all log the (1) tag, unlike the (1.5) format refusals and the (2) device
    // refusal. The folder itself stands in for a path that is not a regular file, and the
    // five-byte text file is too short for any header.
    const refused cases[] = {
        {folder.file("missing.wav"), "cannot be opened"},
        {folder.path.string(), "not a regular file"},
        {folder.file("truncated.wav"), "truncated"},
        {folder.file("text.wav"), "shorter than a RIFF header"},
    };
    for(const refused& c : cases)
    {
        EXPECT_FALSE(SFXManager::loadWav(c.path.c_str(), buffer)) << c.path;
        EXPECT_TRUE(log.contains("Failure (1) loading sound file '" + c.path + "'")) << c.path;
        EXPECT_TRUE(log.contains(c.reason)) << c.reason;
    }
}

TEST_F(SoundLoading, ABufferOpenALRefusesFailsTheLoad)
{
    device.refuse_buffer_data = true;
    EXPECT_FALSE(load("a.wav", test_sfx::mono16_file(11025, {1, 2})));
    EXPECT_TRUE(log.contains("Failure (2) loading sound file '" + folder.file("a.wav") + "'"));
}

TEST(SoundLoadingWithoutDevice, NothingLoads)
{
    fake_sfx_device device;
    // init cannot open the device, so neither a single file, even an existing one, nor the game
    // tables load, and no buffer table is kept.
    device.refuse_open = true;
    SFXManager manager;
    manager.init(device);
    EXPECT_FALSE(SFXManager::loadWav(ORVANE_SOURCE_DIR "/sfx/boop.wav", 1));
    EXPECT_FALSE(init_game_sfx());
    EXPECT_TRUE(manager.buffers.is_empty());
}

// ---- The game's tables ----

TEST(GameSoundTable, FileNamesFollowTablesAndClipsCountingFromOne)
{
    struct path_case
    {
        uint32_t table;
        uint32_t clip;
        const char* path;
    };
    // Table 0 maps clips to the game's own files, and several clips share a file, as clips 0 and 2
    // do. Tables 1 to 5 are numbered voice folders and table 6 the announcer folder. Clip n is
    // file n + 1 written with two digits, so clip 47 is 48.wav.
    const path_case cases[] = {
        {0, 0, "sfx/phaser.wav"},
        {0, 2, "sfx/phaser.wav"},
        {0, 36, "sfx/boop.wav"},
        {1, 0, "sfx/voice/01/01.wav"},
        {3, 47, "sfx/voice/03/48.wav"},
        {5, 54, "sfx/voice/05/55.wav"},
        {6, 0, "sfx/voice/announce/01.wav"},
        {6, 33, "sfx/voice/announce/34.wav"},
    };
    for(const path_case& c : cases)
    {
        char path[sound_path_size];
        format_sound_path(path, c.table, c.clip);
        EXPECT_STREQ(path, c.path);
    }
}

// The gain falls over zero − full: a positional row with zero <= full
// would never fade.
TEST(GameSoundTable, EveryPositionalRowFadesAndOnlyTheModuleSoundsLoop)
{
    std::set<std::string> files;
    for(uint32_t row = 0; row < game_sound_count; row++)
    {
        const SFXProfile& profile = gameSounds[row];
        files.insert(profile.fileName);
        if(!profile.isRelative)
        {
            EXPECT_LT(profile.fullGainDistance, profile.zeroGainDistance) << "row " << row;
        }
        // Rows 16 and 20 to 23 are the only ones expected to loop; every other row must not.
        const bool module_loop = row == 16 || (row >= 20 && row <= 23);
        EXPECT_EQ(profile.isLooping, module_loop) << "row " << row;
    }
    // 37 rows share 34 distinct files.
    EXPECT_EQ(files.size(), 34u);
    EXPECT_TRUE(gameSounds[0].isRelative) << "row 0 is every remote client's voice";
    for(const SFXProfile& profile : voicePackProfiles)
    {
        EXPECT_TRUE(profile.isRelative);
        EXPECT_FLOAT_EQ(profile.gainScale, 1.0f);
        EXPECT_FALSE(profile.isLooping);
    }
}

// The samples of a committed sound file as fractions of full scale (-1..1),
// 16-bit signed or 8-bit unsigned mono.
std::vector<double> committedSamples(const char* fileName)
{
    const std::string path = std::string(ORVANE_SOURCE_DIR "/sfx/") + fileName;
    std::ifstream file(path, std::ios::binary);
    const bytes contents((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    wav_layout layout;
    std::vector<double> samples;
    // read_wav_layout returns null on success and otherwise a pointer that is not null.
    EXPECT_EQ(read_wav_layout(contents.data(), uint32_t(contents.size()), layout), nullptr) << path;
    // 16-bit samples are little-endian and signed, so 0x8000 maps to -1.0. 8-bit samples are
    // unsigned around 128, so byte 0 gives -1.0 and byte 255 gives 0.9921875.
    if(layout.bits_per_sample == 16)
        for(uint32_t at = 0; at + 2 <= layout.sample_bytes; at += 2)
            samples.push_back(int16_t(layout.samples[at] | layout.samples[at + 1] << 8) / 32768.0);
    else if(layout.bits_per_sample == 8)
        for(uint32_t at = 0; at < layout.sample_bytes; at++)
            samples.push_back((layout.samples[at] - 128) / 128.0);
    else
        ADD_FAILURE() << path << ": " << layout.bits_per_sample << " bits a sample";
    return samples;
}

// A loop's last sample leads into its first no more steeply than any two
// neighbouring samples inside it do: no click where it wraps.
TEST(GameSoundTable, ModuleLoopsJoinWithoutAClick)
{
    for(uint32_t row = 0; row < game_sound_count; row++)
    {
        if(!gameSounds[row].isLooping)
            continue;
        const std::vector<double> samples = committedSamples(gameSounds[row].fileName);
        // The steepness bound is only meaningful over a long sound, so short loops fail outright.
        ASSERT_GT(samples.size(), 1000u) << gameSounds[row].fileName;
        double steepest = 0;
        for(size_t i = 1; i < samples.size(); i++)
            steepest = std::max(steepest, std::abs(samples[i] - samples[i - 1]));
        // For example, if the steepest inner step is 0.1, a wrap from the last sample 0.03 to the
        // first -0.02 (a step of 0.05) passes.
        EXPECT_LE(std::abs(samples.front() - samples.back()), steepest) << gameSounds[row].fileName;
    }
}

// No sound sits off the centre line: a constant offset is silent but eats
// headroom, and where a sound starts or stops it is a step a speaker clicks
// on. Noise filtered down to a rumble drifts far off centre unless the sound
// maker takes out what lies below hearing.
TEST(GameSoundTable, EverySoundIsCentredOnZero)
{
    for(uint32_t row = 0; row < game_sound_count; row++)
    {
        const std::vector<double> samples = committedSamples(gameSounds[row].fileName);
        ASSERT_FALSE(samples.empty()) << gameSounds[row].fileName;
        double sum = 0;
        for(const double sample : samples)
            sum += sample;
        // A mean under 0.005 of full scale is about 164 counts in a 16-bit file.
        EXPECT_LT(std::abs(sum / double(samples.size())), 0.005) << gameSounds[row].fileName;
    }
}

class GameSoundLoading : public testing::Test
{
protected:
    void SetUp() override { manager.init(device); }

    // A copy of the committed sound tree with one file left out.
    void load_without(const char* missing)
    {
        test_sfx::copy_sound_tree_without(folder, missing);
        test_sfx::working_directory in(folder.path.string());
        EXPECT_FALSE(init_game_sfx());
    }

    bool filled(uint32_t table, uint32_t clip) const
    {
        return device.buffers.at(manager.buffers[table].buffers[clip]).filled;
    }

    test_sfx::log_capture log;
    test_sfx::temp_folder folder;
    fake_sfx_device device;
    SFXManager manager;
};

TEST_F(GameSoundLoading, TheCommittedTreeLoadsWhole)
{
    {
        // init_game_sfx opens relative paths such as 'sfx/ship_heal.wav', so it must run from the
        // source tree.
        test_sfx::working_directory in(ORVANE_SOURCE_DIR);
        ASSERT_TRUE(init_game_sfx());
    }
    ASSERT_EQ(manager.buffers.size(), sound_table_count);
    // 37 game sounds, five voice packs of 55 clips each, and 34 announcer clips.
    const uint32_t clips[sound_table_count] = {37, 55, 55, 55, 55, 55, 34};
    for(uint32_t table = 0; table < sound_table_count; table++)
    {
        const SFXBufferArray& loaded = manager.buffers[table];
        ASSERT_EQ(loaded.buffers.size(), clips[table]);
        // Voice tables share one profile across all their clips, while the game table points at
        // gameSounds row by row.
        EXPECT_EQ(loaded.singleProfile, table != 0);
        EXPECT_EQ(loaded.profiles, table == 0 ? gameSounds : &voicePackProfiles[table - 1]);
        for(uint32_t clip = 0; clip < clips[table]; clip++)
            EXPECT_TRUE(filled(table, clip)) << "table " << table << " clip " << clip;
    }
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(device.buffers.at(manager.buffers[0].buffers[33]).format, sfx_device::sample_format::mono8);
    EXPECT_EQ(device.buffers.at(manager.buffers[1].buffers[0]).frequency, 8000u);
}

TEST_F(GameSoundLoading, VoiceClipsAndTheMenuSoundPlayTheirOwnBuffers)
{
    {
        test_sfx::working_directory in(ORVANE_SOURCE_DIR);
        ASSERT_TRUE(init_game_sfx());
    }
    // Voice pack 0 is table 1, since packs sit one table after the game sounds. announcer_pack,
    // logged as pack 5 below, is table 6.
    const ref_ptr<SFXObject> first = SFXObject::playVoice(0, 0, 1);
    const ref_ptr<SFXObject> lead_lost = SFXObject::playVoice(announcer_pack, 33, 1);
    EXPECT_EQ(first->bufferId, manager.buffers[1].buffers[0]);
    EXPECT_EQ(lead_lost->bufferId, manager.buffers[6].buffers[33]);
    EXPECT_EQ(lead_lost->profile, &voicePackProfiles[announcer_pack]);

    playBoop();
    // playBoop only requests the sound; process starts it, so it becomes the last entry in
    // playingSounds and has a source to inspect.
    manager.process();
    const SFXObject& boop = *manager.playingSounds.last();
    EXPECT_EQ(boop.bufferId, manager.buffers[0].buffers[33]);
    EXPECT_NEAR(device.sources.at(manager.sources[boop.sourceIndex]).gain, 0.4f, 1e-6);
}

TEST_F(GameSoundLoading, AMissingGameSoundEndsTheLoadAndNoVoicePlays)
{
    // Clips 0 to 14 load and 15 does not, so the load stops at the first missing file. Later rows
    // keep their generated but unfilled buffers, and no voice table is built.
    load_without("sfx/ship_heal.wav");
    ASSERT_EQ(manager.buffers.size(), 1u) << "no voice table after the failing game sound";
    EXPECT_TRUE(filled(0, 14));
    EXPECT_FALSE(filled(0, 15));
    EXPECT_FALSE(filled(0, 36));
    EXPECT_TRUE(log.contains("Failure (1) loading sound file 'sfx/ship_heal.wav'"));

    const ref_ptr<SFXObject> voice = SFXObject::playVoice(0, 30, 1);
    const ref_ptr<SFXObject> announcer = SFXObject::playVoice(announcer_pack, 25, 1);
    // Each unloaded pack logs one line, and nothing reaches playingSounds even after process.
    EXPECT_TRUE(log.contains("Voice pack 0 is not loaded: clip 30 plays nothing"));
    EXPECT_TRUE(log.contains("Voice pack 5 is not loaded: clip 25 plays nothing"));
    manager.process();
    EXPECT_FALSE(voice->isPlaying());
    EXPECT_FALSE(announcer->isPlaying());
    EXPECT_TRUE(manager.playingSounds.is_empty());
}

TEST_F(GameSoundLoading, AMissingVoiceClipKeepsTheTablesBeforeIt)
{
    // File 20.wav is clip 19 of pack 2, which is table 3. Tables 0 to 3 survive, and table 3 is
    // filled only up to clip 18.
    load_without("sfx/voice/03/20.wav");
    ASSERT_EQ(manager.buffers.size(), 4u);
    EXPECT_TRUE(filled(3, 18));
    EXPECT_FALSE(filled(3, 19));
    const ref_ptr<SFXObject> later_pack = SFXObject::playVoice(3, 0, 1);
    EXPECT_TRUE(log.contains("Voice pack 3 is not loaded"));
    // Clips run 0 to 54, so 55 is outside the table even though the table kept all 55 buffers.
    const ref_ptr<SFXObject> outside = SFXObject::playVoice(2, 55, 1);
    EXPECT_TRUE(log.contains("Voice clip 55 is outside pack 2 of 55 clips"));
    EXPECT_TRUE(manager.playingSounds.is_empty());
}

} // namespace

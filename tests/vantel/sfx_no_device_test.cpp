// The sound layer on a machine without sound output: OpenAL Soft's wave
// driver with no file to write opens no device.
#include "tests/vantel/sfx_test_support.h"
#include "tests/vantel/wave_output.h"
#include "vantel/sfx/game_sounds.h"
#include "vantel/sfx/sfx_manager.h"

#include <gtest/gtest.h>

using namespace orvane;

namespace
{

TEST(SoundWithoutOutput, EveryCallDoesNothingAndLoadingReportsFalse)
{
    test_sfx::in_own_process([] {
        // Selects OpenAL Soft's wave driver with no output file, inside the lambda that
        // in_own_process runs.
        test_sfx::wave_driver::without_file();
        test_sfx::log_capture log;
        SFXManager manager;
        // init() without a fake device goes to OpenAL itself, which opens no device here.
        manager.init();
        EXPECT_FALSE(manager.initialized);
        EXPECT_TRUE(log.contains("Failed to intitialize OpenAL."));

        {
            // Sound files are found relative to the working directory, so loading runs from the
            // source tree; with no device both loads report false.
            test_sfx::working_directory in(ORVANE_SOURCE_DIR);
            EXPECT_FALSE(init_game_sfx());
            EXPECT_FALSE(SFXManager::loadWav("sfx/boop.wav", 1));
        }
        EXPECT_EQ(manager.allocBuffers(3, gameSounds, false), nullptr);

        manager.setListenerParams(vec2(10, 10), vec2(1, 0));
        const ref_ptr<SFXObject> shot = SFXObject::play(1, vec2(5, 5), vec2(), 1);
        const ref_ptr<SFXObject> message = SFXObject::play(14, 1);
        const ref_ptr<SFXObject> clip = SFXObject::playVoice(2, 10, 1);
        const ref_ptr<SFXObject> voice = new SFXObject(&gameSounds[0], 0, 1);
        ref_ptr<byte_buffer> block = new byte_buffer(800);
        voice->queueBuffer(block);
        shot->setMovementParams(vec2(6, 6), vec2());
        playBoop();
        manager.process();
        shot->stop();
        message->play();
        manager.process();

        // Positional, message, voice clip and stream alike report not playing, and the list stays
        // empty.
        for(const SFXObject* sound : {shot.get_pointer(), message.get_pointer(), clip.get_pointer(), voice.get_pointer()})
            EXPECT_FALSE(sound->isPlaying());
        EXPECT_TRUE(manager.playingSounds.is_empty());
        manager.shutdown();
    });
}

} // namespace

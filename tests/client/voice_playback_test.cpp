// Remote players' voices on the client: the sound player gives every client
// record a decoder and a voice sound of its own; voice from the server is
// decoded and streamed through the speaker's sound, which plays (and the
// player counts as talking) until the stream ends; voice for a name the
// scoreboard does not hold is ignored. The sound manager runs on a stand-in
// device.
#include "client/client_game.h"
#include "client/client_sound_player.h"
#include "client/client_voice_playback.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/intern.h"
#include "game/scoreboard.h"
#include "tests/game/game_test_support.h"
#include "tests/vantel/fake_sfx_device.h"
#include "vantel/sfx/game_sounds.h"
#include "vantel/sfx/sfx_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace orvane;

namespace
{

class VoicePlaybackTest : public game_test::GameFixture
{
protected:
    VoicePlaybackTest()
    {
        sound.init(device);
        sound.allocBuffers(game_sound_count, gameSounds, false);
        gameServices().sounds = &player;
        clientGame = std::make_unique<ClientGame>(address(named_address::localhost, 0), nullptr, nullptr);
        gameServices().clientGame = clientGame.get();
        connection = new(__FILE__, __LINE__) GameConnection(true);
        connection->rpc_s2cResetScoreboard(intern("Arena"), intern(""), intern("KrizzMatch"), intern(""), 1, 8);
        connection->rpc_s2cAddTeam(intern("Blue"), 0, 0, 1);
        for(const char* name : {"One", "Two"})
            connection->rpc_s2cAddClient(intern(name), false, false, false);
    }
    ~VoicePlaybackTest() override
    {
        connection = nullptr;
        clientGame = nullptr;
        gameServices() = GameServices();
    }

    ClientVoicePlayback* voiceOf(const char* name)
    {
        ClientRef* const record = clientGame->getScoreboard().findClientRef(intern(name));
        return record ? dynamic_cast<ClientVoicePlayback*>(record->voice.get_pointer()) : nullptr;
    }

    // A tenth of a second of a vowel-like tone, coded.
    static ref_ptr<byte_buffer> spokenStep()
    {
        LPC10VoiceEncoder encoder;
        ref_ptr<byte_buffer> samples = new(__FILE__, __LINE__) byte_buffer(900 * 2);
        int16_t* values = reinterpret_cast<int16_t*>(samples->get_buffer());
        for(int i = 0; i < 900; i++)
            values[i] = int16_t(8000 * std::sin(i * 0.16) + 4000 * std::sin(i * 0.41));
        return encoder.compressBuffer(samples);
    }

    test_sfx::fake_sfx_device device;
    SFXManager sound;
    ClientSoundPlayer player;
    std::unique_ptr<ClientGame> clientGame;
    ref_ptr<GameConnection> connection;
};

TEST_F(VoicePlaybackTest, EachRecordGetsAVoiceSoundOfItsOwnThatPlaysWhileItSounds)
{
    ClientVoicePlayback* const one = voiceOf("One");
    ClientVoicePlayback* const two = voiceOf("Two");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(&one->sound(), &two->sound());
    EXPECT_EQ(one->sound().profile, &gameSounds[0]);
    EXPECT_EQ(one->sound().bufferId, 0u);
    EXPECT_EQ(one->sound().gain, 1.0f);
    EXPECT_TRUE(one->sound().stream.is_null());

    connection->rpc_s2cVoiceChat(intern("One"), spokenStep());
    ASSERT_TRUE(one->sound().stream.is_valid());
    EXPECT_EQ(one->sound().stream->get_buffer_size(), 5u * 180 * 2) << "five frames decoded";
    EXPECT_FALSE(one->isPlaying()) << "a source is given at the next tick";
    sound.process();
    EXPECT_TRUE(one->isPlaying());
    EXPECT_FALSE(two->isPlaying());

    // A second step queues behind the first; the sound ends with the stream.
    connection->rpc_s2cVoiceChat(intern("One"), spokenStep());
    const uint32_t source = sound.sources[one->sound().sourceIndex];
    EXPECT_EQ(device.sources.at(source).queue.size(), 2u);
    device.play_blocks(source, 2);
    sound.process();
    EXPECT_FALSE(one->isPlaying());
    EXPECT_EQ(sound.freeStreamBuffers.size(), SFXManager::stream_buffer_count);
}

TEST_F(VoicePlaybackTest, VoiceForAnUnknownNameOrWithoutASoundDeviceIsSilent)
{
    connection->rpc_s2cVoiceChat(intern("Nobody"), spokenStep());
    sound.process();
    EXPECT_TRUE(sound.playingSounds.is_empty());

    sound.shutdown();
    connection->rpc_s2cVoiceChat(intern("Two"), spokenStep());
    sound.process();
    EXPECT_FALSE(voiceOf("Two")->isPlaying());
}

} // namespace

/*
 * Passes the game's sound calls through to SFXObject: play and playVoice start a sound and keep
 * nothing, start wraps the SFXObject that play returns in a KeptSound so the game can move or stop
 * it later, and makeVoicePlayback makes a new ClientVoicePlayback on every call.
 */
#include "client/client_sound_player.h"

#include "client/client_voice_playback.h"
#include "core/memory_functions.h"
#include "vantel/sfx/sfx_object.h"

namespace orvane
{

namespace
{

// A sound the game keeps: one wanted SFXObject.
class KeptSound : public GameSound
{
public:
    explicit KeptSound(ref_ptr<SFXObject> sound) : mSound(sound) {}
    void setMovementParams(const vec2& position, const vec2& velocity) override
    {
        mSound->setMovementParams(position, velocity);
    }
    void stop() override { mSound->stop(); }

private:
    // This reference keeps the SFXObject alive for as long as the game holds the KeptSound.
    ref_ptr<SFXObject> mSound;
};

} // namespace

void ClientSoundPlayer::play(uint32_t row, const vec2& position, const vec2& velocity, float gain)
{
    SFXObject::play(row, position, velocity, gain);
}

ref_ptr<GameSound> ClientSoundPlayer::start(uint32_t row, const vec2& position, const vec2& velocity, float gain)
{
    return new(__FILE__, __LINE__) KeptSound(SFXObject::play(row, position, velocity, gain));
}

void ClientSoundPlayer::playVoice(uint32_t pack, uint32_t clip, float gain)
{
    SFXObject::playVoice(pack, clip, gain);
}

ref_ptr<VoicePlayback> ClientSoundPlayer::makeVoicePlayback()
{
    return new(__FILE__, __LINE__) ClientVoicePlayback();
}

} // namespace orvane

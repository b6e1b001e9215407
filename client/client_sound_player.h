#pragma once
// ClientSoundPlayer: the game's sound door (game/game_sound.h) over the sound
// layer. Every sound the game world starts becomes an SFXObject that the
// sound manager places among its 16 sources at the next client tick; kept
// sounds (module loops) follow their ship and stop when told. Without an
// initialized sound manager (no output device) every sound is silent.
//
// Lifetime: one, a member of the application object, installed in the game
// services for the whole run of a client. Main thread only.

#include "game/game_sound.h"

namespace orvane
{

class ClientSoundPlayer : public GameSoundPlayer
{
public:
    void play(uint32_t row, const vec2& position, const vec2& velocity, float gain) override;
    ref_ptr<GameSound> start(uint32_t row, const vec2& position, const vec2& velocity, float gain) override;
    void playVoice(uint32_t pack, uint32_t clip, float gain) override;
    // A ClientVoicePlayback: its own decoder and voice sound.
    ref_ptr<VoicePlayback> makeVoicePlayback() override;
};

} // namespace orvane

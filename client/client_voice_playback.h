#pragma once
// ClientVoicePlayback: one remote player's voice on this client. Voice data
// from the server is decoded with the player's own LPC-10 decoder, which
// keeps its state from packet to packet (a lost packet is simply missing),
// and the samples stream through the player's own voice sound: game-sound
// row 0's profile (at the listener, full gain), no loaded buffer, gain 1.
//
// Lifetime: made by the sound player when the server announces the player
// and held by that player's client record; main thread only. Without an
// initialized sound manager the sound never plays.

#include "game/game_sound.h"
#include "vantel/sfx/sfx_object.h"
#include "vantel/voiceCodec.h"

namespace orvane
{

class ClientVoicePlayback : public VoicePlayback
{
public:
    ClientVoicePlayback();

    void play(const byte_buffer& data) override;
    bool isPlaying() override { return mSound->isPlaying(); }

    SFXObject& sound() { return *mSound; }

private:
    ref_ptr<VoiceDecoder> mDecoder;
    ref_ptr<SFXObject> mSound;
};

} // namespace orvane

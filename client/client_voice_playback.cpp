/*
 * Each playback owns its own decoder and a row-0 sound at gain 1. play decodes one packet and
 * queues the samples on that sound.
 */
#include "client/client_voice_playback.h"

#include "core/memory_functions.h"
#include "vantel/sfx/game_sounds.h"

namespace orvane
{

ClientVoicePlayback::ClientVoicePlayback()
    : mDecoder(new(__FILE__, __LINE__) LPC10VoiceDecoder()),
      mSound(new(__FILE__, __LINE__) SFXObject(&gameSounds[0], 0, 1.0f))
{
}

void ClientVoicePlayback::play(const byte_buffer& data)
{
    mSound->queueBuffer(mDecoder->decompressBuffer(data));
}

} // namespace orvane

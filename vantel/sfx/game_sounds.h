#pragma once
// The game's sounds by number: the 37 rows of the game-sound table, five
// voice packs of 55 clips and the announcer's 34 clips, loaded at start-up
// from WAV files under "sfx/" (relative to the working directory) into the
// sound manager's tables:
//   table 0     the game sounds, one profile per row, "sfx/<file name>"
//   tables 1-5  voice packs 0 to 4, "sfx/voice/01/01.wav" .. "sfx/voice/05/55.wav"
//   table 6     the announcer (voice pack 5), "sfx/voice/announce/01.wav" .. "34.wav"
// File numbers are the pack and clip numbers + 1.

#include "vantel/sfx/sfx_profile.h"

#include <cstdint>

namespace orvane
{

constexpr uint32_t game_sound_count = 37;
constexpr uint32_t voice_pack_count = 5;
constexpr uint32_t voice_clip_count = 55;
constexpr uint32_t announcer_clip_count = 34;
// The announcer's pack number in SFXObject::playVoice.
constexpr uint32_t announcer_pack = 5;
// Tables after a complete load.
constexpr uint32_t sound_table_count = 1 + voice_pack_count + 1;

// Row 0 is also the profile of every remote client's voice stream.
extern const SFXProfile gameSounds[game_sound_count];
// One profile for each voice pack and, last, the announcer: at the
// listener, full gain, not looping.
extern const SFXProfile voicePackProfiles[voice_pack_count + 1];

// Loads every table through the current sound manager, in table order and
// clip order. The first file that fails ends the load: the tables made so
// far stay (their buffers after the failing file empty), later tables are
// never made. False then, and when no device is open.
bool init_game_sfx();

// The file of clip in sound table table (0 to 6), as the load opens it.
constexpr uint32_t sound_path_size = 256;
void format_sound_path(char (&path)[sound_path_size], uint32_t table, uint32_t clip);

} // namespace orvane

#pragma once
// What a sound is, apart from its samples: the profile (one row of a sound
// table) and one loaded table of OpenAL buffers with its profiles.

#include "core/array.h"

#include <cstdint>

namespace orvane
{

// One sound's description. Profiles live in static tables for the whole run;
// sounds and buffer tables point at them without owning them. Distances are
// world units.
struct SFXProfile
{
    const char* fileName;   // under "sfx/"; empty for the voice-pack profiles
    bool isRelative;        // played at the listener: priority 1, full distance gain
    float gainScale;        // factor on the source gain
    bool isLooping;         // loops, and keeps its playing-list place when displaced
    float fullGainDistance; // the distance factor is 1 up to here
    float zeroGainDistance; // and 0 from here on
};

// One loaded sound table: an OpenAL buffer per clip and the profile of each
// clip, or one profile for every clip (a voice pack). Made by
// SFXManager::allocBuffers, its buffers deleted at shut-down.
struct SFXBufferArray
{
    array<uint32_t> buffers;
    bool singleProfile = false;
    const SFXProfile* profiles = nullptr; // one per clip, or the single profile

    const SFXProfile* get_profile(uint32_t clip) const { return singleProfile ? profiles : profiles + clip; }
};

} // namespace orvane

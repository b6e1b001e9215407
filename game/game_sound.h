#pragma once
// The door from the game world to the sound layer: a client installs a player
// of the game sound table in the game services; without one (a dedicated
// server, a test) sounds go nowhere. Main thread only.

#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

// Rows of the game sound table that the game world starts.
enum GameSoundRow : uint32_t
{
    SFXBounceWall = 17,
    SFXBounceObject = 18,
};

class GameSoundPlayer
{
public:
    virtual ~GameSoundPlayer() = default;
    // Starts a row of the game sound table at a world position.
    virtual void play(uint32_t row, const vec2& position, const vec2& velocity, float gain) = 0;
};

// Through the game services' sound player, when there is one.
void playGameSound(uint32_t row, const vec2& position, const vec2& velocity, float gain);

} // namespace orvane

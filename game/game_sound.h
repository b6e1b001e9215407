#pragma once
// The door from the game world to the sound layer: a client installs a player
// of the game sound table in the game services; without one (a dedicated
// server, a test) sounds go nowhere. Main thread only.

#include "core/byte_buffer.h"
#include "core/ref_object.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

// Rows of the game sound table that the game world starts.
enum GameSoundRow : uint32_t
{
    // Row 1 in a message call means "no sound".
    SFXNone = 1,
    SFXPhaser = 2,
    SFXPhaserImpact = 3,
    SFXBounce = 4,
    SFXBounceImpact = 5,
    SFXTriple = 6,
    SFXTripleImpact = 7,
    SFXTurret = 8,
    SFXTurretImpact = 9,
    SFXGrenade = 10,
    SFXMineDeploy = 11,
    SFXMineArm = 12,
    SFXMineExplode = 13,
    SFXShipExplode = 14,
    SFXShipHeal = 15,
    SFXShipBoost = 16,
    SFXBounceWall = 17,
    SFXBounceObject = 18,
    SFXBounceShield = 19,
    SFXShipShield = 20,
    SFXShipSensor = 21,
    SFXShipRepair = 22,
    SFXShipCloak = 23,
    SFXTeleportIn = 29,
    SFXTeleportOut = 30,
    SFXForceFieldUp = 31,
    SFXForceFieldDown = 32,
    SFXUIBoop = 33,
    SFXUICommUp = 34,
    SFXUICommDown = 35,
    SFXUIBoopQuiet = 36,
    // Rows 0..36.
    SFXRowCount = 37,
};

// A sound its starter keeps, such as a module's loop that follows its ship.
class GameSound : public ref_object
{
public:
    virtual void setMovementParams(const vec2& position, const vec2& velocity) = 0;
    // Stops the sound; it cannot be started again.
    virtual void stop() = 0;
};

// One remote player's voice on this client: decodes the voice data it is
// handed and plays the samples.
class VoicePlayback : public ref_object
{
public:
    virtual void play(const byte_buffer& data) = 0;
    // True while samples play (the game type lists the player as talking).
    virtual bool isPlaying() = 0;
};

class GameSoundPlayer
{
public:
    virtual ~GameSoundPlayer() = default;
    // Starts a row of the game sound table at a world position and forgets it.
    virtual void play(uint32_t row, const vec2& position, const vec2& velocity, float gain) = 0;
    // The same, for a sound the caller keeps (and stops). May return null.
    virtual ref_ptr<GameSound> start(uint32_t row, const vec2& position, const vec2& velocity, float gain) = 0;
    // A clip of a voice pack (0..4; 5 the announcer). A clip the sound layer
    // does not hold plays nothing.
    virtual void playVoice(uint32_t pack, uint32_t clip, float gain) = 0;
    // A new voice for one remote player. May return null.
    virtual ref_ptr<VoicePlayback> makeVoicePlayback() = 0;
};

// Through the game services' sound player, when there is one.
void playGameSound(uint32_t row, const vec2& position, const vec2& velocity, float gain);
// Null without a sound player.
ref_ptr<GameSound> startGameSound(uint32_t row, const vec2& position, const vec2& velocity, float gain);

} // namespace orvane

#pragma once
// The door from the game world to the client's visual effects (sparks,
// explosions, debris, the teleport flash and the screen ripple). A client
// installs its effects engine in the game services; a server or a test
// without one draws nothing. Nothing here changes game state. Main thread
// only.
//
// Positions and velocities are world units and world units per second; times
// are seconds.

#include "core/color.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class GameObject;

// Per-emission parameters of one spark.
struct SparkTweaks
{
    // The spark comes to rest after stopFraction × its lifetime.
    float stopFraction = 1;
    float secondFactor = 1;
    // Recent positions a trail keeps visible; 0 for no trail.
    uint32_t trailLength = 0;
    bool collides = true;
    // Blends from blendStart to blendEnd over blendFraction × lifetime.
    bool blends = false;
    Color blendStart = Color(0, 0, 0);
    Color blendEnd = Color(0, 0, 0);
    float blendFraction = 1;
    // Drawn 14 units wide instead of 18.
    bool small = false;
};

class GameEffects
{
public:
    virtual ~GameEffects() = default;

    // A burst of sparks in colors (count of them).
    virtual void emitExplosion(const vec2& position, float size, const Color* colors, uint32_t count) = 0;
    // The same burst from the face of source, every spark leaving on the
    // side normal points to; source is skipped by the sparks' first wall
    // test. An engine without it shows nothing.
    virtual void emitExplosion(GameObject* source, const vec2& position, const vec2& normal, float size,
                               const Color* colors, uint32_t count)
    {
    }
    // A ring of sparks that checks the walls around it.
    virtual void emitRippleExplosion(const vec2& position, float size, const Color* colors, uint32_t count,
                                     bool circular) = 0;
    // Sparks drawn inward to a point.
    virtual void emitImplosion(const vec2& position, float size, const Color* colors, uint32_t count) = 0;
    virtual void emitBurstImplosion(const vec2& center, const vec2& halfSize, const Color& first,
                                    const Color& second) = 0;
    // An elliptic ring of sparks flying outward from center, blended from
    // first to second. An engine without it shows nothing.
    virtual void emitBurst(const vec2& center, const vec2& halfSize, const Color& first, const Color& second) {}
    // One spark; speed is the length the velocity stands for; lifetime 0
    // asks for a random one; ignore is skipped by the first wall test.
    virtual void emitSpark(const vec2& position, const vec2& velocity, float speed, const Color& color,
                           const SparkTweaks& tweaks, float lifetime, GameObject* ignore) = 0;
    // Pieces of the outline points that spin and drift apart.
    virtual void createDebris(const Color& color, const vec2* points, uint32_t count, float lifeScale,
                              float speedScale, bool outward, const vec2& outwardDirection) = 0;
    virtual void emitTeleportInEffect(const vec2& position, uint32_t kind) = 0;
    // The screen ripple of the client's own ship teleporting.
    virtual void addScreenTeleport() = 0;
};

// The installed effects engine, or null (a server, a test).
GameEffects* gameEffects();

} // namespace orvane

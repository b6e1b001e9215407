#pragma once
// The teleporter's swirl: 100 curved streaks in one of two colour sets,
// drawn by a teleporter pad (inward) and by the client's teleport-arrival
// effect (outward). Client only, in world units, through the canvas.

#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class random_generator;

// One streak of the swirl; made once per process and shared by every
// drawing.
struct TeleporterParticle
{
    float startAngle;   // radians
    float angularSpeed; // radians per second
    float phase;        // seconds
    float period;       // seconds
    uint32_t colourIndex; // 0..5
};
constexpr uint32_t teleporter_particle_count = 100;

// The particles in index order, each drawing from random its start angle,
// angular speed, period, phase and colour index, in that order. The first
// drawing makes them from the game's generator (inside the journaled tick,
// so a replay makes the same ones).
void makeTeleporterParticles(random_generator& random, TeleporterParticle (&particles)[teleporter_particle_count]);

// colourSet 0 (blues) or 1 (reds and purples); time in ms drives the
// streaks; fraction 0..1 sizes the swirl within radius; alpha fades it.
void renderTeleporter(const vec2& position, uint32_t colourSet, bool inward, int32_t time, float fraction,
                      float radius, float alpha);

} // namespace orvane

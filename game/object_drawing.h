#pragma once
// Drawing of ships, shots and small items: the free functions the objects'
// render bodies call and that the menus and instructions call to show the
// same pictures. Each draws in the canvas's current transform (world units
// on the client, or whatever the caller set up) through the canvas of the
// UI globals in force, with the shared art of gameServices().art; without
// art the vector models are left out and the primitive shapes still drawn.
//
// The ship, shield, protection and turret models are shared by every ship:
// each call sets the colours of their parts right before it renders them.
// Client only; main thread only.

#include "core/color.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class canvas;

// The canvas the objects draw on: that of the UI globals in force.
canvas& objectCanvas();

// A ship pointing along the model's axis. alpha fades the whole ship (the
// cloak); health 0..1 fades its hull sides; cloaked lays a black triangle
// under the hull at 1 - alpha; shielded and protected add the shield and
// the spawn-protection glows, advancing their animations by 30 ms. thrusts
// (four values, may be null) and radius do not change the picture.
void renderShip(const Color& colour, float alpha, const float* thrusts, float health, float radius, bool cloaked,
                bool shielded, bool isProtected);
// The turret model of weapon type 0..4 at the stroke alpha alpha, scaled by
// scale; any other type draws nothing.
void renderShipTurret(uint32_t weaponType, float alpha, float scale);
// A shot of projectile type at position: two counter-turning stars turned by
// age (ms), and a streak behind it when its speed is above streak_speed.
void renderProjectile(const vec2& position, const vec2& velocity, uint32_t type, uint32_t age);
// A white ring of radius 10 around a red one of radius 6.
void renderGrenade(const vec2& position);
// Bright with its 50-unit trigger ring when highlighted, else dim and
// without it; the red core only when armed.
void renderMine(const vec2& position, bool armed, bool highlighted);
// The health-kit model at position.
void renderRepairItem(const vec2& position);

// A shot faster than this (world units per second) draws a streak.
constexpr float streak_speed = 5.0f;

} // namespace orvane

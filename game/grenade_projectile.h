#pragma once
// GrenadeProjectile: the Burst weapon's shot. A small colliding item that
// rolls, bounces, slows down and bursts when its fuse runs out, when it
// almost stops, or when another burst reaches it; the burst damages and
// pushes everything around it that no wall hides. Shots push a grenade but
// never set it off.
//
// Replicated (indexed class "GrenadeProjectile"): the item's fields and the
// burst (state 6). Clients never burst a grenade themselves; they wait for
// state 6.
//
// Lifetime: freed 500 ms after its burst.

#include "game/damage_info.h"
#include "game/item.h"

namespace orvane
{

class GrenadeProjectile : public Item
{
public:
    static constexpr uint32_t GrenadeExplodedState = 6;

    static constexpr float grenade_radius = 7.0f;
    // Below this speed a rolling grenade bursts.
    static constexpr float burst_speed = 4.0f;
    // The burst: full damage within inner_radius, none beyond outer_radius.
    static constexpr float inner_radius = 100.0f;
    static constexpr float outer_radius = 250.0f;
    static constexpr float burst_damage = 0.5f;
    static constexpr float burst_force = 2000.0f;
    // Ships, moving objects, projectiles, items, bit 0x40, engineered
    // objects and mines.
    static constexpr uint32_t burst_types = 0x4FA;
    static constexpr uint32_t freed_after_ms = 500;
    // Part of a shot's push along the line to the grenade that it keeps.
    static constexpr float shot_push_share = 0.3f;

    // A grenade at rest with no thrower and no fuse; replication fills it.
    GrenadeProjectile() : GrenadeProjectile(vec2(), vec2(), 0, nullptr) {}
    // Takes the thrower's owner and team (thrower may be null).
    GrenadeProjectile(const vec2& position, const vec2& velocity, uint32_t fuse, GameObject* thrower);

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    void idle(IdleCallPath path) override;
    // Stops shots and collides with movers.
    bool collide(GameObject* other) override { return true; }
    // Another burst sets it off; a shot pushes it.
    void damageObject(DamageInfo* damage) override;
    // Nothing once exploded.
    void renderItem(const vec2& position) override;

    // The burst at position, once (server; clients only stop colliding).
    void explode(const vec2& position);
    bool hasExploded() const { return exploded; }
    uint32_t getFuse() const { return mTimeRemaining; }

protected:
    // The game sound and sparks a client shows for the burst.
    void showBurst();

    uint32_t mTimeRemaining;
    bool exploded = false;
};

} // namespace orvane

#pragma once
// Projectile: one shot of the Phaser, Bouncer, Triple or a turret. A point
// without a radius that flies straight, hits the first thing its path
// crosses and either damages it or bounces (every shot off an active shield,
// the Bouncer's also off walls). The server owns it and sends it once;
// clients fly and bounce it themselves and learn of its end from the server.
//
// Replicated (indexed class "Projectile"): position, velocity and type
// (state 1, sent once), the shooter (state 2) and the end (state 3).
//
// Lifetime: ended by a hit or its life running out; freed 500 ms later so
// that clients still receive the end.

#include "core/compressed_types.h"
#include "core/ranged_values.h"
#include "game/game_object.h"
#include "game/weapons.h"

namespace orvane
{

class Projectile : public GameObject
{
public:
    enum ProjectileState : uint32_t
    {
        ProjectileInitialState = 1,
        ProjectileShooterState = 2,
        ProjectileEndState = 3,
    };

    // A young shot does not hit its shooter for this long (ms).
    static constexpr uint32_t shooter_immunity_ms = 500;
    // An ended shot is freed this much later (ms).
    static constexpr uint32_t end_delay_ms = 500;

    // A shot takes the shooter's owner and team (shooter may be null).
    Projectile(uint32_t type = ProjectilePhaser, const vec2& position = vec2(), const vec2& velocity = vec2(),
               uint32_t lifetime = 0, GameObject* shooter = nullptr);

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    void idle(IdleCallPath path) override;
    // Nothing once it hit something or ended.
    void render() override;
    vec2 getRenderVel() override { return mVelocity; }
    vec2 getActualVel() override { return mVelocity; }

    // The shot hit object at point: the server damages it; the shot ends.
    void handleCollision(GameObject* hit, const vec2& point);
    // The client's sparks and sound of a hit (hit may be null).
    void explode(GameObject* hit, const vec2& point);

    uint32_t getType() const { return mType; }
    bool hasCollided() const { return collided; }
    bool isAlive() const { return alive; }
    uint32_t getTimeRemaining() const { return mTimeRemaining; }
    GameObject* getShooter() const { return mShooter; }

private:
    void fly(float seconds);
    // The first object on the segment whose collide hook accepts the shot.
    GameObject* findHit(const vec2& end, float& fraction, vec2& normal);
    bool bouncesOff(GameObject* hit);
    void setPointExtent();
    void countDownLife(uint32_t dt);

    vec2 mPos;
    vec2 mVelocity;
    compressed_point _net_pos;
    compressed_velocity<2047> _net_velocity;
    uint32_t mTimeRemaining;
    enumeration<ProjectileTypeCount> mType;
    bool collided = false;
    bool alive = true;
    bool mPrevCollided = false;
    safe_ptr<GameObject> mShooter;
};

} // namespace orvane

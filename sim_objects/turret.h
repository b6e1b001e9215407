#pragma once
// Turret: a gun on a wall. While enabled, each server tick it looks for the
// nearest target in front of its wall that a shot can reach (leading a
// moving target), turns its barrel toward the aim at 4 radians per second
// and fires the turret weapon when the barrel lands on target and its
// 150 ms reload has run out. Targets are the objects turrets aim at (ships,
// balls, test items) of other teams; a cloaked ship is skipped unless it
// carries an item, and so is a target behind a wall or behind a friendly
// ship or object within 600 units of the muzzle.
//
// Level line: "Turret team x y" (see EngineeredObject). Replicated (indexed
// class "Turret"): the barrel angle (state 4), written before the engineered
// object's fields. A client's copy starts with its barrel along the wall
// normal and follows the server's angle from then on.
//
// Drawn with renderTurret; render() also keeps the drawn
// enabled state, so that a turret first drawn disabled shows its sparks once.
//
// Lifetime: per level. Main thread only.

#include "game/timer.h"
#include "sim_objects/engineered_object.h"

namespace orvane
{

class Turret : public EngineeredObject
{
public:
    enum TurretState : uint32_t
    {
        AngleState = 4,
    };

    // The muzzle stands this far out from the anchor.
    static constexpr float muzzle_distance = 15.0f;
    // The search area reaches this far along the wall and out from it.
    static constexpr float search_reach = 800.0f;
    // The aim may point at most this far behind the wall plane (a dot product
    // with the normal).
    static constexpr float min_aim_dot = -0.1f;
    // How far ahead of the muzzle a friendly object stops a shot.
    static constexpr float friendly_check_reach = 600.0f;
    // Radians per second.
    static constexpr float turn_rate = 4.0f;
    static constexpr uint32_t reload_ms = 150;
    // Shots start this far along the aim from the muzzle.
    static constexpr float shot_offset = 30.0f;

    Turret();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    // The barrel starts along the wall normal.
    void onAddedToGame(Game* game) override;
    // Anchors as every engineered object does, then lays the barrel along
    // the normal.
    void processArguments(int32_t argc, const char** argv) override;
    void render() override;
    // A trapezoid 50 wide on the wall and 20 wide at 45 units out.
    bool getCollisionPoly(array<vec2>& polygon) override;
    // Targeting and firing, on the server tick while enabled.
    void idle(IdleCallPath path) override;
    // The client's sparks of a turret that became disabled.
    void explode() override;

    float getCurrentAngle() const { return mCurrentAngle; }
    const Timer& getFireTimer() const { return mFireTimer; }

private:
    vec2 getMuzzle() const { return mAnchorPoint + mAnchorNormal * muzzle_distance; }
    // The nearest target a shot can reach: its aim vector from the muzzle.
    // False when there is none.
    bool findTarget(const vec2& muzzle, vec2& aim);
    // Whether target can be shot, and where to aim (from the muzzle).
    bool aimAt(GameObject* target, const vec2& muzzle, vec2& aim);
    // No wall on the way to the target, and no object of this turret's team
    // first along direction (a unit vector).
    bool lineOfFireIsClear(GameObject* target, const vec2& muzzle, const vec2& direction);
    // Turns the barrel toward aim; fires when it lands on target with the
    // weapon reloaded.
    void turnAndFire(const vec2& muzzle, const vec2& aim, uint32_t dt);

    // The reload countdown; runs only while the turret is enabled.
    Timer mFireTimer{0};
    // Radians, the world direction of the barrel.
    float mCurrentAngle = 0;
    // Client: whether the turret was enabled when last drawn.
    bool mDrawnEnabled = false;
    float mPrevAngle = 0;
};

} // namespace orvane

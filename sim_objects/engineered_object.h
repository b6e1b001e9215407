#pragma once
// EngineeredObject: the base of the objects that stand on a wall, turrets and
// force-field projectors. It gives them a team and a home team (the team the
// level placed them with), a health of 0..1 that weapons take down and repair
// beams bring back, the enabled state (health 0.25 or more) their work
// depends on, their anchoring to the nearest wall, the bots' attack points,
// and their client-side explosion.
//
// Health: damage takes 0.25 of its amount, repair adds its amount, and the
// result stays within 0..1. A change that crosses 0.25 enables or disables
// the object: a neutral object enabled by a repair joins the repairer's team,
// a disabled one returns to its home team. Only an object holding a resource
// item can be destroyed (at health 0); no level object holds one.
//
// Level line (server): "<class> team x y", exactly three words, x and y in
// grid units. The object stands one unit off the nearest wall that one of 16
// rays of 100 units from the place meets. A line that cannot be read, or a
// place with no wall in reach, leaves an object that cannot stand anywhere:
// it is removed at once, with a log line.
//
// Replicated (class "EngineeredObject", no index: only the subclasses travel):
// anchor and normal (state 1), health and the destroyed flag (state 2), team
// (state 3). Clients derive the enabled state from the health they receive.
//
// Lifetime: per level, made from a level line, freed with the level's
// objects (or 500 ms after being destroyed). Main thread only.

#include "core/array.h"
#include "core/ranged_values.h"
#include "core/ref_object.h"
#include "game/game_object.h"

#include <cstdint>

namespace orvane
{

class Item;

class EngineeredObject : public GameObject
{
public:
    enum EngineeredState : uint32_t
    {
        AnchorState = 1,
        HealthState = 2,
        TeamState = 3,
    };

    // Health from which the object works.
    static constexpr float enabled_health = 0.25f;
    // The share of a damage amount taken from the health.
    static constexpr float damage_scale = 0.25f;
    // How far from its level place the object finds a wall to stand on.
    static constexpr float anchor_reach = 100.0f;
    // A destroyed object is freed this much later (ms).
    static constexpr uint32_t destroyed_delete_ms = 500;

    EngineeredObject(int32_t team = -1, const vec2& anchorPoint = vec2(), const vec2& anchorNormal = vec2());

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    void on_replicant_pre_update(replicant_connection* connection, bit_set mask) override;
    void on_replicant_update(replicant_connection* connection, bit_set mask) override;
    float getHealth() override { return mHealth; }
    bool isDestroyed() override { return mIsDestroyed; }
    // Solid to whatever hits it.
    bool collide(GameObject* other) override { return true; }
    // Damage (amount > 0) or repair (amount <= 0), on the server.
    void damageObject(DamageInfo* damage) override;
    // "team x y"; see the header comment.
    void processArguments(int32_t argc, const char** argv) override;

    // The positions of the level's attack points, once per level from the
    // bots' set-up; the base keeps none.
    virtual void setupAttackPoints(array<vec2>& points) {}
    virtual void onDestroyed() {}
    virtual void onDisabled() {}
    virtual void onEnabled() {}
    // The client's effect of a destroyed object: a bang and sparks.
    virtual void explode();

    bool isEnabled() const { return float(mHealth) >= enabled_health; }
    // The extent becomes the bounding box of the collision polygon.
    void computeExtent();
    void addBotAttackPoint(const vec2& point);
    // The attack point nearest from (the list is reordered, nearest first);
    // false when the object has none.
    bool getAttackPoint(const vec2& from, vec2& out);

    const vec2& getAnchorPoint() const { return mAnchorPoint; }
    const vec2& getAnchorNormal() const { return mAnchorNormal; }
    int32_t getHomeTeam() const { return mHomeTeam; }
    const array<vec2>& getAttackPoints() const { return mAttackPoints; }

protected:
    unit_float<6> mHealth = 1.0f;
    // Only an object holding one can be destroyed; nothing in the game sets it.
    safe_ptr<Item> mResourceItem;
    // One unit in front of the wall surface.
    vec2 mAnchorPoint;
    // The wall's unit normal, pointing away from the wall.
    vec2 mAnchorNormal;
    bool mIsDestroyed = false;
    // Client: the values before the update being applied.
    bool mPrevIsDestroyed = false;
    vec2 mPrevAnchorPoint;
    vec2 mPrevAnchorNormal;
    int32_t mHomeTeam;
    array<vec2> mAttackPoints;

private:
    // Team, health and anchor from a level line's words; the reason when the
    // object cannot stand anywhere, else null.
    const char* placeFromLine(int32_t argc, const char** argv);
    // The 16 rays' nearest wall hit within anchor_reach; false for none.
    bool anchorToWall(const vec2& position);
    void destroy();
    // A level object that cannot stand anywhere leaves the level at once.
    void removeUnplaced(const char* line, const char* reason);
};

} // namespace orvane

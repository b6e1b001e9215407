#pragma once
// ForceFieldProjector: an engineered object on a wall that, while enabled,
// projects a force field straight out from its wall to the first wall
// opposite (at most 3000 units). Disabled by damage it deletes its field at
// once; repaired back to 0.25 it projects a new one, of its team (a neutral
// projector takes its repairer's team first).
//
// Level line: "ForceFieldProjector team x y" (see EngineeredObject).
// Replicated (indexed class "ForceFieldProjector"): only the engineered
// object's fields. Bots are told of it through the game type when the bots
// are on, and attack it from the level's attack points within 200 units.
//
// Drawn with renderForceFieldProjector; render() also keeps the drawn
// enabled state, so that a projector first drawn disabled breaks apart once.
//
// Lifetime: per level; the field is held through a safe pointer. Main thread
// only.

#include "sim_objects/engineered_object.h"

namespace orvane
{

class ForceField;

class ForceFieldProjector : public EngineeredObject
{
public:
    // The field starts this far out from the anchor, and reaches at most
    // this far.
    static constexpr float field_start_distance = 15.0f;
    static constexpr float field_reach = 3000.0f;
    // Attack points nearer than this are kept.
    static constexpr float attack_point_reach = 200.0f;

    ForceFieldProjector(int32_t team = -1, const vec2& anchorPoint = vec2(), const vec2& anchorNormal = vec2());

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // The bots' repair task, through the game type.
    void addBotObjective(Game* game) override;
    void render() override;
    // A triangle 24 wide on the wall, 15 deep.
    bool getCollisionPoly(array<vec2>& polygon) override;
    void setupAttackPoints(array<vec2>& points) override;
    // Deletes the field.
    void onDisabled() override;
    // Raises a new field.
    void onEnabled() override;
    // The client's effect of a projector that became disabled: it breaks
    // apart.
    void explode() override;

    bool projectingField() const;
    // Null while it projects none.
    ForceField* getField() const;

private:
    bool mDrawnEnabled = false;
    safe_ptr<ForceField> mField;
};

} // namespace orvane

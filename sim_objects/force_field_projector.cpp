/*
 * Builds the wall projector on EngineeredObject. The base's enable and disable hooks create and
 * delete the ForceField, which the projector holds through a safe pointer, so projectingField is
 * true only while that field still exists. The collision shape and the drawing use the same
 * triangle. Render also remembers the last drawn enabled state and starts the client's debris
 * effect when it drops from enabled to disabled. For bots, the projector registers itself with the
 * game type and keeps the attack points near it.
 */
#include "sim_objects/force_field_projector.h"

#include "core/memory_functions.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_effects.h"
#include "game/game_type.h"
#include "sim_objects/force_field.h"
#include "sim_objects/map_object_drawing.h"

namespace orvane
{

namespace
{
// Without a game type, or for a team it does not know, the projector is grey.
Color teamColor(Game* game, int32_t team)
{
    return GameType::drawnTeamColor(game, team);
}
} // namespace

ForceFieldProjector::ForceFieldProjector(int32_t team, const vec2& anchorPoint, const vec2& anchorNormal)
    : EngineeredObject(team, anchorPoint, anchorNormal)
{
    set_replicable();
}

void ForceFieldProjector::register_class(type_database& db)
{
    db.begin_class("ForceFieldProjector", get_global_type_record<ForceFieldProjector>(),
                   get_global_type_record<EngineeredObject>(), true);
    db.end_class();
}

void ForceFieldProjector::addBotObjective(Game* game)
{
    // A projector that could not stand anywhere has left the level.
    GameType* const game_type = game->getGameType();
    // Without a game type, no objective is added.
    if(game_type && !isDeleted())
        game_type->addBotForceFieldObjective(this);
}

bool ForceFieldProjector::getCollisionPoly(array<vec2>& polygon)
{
    const vec2& n = mAnchorNormal;
    // a is the wall direction, the normal turned a quarter turn. For example, normal (0,1) gives a
    // = (1,0), so the corners are anchor+(12,0), anchor+(0,15) and anchor-(12,0).
    const vec2 a(n.y, -n.x);
    polygon.push_back(mAnchorPoint + a * 12);
    polygon.push_back(mAnchorPoint + n * 15);
    polygon.push_back(mAnchorPoint - a * 12);
    return true;
}

void ForceFieldProjector::setupAttackPoints(array<vec2>& points)
{
    // Distance is measured from getActualPos. Only points strictly nearer than attack_point_reach
    // are passed to addBotAttackPoint, in the order given.
    const vec2 position = getActualPos();
    for(const vec2& point : points)
        if((point - position).len() < attack_point_reach)
            addBotAttackPoint(point);
}

// ---- The field (server) --------------------------------------------------------------------

void ForceFieldProjector::onEnabled()
{
    // The field begins at the projector's tip, 15 units out, which is the depth of the collision
    // triangle.
    const vec2 start = mAnchorPoint + mAnchorNormal * field_start_distance;
    vec2 end = mAnchorPoint + mAnchorNormal * field_reach;
    float t;
    vec2 normal;
    // t is the fraction of start→end at the first barrier hit. For example, a wall 1015 units out
    // gives t = 1000/2985 ≈ 0.335, so the field ends at the wall. With no hit, it reaches the full
    // 3000.
    if(findObjectLOS(BarrierType, 0, start, end, t, normal))
        end = start + (end - start) * t;
    // The field takes the team the projector has at the moment it is enabled.
    ForceField* const field = new(__FILE__, __LINE__) ForceField(getTeam(), start, end);
    field->setProjector(this);
    mField = field;
    field->addToGame(mGame);
}

void ForceFieldProjector::onDisabled()
{
    // The safe pointer is null if the field is already gone, and it is cleared in either case.
    if(ForceField* const field = mField)
        field->deleteObject(0);
    mField = nullptr;
}

bool ForceFieldProjector::projectingField() const
{
    // True only while the safe pointer still refers to a live field.
    return mField.is_valid();
}

ForceField* ForceFieldProjector::getField() const
{
    return mField;
}

// ---- Client -------------------------------------------------------------------------------

void ForceFieldProjector::render()
{
    const bool enabled = isEnabled();
    renderForceFieldProjector(mAnchorPoint, mAnchorNormal, teamColor(mGame, getTeam()), enabled);
    // Debris comes only from a change from enabled to disabled between two drawn frames.
    // mDrawnEnabled starts false, so a projector whose first drawn frame is disabled makes none.
    if(mDrawnEnabled && !enabled)
        explode();
    mDrawnEnabled = enabled;
}

void ForceFieldProjector::explode()
{
    GameEffects* const effects = gameEffects();
    if(!effects)
        return;
    // Offsets along the world axes from the projector's tip.
    static const vec2 outline[7] = {vec2(0, -5),        vec2(2.5f, -2.5f), vec2(2.5f, 0),     vec2(5, 5),
                                    vec2(3.75f, 6.25f), vec2(3.75f, 2.5f), vec2(1.25f, 6.25f)};
    // The seven points are placed around the tip on world axes, so the debris outline does not
    // turn with the wall.
    const vec2 base = mAnchorPoint + mAnchorNormal * field_start_distance;
    vec2 points[7];
    for(uint32_t i = 0; i < 7; i++)
        points[i] = base + outline[i];
    effects->createDebris(teamColor(mGame, getTeam()), points, 7, 3.5f, 21.5f, true, mAnchorNormal);
}

} // namespace orvane

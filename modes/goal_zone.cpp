/*
 * GoalZone is a team's polygon area. A level line is read through readZoneLine, and an accepted
 * line stores the corners and computes the extent. Once added, the server scopes the zone for
 * everyone, and both sides join the game type's zone list. On the server, collide forwards ship
 * contacts to shipTouchZone and never reports a hit. setTeam marks the team state dirty, and a
 * client receiving a later team update starts a five-phase blink that idle advances.
 */
#include "modes/goal_zone.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/log_budget.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_type.h"
#include "game/ship.h"
#include "sim_objects/zone_polygon.h"

namespace orvane
{

GoalZone::GoalZone()
{
    // A zone starts neutral, so a refused line leaves it at team -1.
    mTeam = -1;
    // The plain = replaces GameObject's mask rather than adding to it.
    mObjectTypeMask = GoalZoneType | CommandMapVisType;
    set_replicable();
}

void GoalZone::register_class(type_database& db)
{
    db.begin_class("GoalZone", get_global_type_record<GoalZone>(), get_global_type_record<GameObject>(), true);
    db.add_public_slot("mPolyBounds", ORVANE_NET_FIELD(GoalZone, mPolyBounds), ZoneBoundsState);
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(GoalZone, mTeam), ZoneTeamState);
    db.end_class();
}

// A refused line (see readZoneLine) leaves a neutral zone without a
// polygon, still listed by the game type, which no ship can touch.
void GoalZone::processArguments(int32_t argc, const char** argv)
{
    int32_t team = -1;
    array<vec2> corners;
    if(!readZoneLine(this, argc, argv, team, corners))
        return;
    // The team and corners are set only when readZoneLine accepts the line.
    mTeam = team;
    for(const vec2& corner : corners)
        mPolyBounds.push_back(corner);
    computeExtent();
}

void GoalZone::computeExtent()
{
    // With no polygon, the extent is left as it was.
    if(mPolyBounds.is_empty())
        return;
    // Example: corners (0,0), (10,5) and (4,-2) give a rectangle from (0,-2) to (10,5).
    Rect extent(mPolyBounds[0], mPolyBounds[0]);
    for(uint32_t i = 1; i < mPolyBounds.size(); i++)
        extent.unionPoint(mPolyBounds[i]);
    setExtent(extent);
}

void GoalZone::onAddedToGame(Game*)
{
    if(!is_replicant())
        setScopeAlways();
    joinGameType(this);
}

void GoalZone::registerWith(GameType* gameType)
{
    gameType->addZone(this);
}

bool GoalZone::getCollisionPoly(array<vec2>& polygon)
{
    for(const vec2& point : mPolyBounds)
        polygon.push_back(point);
    // The points are appended to the caller's array, and the result is true even when the polygon
    // is empty.
    return true;
}

bool GoalZone::collide(GameObject* other)
{
    if(is_replicant() || !(other->getObjectTypeMask() & ShipType))
        return false;
    Ship* const ship = dynamic_cast<Ship*>(other);
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    if(ship && gameType)
        gameType->shipTouchZone(ship, this);
    return false;
}

void GoalZone::setTeam(int32_t team)
{
    mTeam = team;
    set_dirty_state(ZoneTeamState);
}

void GoalZone::idle(IdleCallPath path)
{
    // The blink runs only on a client's remote main tick, and only while phases remain.
    if(path != ClientIdleMainRemote || mFlashCount == 0)
        return;
    // Each 500 ms expiry ends one phase. mFlashCount goes 5, 4, 3, 2, 1, 0 and flashes while odd,
    // for 2500 ms in all.
    if(mFlashTimer.update(mCurrentMove.time))
    {
        mFlashTimer.reset(flash_phase_ms);
        mFlashCount--;
    }
}

void GoalZone::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    if(mask.test_index(ZoneBoundsState))
    {
        // When a corner is not finite, the polygon is cleared and the old extent stays.
        if(acceptReplicatedPolygon())
            computeExtent();
        return;
    }
    // A later team change: the first update carries the polygon too.
    if(mask.test_index(ZoneTeamState))
    {
        // Each later team change restarts the full blink.
        mFlashCount = flash_phases;
        mFlashTimer.reset(flash_phase_ms);
    }
}

bool GoalZone::acceptReplicatedPolygon()
{
    for(const vec2& point : mPolyBounds)
        if(!point.isFinite())
        {
            mPolyBounds.clear();
            // This budget is a function static, so every GoalZone shares it and a flood of bad
            // polygons logs only limited lines.
            static log_budget refusal_lines;
            uint64_t skipped = 0;
            if(refusal_lines.allow(time(mGame ? mGame->getCurrentTime() : 0), skipped))
                ORVANE_LOG("orvane_net", "GoalZone: a corner that is not finite; the zone keeps no polygon");
            return false;
        }
    return true;
}

} // namespace orvane

/*
 * Builds a team polygon zone that changes loadouts and blocks nothing. processArguments fills the
 * polygon from a zone line, and the extent follows the polygon. On the server, collide passes each
 * touching ship of the zone's team to the game type. The server scopes the zone to every client,
 * and clients keep the previous polygon so they can restore it when a received corner fails the
 * motion check.
 */
#include "sim_objects/loadout_zone.h"

#include "game/net_field.h"

#include "core/type_database.h"
#include "game/game.h"
#include "game/game_type.h"
#include "sim_objects/zone_polygon.h"

namespace orvane
{

LoadoutZone::LoadoutZone()
{
    mTeam = 0;
    mObjectTypeMask = LoadoutZoneType | CommandMapVisType;
    set_replicable();
}

void LoadoutZone::register_class(type_database& db)
{
    db.begin_class("LoadoutZone", get_global_type_record<LoadoutZone>(), get_global_type_record<GameObject>(),
                   true);
    // Team and polygon travel together under ZoneState.
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(LoadoutZone, mTeam), ZoneState);
    db.add_public_slot("mPolyBounds", ORVANE_NET_FIELD(LoadoutZone, mPolyBounds), ZoneState);
    db.end_class();
}

// A refused line (see readZoneLine) leaves a zone of team 0 without a
// polygon, which no ship can touch.
void LoadoutZone::processArguments(int32_t argc, const char** argv)
{
    int32_t team = 0;
    array<vec2> corners;
    if(!readZoneLine(this, argc, argv, team, corners))
        return;
    mTeam = team;
    for(const vec2& corner : corners)
        mPolyBounds.push_back(corner);
    setExtentFromPolygon();
}

void LoadoutZone::setExtentFromPolygon()
{
    // An empty polygon leaves the extent as it was.
    if(mPolyBounds.is_empty())
        return;
    // Starting from the first corner, not from an empty rect, keeps the origin out of the box. For
    // example, corners (10,10), (20,10) and (20,30) give 10..20 by 10..30.
    Rect extent(mPolyBounds[0], mPolyBounds[0]);
    for(const vec2& corner : mPolyBounds)
        extent.unionPoint(corner);
    setExtent(extent);
}

void LoadoutZone::onAddedToGame(Game* game)
{
    // Only the server sets scope; a client's copy is a replicant.
    if(!is_replicant())
        setScopeAlways();
}

bool LoadoutZone::getCollisionPoly(array<vec2>& polygon)
{
    for(const vec2& corner : mPolyBounds)
        polygon.push_back(corner);
    return true;
}

bool LoadoutZone::collide(GameObject* other)
{
    // Every path returns false, so ships always pass through. Clients and ships of other teams
    // trigger nothing.
    if(is_replicant() || !(other->getObjectTypeMask() & ShipType) || other->getTeam() != getTeam())
        return false;
    // Without a game or a game type, the contact does nothing.
    if(GameType* const game_type = mGame ? mGame->getGameType() : nullptr)
        game_type->updateShipLoadout(other);
    return false;
}

// ---- Client -------------------------------------------------------------------------------

void LoadoutZone::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_pre_update(connection, mask);
    mPrevPolyBounds = mPolyBounds;
}

void LoadoutZone::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    // One refused corner restores the whole previous polygon, so the client never holds a mix of
    // old and new corners.
    for(const vec2& corner : mPolyBounds)
        if(!acceptReplicatedMotion(corner, vec2()))
        {
            mPolyBounds.clear();
            for(const vec2& kept : mPrevPolyBounds)
                mPolyBounds.push_back(kept);
            break;
        }
    // The extent is recomputed in either case, including after a restore.
    setExtentFromPolygon();
}

} // namespace orvane

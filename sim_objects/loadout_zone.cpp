#include "sim_objects/loadout_zone.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_type.h"
#include "sim_objects/level_words.h"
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
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(LoadoutZone, mTeam), ZoneState);
    db.add_public_slot("mPolyBounds", ORVANE_NET_FIELD(LoadoutZone, mPolyBounds), ZoneState);
    db.end_class();
}

void LoadoutZone::processArguments(int32_t argc, const char** argv)
{
    const LevelLineText line(this, argc, argv);
    int32_t team = 0;
    array<vec2> polygon;
    if(argc < 7)
    {
        ORVANE_LOG("orvane_game", "%s: a zone needs a team and three corners; the zone has no polygon",
                   line.c_str());
        return;
    }
    if(!readLevelTeam(argv[0], team))
    {
        ORVANE_LOG("orvane_game", "%s: the team lies outside -1..15; the zone has no polygon", line.c_str());
        return;
    }
    if(!readLevelPoints(argc - 1, argv + 1, mGame, polygon))
    {
        ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the zone has no polygon",
                   line.c_str());
        return;
    }
    const ZonePolygonShape shape = orientZonePolygon(polygon);
    if(shape == ZonePolygonShape::NotConvex)
        ORVANE_LOG("orvane_game", "%s: the zone is not convex; ships may pass it unnoticed", line.c_str());
    else if(shape == ZonePolygonShape::Flat)
        ORVANE_LOG("orvane_game", "%s: the zone has no area; no ship can touch it", line.c_str());
    mTeam = team;
    for(const vec2& corner : polygon)
        mPolyBounds.push_back(corner);
    setExtentFromPolygon();
}

void LoadoutZone::setExtentFromPolygon()
{
    if(mPolyBounds.is_empty())
        return;
    Rect extent(mPolyBounds[0], mPolyBounds[0]);
    for(const vec2& corner : mPolyBounds)
        extent.unionPoint(corner);
    setExtent(extent);
}

void LoadoutZone::onAddedToGame(Game* game)
{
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
    if(is_replicant() || !(other->getObjectTypeMask() & ShipType) || other->getTeam() != getTeam())
        return false;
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
    for(const vec2& corner : mPolyBounds)
        if(!acceptReplicatedMotion(corner, vec2()))
        {
            mPolyBounds.clear();
            for(const vec2& kept : mPrevPolyBounds)
                mPolyBounds.push_back(kept);
            break;
        }
    setExtentFromPolygon();
}

} // namespace orvane

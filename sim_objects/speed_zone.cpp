/*
 * Builds a launch pad from a base point and a unit direction. processArguments reads both from the
 * level line, and computeExtent turns the direction into whole degrees and an extent around the
 * triangle that getCollisionPoly gives. collide replaces a touching ship's velocity. On a client
 * each update restores the previous base and direction if acceptReplicatedMotion refuses them,
 * then goes through the same computeExtent.
 */
#include "sim_objects/speed_zone.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/ship.h"
#include "sim_objects/level_words.h"

#include <cmath>

namespace orvane
{

SpeedZone::SpeedZone()
{
    mObjectTypeMask = SpeedZoneType | BotNavigationType;
    set_replicable();
}

void SpeedZone::register_class(type_database& db)
{
    db.begin_class("SpeedZone", get_global_type_record<SpeedZone>(), get_global_type_record<GameObject>(), true);
    db.add_public_slot("mCenter", ORVANE_NET_FIELD(SpeedZone, mCenter), PlaceState);
    db.add_public_slot("mDirection", ORVANE_NET_FIELD(SpeedZone, mDirection), PlaceState);
    db.end_class();
}

void SpeedZone::processArguments(int32_t argc, const char** argv)
{
    vec2 base;
    vec2 toward;
    // Only the first four words are read; any after them are ignored.
    if(argc < 4)
    {
        ORVANE_LOG("orvane_game", "%s: the line needs four words after the name; it is ignored",
                   LevelLineText(this, argc, argv).c_str());
        return;
    }
    if(!readLevelPoint(argv[0], argv[1], mGame, base) || !readLevelPoint(argv[2], argv[3], mGame, toward))
    {
        ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the line is ignored",
                   LevelLineText(this, argc, argv).c_str());
        return;
    }
    // Finite points can still lie too far apart for their distance to be a
    // number, and the direction would then be no unit vector.
    if(!std::isfinite((toward - base).len()))
    {
        ORVANE_LOG("orvane_game", "%s: the zone's direction overflows; the line is ignored",
                   LevelLineText(this, argc, argv).c_str());
        return;
    }
    // The zero vector normalises to (1, 0): a zone of zero length launches
    // along +x, which its author did not write.
    if((toward - base).len() == 0)
        ORVANE_LOG("orvane_game", "%s: the zone's two points are one; it launches along +x",
                   LevelLineText(this, argc, argv).c_str());
    mCenter = base;
    mDirection = toward - base;
    mDirection.normalize();
    computeExtent();
}

void SpeedZone::onAddedToGame(Game* game)
{
    if(!is_replicant())
        setScopeAlways();
}

void SpeedZone::computeExtent()
{
    // The angle runs from -180 to 180 and the cast truncates toward zero. Example: direction (0,
    // -1), pointing up the screen, gives -90, which becomes 270.
    int32_t angle = int32_t(RadToDeg(mAtan(mDirection.y, mDirection.x)));
    if(angle < 0)
        angle += 360;
    mAngle = angle;
    array<vec2> triangle;
    getCollisionPoly(triangle);
    // The box starts at one corner and grows to take in the other two.
    Rect extent(triangle[0], triangle[0]);
    for(const vec2& corner : triangle)
        extent.unionPoint(corner);
    setExtent(extent);
}

// Appends three points without clearing, so callers pass an empty array.
bool SpeedZone::getCollisionPoly(array<vec2>& polygon)
{
    const vec2& d = mDirection;
    // a is the direction turned a quarter. Example: d = (1, 0) gives a = (0, -1), and the corners
    // are (cx, cy+25), (cx, cy-25) and (cx+65, cy).
    const vec2 a(d.y, -d.x);
    polygon.push_back(mCenter - a * half_base);
    polygon.push_back(mCenter + a * half_base);
    polygon.push_back(mCenter + d * length);
    return true;
}

bool SpeedZone::collide(GameObject* other)
{
    // The cheap mask test comes before the cast, and the cast still rejects an object marked as a
    // ship that is no Ship.
    if(other->getObjectTypeMask() & ShipType)
        if(Ship* const ship = dynamic_cast<Ship*>(other))
            ship->setVelocity(mDirection * launch_speed);
    // Returning false lets the ship pass through the zone.
    return false;
}

// ---- Client -------------------------------------------------------------------------------

void SpeedZone::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_pre_update(connection, mask);
    mPrevCenter = mCenter;
    mPrevDirection = mDirection;
}

void SpeedZone::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    // Runs on every update whatever the mask, since both fields share the one place state.
    if(!acceptReplicatedMotion(mCenter, mDirection))
    {
        mCenter = mPrevCenter;
        mDirection = mPrevDirection;
    }
    // Refreshes the angle and extent from the direction that was kept.
    computeExtent();
}

} // namespace orvane

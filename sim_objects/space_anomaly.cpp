/*
 * Sets up a background picture from its level line, replicates its type and centre, and derives
 * its drawing values on the client. The server reads type and centre, fixes the extent and scopes
 * the object to every client. A client saves the centre before each update, puts it back if
 * acceptReplicatedMotion refuses the new one, then resets spin, size, orientation, depth and
 * extent through initClientData. idle turns the orientation only on the client's remote path.
 */
#include "sim_objects/space_anomaly.h"

#include "game/net_field.h"

#include "core/log.h"
#include "core/type_database.h"
#include "sim_objects/level_words.h"

namespace orvane
{

namespace
{
// The drawn picture is ten sizes wide around its centre, for the grid.
constexpr float extent_sizes = 10.0f;
} // namespace

SpaceAnomaly::SpaceAnomaly()
{
    mObjectTypeMask = SpaceAnomalyType;
    set_replicable();
}

void SpaceAnomaly::register_class(type_database& db)
{
    db.begin_class("SpaceAnomaly", get_global_type_record<SpaceAnomaly>(), get_global_type_record<GameObject>(),
                   true);
    db.add_public_slot("mType", ORVANE_NET_FIELD(SpaceAnomaly, mType), PlaceState);
    db.add_public_slot("mCenterPoint", ORVANE_NET_FIELD(SpaceAnomaly, mCenterPoint), PlaceState);
    db.end_class();
}

void SpaceAnomaly::processArguments(int32_t argc, const char** argv)
{
    vec2 center;
    if(argc != 3)
    {
        ORVANE_LOG("orvane_game", "%s: the line needs exactly three words after the name; it is ignored",
                   LevelLineText(this, argc, argv).c_str());
        return;
    }
    if(!readLevelPoint(argv[1], argv[2], mGame, center))
    {
        ORVANE_LOG("orvane_game", "%s: a coordinate is not a finite number; the line is ignored",
                   LevelLineText(this, argc, argv).c_str());
        return;
    }
    // type_count is 4, so the mask keeps the two low bits: 6 gives 2, and -1 (as unsigned) gives
    // 3.
    mType = uint32_t(levelInteger(argv[0])) & (type_count - 1);
    mCenterPoint = center;
    setExtentAroundCenter();
}

void SpaceAnomaly::setExtentAroundCenter()
{
    // With the default size of 170, reach is 170 * 10 = 1700.
    const float reach = mSize * extent_sizes;
    Rect extent(mCenterPoint, mCenterPoint);
    extent.expand(vec2(reach, reach));
    setExtent(extent);
}

void SpaceAnomaly::onAddedToGame(Game* game)
{
    // Only the server's object asks for permanent scope; replicants skip it.
    if(!is_replicant())
        setScopeAlways();
}

void SpaceAnomaly::idle(IdleCallPath path)
{
    if(path == ClientIdleMainRemote && mSpin != 0)
        mOrientation.rotate(mSpin * float(mCurrentMove.time) * 0.001f);
}

// ---- Client -------------------------------------------------------------------------------

void SpaceAnomaly::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_pre_update(connection, mask);
    mPrevCenterPoint = mCenterPoint;
}

void SpaceAnomaly::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    // Updates without the place state leave centre and drawing values as they are.
    if(!mask.test_index(PlaceState))
        return;
    // A refused centre gives way to the one saved in on_replicant_pre_update.
    if(!acceptReplicatedMotion(mCenterPoint, vec2()))
        mCenterPoint = mPrevCenterPoint;
    // Because this runs after every place update, the orientation jumps back to its starting
    // corner, losing any turn idle had applied.
    initClientData();
}

void SpaceAnomaly::initClientData()
{
    mDepth = depth_default;
    // Type 1 turns at -10, type 3 at +10, and types 0 and 2 stand still.
    mSpin = mType == 1 ? -turn_rate : (mType == 3 ? turn_rate : 0);
    mSize = size_default;
    // A unit vector, both parts about 0.7071, pointing up and to the left with y down.
    mOrientation = vec2(-0.70710677f, -0.70710677f);
    setExtentAroundCenter();
}

} // namespace orvane

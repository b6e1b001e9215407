/*
 * Builds the spinning asteroid item. The constructor draws a spin from the game's random generator
 * and makes the item a turret target. Registration replicates the picture type. idle turns the
 * picture only on the client's main remote path, and damage becomes a push with no loss of health.
 */
#include "sim_objects/test_item.h"

#include "game/net_field.h"

#include "core/core_assert.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game_services.h"
#include "sim_objects/hit_push.h"

namespace orvane
{

namespace
{
// Degrees per second: the slowest spin and the spread above it.
constexpr float min_spin = 10.0f;
constexpr float spin_spread = 20.0f;
} // namespace

TestItem::TestItem() : Item(vec2(), true, item_radius, item_mass)
{
    // Two draws are taken in a fixed order, so a replay that gives the same draws gives the same
    // spin.
    random_generator* const random = gameServices().random;
    core_assert(random != nullptr && "a test item draws its spin from the program's random generator");
    // Drawn in this order, so a journal replays them.
    mSpin = min_spin + spin_spread * random->random_unit_float();
    // The second draw only picks the direction: above 0.5 turns it the other way.
    if(random->random_unit_float() > 0.5f)
        mSpin = -mSpin;
    mObjectTypeMask |= TurretTargetType | TestItemType;
    set_replicable();
}

void TestItem::register_class(type_database& db)
{
    db.begin_class("TestItem", get_global_type_record<TestItem>(), get_global_type_record<Item>(), true);
    db.add_public_slot("mType", ORVANE_NET_FIELD(TestItem, mType), PictureState);
    db.end_class();
}

void TestItem::idle(IdleCallPath path)
{
    Item::idle(path);
    if(path != ClientIdleMainRemote)
        return;
    // The move time is in milliseconds. For example, a spin of 20 over a 50 ms move adds 1 degree.
    mAngle += mSpin * float(mCurrentMove.time) * 0.001f;
    // One wrap per tick keeps the angle in 0..360 while a tick turns less than a full circle.
    if(mAngle > 360)
        mAngle -= 360;
    else if(mAngle < 0)
        mAngle += 360;
}

void TestItem::damageObject(DamageInfo* damage)
{
    MoveState& state = mMoveState[ActualState];
    // The hit moves the actual state's position and velocity in place, by push_share of the
    // impulse.
    pushFromHit(state.pos, state.vel, *damage, push_share);
}

} // namespace orvane

/*
 * The server hides a pickup when a touching ship takes it and shows it again from the tick once
 * the repop timer runs out, marking PickupVisibleState dirty each time. Clients keep the
 * visibility from before each update and play the pickup effect when it turns from visible to
 * hidden. RepairItem heals by passing the ship negative damage.
 */
#include "game/pickup_item.h"

#include "game/net_field.h"

#include "core/type_database.h"
#include "game/game_sound.h"
#include "game/object_drawing.h"
#include "game/ship.h"

namespace orvane
{

PickupItem::PickupItem(const vec2& position, float radius) : Item(position, false, radius, 1.0f) {}

void PickupItem::register_class(type_database& db)
{
    db.begin_class("PickupItem", get_global_type_record<PickupItem>(), get_global_type_record<Item>(), false);
    db.add_public_slot("mIsVisible", ORVANE_NET_FIELD(PickupItem, mIsVisible), PickupVisibleState);
    db.end_class();
}

void PickupItem::idle(IdleCallPath path)
{
    // Only the server main-loop path counts the timer, and only while hidden; clients just follow
    // the replicated flag.
    if(path == ServerIdleMainLoop && !mIsVisible && mRepopTimer.update(mCurrentMove.time))
    {
        mIsVisible = true;
        set_dirty_state(PickupVisibleState);
    }
    updateExtent();
}

bool PickupItem::collide(GameObject* other)
{
    // Replicants, hidden pickups and non-ship contacts are refused before the cast; a failed cast
    // to Ship leaves the pickup as it is.
    if(is_replicant() || !mIsVisible || !(other->getObjectTypeMask() & ShipType))
        return false;
    Ship* const ship = dynamic_cast<Ship*>(other);
    if(ship && pickup(ship))
    {
        set_dirty_state(PickupVisibleState);
        mRepopTimer.reset(getRepopDelay());
        mIsVisible = false;
    }
    return false;
}

void PickupItem::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    Item::on_replicant_pre_update(connection, mask);
    mWasVisible = mIsVisible;
}

void PickupItem::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    Item::on_replicant_update(connection, mask);
    // Not on the initial update, so a pickup first seen already hidden plays no effect.
    if(!mask.test_index(InitialState) && mWasVisible && !mIsVisible)
        onClientPickup();
}

RepairItem::RepairItem(const vec2& position) : PickupItem(position, repair_radius)
{
    set_replicable();
}

void RepairItem::register_class(type_database& db)
{
    db.begin_class("RepairItem", get_global_type_record<RepairItem>(), get_global_type_record<PickupItem>(), true);
    db.end_class();
}

bool RepairItem::pickup(Ship* ship)
{
    // A ship at full health refuses the pickup, so it stays visible for the next ship.
    if(ship->getHealth() >= 1)
        return false;
    DamageInfo heal;
    heal.collisionPoint = getActualPos();
    heal.impulseVector = vec2();
    // Healing goes through damageObject as negative damage of repair_amount.
    heal.damageAmount = -repair_amount;
    heal.damageType = 0;
    heal.damagingObject = this;
    ship->damageObject(&heal);
    return true;
}

void RepairItem::renderItem(const vec2& position)
{
    if(isVisible())
        renderRepairItem(position);
}

void RepairItem::onClientPickup()
{
    playGameSound(SFXShipHeal, mMoveState[RenderState].pos, mMoveState[RenderState].vel, 1.0f);
}

} // namespace orvane

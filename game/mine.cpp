/*
 * Runs a mine's life on both sides. Each server tick, idle searches the grid around the mine: a
 * tick with nothing near arms it, and anything near an armed mine sets it off. Shots and damage
 * also set it off. On clients, the pre-update and update pair compare the armed flag to play the
 * deploy and arm sounds.
 */
#include "game/mine.h"

#include "game/net_field.h"

#include "core/type_database.h"
#include "game/control_object_connection.h"
#include "game/game.h"
#include "game/game_sound.h"
#include "game/grid_database.h"
#include "game/object_drawing.h"
#include "game/ship.h"

namespace orvane
{

Mine::Mine(const vec2& position, Ship* layer) : GrenadeProjectile(position, vec2(), 0, nullptr)
{
    mObjectTypeMask |= MineType;
    if(layer)
    {
        mTeam = layer->getTeam();
        setOwner(layer->getOwner());
    }
    else
        mTeam = -1;
}

void Mine::register_class(type_database& db)
{
    db.begin_class("Mine", get_global_type_record<Mine>(), get_global_type_record<GrenadeProjectile>(), true);
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(Mine, mTeam), InitialState);
    db.add_public_slot("mArmed", ORVANE_NET_FIELD(Mine, mArmed), MineArmedState);
    db.end_class();
}

void Mine::idle(IdleCallPath path)
{
    // A mine lies still: no drag and no fuse.
    Item::idle(path);
    if(path != ServerIdleMainLoop || exploded)
        return;
    // An unarmed mine with something in range stays unarmed and tests again next tick; it arms
    // only on a tick with nothing near.
    if(findTrigger())
    {
        // An unarmed mine stays unarmed while something is near.
        if(mArmed)
            explode(mMoveState[ActualState].pos);
        return;
    }
    if(!mArmed)
    {
        mArmed = true;
        set_dirty_state(MineArmedState);
    }
}

GameObject* Mine::findTrigger()
{
    if(!mGame)
        return nullptr;
    const vec2 position = mMoveState[ActualState].pos;
    // A point rectangle grown by 50 on each side, so the grid search covers 100 x 100 and the
    // circle test below narrows it.
    Rect area(position, position);
    area.expand(vec2(trigger_distance, trigger_distance));
    GridDatabase::ScratchList found(mGame->getGridDatabase());
    findObjects(trigger_types, found.objects(), area);
    for(GameObject* candidate : found.objects())
    {
        vec2 center;
        float radius;
        if(!candidate->getCollisionCircle(RenderState, center, radius))
            continue;
        // Example: a candidate of radius 24 whose center lies 70 away triggers, since 70 < 24 +
        // 50; at 80 it does not. The negated test also skips a NaN distance.
        if(!((center - position).len() < radius + trigger_distance))
            continue;
        const bool is_mine = (candidate->getObjectTypeMask() & MineType) != 0;
        // The mine meets itself in the search and is always skipped. Other mines count only once
        // this mine is armed, so two unarmed mines side by side both arm.
        if(!is_mine || (candidate != this && mArmed))
            return candidate;
    }
    return nullptr;
}

GameObject* Mine::viewerControlObject()
{
    ControlObjectConnection* const connection = dynamic_cast<ControlObjectConnection*>(get_source_connection());
    return connection ? connection->getControlObject() : nullptr;
}

bool Mine::isVisible()
{
    GameObject* const own = viewerControlObject();
    if(!own)
        return false;
    Ship* const ship = dynamic_cast<Ship*>(own);
    return own->getTeam() == getTeam() || (ship && ship->isSensorActive());
}

void Mine::renderItem(const vec2& position)
{
    if(hasExploded() || !viewerControlObject())
        return;
    renderMine(position, mArmed, isVisible());
}

bool Mine::collide(GameObject* other)
{
    if(other->getObjectTypeMask() & ProjectileType)
        explode(mMoveState[ActualState].pos);
    return false;
}

void Mine::damageObject(DamageInfo* damage)
{
    // Zero or negative damage leaves the mine; the exploded test keeps repeated hits from bursting
    // it twice.
    if(damage->damageAmount > 0 && !exploded)
        explode(mMoveState[ActualState].pos);
}

void Mine::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    GrenadeProjectile::on_replicant_pre_update(connection, mask);
    // Saved before the next update overwrites mArmed, so on_replicant_update can tell a fresh
    // arming from a mine that was already armed.
    mWasArmed = mArmed;
}

void Mine::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GrenadeProjectile::on_replicant_update(connection, mask);
    const vec2 position = mMoveState[ActualState].pos;
    // On the first update only the deploy sound can play. A mine that arrives armed is silent, and
    // the arm sound is skipped even though mWasArmed starts false.
    if(mask.test_index(InitialState))
    {
        if(!mArmed)
            playGameSound(SFXMineDeploy, position, vec2(), 1.0f);
        return;
    }
    if(mArmed && !mWasArmed)
        playGameSound(SFXMineArm, position, vec2(), 1.0f);
}

} // namespace orvane

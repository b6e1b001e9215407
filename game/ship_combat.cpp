// The ship's damage, death, repair beam, weapon selection and loadout.
#include "game/ship.h"

#include "core/log.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_sound.h"
#include "game/game_type.h"
#include "game/grid_database.h"
#include "game/intern.h"
#include "game/item.h"

namespace orvane
{

namespace
{
// Objects a repair beam may reach: ships and engineered objects.
constexpr uint32_t repairable_types = ShipType | EngineeredType;
// What a ship's pilot is told, and how.
constexpr uint32_t pilot_message_color = 4;
// Every pilot message, including the weapon-selection notice, uses this colour and sound.
constexpr uint32_t pilot_message_sound = SFXUIBoop;
} // namespace

// A negative amount heals: repairTargets sends negative damage. A positive amount is checked
// against the game type's rule and the shield, while healing skips both checks. Health stays
// within 0..1.
void Ship::damageObject(DamageInfo* damage)
{
    // A wreck is dead already: a second blast must not kill and score again.
    if(hasExploded)
        return;
    GameType* const game_type = mGame ? mGame->getGameType() : nullptr;
    // Spawn protection and game over block healing too.
    if((game_type && game_type->isGameOver()) || mSpawnFreeBee)
        return;
    if(damage->damageAmount > 0)
    {
        if(game_type && !game_type->objectCanDamageObject(damage->damagingObject, this))
            return;
        if(isShieldActive())
            return;
    }
    mHealth = float(mHealth) - damage->damageAmount;
    markDirty(ShipHealthState);
    // For example, health 0.3 hit by 0.5 drops to -0.2, is set to 0, and the ship dies.
    if(float(mHealth) <= 0)
    {
        mHealth = 0.0f;
        kill(damage);
    }
    else if(float(mHealth) > 1)
        mHealth = 1.0f;
    // A burst's push also moves the ship it has just killed.
    if(damage->damageType == DamageInfo::ImpulseDamage)
        mMoveState[ActualState].vel += damage->impulseVector;
}

// Only the authoritative copy decides a death; a replicant returns at once. The game type hears of
// the kill before kill() marks the ship exploded. A null damage passes no killer.
void Ship::kill(DamageInfo* damage)
{
    if(is_replicant() || hasExploded)
        return;
    GameType* const game_type = mGame ? mGame->getGameType() : nullptr;
    if(isControlled() && game_type)
        game_type->controlObjectForClientKilled(getControllingClient(), this,
                                                damage ? damage->damagingObject : nullptr);
    kill();
}

void Ship::kill()
{
    if(hasExploded)
        return;
    // The wreck stays for wreck_ms before the object is deleted. The hasExploded flag makes any
    // repeated kill a no-op.
    deleteObject(wreck_ms);
    hasExploded = true;
    markDirty(ShipExplodedState);
    disableCollision();
    // From the last item to the first; each drop takes its own entry out.
    for(uint32_t i = mMountedItems.size(); i-- > 0;)
        if(i < mMountedItems.size())
            if(Item* const item = mMountedItems[i])
                item->onMountDestroyed();
}

void Ship::tellPilot(const char* message)
{
    // A ship with no controlling client tells no one.
    if(GameConnection* const client = getControllingClient())
        client->sendMessage(pilot_message_color, pilot_message_sound, message);
}

void Ship::selectWeapon(uint32_t n)
{
    // The slot wraps modulo weapon_slots, so selectWeapon() on the last slot returns to slot 0.
    mActiveWeapon = n % weapon_slots;
    markDirty(ShipWeaponSlotState);
    if(GameConnection* const client = getControllingClient())
    {
        array<indexed_string> names;
        names.push_back(intern(gWeapons()[getActiveWeapon()].name));
        client->sendMessageE(pilot_message_color, pilot_message_sound, "%e0 selected.", names);
    }
}

void Ship::selectWeapon()
{
    selectWeapon(uint32_t(mActiveWeapon) + 1);
}

// An identical loadout changes nothing: there is no dirty mark and no message. Otherwise the
// weapon that was active stays selected if any slot still holds it.
void Ship::setLoadout(uint32_t module0, uint32_t module1, uint32_t weapon0, uint32_t weapon1, uint32_t weapon2)
{
    const uint32_t modules[module_slots] = {module0, module1};
    const uint32_t weapons[weapon_slots] = {weapon0, weapon1, weapon2};
    // The turret's weapon costs nothing and has no delay: no ship may fit it.
    if(module0 >= ModuleCount || module1 >= ModuleCount || weapon0 >= WeaponTurret || weapon1 >= WeaponTurret ||
       weapon2 >= WeaponTurret)
    {
        ORVANE_LOG("orvane_game", "Loadout %u %u %u %u %u refused for %s: a module or weapon has no row", module0,
                   module1, weapon0, weapon1, weapon2, mPlayerName.c_str());
        return;
    }
    bool same = true;
    for(uint32_t slot = 0; slot < module_slots; slot++)
        same = same && mModule[slot] == modules[slot];
    for(uint32_t slot = 0; slot < weapon_slots; slot++)
        same = same && mWeapon[slot] == weapons[slot];
    if(same)
        return;

    const uint32_t old_weapon = getActiveWeapon();
    for(uint32_t slot = 0; slot < module_slots; slot++)
        mModule[slot] = modules[slot];
    for(uint32_t slot = 0; slot < weapon_slots; slot++)
        mWeapon[slot] = weapons[slot];
    markDirty(ShipLoadoutState);
    tellPilot("Ship loadout configuration updated.");

    // This finds the first slot holding the old weapon. If weapons go from A,B,C with B active to
    // B,A,C, the active slot moves from 1 to 0 without a message. If B is gone, selectWeapon(0)
    // picks slot 0 and tells the pilot.
    uint32_t slot = 0;
    while(slot < weapon_slots && mWeapon[slot] != old_weapon)
        slot++;
    if(slot == weapon_slots)
        selectWeapon(0);
    else if(slot != mActiveWeapon)
    {
        // Other players draw the turret of the active slot.
        mActiveWeapon = slot;
        markDirty(ShipWeaponSlotState);
    }
    // Engineer items are dropped only when neither module slot holds the engineer module.
    if(mModule[0] != ModuleEngineer && mModule[1] != ModuleEngineer)
        dropEngineerItems();
}

// Items only an engineer carries (type bit 0x40), from the last to the first.
void Ship::dropEngineerItems()
{
    // The list is walked backward with the bound checked again, since each dismount may remove
    // entries.
    for(uint32_t i = mMountedItems.size(); i-- > 0;)
        if(i < mMountedItems.size())
        {
            Item* const item = mMountedItems[i];
            if(item && (item->getObjectTypeMask() & MineTriggerType))
                item->dismount();
        }
}

// Targets are marked and then swept: flags are cleared, every friendly damaged object in reach is
// flagged or added, and the unflagged records are removed. The ship itself can qualify, and
// drawing shows it as a circle. A false result makes recomputeModules turn repair off.
bool Ship::findRepairTargets()
{
    if(!mGame)
        return false;
    const vec2 render_pos = mMoveState[RenderState].pos;
    Rect area(render_pos, render_pos);
    area.expand(vec2(repair_search, repair_search));
    GridDatabase::ScratchList found(mGame->getGridDatabase());
    // The square search area has half-size repair_search. repair_reach then limits the true
    // distance.
    findObjects(repairable_types, found.objects(), area);
    clearRepairTargetsValidFlag();
    for(GameObject* object : found.objects())
    {
        float hit_time;
        vec2 hit_normal;
        // An object behind a barrier keeps a cleared flag, so the final sweep removes it.
        if(findObjectLOS(BarrierType, ActualState, getActualPos(), object->getActualPos(), hit_time, hit_normal))
            continue;
        const bool needs_repair = !object->isDestroyed() && object->getHealth() < 1;
        const bool in_reach = (object->getRenderPos() - render_pos).len() <= repair_reach;
        // Objects on team -1 count as friendly.
        const bool friendly = object->getTeam() == -1 || object->getTeam() == getTeam();
        if(needs_repair && in_reach && friendly)
            addRepairTarget(object);
        else
            removeRepairTarget(object);
    }
    // This also drops records whose target has gone away.
    removeInvalidRepairTargets();
    return !mRepairTargets.is_empty();
}

void Ship::repairTargets()
{
    DamageInfo repair;
    repair.collisionPoint = getActualPos();
    repair.impulseVector = vec2();
    // The repair is repair_rate per second times the move time, for example repair_rate × 0.032
    // for a 32 ms move. Because it is negative, damageObject heals, but exploded, spawn-protected
    // or game-over targets still refuse it.
    repair.damageAmount = -(repair_rate * mCurrentMove.time * 0.001f);
    repair.damageType = 0;
    repair.damagingObject = this;
    for(uint32_t i = 0; i < mRepairTargets.size(); i++)
        if(GameObject* const target = mRepairTargets[i].target)
            target->damageObject(&repair);
}

void Ship::addRepairTarget(GameObject* object)
{
    // An existing record is only flagged again, so a target is never listed twice.
    for(RepairTargets& record : mRepairTargets)
        if(record.target.get_pointer() == object)
        {
            record.isValid = true;
            return;
        }
    RepairTargets record;
    record.target = object;
    mRepairTargets.push_back(record);
}

void Ship::removeRepairTarget(GameObject* object)
{
    for(uint32_t i = 0; i < mRepairTargets.size(); i++)
        if(mRepairTargets[i].target.get_pointer() == object)
        {
            mRepairTargets.erase(i);
            return;
        }
}

void Ship::clearRepairTargetsValidFlag()
{
    for(RepairTargets& record : mRepairTargets)
        record.isValid = false;
}

void Ship::removeInvalidRepairTargets()
{
    // The loop runs backward so that an erase does not skip the next record.
    for(uint32_t i = mRepairTargets.size(); i-- > 0;)
        if(!mRepairTargets[i].isValid || mRepairTargets[i].target.is_null())
            mRepairTargets.erase(i);
}

} // namespace orvane

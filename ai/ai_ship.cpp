// The bot ship's life, its tick and its gears.
#include "ai/ai_ship.h"

#include "ai/ai_profile.h"
#include "ai/ai_services.h"
#include "ai/ai_system.h"
#include "ai/ai_task.h"
#include "core/type_database.h"
#include "game/game_services.h"

namespace orvane
{

AIShip::AIShip(AIProfile* profile, int32_t team, uint32_t colorIndex, const vec2& position)
    : Ship(profile ? profile->mName : indexed_string(), team, colorIndex, position, 1.0f), mProfile(profile)
{
    // A client's copy stops here, with no timers set and no modules fitted.
    if(!profile)
        return;
    const uint32_t reaction = uint32_t(profile->mReactionTime);
    // The pause flag starts true, so this timer also runs after spawning: a reaction of 128 ms
    // gives 128 + 500 = 628 ms.
    mTeleportPauseTimer.reset(reaction + spawn_pause_ms);
    mReactionTimer.reset(reaction);
    setAssaultGear();
}

AIShip::~AIShip()
{
    // The teardown below runs only for the server's ship.
    if(is_replicant())
        return;
    for(AITask* task : mTasks)
        delete task;
    mTasks.clear();
    mLastTask = nullptr;
    // Once the tasks are gone, the team's manager is told and the held team or flag-return task is
    // dropped, before the ship leaves the bot system's list.
    cantCompleteAssignment();
    if(AISystem* const system = aiSystem())
        system->removeShip(this);
}

void AIShip::register_class(type_database& db)
{
    db.begin_class("AIShip", get_global_type_record<AIShip>(), get_global_type_record<Ship>(), true);
    db.end_class();
}

// A wreck does not think, nor a ship whose connection (and with it the
// profile) is gone.
void AIShip::idle(IdleCallPath path)
{
    if(!gameServices().serverGame || path != ServerIdleMainLoop)
        return Ship::idle(path);
    if(!isDestroyed() && mProfile)
        aiThink();
    // The control-from-client path makes this think's move take effect in the same tick.
    Ship::idle(ServerIdleControlFromClient);
}

void AIShip::hasTeleported()
{
    if(!mProfile || isDestroyed())
        return;
    mTeleportPause = true;
    mTeleportPauseTimer.reset(uint32_t(mProfile->mReactionTime) + teleport_pause_ms);
}

void AIShip::forgetProfile()
{
    mProfile = nullptr;
}

// ---- Gears ------------------------------------------------------------------------------

void AIShip::setAssaultGear()
{
    fitGear(AssaultGear, ModuleBoost);
}

void AIShip::setMedicGear()
{
    fitGear(MedicGear, ModuleRepair);
}

void AIShip::setFlagRunGear()
{
    fitGear(CapperGear, ModuleCloak);
}

void AIShip::fitGear(BotGear gear, ShipModule slot0)
{
    mGear = gear;
    // Unchanged modules mark nothing, so clients are not sent the same loadout again.
    if(mModule[0] == slot0 && mModule[1] == ModuleShield)
        return;
    mModule[0] = slot0;
    mModule[1] = ModuleShield;
    markDirty(ShipLoadoutState);
}

} // namespace orvane

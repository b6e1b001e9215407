// The bot's modules: in every gear module 1 is the shield; module 0 is the
// medic's repair, the capper's cloak or the assault bot's boost.
#include "ai/ai_ship.h"

#include "ai/ai_profile.h"
#include "ai/ai_services.h"
#include "ai/ai_system.h"
#include "core/log.h"
#include "game/game.h"
#include "game/game_type.h"
#include "game/projectile.h"

namespace orvane
{

namespace
{

// The shield goes up against a shot closer than this...
constexpr float shield_range = 80.0f;
// ... and, like the cloak and the boost, only with this much energy.
constexpr int32_t module_energy = 10000;
// The shield is held (1 - defense) x this many ms.
constexpr float shield_hold_ms = 1200.0f;
// A medic repairs itself only with more energy than this.
constexpr int32_t self_repair_energy = 30000;
constexpr uint8_t flag_modes = RetrieveGameTypeMask | CTFGameTypeMask | BustInGameTypeMask;

} // namespace

// The timer runs by the new move's own time (its default), not the tick's.
void AIShip::aiUpdateSheilds(Move& move)
{
    mShieldTimer.update(move.time);
    if(mShieldTimer.getCurrent() > 0)
    {
        move.module1 = true;
        return;
    }
    move.module1 = false;
    AISystem* const system = aiSystem();
    if(!system || system->getFrameData().mThreatProjectiles.is_empty())
        return;
    Projectile* const nearest = system->getFrameData().mThreatProjectiles[0];
    if((nearest->getActualPos() - getActualPos()).lenSquared() < shield_range * shield_range &&
       getEnergy() >= module_energy)
    {
        move.module1 = true;
        mShieldTimer.reset(uint32_t((1.0f - mProfile->mDefense) * shield_hold_ms));
    }
}

bool AIShip::aiUpdateRepair(Move& move)
{
    move.module0 = false;
    if(mRepairObject)
    {
        move.module0 = true;
        if(aiDebugLog())
            ORVANE_LOG("orvane_ai", "Ship side repair update: repairing object....");
    }
    else if(getHealth() < 1.0f && getEnergy() > self_repair_energy && !mTargetedShip)
    {
        move.module0 = true;
        if(aiDebugLog())
            ORVANE_LOG("orvane_ai", "Ship side repair update: repairing myself....");
    }
    return mRepairObject;
}

void AIShip::aiUpdateStealth(Move& move)
{
    move.module0 = mStealth && getEnergy() >= module_energy;
}

// Boost only chases a flag carrier, and only in the flag modes.
void AIShip::aiUpdateBoost(Move& move)
{
    move.module0 = false;
    if(!mBoost)
        return;
    GameType* const gameType = mGame ? mGame->getGameType() : nullptr;
    if(!gameType || !(gameType->getGameTypeMask() & flag_modes))
        return;
    Ship* const target = mTargetedShip.get_pointer();
    if(target && gameType->shipHasFlag(target) && getEnergy() >= module_energy)
        move.module0 = true;
}

} // namespace orvane

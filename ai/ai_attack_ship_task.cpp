// The attack-ship task: how urgent the bot's target is, and closing on it.
#include "ai/ai_ship_tasks.h"

#include "ai/ai_ship.h"
#include "game/game_type.h"
#include "game/item.h"
#include "modes/hunters_flag_item.h"

namespace orvane
{

namespace
{

// Squared: beyond 500 units a target is far, beyond 250 units near, within
// it close.
constexpr float far_distance_squared = 250000;
constexpr float near_distance_squared = 62500;
constexpr float hold_distance_squared = AIAttackShipTask::hold_distance * AIAttackShipTask::hold_distance;

// The flag count of the last hunters flag item the ship carries; 0 without
// one.
float huntersFlagCount(Ship* ship)
{
    const array<safe_ptr<Item>>& items = ship->getMountedItems();
    for(uint32_t i = items.size(); i-- > 0;)
        if(HuntersFlagItem* const flag = dynamic_cast<HuntersFlagItem*>(items[i].get_pointer()))
            return float(flag->getFlagCount());
    return 0;
}

float distanceLaw(float distanceSquared)
{
    if(distanceSquared > far_distance_squared)
        return 20;
    if(distanceSquared > near_distance_squared)
        return 40;
    return 60;
}

} // namespace

void AIAttackShipTask::calculatePriority()
{
    mPriority = 0;
    Ship* const target = mTaskOwner->getTargetedShip();
    if(!mTaskOwner->attackShips() || !target)
        return;
    GameType* const gameType = ownerGameType(mTaskOwner);
    const uint8_t mask = gameType ? gameType->getGameTypeMask() : 0;
    if(mask & HuntersGameTypeMask)
    {
        mPriority = 30 + huntersFlagCount(target);
        mTaskOwner->boost(true);
        return;
    }
    if(mask & (CTFGameTypeMask | ZoneControlGameTypeMask))
    {
        if(gameType->shipHasFlag(target))
        {
            mPriority = 200;
            mTaskOwner->boost(true);
            return;
        }
        mTaskOwner->boost(false);
    }
    mPriority = distanceLaw((target->getActualPos() - mTaskOwner->getActualPos()).lenSquared());
}

bool AIAttackShipTask::process(vec2& goal)
{
    Ship* const target = mTaskOwner->getTargetedShip();
    if(!target)
        return false;
    setGoalPosition(holdOrFollow(mTaskOwner, target->getActualPos(), hold_distance_squared), false);
    return AITask::process(goal);
}

} // namespace orvane

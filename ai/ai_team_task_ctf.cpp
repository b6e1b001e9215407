// The capture-the-flag tasks: steal the enemy flag, return the own one.
#include "ai/ai_team_tasks.h"

#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "ai/ai_sort.h"
#include "core/log.h"
#include "game/game.h"
#include "game/game_type.h"
#include "modes/flag_item.h"

namespace orvane
{

namespace
{

// The bot cloaks within this distance of the flag it goes for.
constexpr float cloak_range = 800.0f;
// A returning bot boosts while it is at least this far from its flag.
constexpr float return_boost_range = 100.0f;

} // namespace

// ---- The enemy flag -------------------------------------------------------------------------

AICTFFlagTask::AICTFFlagTask(FlagItem* flag) : AIFlagTeamTask(AIFlagTaskType, 90, flag) {}

bool AICTFFlagTask::isAssignable()
{
    if(mTaskOwner || !mFlag)
        return false;
    Ship* const carrier = mFlag->getMount();
    return !carrier || carrier->isAIShip();
}

bool AICTFFlagTask::findCandidate(array<AIShip*>& candidates)
{
    if(!mFlag)
        return false;
    gSortPosition() = mFlag->getHomePos();
    return AITeamPlayTask::findCandidate(candidates);
}

bool AICTFFlagTask::process(vec2& goal)
{
    FlagItem* const flag = flagToRun();
    if(!flag)
        return false;
    mTaskOwner->setFlagRunGear();
    GameType* const gameType = ownerGameType();
    if(!gameType)
        return false;
    FlagItem* const ownFlag = gameType->getTeamFlag(uint32_t(mTaskOwner->getTeam()));
    if(flag->getMount())
    {
        // Someone else has the flag: nothing left to steal.
        if(!gameType->shipHasFlag(mTaskOwner))
        {
            mTaskOwner->cantCompleteAssignment();
            return false;
        }
        // Home, along a designer's route only while the own flag is there to
        // score at. A team without a flag has no home to fly to.
        if(!ownFlag)
            return false;
        mTaskOwner->boost(true);
        if(!mTaskPath.working())
            setGoalPosition(ownFlag->getHomePos(), ownFlag->isAtHome());
    }
    else
    {
        const vec2 target = flag->getActualPos();
        mTaskOwner->stealth((mTaskOwner->getActualPos() - target).lenSquared() < cloak_range * cloak_range);
        if(!mTaskPath.working())
            setGoalPosition(target, true);
    }
    return AITask::process(goal);
}

// ---- The own flag ---------------------------------------------------------------------------

AICTFFlagReturnTask::AICTFFlagReturnTask(FlagItem* flag) : AIFlagTeamTask(AIFlagReturnTaskType, 100, flag) {}

bool AICTFFlagReturnTask::isAssignable()
{
    return !mTaskOwner && mFlag && !mFlag->isAtHome() && !mFlag->getMount();
}

bool AICTFFlagReturnTask::findCandidate(array<AIShip*>& candidates)
{
    if(!mFlag || candidates.is_empty())
        return false;
    const vec2 flagPos = mFlag->getActualPos();
    gSortPosition() = flagPos;
    const auto trace = [&] {
        if(aiDebugLog())
            for(uint32_t i = 0; i < candidates.size(); i++)
                ORVANE_LOG("orvane_ai", "candidate %d: dist: %f", int(i),
                           double((candidates[i]->getActualPos() - flagPos).len()));
    };
    trace();
    candidates.sort(cmpGameObjectDistSort<AIShip>);
    trace();
    return true;
}

bool AICTFFlagReturnTask::process(vec2& goal)
{
    FlagItem* const flag = flagToRun();
    if(!flag)
        return false;
    if(flag->isAtHome())
        return finish();
    const vec2 target = flag->getActualPos();
    mTaskOwner->boost((mTaskOwner->getActualPos() - target).lenSquared() >= return_boost_range * return_boost_range);
    if(!mTaskPath.working())
        setGoalPosition(target, false);
    return AITask::process(goal);
}

} // namespace orvane

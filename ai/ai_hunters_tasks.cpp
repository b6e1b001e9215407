// The hunters bot's own tasks: gathering loose flags and heading for the
// game's goal points (the nexus while it can take the bot's flags).
#include "ai/ai_ship_tasks.h"

#include "ai/ai_frame_data.h"
#include "ai/ai_ship.h"
#include "ai/ai_sort.h"
#include "modes/hunters_flag_item.h"

namespace orvane
{

// ---- Gather hunters flags --------------------------------------------------------------------

void AIGatherHunterFlagsTask::calculatePriority()
{
    AIFrameData* const frame = thinkingFrameData();
    const uint32_t loose = frame ? frame->mHunterFlags.size() : 0;
    if(loose == 0)
        mPriority = 0;
    else if(loose <= 5)
        mPriority = 35;
    else if(loose <= 20)
        mPriority = 50;
    else if(loose <= 50)
        mPriority = 80;
    else
        mPriority = 100;
}

bool AIGatherHunterFlagsTask::process(vec2& goal)
{
    AIFrameData* const frame = thinkingFrameData();
    if(!frame || frame->mHunterFlags.is_empty())
        return false;
    gSortPosition() = mTaskOwner->getActualPos();
    frame->mHunterFlags.sort(cmpGameObjectDistSort<HuntersFlagItem>);
    setGoalPosition(frame->mHunterFlags[0]->getActualPos(), false);
    return AITask::process(goal);
}

// ---- Offensive game point -------------------------------------------------------------------

void AIOffensiveGamePointTask::calculatePriority()
{
    AIFrameData* const frame = thinkingFrameData();
    mPriority = frame && !frame->mGoalPoints.is_empty() ? 200 : 0;
}

bool AIOffensiveGamePointTask::process(vec2& goal)
{
    AIFrameData* const frame = thinkingFrameData();
    if(!frame || frame->mGoalPoints.is_empty())
        return false;
    setGoalPosition(frame->mGoalPoints[0], false);
    return AITask::process(goal);
}

} // namespace orvane

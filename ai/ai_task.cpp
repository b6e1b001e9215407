/*
 * Holds the route stepping shared by every task and the candidate search shared by team tasks. A
 * task's route lives in mTaskPath: init clears it, setGoalPosition plans it from the owner's
 * actual position, and process steps it each think, so an owner must be set before either of the
 * last two runs. findCandidate orders the candidates and then walks them from the front.
 */
#include "ai/ai_task.h"

#include "ai/ai_candidate_order.h"
#include "ai/ai_ship.h"
#include "ai/ai_sort.h"
#include "core/core_assert.h"

#include <algorithm>

namespace orvane
{

AITask::AITask(uint32_t taskType, float priority) : mTaskType(taskType), mPriority(priority) {}

void AITask::init()
{
    mTaskPath.resetPathInfo();
    mInRepairRange = false;
}

void AITask::setGoalPosition(const vec2& goal, bool useHintPath)
{
    core_assert(mTaskOwner != nullptr && "a task plans from its owner");
    mGoalPosition = goal;
    mTaskPath.setPathGoal(goal, mTaskOwner->getActualPos(), false, useHintPath);
}

bool AITask::process(vec2& goal)
{
    core_assert(mTaskOwner != nullptr && "a task runs for its owner");
    // A stuck route is reset before stepping, so this step plans from the owner's current
    // position.
    if(mTaskPath.stuck())
        mTaskPath.resetPathInfo();
    return mTaskPath.step(mTaskOwner->getActualPos(), goal, mTaskOwner->getLastTeleportTime(), false);
}

// The candidates are ordered once; one passed over leaves the list, so the
// chosen bot ends first in it.
bool AITeamPlayTask::findCandidate(array<AIShip*>& candidates)
{
    if(mTaskType & AIFlagTaskBit)
        orderFlagTaskCandidates(candidates, gSortPosition());
    else
        std::stable_sort(candidates.begin(), candidates.end(), [](AIShip* a, AIShip* b) {
            return cmpGameObjectDistSort<AIShip>(&a, &b) < 0;
        });
    while(!candidates.is_empty())
    {
        AIShip* const first = candidates[0];
        if(first->assignedReturnFlagTask())
            return false;
        AITask* const held = first->assignedTeamTask();
        if(!held)
            return !refusesFreeCandidate(first);
        // Strictly greater: a candidate whose held task has equal priority (75 against 75) keeps
        // it and leaves the list.
        if(getPriority() > held->getPriority())
        {
            first->cantCompleteAssignment();
            return true;
        }
        candidates.erase(0u);
    }
    return false;
}

int cmpAITaskPrioritySort(const void* a, const void* b)
{
    AITask* const first = *static_cast<AITask* const*>(a);
    AITask* const second = *static_cast<AITask* const*>(b);
    // Both priorities are recomputed inside every comparison. A lower first priority returns 1, so
    // 90 sorts before 60.
    first->calculatePriority();
    second->calculatePriority();
    if(first->getPriority() < second->getPriority())
        return 1;
    if(first->getPriority() > second->getPriority())
        return -1;
    return 0;
}

} // namespace orvane

// Planning and following a bot's route, and patrols through fixed points.
#include "ai/ai_path.h"

#include "ai/ai_nav_graph.h"
#include "ai/ai_services.h"

#include <cfloat>

namespace orvane
{

namespace
{

// Goals that no real goal equals, so that the first plan always runs.
const vec2 unset_goal(FLT_MAX, FLT_MIN);
const vec2 unset_search_goal(FLT_MIN, FLT_MAX);

} // namespace

AIPath::AIPath()
{
    resetPathInfo();
}

void AIPath::resetPathInfo()
{
    mSteps.clear();
    // With no steps, a cursor of 1 lies outside them: getCurrentPathNode yields null and
    // isStepCompleted reports done without stopping, since only a cursor of -1 stops the route.
    mCurrentStep = 1;
    mGoalPos = unset_goal;
    mSearchGoal = unset_search_goal;
    mState = AIPathStopped;
    mStuckCount = 0;
    mPreciseFirstStep = false;
}

void AIPath::setPathGoal(const vec2& goal, const vec2& from, bool force, bool useHint)
{
    mPosition = from;
    // A goal counts as new only when its squared distance from the last one is above zero; at
    // construction the unset goal makes any real goal new.
    if(!force && !((goal - mGoalPos).lenSquared() > 0))
        return;
    resetPathInfo();
    mGoalPos = goal;
    mSearchGoal = goal;
    if(useHint)
        buildPathWithHint();
    else if(AINavGraph* const graph = aiServices().navGraph)
        graph->findPath(mPosition, mSearchGoal, mSteps);
    // The cursor starts at the bot's end: five steps put it at 4, and no route leaves it at -1,
    // stopped.
    mCurrentStep = int32_t(mSteps.size()) - 1;
    mState = mCurrentStep != -1 ? AIPathWorking : AIPathStopped;
}

AIPathStep* AIPath::getCurrentPathNode()
{
    if(mCurrentStep < 0 || uint32_t(mCurrentStep) >= mSteps.size())
        return nullptr;
    return &mSteps[uint32_t(mCurrentStep)];
}

bool AIPath::isStepCompleted(const vec2& position, uint32_t lastTeleportTime, bool precise)
{
    const AIPathStep* const current = getCurrentPathNode();
    if(!current)
    {
        if(mCurrentStep == -1)
            mState = AIPathStopped;
        return true;
    }
    // Distance plays no part here: the step is done once the ship's teleport time differs from the
    // one seen at the previous step call.
    if(current->mTeleporter)
        return lastTeleportTime != mLastTeleportTime;
    const float reach = precise || mPreciseFirstStep ? precise_reach_distance : reach_distance;
    return (position - current->mPos).lenSquared() < reach * reach;
}

void AIPath::advanceCursor()
{
    mCurrentStep += mReverse ? -1 : 1;
    const int32_t size = int32_t(mSteps.size());
    // Ping-pong turns at either end: with three steps the cursor runs 2, 1, 0, then -1 turns it to
    // 1, 2, and 3 turns it back to 1.
    if(mCustomMode & PingPongPath)
    {
        if(mCurrentStep == -1)
        {
            mReverse = false;
            mCurrentStep = 1;
        }
        if(mCurrentStep == size)
        {
            mReverse = true;
            mCurrentStep = size - 2;
        }
    }
    // Loop wraps from -1 to the last index; with no mode, a cursor of -1 means the route is used
    // up.
    if((mCustomMode & LoopPath) && mCurrentStep == -1)
        mCurrentStep = size - 1;
}

bool AIPath::step(const vec2& position, vec2& goal, uint32_t lastTeleportTime, bool precise)
{
    if(mSteps.is_empty())
    {
        mState = AIPathStuck;
        return false;
    }
    if(mCurrentStep < 0)
    {
        mState = AIPathStopped;
        return false;
    }
    mLastPosition = mPosition;
    mPosition = position;
    if(isStepCompleted(position, lastTeleportTime, precise))
    {
        advanceCursor();
        mPreciseFirstStep = false;
    }
    // This counts whether or not a step was just completed; the count goes back to zero only with
    // a new plan.
    if((mPosition - mLastPosition).lenSquared() < stuck_move * stuck_move)
        mStuckCount++;
    if(const AIPathStep* const current = getCurrentPathNode())
    {
        goal = current->mPos;
        if(mStuckCount > stuck_limit)
        {
            // The step goes with the reset; plan to a copy of its position.
            const vec2 waypoint = current->mPos;
            setPathGoal(waypoint, position, true, false);
            mStuckCount = 0;
            mPreciseFirstStep = true;
        }
    }
    mLastTeleportTime = lastTeleportTime;
    return true;
}

void AIPath::setCustomPath(const array<vec2>& points, uint8_t mode)
{
    resetPathInfo();
    // Pushing each point to the front reverses them: A, B, C become C, B, A, so the cursor at
    // index 2 starts at A.
    for(const vec2& point : points)
        mSteps.push_front(AIPathStep(point, false));
    mCurrentStep = int32_t(mSteps.size()) - 1;
    mCustomMode = mode;
    mState = AIPathWorking;
}

int32_t AIPath::findClosestRandomNode(const AIPath& other) const
{
    int32_t closest = -1;
    float closest_distance = 0;
    for(uint32_t i = 0; i < other.mSteps.size(); i++)
    {
        const float distance = (other.mSteps[i].mPos - mPosition).lenSquared();
        if(closest < 0 || distance < closest_distance)
        {
            closest = int32_t(i);
            closest_distance = distance;
        }
    }
    return closest;
}

} // namespace orvane

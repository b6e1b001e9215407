#pragma once
// AIPath: the route a bot follows, waypoint by waypoint. Planning asks the
// navigation graph (aiServices().navGraph) for a route to a goal, directly
// or through one of the level's designer hint paths; following hands the bot
// its current waypoint each think, notices when it is reached, and re-plans
// when the bot has hardly moved for too long. A route can also be a fixed
// patrol through given points, walked back and forth or round in a loop.
//
// The steps run from the goal end (index 0) to the bot's end (size - 1); the
// cursor walks from size - 1 towards 0. A teleporter step is reached only by
// being teleported, never by flying to its position.
//
// Lifetime: a member of its owner (a bot ship or one of its tasks), copied by
// value; the level's hint paths live in the graph. Main thread only.

#include "core/array.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

// One waypoint.
struct AIPathStep
{
    AIPathStep() = default;
    AIPathStep(const vec2& position, bool teleporter) : mTeleporter(teleporter), mPos(position) {}

    // The step is a teleporter pad, reached by being teleported from it.
    bool mTeleporter = false;
    // World units.
    vec2 mPos;
};

enum AIPathState : uint32_t
{
    AIPathWorking = 0,
    AIPathStopped = 1,
    // Followed without any step: the last plan found no route.
    AIPathStuck = 2,
};

class AIPath
{
public:
    enum CustomMode : uint8_t
    {
        NoCustomPath = 0,
        // Back and forth: P1, P2, P3, P2, P1, P2, ...
        PingPongPath = 1,
        // Round: P1, P2, P3, P1, P2, ...
        LoopPath = 2,
    };

    // A step is reached within this distance, or precise_reach_distance when
    // the caller asks for precision.
    static constexpr float reach_distance = 45.0f;
    static constexpr float precise_reach_distance = 10.0f;
    // A step that moves the bot less than this counts towards being stuck...
    static constexpr float stuck_move = 2.0f;
    // ... and more than this many such steps re-plan the route.
    static constexpr int32_t stuck_limit = 64;

    AIPath();

    // Plans a route from from to goal, unless the goal is the one of the last
    // plan and force is not set; with useHint the route goes through one of
    // the level's hint paths drawn at random.
    void setPathGoal(const vec2& goal, const vec2& from, bool force, bool useHint);
    // One update of the route for a bot at position whose last teleport
    // happened at lastTeleportTime (game ms): advances past a reached step
    // and writes the current waypoint into goal. More than stuck_limit steps
    // that hardly move the bot re-plan to the current waypoint, whose route's
    // first step must then be reached precisely. False when there is nothing
    // to follow (the route is then stuck or stopped).
    bool step(const vec2& position, vec2& goal, uint32_t lastTeleportTime, bool precise);
    bool isStepCompleted(const vec2& position, uint32_t lastTeleportTime, bool precise);
    // The step at the cursor; null when the cursor is outside the steps.
    AIPathStep* getCurrentPathNode();
    // No steps, cursor 1, the goals unset, stopped, not stuck. The walking
    // direction and the custom mode stay as they are.
    void resetPathInfo();

    bool working() const { return mState == AIPathWorking; }
    bool stopped() const { return mState == AIPathStopped; }
    bool stuck() const { return mState == AIPathStuck; }

    // A patrol through points in their order, in a CustomMode; the bot
    // starts at the first point.
    void setCustomPath(const array<vec2>& points, uint8_t mode);
    // The index of other's step nearest to this route's last position (the
    // first of equal distances); -1 when other has no steps.
    int32_t findClosestRandomNode(const AIPath& other) const;
    // Plans from mPosition to mSearchGoal through a hint path of the graph.
    void buildPathWithHint();

    // ---- State -------------------------------------------------------------------
    array<AIPathStep>& getSteps() { return mSteps; }
    const array<AIPathStep>& getSteps() const { return mSteps; }
    int32_t getCurrentStep() const { return mCurrentStep; }
    AIPathState getState() const { return mState; }
    const vec2& getGoalPos() const { return mGoalPos; }
    const vec2& getPosition() const { return mPosition; }
    int32_t getStuckCount() const { return mStuckCount; }

private:
    // Moves the cursor past a reached step, turning or wrapping round in the
    // custom modes.
    void advanceCursor();
    // The route of the hint path's splice: T's steps but the node nearest
    // the exit, goal last, in front of the route.
    void spliceExitRoute(const array<AIPathStep>& exitRoute);

    // The bot's position at the last plan or step.
    vec2 mPosition;
    // Cursor into mSteps; -1 once the route is used up.
    int32_t mCurrentStep = 1;
    array<AIPathStep> mSteps;
    // The goal of the last plan, and the one handed to the search.
    vec2 mGoalPos;
    vec2 mSearchGoal;
    // The ship's last teleport time seen at the last step.
    uint32_t mLastTeleportTime = 0;
    AIPathState mState = AIPathStopped;
    // Steps since the last plan that moved the bot less than stuck_move.
    int32_t mStuckCount = 0;
    // Set by the re-plan of a stuck bot until its first step is reached:
    // that step (the node nearest the bot) counts only when reached
    // precisely. The route's next leg is known clear from the node, not from
    // where the bot stands: pressed against a wall's end, within the usual
    // reach of the node, it would head for the next leg into the wall again.
    bool mPreciseFirstStep = false;
    vec2 mLastPosition;
    // The cursor walks towards index 0.
    bool mReverse = true;
    uint8_t mCustomMode = NoCustomPath;
};

} // namespace orvane

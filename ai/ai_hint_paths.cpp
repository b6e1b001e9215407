// The level designer's hint paths: collected from the level's GraphPath
// items at level start, drawn at random, and planned through.
#include "ai/ai_nav_graph.h"
#include "ai/ai_path.h"
#include "ai/ai_services.h"
#include "ai/graph_path.h"
#include "core/core_assert.h"
#include "core/random_generator.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/grid_database.h"

namespace orvane
{

// A path without points would give no entry or exit to plan through, so it
// is left out.
void AINavGraph::collectHintPaths(Game* game)
{
    mHintPaths.clear();
    if(!game)
        return;
    array<GameObject*> found;
    game->getGridDatabase()->findObjects(GraphPathType, found, game->computeWorldObjectExtents());
    for(GameObject* object : found)
    {
        const GraphPath* const path = dynamic_cast<GraphPath*>(object);
        if(!path || path->getPoints().is_empty())
            continue;
        AIPath& hint = mHintPaths.push_back(AIPath());
        for(const vec2& point : path->getPoints())
            hint.getSteps().push_back(AIPathStep(point, false));
    }
}

bool AINavGraph::getRandomPath(AIPath& out)
{
    if(mHintPaths.is_empty())
        return false;
    random_generator* const random = gameServices().random;
    core_assert(random != nullptr && "the application's generator is not in gameServices()");
    out = mHintPaths[random->random_in_range(0, mHintPaths.size() - 1)];
    return true;
}

// The route runs from the bot to the hint path's entry A, along the hint
// path to its exit B and on to the goal; A is the hint step nearest the bot
// and B the path's last step, swapped (and the path walked backwards) when
// the goal lies nearer A. A drawn path without steps, or no path at all,
// plans straight to the goal.
void AIPath::buildPathWithHint()
{
    AINavGraph* const graph = aiServices().navGraph;
    if(!graph)
        return;
    AIPath hint;
    if(!graph->getRandomPath(hint) || hint.mSteps.is_empty())
    {
        graph->findPath(mPosition, mSearchGoal, mSteps);
        return;
    }
    const array<AIPathStep>& points = hint.mSteps;
    const uint32_t last = points.size() - 1;
    const uint32_t nearest = uint32_t(findClosestRandomNode(hint));
    vec2 entry = points[nearest].mPos;
    vec2 exit = points[last].mPos;
    const bool backwards = (mSearchGoal - exit).lenSquared() > (mSearchGoal - entry).lenSquared();
    if(backwards)
    {
        entry = points[last].mPos;
        exit = points[nearest].mPos;
    }
    graph->findPath(mPosition, entry, mSteps);
    array<AIPathStep> exitRoute;
    graph->findPath(exit, mSearchGoal, exitRoute);

    // The hint's steps go in front (the goal end) one by one.
    if(backwards)
    {
        for(uint32_t i = last; i-- > nearest;)
            mSteps.push_front(points[i]);
    }
    else
    {
        for(uint32_t i = nearest; i < last; i++)
            mSteps.push_front(points[i]);
    }
    spliceExitRoute(exitRoute);
}

// The exit route's steps but its last (the node nearest the exit) go in
// front from its second-to-last down to its goal step. A route of the goal
// step alone (the exit and the goal nearest one node, in straight flight)
// has no such node and keeps its goal step.
void AIPath::spliceExitRoute(const array<AIPathStep>& exitRoute)
{
    const uint32_t kept = exitRoute.size() >= 2 ? exitRoute.size() - 1 : exitRoute.size();
    for(uint32_t i = kept; i-- > 0;)
        mSteps.push_front(exitRoute[i]);
}

} // namespace orvane

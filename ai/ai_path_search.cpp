// Route search over the navigation graph: best first on hops plus the squared
// distance to the goal node, then the route built back from the goal with
// every node a straight flight can skip left out.
//
// The entry of the smallest estimate is expanded next, the first made among
// equal ones (SearchOpenList); an open node that is reached more cheaply
// keeps its entry, and a closed one is reopened with a new entry. Entries
// come from an allocator of the search's own and go all at once when it
// ends.
#include "ai/ai_nav_graph.h"

#include "ai/ai_services.h"
#include "core/context.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "core/small_block_allocator.h"

#include <new>

namespace orvane
{

float AINavGraph::distEstimate(const vec2& a, const vec2& b) const
{
    return ((a - b) * mCostScale).lenSquared();
}

float AINavGraph::traverseCost(const AIPathNode* node, const AIPathNode* goal) const
{
    return node->isTeleporterNode() ? 1.0f : distEstimate(node->mPos, goal->mPos);
}

bool AINavGraph::findPath(const vec2& from, const vec2& to, array<AIPathStep>& steps)
{
    mOpenList.clear();
    mLastExpansions = 0;
    mSearchCount++;
    // The id of a node no search has touched is never a search's id.
    if(++mQueryCount == AIPathNode::no_query)
        mQueryCount = 0;
    const uint32_t query = mQueryCount;
    context* const engine = context::get_current();
    core_assert(engine != nullptr && "route search needs the engine context current on this thread");
    small_block_allocator<> entries(engine->get_page_allocator(), nullptr);

    AIPathNode* const start = getClosestNode(from);
    AIPathNode* const goal = getClosestNode(to);
    if(!start || !goal)
    {
        if(aiDebugLog() && !start)
            ORVANE_LOG("orvane_ai", "Pathfinder can't find a start node close to (%f %f)", double(from.x),
                       double(from.y));
        if(aiDebugLog() && !goal)
            ORVANE_LOG("orvane_ai", "Pathfinder can't find an end node close to (%f %f)", double(to.x),
                       double(to.y));
        return false;
    }
    if(start == goal)
        return routeWithinOneNode(from, to, goal, steps);

    SearchNode* const first = newEntry(entries, start, distEstimate(from, to));
    if(!first)
        return false;
    start->markInCurQuery(query);
    start->setOpenList();
    start->mCost = 0;
    start->mParent = nullptr;
    mOpenList.push(first);

    while(!mOpenList.isEmpty() && mLastExpansions < max_expansions)
    {
        mLastExpansions++;
        SearchNode* const entry = mOpenList.popBest();
        AIPathNode* const node = entry->aipn;
        if(node == goal)
        {
            buildRoute(to, goal, steps);
            return true;
        }
        if(!expand(entry, goal, query, entries))
            break;
        node->setClosedList();
    }
    if(aiDebugLog())
        ORVANE_LOG("orvane_ai", "FAILED on path find in %u iterations", mLastExpansions);
    return false;
}

// The steps run goal first, so a ship flies steps[i + 1] before steps[i]; a
// teleporter step hops to the next one.
bool AINavGraph::findRouteLength(const vec2& from, const vec2& to, float& length)
{
    mRouteSteps.resize(0);
    if(!findPath(from, to, mRouteSteps))
        return false;
    length = (mRouteSteps.last().mPos - from).len();
    for(uint32_t i = 0; i + 1 < mRouteSteps.size(); i++)
        if(!mRouteSteps[i + 1].mTeleporter)
            length += (mRouteSteps[i].mPos - mRouteSteps[i + 1].mPos).len();
    return true;
}

// Start and goal nearest the same node: the search would have nowhere to go,
// yet the goal lies within a node's reach. Straight there when a ship flies
// it, else by way of the node.
bool AINavGraph::routeWithinOneNode(const vec2& from, const vec2& to, AIPathNode* node,
                                    array<AIPathStep>& steps)
{
    steps.push_back(AIPathStep(to, false));
    if(!isTraversableByShip(from, to, traverse_mask))
        steps.push_back(AIPathStep(node->mPos, node->isTeleporterNode()));
    return true;
}

SearchNode* AINavGraph::newEntry(small_block_allocator_base& entries, AIPathNode* node, float estimate)
{
    void* const block = entries.allocate(sizeof(SearchNode));
    if(!block)
        return nullptr;
    return new(block) SearchNode{node, estimate, 0};
}

// Every link costs one hop. False when no entry could be made.
bool AINavGraph::expand(SearchNode* entry, AIPathNode* goal, uint32_t query, small_block_allocator_base& entries)
{
    const float cost = entry->aipn->mCost + 1;
    for(AIPathNode* next : entry->aipn->getLinks())
    {
        const bool seen = next->isInQuery(query);
        if(seen && cost >= next->mCost)
            continue;
        const float estimate = cost + traverseCost(next, goal);
        if(SearchNode* const open = seen && !next->isClosedList() ? mOpenList.find(next) : nullptr)
        {
            open->mEstimate = estimate;
            mOpenList.lowered(open);
        }
        else
        {
            SearchNode* const reached = newEntry(entries, next, estimate);
            if(!reached)
                return false;
            mOpenList.push(reached);
        }
        if(!seen)
            next->markInCurQuery(query);
        next->setOpenList();
        next->mParent = entry;
        next->mCost = cost;
    }
    return true;
}

void AINavGraph::buildRoute(const vec2& to, AIPathNode* goal, array<AIPathStep>& steps)
{
    steps.push_back(AIPathStep(to, false));
    for(AIPathNode* node = goal; node; node = node->mParent ? node->mParent->aipn : nullptr)
        addRouteStep(steps, AIPathStep(node->mPos, node->isTeleporterNode()));
}

// A step replaces the last one when a ship flies straight to it from the
// step before the last.
void AINavGraph::addRouteStep(array<AIPathStep>& steps, const AIPathStep& step)
{
    if(steps.size() >= 2 && isTraversableByShip(steps[steps.size() - 2].mPos, step.mPos, traverse_mask))
        steps.last() = step;
    else
        steps.push_back(step);
}

} // namespace orvane

/*
 * Keeps a node's links unique by a linear scan unless skipped, and enters a node into a new route
 * search by restamping its query id and dropping its per-search flags.
 */
#include "ai/ai_path_node.h"

#include "core/core_assert.h"

namespace orvane
{

void AIPathNode::addLink(AIPathNode* node, bool skipCheck)
{
    core_assert(node != nullptr && "a link needs a node");
    if(!skipCheck && hasLink(node))
        return;
    mLinks.push_back(node);
}

bool AIPathNode::hasLink(const AIPathNode* node) const
{
    for(const AIPathNode* link : mLinks)
        if(link == node)
            return true;
    return false;
}

void AIPathNode::markInCurQuery(uint32_t query)
{
    mQueryId = query;
    mFlags &= NodeLinked | NodeTeleporter;
}

} // namespace orvane

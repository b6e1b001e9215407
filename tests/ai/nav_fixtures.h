#pragma once
// Fixture levels of the bots' tests, and the nodes a graph's links reach.
// Levels are in world units (GridSize 1); the flood starts at the low corner
// of the level's extents and steps 48 units.

#include "ai/ai_path_node.h"

#include <deque>
#include <set>
#include <string>

namespace nav_test
{

// An open square from -779 to 779 (two markers that nothing collides with
// hold it open), a spawn at the origin: nodes at -779 + 48 k, 33 by 33.
const std::string open_box = "GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n"
                             "AttackPoint -768 -768\nAttackPoint 768 768\n";

// The flood starts where the void's 1-unit quads end, at -1. A corridor 100
// high whose row y = 47 keeps five nodes, x = 47 to 239 (the outer points lie
// within 25 of the void's line).
const std::string straight_corridor = "GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 24 48\n"
                                      "Void 0 0 288 0 288 100 0 100 0 0\n";

// Every node the links lead to from start, start included.
inline std::set<orvane::AIPathNode*> reachableFrom(orvane::AIPathNode* start)
{
    std::set<orvane::AIPathNode*> seen = {start};
    std::deque<orvane::AIPathNode*> queue = {start};
    while(!queue.empty())
    {
        orvane::AIPathNode* const node = queue.front();
        queue.pop_front();
        for(orvane::AIPathNode* next : node->getLinks())
            if(seen.insert(next).second)
                queue.push_back(next);
    }
    return seen;
}

} // namespace nav_test

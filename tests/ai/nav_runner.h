#pragma once
// The bots' tests on real levels: the match runner (a server game reading
// level files through the level reader, a scripted generator in the
// application's place, the bots' classes in the class table and the runner's
// navigation graph in the bots' door) with the "orvane_ai" lines kept.
//
//   build("GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 0 0\n...");
//   AIPathNode* node = graph.getClosestNode(vec2(10, 10));

#include "ai/ai_nav_graph.h"
#include "ai/ai_services.h"
#include "game/grid_database.h"
#include "tests/modes/match_runner.h"
#include "tests/support/log_lines.h"

#include <string>
#include <vector>

namespace nav_test
{

using namespace orvane;

class NavRunner : public match_test::MatchRunner
{
public:
    NavRunner() : aiLog("orvane_ai") { ORVANE_LOG_ENABLE("orvane_ai"); }

    // Hosts the level and builds its graph and hint paths.
    void build(const std::string& level)
    {
        writeLevel("nav.txt", level);
        host("nav.txt");
        rebuild();
    }
    void rebuild()
    {
        graph.generateNavGraph();
        graph.collectHintPaths(server);
    }

    // The node exactly at pos, or null.
    AIPathNode* nodeAt(const vec2& pos) const
    {
        for(AIPathNode* node : graph.getNodes())
            if(node->mPos == pos)
                return node;
        return nullptr;
    }

    // The game's objects of the mask with a collision polygon, as polygons.
    std::vector<std::vector<vec2>> polygons(uint32_t mask) const
    {
        std::vector<std::vector<vec2>> result;
        for(GameObject* object : server->getGameObjectList())
        {
            array<vec2> polygon;
            if((object->getObjectTypeMask() & mask) && object->getCollisionPoly(polygon))
                result.emplace_back(polygon.begin(), polygon.end());
        }
        return result;
    }

    // The positions of a route, goal first.
    static std::vector<vec2> positions(const array<AIPathStep>& steps)
    {
        std::vector<vec2> result;
        for(const AIPathStep& step : steps)
            result.push_back(step.mPos);
        return result;
    }

    test_support::channel_messages aiLog;
};

} // namespace nav_test

// Readable failures for positions.
namespace orvane
{
inline void PrintTo(const vec2& point, std::ostream* out)
{
    *out << "(" << point.x << ", " << point.y << ")";
}
} // namespace orvane

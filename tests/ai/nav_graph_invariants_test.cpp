// The navigation graph's promises on generated levels (mazes and open arenas
// with rocks, closed rooms, teleporter pairs, one-way speed pads, a turret, a
// projector and hint paths): every kept node is linked and links somewhere,
// sits in its bucket and keeps clear of solid shapes, and every link is a
// straight flight, a pad crossing along the pad, or a teleporter's.
#include "game/collision_geometry.h"
#include "sim_objects/speed_zone.h"
#include "sim_objects/teleporter.h"
#include "tests/ai/generated_levels.h"
#include "tests/ai/nav_runner.h"

#include <gtest/gtest.h>

namespace
{

using namespace nav_test;

using GeneratedLevels = NavRunner;

class LinkRules
{
public:
    LinkRules(NavRunner& runner) : mGraph(runner.graph)
    {
        for(GameObject* object : runner.server->getGameObjectList())
        {
            if(Teleporter* const teleporter = dynamic_cast<Teleporter*>(object))
                mTeleporters.push_back(teleporter);
            if(SpeedZone* const zone = dynamic_cast<SpeedZone*>(object))
                mZones.push_back(zone);
        }
    }

    bool allowed(AIPathNode* from, AIPathNode* to)
    {
        return mGraph.isTraversableByShip(from->mPos, to->mPos, AINavGraph::traverse_mask) ||
               alongPad(from, to) || teleport(from, to) || intoTeleporter(from, to);
    }

private:
    // Leaving a pad node ahead along a pad near it, or entering one along it.
    bool alongPad(AIPathNode* from, AIPathNode* to)
    {
        if(!mGraph.canSeeNode(from->mPos, to->mPos))
            return false;
        vec2 along = to->mPos - from->mPos;
        along.normalize();
        for(SpeedZone* zone : mZones)
        {
            const bool leaving = from->isSpeedZoneNode() && near(zone, from);
            const bool entering = to->isSpeedZoneNode() && near(zone, to);
            if((leaving || entering) && along.dot(zone->getDirection()) > 0.9f)
                return true;
        }
        return false;
    }
    static bool near(SpeedZone* zone, AIPathNode* node)
    {
        Rect box(node->mPos - vec2(40, 40), node->mPos + vec2(40, 40));
        return zone->getExtent().intersects(box);
    }
    // From a pad node to a node within 400 of the pad's destination.
    bool teleport(AIPathNode* from, AIPathNode* to)
    {
        if(!from->isTeleporterNode())
            return false;
        for(Teleporter* teleporter : mTeleporters)
            if(teleporter->getPos() == from->mPos && (to->mPos - teleporter->getDest()).lenSquared() <= 400 * 400)
                return true;
        return false;
    }
    // To a teleporter's pad node that from reaches leaving the pad out.
    bool intoTeleporter(AIPathNode* from, AIPathNode* to)
    {
        return to->isTeleporterNode() &&
               mGraph.isTraversableByShip(from->mPos, to->mPos, AINavGraph::teleporter_reach_mask);
    }

    AINavGraph& mGraph;
    std::vector<Teleporter*> mTeleporters;
    std::vector<SpeedZone*> mZones;
};

TEST_F(GeneratedLevels, KeepEveryPromiseOfTheGraph)
{
    std::string list;
    std::vector<LevelPlan> plans;
    for(uint32_t seed = 11; seed <= 13; seed++)
    {
        LevelPlan maze;
        maze.seed = seed;
        plans.push_back(maze);
        LevelPlan arena;
        arena.seed = seed;
        arena.maze = false;
        arena.closedRoom = seed % 2 != 0;
        arena.columns = 4;
        arena.rows = 3;
        arena.rocks = 4;
        arena.speedPads = 3;
        plans.push_back(arena);
    }
    for(size_t i = 0; i < plans.size(); i++)
    {
        writeLevel("generated" + std::to_string(i) + ".txt", generatedLevel(plans[i]));
        list += "generated" + std::to_string(i) + ".txt ";
    }
    host(list.c_str());
    for(size_t level = 0; level < plans.size(); level++)
    {
        SCOPED_TRACE(testing::Message() << "level " << level);
        server->cycleLevel(int32_t(level));
        aiLog.lines.clear();
        rebuild();
        ASSERT_GT(graph.getNodeCount(), 300u);
        EXPECT_FALSE(aiLog.count_starting_with("Navigation node pool"));
        EXPECT_GE(graph.getHintPaths().size(), 1u);

        const auto solid = polygons(AINavGraph::traverse_mask);
        LinkRules rules(*this);
        uint32_t pads = 0, speedPads = 0;
        for(AIPathNode* node : graph.getNodes())
        {
            const vec2 p = node->mPos;
            SCOPED_TRACE(testing::Message() << "node " << p.x << " " << p.y);
            EXPECT_TRUE(node->isLinked());
            EXPECT_GT(node->getLinkCount(), 0u);
            array<AIPathNode*> here;
            graph.findNodes(here, Rect(p, p));
            EXPECT_NE(std::find(here.begin(), here.end(), node), here.end()) << "not in its bucket";
            pads += node->isTeleporterNode();
            speedPads += node->isSpeedZoneNode();
            if(!node->isTeleporterNode() && !node->isSpeedZoneNode())
                for(const std::vector<vec2>& polygon : solid)
                {
                    vec2 nearest;
                    EXPECT_FALSE(PolygonCircleIntersect(polygon.data(), uint32_t(polygon.size()), p, 625, nearest));
                }
            for(AIPathNode* next : node->getLinks())
                EXPECT_TRUE(rules.allowed(node, next)) << "link to " << next->mPos.x << " " << next->mPos.y;
        }
        EXPECT_EQ(pads, plans[level].teleporterPairs);
        EXPECT_GE(speedPads, 1u);
    }
}

} // namespace

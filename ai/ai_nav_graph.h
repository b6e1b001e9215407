#pragma once
// AINavGraph: the bots' map of a level. Points 48 units apart are flooded
// over the level's extents wherever a ship fits; from the spawn points (for
// a spawn stuck on a wall, the node nearest it) and the teleporters' ends,
// links spread to every node a ship can fly to straight from a node within
// 150 units, across speed pads only along their direction and into a
// teleporter only to its pad; nodes that nothing reaches are dropped. Route
// search runs over the links (ai_path_search.cpp).
//
// Nodes are found by position through 16 x 16 buckets of chains, one per
// 256-unit cell folded by the low four bits of its index: cell
// (trunc(x / 256), trunc(y / 256)), bucket (cx & 15, cy & 15); a new node
// goes to the head of its chain.
//
// Queries ask the current server game's grid (gameServices().serverGame);
// random choices draw from the application's generator
// (gameServices().random) and timings read the journaled clock, so a journal
// replays them. Trace lines go to the log channel "orvane_ai".
//
// Lifetime: one per application; built at each level start with bots on and
// kept until the next build (nodes and pool) or destroy(). The hint paths are
// refilled at each level start. Main thread only.

#include "ai/ai_path.h"
#include "ai/ai_path_node.h"
#include "ai/ai_search_open_list.h"
#include "core/array.h"
#include "core/rect.h"
#include "core/vector_math.h"
#include "game/object_type_mask.h"

#include <cstdint>

namespace orvane
{

class Game;
class GameObject;
class GridDatabase;
class small_block_allocator_base;

class AINavGraph
{
public:
    // What a ship's path may not cross: walls, engineered objects, teleporter
    // pads and speed pads. The reach test towards a teleporter leaves the
    // teleporter out.
    static constexpr uint32_t traverse_mask = BotNavigationType | EngineeredType | BarrierType;
    static constexpr uint32_t teleporter_reach_mask = SpeedZoneType | EngineeredType | BarrierType;
    static constexpr float ship_radius = 24.0f;
    // A grid point this near a wall, turret, projector or pad gets no node.
    static constexpr float node_clearance = 25.0f;
    // Half sides of the boxes in which pads and teleporters are looked for.
    static constexpr float pad_search_range = 40.0f;
    static constexpr float own_teleporter_range = 15.0f;
    static constexpr float teleporter_search_range = 700.0f;
    // A route search expands at most this many nodes.
    static constexpr uint32_t max_expansions = 5001;
    // The most flood points a level may have. A level whose extents hold
    // more (a stray object far out) gets no graph: its flood would take
    // minutes and its pool gigabytes.
    static constexpr uint32_t max_flood_nodes = 1u << 17;

    AINavGraph() = default;
    ~AINavGraph();
    AINavGraph(const AINavGraph&) = delete;
    AINavGraph& operator=(const AINavGraph&) = delete;

    // ---- Building (ai_nav_graph_build.cpp) --------------------------------------------
    // Rebuilds the graph for the current server game.
    void generateNavGraph();
    // The flood points of the current server game's extents (the flood's own
    // loop); above max_flood_nodes, max_flood_nodes + 1.
    uint32_t estimateNodeCount();
    // The building's first step (ai_nav_graph_flood.cpp): drops a node, from
    // the pool, at every point mFloodSpacing apart from the low corner of
    // extents (x outer, y inner) that badSpotForAIPathNode accepts; nothing
    // when the extents hold more than max_flood_nodes points.
    void flood(const Rect& extents);

    // ---- Nodes and queries (ai_nav_graph.cpp) ----------------------------------------
    // A pool of n nodes, none used, the buckets empty.
    void init(uint32_t n);
    // Frees the pool and every node.
    void destroy();
    // Takes the next pool node at pos with the given kind. Returns true when
    // nothing was dropped: a bad spot (checkSpot), or no pool node left
    // (logged).
    bool dropNode(const vec2& pos, bool checkSpot, bool teleporter, bool speedZone);
    // Whether a wall, engineered object, teleporter or speed pad polygon
    // comes within node_clearance of pos.
    bool badSpotForAIPathNode(const vec2& pos);
    // Whether a ship flies straight from a to b: neither the centre line nor
    // the two lines ship_radius to its sides hits an object of mask.
    bool isTraversableByShip(const vec2& a, const vec2& b, uint32_t mask);
    // No wall on the segment.
    bool canSeeNode(const vec2& a, const vec2& b);
    // Appends the nodes within the link box of pos that a ship reaches
    // straight from pos.
    void findVisibleNodes(const vec2& pos, array<AIPathNode*>& out);
    // Appends the nodes lying in r (edges included), cell by cell (x-major)
    // and down each bucket chain. A rectangle of more than 16 cells on an
    // axis visits some buckets more than once and lists their nodes again.
    void findNodes(array<AIPathNode*>& out, const Rect& r);
    // The nearest node within mClosestNodeRange on both axes; the later one
    // in findNodes order on a tie; null when there is none.
    AIPathNode* getClosestNode(const vec2& pos);
    // A node drawn uniformly from findNodes(r), or from every node; null when
    // there is none.
    AIPathNode* getRandomNode(const Rect& r);
    AIPathNode* getRandomNode();
    uint32_t getNodeCount() const { return mNodes.size(); }
    const array<AIPathNode*>& getNodes() const { return mNodes; }
    uint32_t getPoolSize() const { return mPoolSize; }
    // Called on every server tick; the graph has nothing to do then.
    void tick(float milliseconds) {}

    // ---- Route search (ai_path_search.cpp) --------------------------------------------
    // Appends a route from from to to: goal first, then graph nodes back to
    // the node nearest from, with every node a straight flight can skip left
    // out. False when there is none.
    bool findPath(const vec2& from, const vec2& to, array<AIPathStep>& steps);
    // The length in world units of flying the route findPath finds from from
    // to to (a teleporter's hop costs nothing); false when there is none.
    bool findRouteLength(const vec2& from, const vec2& to, float& length);
    // The squared distance in units of 128.
    float distEstimate(const vec2& a, const vec2& b) const;
    // The search's heuristic: 1 for a teleporter node, else distEstimate.
    float traverseCost(const AIPathNode* node, const AIPathNode* goal) const;
    // Nodes the last search expanded.
    uint32_t getLastExpansions() const { return mLastExpansions; }
    // Route searches made since the graph was made, for the bots' measures.
    uint64_t getSearchCount() const { return mSearchCount; }

    // ---- Hint paths (ai_hint_paths.cpp) -------------------------------------------------
    // Replaces the hint paths with one per designer path (GraphPath) of the
    // game that has points, in the grid's order.
    void collectHintPaths(Game* game);
    // Copies a hint path drawn uniformly into out; false when there is none.
    bool getRandomPath(AIPath& out);
    array<AIPath>& getHintPaths() { return mHintPaths; }

    float mCostScale = 1.0f / 128.0f;
    float mFloodSpacing = 48.0f;
    float mClosestNodeRange = 400.0f;
    float mLinkRadius = 150.0f;

private:
    static constexpr uint32_t bucket_span = 16;

    AIPathNode*& bucketOf(const vec2& pos);
    void removeFromBuckets(AIPathNode* node);
    static Rect boxAround(const vec2& pos, float halfSide);
    // Appends the grid's objects of mask overlapping box; nothing without a
    // server game.
    void findObjects(uint32_t mask, array<GameObject*>& out, const Rect& box);

    // Building steps.
    uint32_t countPadNodes(Game* game);
    // Marks blocked[column * rows + row] for every flood point (xs[column],
    // ys[row]) that a shape of traverse_mask blocks.
    void markBlockedPoints(const array<float>& xs, const array<float>& ys, array<uint8_t>& blocked);
    // The spot test against one shape with its collision polygon: the
    // object's extent meets the clearance box around pos and the polygon
    // comes within node_clearance of it.
    static bool blocksSpot(GameObject* object, const array<vec2>& polygon, const vec2& pos);
    void dropSeeds(Game* game, array<vec2>& seeds);
    // The spawn, or the flooded node nearest it when the spawn is a bad spot
    // that reaches no node.
    vec2 freeSeed(const vec2& spawn);
    void linkFromSeeds(const array<vec2>& seeds);
    void buildNodeLinks();
    void doLinkScan(AIPathNode* node);
    void linkAlongPad(AIPathNode* from, AIPathNode* to, bool leaving);
    void linkToTeleporters(AIPathNode* node);
    void link(AIPathNode* from, AIPathNode* to);
    void removeUnlinkedNodes();

    // Search steps.
    SearchNode* newEntry(small_block_allocator_base& entries, AIPathNode* node, float estimate);
    bool expand(SearchNode* entry, AIPathNode* goal, uint32_t query, small_block_allocator_base& entries);
    void buildRoute(const vec2& to, AIPathNode* goal, array<AIPathStep>& steps);
    void addRouteStep(array<AIPathStep>& steps, const AIPathStep& step);
    bool routeWithinOneNode(const vec2& from, const vec2& to, AIPathNode* node, array<AIPathStep>& steps);

    AIPathNode* mBuckets[bucket_span][bucket_span] = {};
    AIPathNode* mNodePool = nullptr;
    uint32_t mPoolSize = 0;
    uint32_t mNodeCount = 0;
    uint32_t mQueryCount = 0;
    uint32_t mLinkedCount = 0;
    uint32_t mLastExpansions = 0;
    uint64_t mSearchCount = 0;
    array<AIPathNode*> mNodes;
    array<AIPath> mHintPaths;

    // Scratch lists, kept between calls so that building allocates little.
    array<GameObject*> mSpotObjects;
    array<vec2> mSpotPolygon;
    array<AIPathNode*> mLinkCandidates;
    array<AIPathNode*> mQueryCandidates;
    array<AIPathStep> mRouteSteps;
    array<AIPathNode*> mSeedReach;
    array<GameObject*> mNearbyObjects;
    SearchOpenList mOpenList;
};

} // namespace orvane

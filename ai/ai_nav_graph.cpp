// The navigation graph's nodes and the queries over them: the pool, the
// buckets, spot and flight tests, and the nearest, random and boxed nodes.
#include "ai/ai_nav_graph.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/random_generator.h"
#include "game/collision_geometry.h"
#include "game/game.h"
#include "game/game_object.h"
#include "game/game_services.h"
#include "game/grid_database.h"

namespace orvane
{

AINavGraph::~AINavGraph()
{
    destroy();
}

void AINavGraph::init(uint32_t n)
{
    // Empties the buckets and the node list too.
    destroy();
    // A pool of no nodes is still a pool: an empty level builds an empty
    // graph rather than stopping on a missing pool.
    mNodePool = new(__FILE__, __LINE__) AIPathNode[n];
    core_assert(mNodePool != nullptr && "mNodePool");
    // destroy has zeroed mNodeCount, so nodes are handed out from the start of the new pool.
    mPoolSize = n;
    mLinkedCount = 0;
}

void AINavGraph::destroy()
{
    // mNodes only points into mNodePool, so it is emptied before the pool is freed. Every bucket
    // head is then reset so that no chain keeps a pointer into the freed pool.
    mNodes.clear();
    delete[] mNodePool;
    mNodePool = nullptr;
    mPoolSize = 0;
    mNodeCount = 0;
    for(auto& row : mBuckets)
        for(AIPathNode*& head : row)
            head = nullptr;
}

AIPathNode*& AINavGraph::bucketOf(const vec2& pos)
{
    // The cell index may be negative. Casting it to unsigned and masking keeps its low four bits,
    // so cell -1 lands in bucket 15, and cell 17 shares bucket 1 with cell 1.
    const uint32_t cx = uint32_t(GridDatabase::cellOf(pos.x)) & (bucket_span - 1);
    const uint32_t cy = uint32_t(GridDatabase::cellOf(pos.y)) & (bucket_span - 1);
    return mBuckets[cx][cy];
}

void AINavGraph::removeFromBuckets(AIPathNode* node)
{
    // Walking by the address of each link makes removing the head the same step as removing an
    // inner node. The node must be found under the bucket its current mPos maps to, so it has to
    // be removed before mPos changes.
    AIPathNode** link = &bucketOf(node->mPos);
    while(*link && *link != node)
        link = &(*link)->mNext;
    core_assert(*link == node && "the node is not in its bucket");
    *link = node->mNext;
    node->mNext = nullptr;
}

bool AINavGraph::dropNode(const vec2& pos, bool checkSpot, bool teleporter, bool speedZone)
{
    if(checkSpot && badSpotForAIPathNode(pos))
        return true;
    core_assert(mNodePool != nullptr && "mNodePool");
    // A full pool returns the same true as a bad spot, and only the log line tells the two apart.
    if(mNodeCount >= mPoolSize)
    {
        ORVANE_LOG("orvane_ai", "Navigation node pool of %u nodes is full; no node at (%f %f)", mPoolSize,
                   double(pos.x), double(pos.y));
        return true;
    }
    AIPathNode* const node = &mNodePool[mNodeCount++];
    node->mPos = pos;
    node->setTeleporterNode(teleporter);
    node->setSpeedZoneNode(speedZone);
    mNodes.push_back(node);
    // A new node is pushed onto the head of its chain, so each chain lists its nodes newest first.
    AIPathNode*& head = bucketOf(pos);
    node->mNext = head;
    head = node;
    return false;
}

Rect AINavGraph::boxAround(const vec2& pos, float halfSide)
{
    return Rect(pos - vec2(halfSide, halfSide), pos + vec2(halfSide, halfSide));
}

void AINavGraph::findObjects(uint32_t mask, array<GameObject*>& out, const Rect& box)
{
    Game* const game = gameServices().serverGame;
    if(game)
        game->getGridDatabase()->findObjects(mask, out, box);
}

// The grid is asked over the whole box of the clearance circle: an object
// whose extent misses the point itself may still reach within the
// clearance of it.
bool AINavGraph::badSpotForAIPathNode(const vec2& pos)
{
    mSpotObjects.resize(0);
    findObjects(traverse_mask, mSpotObjects, boxAround(pos, node_clearance));
    for(GameObject* object : mSpotObjects)
    {
        mSpotPolygon.resize(0);
        if(object->getCollisionPoly(mSpotPolygon) && blocksSpot(object, mSpotPolygon, pos))
            return true;
    }
    return false;
}

bool AINavGraph::isTraversableByShip(const vec2& a, const vec2& b, uint32_t mask)
{
    Game* const game = gameServices().serverGame;
    // With no server game, every flight counts as clear.
    if(!game)
        return true;
    // side is the segment's direction turned a quarter turn and scaled to ship_radius, so the two
    // extra tests run along the ship's two edges as well as its centre.
    vec2 side(a.y - b.y, b.x - a.x);
    side.normalize(ship_radius);
    GridDatabase* const grid = game->getGridDatabase();
    float t;
    vec2 normal;
    return !grid->findObjectLOS(mask, 0, a, b, t, normal) &&
           !grid->findObjectLOS(mask, 0, a + side, b + side, t, normal) &&
           !grid->findObjectLOS(mask, 0, a - side, b - side, t, normal);
}

bool AINavGraph::canSeeNode(const vec2& a, const vec2& b)
{
    Game* const game = gameServices().serverGame;
    float t;
    vec2 normal;
    // Only BarrierType is tested, along one thin line, so pads and engineered objects never block
    // sight here.
    return !game || !game->getGridDatabase()->findObjectLOS(BarrierType, 0, a, b, t, normal);
}

void AINavGraph::findVisibleNodes(const vec2& pos, array<AIPathNode*>& out)
{
    mQueryCandidates.resize(0);
    // The box is a square of half side mLinkRadius, so at the default of 150 a node about 212
    // units away along a diagonal can still be returned. mQueryCandidates is shared with
    // getClosestNode and getRandomNode, so none of them may be called inside another's loop over
    // it.
    findNodes(mQueryCandidates, boxAround(pos, mLinkRadius));
    for(AIPathNode* node : mQueryCandidates)
        if(isTraversableByShip(pos, node->mPos, traverse_mask))
            out.push_back(node);
}

void AINavGraph::findNodes(array<AIPathNode*>& out, const Rect& r)
{
    const int32_t first_x = GridDatabase::cellOf(r.min.x);
    const int32_t last_x = GridDatabase::cellOf(r.max.x);
    const int32_t first_y = GridDatabase::cellOf(r.min.y);
    const int32_t last_y = GridDatabase::cellOf(r.max.y);
    // Each bucket chain also holds nodes of the other cells that fold onto it, so r.contains
    // discards those that lie outside r.
    for(int32_t cx = first_x; cx <= last_x; cx++)
        for(int32_t cy = first_y; cy <= last_y; cy++)
            for(AIPathNode* node = mBuckets[uint32_t(cx) & (bucket_span - 1)][uint32_t(cy) & (bucket_span - 1)];
                node; node = node->mNext)
                if(r.contains(node->mPos))
                    out.push_back(node);
}

AIPathNode* AINavGraph::getClosestNode(const vec2& pos)
{
    mQueryCandidates.resize(0);
    findNodes(mQueryCandidates, boxAround(pos, mClosestNodeRange));
    AIPathNode* closest = nullptr;
    // closest_distance is read only after closest is set. The <= comparison lets a later node at
    // an equal distance replace an earlier one.
    float closest_distance = 0;
    for(AIPathNode* node : mQueryCandidates)
    {
        const float distance = (node->mPos - pos).lenSquared();
        if(!closest || distance <= closest_distance)
        {
            closest = node;
            closest_distance = distance;
        }
    }
    return closest;
}

namespace
{

AIPathNode* drawNode(const array<AIPathNode*>& nodes)
{
    // An empty list returns null before the generator is used, so no draw is consumed. Otherwise,
    // the range 0 to size - 1 covers every index.
    if(nodes.is_empty())
        return nullptr;
    random_generator* const random = gameServices().random;
    core_assert(random != nullptr && "the application's generator is not in gameServices()");
    return nodes[random->random_in_range(0, nodes.size() - 1)];
}

} // namespace

AIPathNode* AINavGraph::getRandomNode(const Rect& r)
{
    mQueryCandidates.resize(0);
    findNodes(mQueryCandidates, r);
    return drawNode(mQueryCandidates);
}

AIPathNode* AINavGraph::getRandomNode()
{
    // Draws from mNodes directly, without going through the buckets.
    return drawNode(mNodes);
}

} // namespace orvane

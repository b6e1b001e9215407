/*
 * Keeps the spatial hash. Each listed object gets one small-block node per bucket its extent
 * covers, in one of two bucket tables chosen by its BarrierType bit. A query turns its area into
 * at most 16 x 16 cells and walks those buckets, marking each object with the current query id so
 * it is reported once. The line-of-sight test then filters those candidates by their collision
 * shapes. An object must be removed with the same extent it was added with, and each ScratchList
 * must be destroyed before its grid.
 */
#include "game/grid_database.h"

#include "core/context.h"
#include "core/core_assert.h"
#include "core/memory_functions.h"
#include "game/collision_geometry.h"
#include "game/game_object.h"

#include <cmath>
#include <initializer_list>

namespace orvane
{

namespace
{
// Cells stay well inside int32 so spans and their counts never overflow.
constexpr float max_cell = 1 << 28;
} // namespace

// A scratch pair that was returned earlier still holds its last query's objects and polygon, so
// both are emptied before it is lent again.
GridDatabase::ScratchList::ScratchList(GridDatabase* grid) : mGrid(grid), mScratch(grid->borrowScratch())
{
    mScratch->objects.resize(0);
    mScratch->polygon.resize(0);
}

GridDatabase::ScratchList::~ScratchList()
{
    // Hands the lists back to the pool for the next query; they are freed only with the grid.
    mGrid->returnScratch(mScratch);
}

GridDatabase::GridDatabase()
{
    // Nodes are freed later without this pointer, through the allocator base's static deallocate.
    context* const engine_context = context::get_current();
    core_assert(engine_context != nullptr);
    mAllocator = engine_context->get_small_block_allocator();
}

GridDatabase::~GridDatabase()
{
    // Walks both tables, unlinking and freeing every node still listed; the objects themselves are
    // left alone.
    for(Node** buckets : {mBuckets, mWallBuckets})
        for(uint32_t i = 0; i < bucket_count; i++)
            while(Node* const head = buckets[i])
            {
                buckets[i] = head->next;
                small_block_allocator_base::deallocate(head);
            }
    for(QueryScratch* scratch : mFreeScratch)
        delete scratch;
}

int32_t GridDatabase::cellOf(float coordinate)
{
    // Example: -300 / 256 = -1.17 truncates to -1, and 300 gives 1, so cell 0 is twice as wide as
    // the others.
    const float cell = std::trunc(coordinate / cell_size);
    // The comparison is negated so that NaN, for which every comparison is false, lands here; NaN
    // is not below zero, so it returns 0.
    if(!(cell > -max_cell))
        return cell < 0 ? int32_t(-max_cell) : 0; // NaN gives 0
    if(cell > max_cell)
        return int32_t(max_cell);
    return int32_t(cell);
}

GridDatabase::CellSpan GridDatabase::spanOf(float low, float high)
{
    const int32_t first = cellOf(low);
    const int32_t last = cellOf(high);
    if(last < first)
        return {first, 1}; // an inverted or NaN extent still has its first cell
    const uint32_t count = uint32_t(last - first) + 1;
    // Example: 100..1000 gives cells 0..3, count 4. -5000..5000 gives cells -19..19, count 39,
    // which is capped to the 16 cells -19..-4; those still hit all 16 residues, so every bucket
    // the extent could be listed in is visited.
    return {first, count < bucket_span ? count : bucket_span};
}

GridDatabase::Node*& GridDatabase::bucketOf(Node** buckets, int32_t cx, int32_t cy)
{
    // The cast keeps two's-complement bits, so cell -1 folds to residue 15 and cell -16 to 0.
    // Because a span holds at most 16 consecutive cells per axis, it never repeats a bucket, so
    // one add lists an object at most once per bucket.
    return buckets[(uint32_t(cx) & 15) * bucket_span + (uint32_t(cy) & 15)];
}

GridDatabase::Node** GridDatabase::bucketsFor(const GameObject* object)
{
    return (object->getObjectTypeMask() & BarrierType) ? mWallBuckets : mBuckets;
}

void GridDatabase::addToExtents(GameObject* object, const Rect& extent)
{
    Node** const buckets = bucketsFor(object);
    // Records the wall's type bits so findObjects can skip the wall table when a query's mask
    // shares none of them.
    if(buckets == mWallBuckets)
        mWallTypes |= object->getObjectTypeMask();
    const CellSpan xs = spanOf(extent.min.x, extent.max.x);
    const CellSpan ys = spanOf(extent.min.y, extent.max.y);
    for(uint32_t x = 0; x < xs.count; x++)
        for(uint32_t y = 0; y < ys.count; y++)
        {
            Node*& head = bucketOf(buckets, xs.first + int32_t(x), ys.first + int32_t(y));
            Node* const node = static_cast<Node*>(mAllocator->allocate(sizeof(Node)));
            node->object = object;
            node->extent = extent;
            // Pushing at the head keeps adding constant-time and gives the newest-first order that
            // queries see.
            node->next = head;
            head = node;
            mNodeCount++;
        }
}

void GridDatabase::removeFromExtents(GameObject* object, const Rect& extent)
{
    Node** const buckets = bucketsFor(object);
    const CellSpan xs = spanOf(extent.min.x, extent.max.x);
    const CellSpan ys = spanOf(extent.min.y, extent.max.y);
    for(uint32_t x = 0; x < xs.count; x++)
        for(uint32_t y = 0; y < ys.count; y++)
        {
            Node** link = &bucketOf(buckets, xs.first + int32_t(x), ys.first + int32_t(y));
            while(*link && (*link)->object != object)
                link = &(*link)->next;
            // A bucket that does not list the object is skipped quietly, so removing something
            // that was never added changes nothing.
            if(!*link)
                continue;
            Node* const found = *link;
            *link = found->next;
            small_block_allocator_base::deallocate(found);
            mNodeCount--;
        }
}

void GridDatabase::considerBucket(Node* head, uint32_t type_mask, array<GameObject*>& result, const Rect& area)
{
    for(Node* node = head; node; node = node->next)
    {
        // The rectangle test runs first, on the node's copy of the extent, so objects from other
        // cells folded into this bucket are dropped without reading the object.
        if(!node->extent.intersects(area))
            continue;
        GameObject* const object = node->object;
        // The mark was set below, earlier in this same query, when the object was reported from
        // another bucket.
        if(object->mLastQueryId == mQueryId)
            continue;
        if(!(object->getObjectTypeMask() & type_mask))
            continue;
        object->mLastQueryId = mQueryId;
        result.push_back(object);
    }
}

void GridDatabase::findObjects(uint32_t type_mask, array<GameObject*>& result, const Rect& area)
{
    // A fresh id makes every mark left by earlier queries stale, so no per-object reset is needed.
    mQueryId++;
    const CellSpan xs = spanOf(area.min.x, area.max.x);
    const CellSpan ys = spanOf(area.min.y, area.max.y);
    const bool walls = (type_mask & mWallTypes) != 0;
    for(uint32_t x = 0; x < xs.count; x++)
        for(uint32_t y = 0; y < ys.count; y++)
        {
            const int32_t cx = xs.first + int32_t(x);
            const int32_t cy = ys.first + int32_t(y);
            considerBucket(bucketOf(mBuckets, cx, cy), type_mask, result, area);
            if(walls)
                considerBucket(bucketOf(mWallBuckets, cx, cy), type_mask, result, area);
        }
}

bool GridDatabase::hitsShape(GameObject* object, uint32_t state_index, const vec2& start, const vec2& end,
                             array<vec2>& polygon, float& t, vec2& normal)
{
    polygon.resize(0);
    // A polygon shape is preferred; the circle is tried only for objects that give no polygon.
    if(object->getCollisionPoly(polygon))
        return PolygonLineIntersect(polygon.begin(), polygon.size(), start, end, t, normal);
    vec2 center;
    float radius;
    if(!object->getCollisionCircle(state_index, center, radius))
        return false;
    if(!CircleLineIntersect(center, radius, start, end, t))
        return false;
    // The circle normal runs from the centre to the hit point and is not normalised here;
    // findObjectLOS normalises only the winner's.
    normal = start + (end - start) * t - center;
    return true;
}

GameObject* GridDatabase::findObjectLOS(uint32_t type_mask, uint32_t state_index, const vec2& start,
                                        const vec2& end, float& hit_time, vec2& hit_normal)
{
    ScratchList found(this);
    findObjects(type_mask, found.objects(), Rect(start, end));
    // Starts above any hit time, and the strict less-than keeps the earliest candidate when times
    // are equal.
    hit_time = 100;
    GameObject* result = nullptr;
    for(GameObject* object : found.objects())
    {
        if(!object->isCollisionEnabled())
            continue;
        float t;
        vec2 normal;
        if(hitsShape(object, state_index, start, end, found.polygon(), t, normal) && t < hit_time)
        {
            hit_time = t;
            hit_normal = normal;
            result = object;
        }
    }
    if(result)
        hit_normal.normalize();
    return result;
}

GridDatabase::QueryScratch* GridDatabase::borrowScratch()
{
    // A new pair is allocated only when every pooled one is lent out, as happens when a query
    // starts inside another query's walk.
    if(mFreeScratch.is_empty())
        return new(__FILE__, __LINE__) QueryScratch();
    QueryScratch* const scratch = mFreeScratch.last();
    mFreeScratch.pop_back();
    return scratch;
}

void GridDatabase::returnScratch(QueryScratch* scratch)
{
    mFreeScratch.push_back(scratch);
}

} // namespace orvane

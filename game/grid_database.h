#pragma once
// GridDatabase: the spatial hash of one game. Each object is listed under
// every 256-unit cell its extent touches; the cells fold into 16 x 16 buckets,
// so rectangle queries and line-of-sight tests visit only nearby objects.
//
// Cell: (trunc(x / 256), trunc(y / 256)), truncated toward zero (cell 0 spans
// -256 < x < 256) and saturated into a safe integer range (NaN gives 0).
// Bucket: (cx & 15) x 16 + (cy & 15). Many cells share a bucket; each bucket's
// list holds the objects of all its cells, the most recently added first.
//
// Walls (objects with BarrierType) are listed in buckets of their own: a
// level holds thousands of them, and most queries (ships, shots, items,
// what a bot sees) ask for none, so those never walk past them. A query
// visits the walls' buckets only when its mask shares a bit with a mask some
// wall was listed with. An object's BarrierType bit must not change while it
// is listed.
//
// Huge extents: when a cell rectangle spans 16 or more cells on an axis, only
// 16 consecutive cells (one of each bucket residue) are visited on that axis,
// in adding, removing and querying alike. Queries test every candidate's real
// extent and report each object once, so their results are the same as if
// every cell were visited, and no extent or area costs more than 256 cells.
//
// Lifetime: made and deleted with its game; owns no object. Nodes (32 bytes)
// come from the small-block allocator of the engine context current when the
// grid was made. Main thread only.

#include "core/array.h"
#include "core/rect.h"
#include "core/small_block_allocator.h"

#include <cstdint>

namespace orvane
{

class GameObject;

class GridDatabase
{
public:
    static constexpr float cell_size = 256.0f;
    static constexpr uint32_t bucket_span = 16;
    static constexpr uint32_t bucket_count = bucket_span * bucket_span;

    struct QueryScratch
    {
        array<GameObject*> objects;
        array<vec2> polygon;
    };

    // A result list lent for one query and the handling of its results. A
    // query that starts while another's results are still being walked gets
    // a list of its own, so hooks called from the walk may query again.
    class ScratchList
    {
    public:
        explicit ScratchList(GridDatabase* grid);
        ~ScratchList();
        ScratchList(const ScratchList&) = delete;
        ScratchList& operator=(const ScratchList&) = delete;

        array<GameObject*>& objects() { return mScratch->objects; }
        array<vec2>& polygon() { return mScratch->polygon; }

    private:
        GridDatabase* mGrid;
        QueryScratch* mScratch;
    };

    // Needs a current engine context.
    GridDatabase();
    ~GridDatabase();
    GridDatabase(const GridDatabase&) = delete;
    GridDatabase& operator=(const GridDatabase&) = delete;

    // Lists the object under every cell of the extent's cell rectangle.
    void addToExtents(GameObject* object, const Rect& extent);
    // Takes back what addToExtents listed for the same extent.
    void removeFromExtents(GameObject* object, const Rect& extent);

    // Appends (without clearing) every object whose extent overlaps the area
    // (edges excluded) and whose type mask shares a bit with type_mask, each
    // once. Order: by cell, then in each cell the other objects' bucket order
    // before the walls'; deterministic.
    void findObjects(uint32_t type_mask, array<GameObject*>& result, const Rect& area);

    // The first object of type_mask, collision enabled, whose collision shape
    // the segment start..end meets: hit_time along the segment (a polygon hit
    // 0..1, a circle hit up to 100) and the unit hit normal. Null when none;
    // the first found wins a tie.
    GameObject* findObjectLOS(uint32_t type_mask, uint32_t state_index, const vec2& start, const vec2& end,
                              float& hit_time, vec2& hit_normal);

    // The cell of a coordinate: truncated, saturated, NaN as 0.
    static int32_t cellOf(float coordinate);

    // Nodes in use and rectangle queries run so far, for tests and figures.
    uint32_t getNodeCount() const { return mNodeCount; }
    uint32_t getQueryCount() const { return mQueryId; }

private:
    // The object's extent rides in the node, so a query passes the nodes of
    // objects that do not meet its area without reading the objects.
    struct Node
    {
        GameObject* object;
        Node* next;
        Rect extent; // as listed
    };
    static_assert(sizeof(Node) <= 32, "grid nodes are 32-byte blocks");

    // The cells visited for an extent on one axis: first and count (at most
    // bucket_span).
    struct CellSpan
    {
        int32_t first;
        uint32_t count;
    };
    static CellSpan spanOf(float low, float high);
    static Node*& bucketOf(Node** buckets, int32_t cx, int32_t cy);
    // The walls' buckets for a wall, the others' for any other object.
    Node** bucketsFor(const GameObject* object);

    void considerBucket(Node* head, uint32_t type_mask, array<GameObject*>& result, const Rect& area);
    static bool hitsShape(GameObject* object, uint32_t state_index, const vec2& start, const vec2& end,
                          array<vec2>& polygon, float& t, vec2& normal);

    QueryScratch* borrowScratch();
    void returnScratch(QueryScratch* scratch);

    uint32_t mQueryId = 0;
    Node* mBuckets[bucket_count] = {};
    Node* mWallBuckets[bucket_count] = {};
    // Every bit of every mask a wall was listed with; never cleared.
    uint32_t mWallTypes = 0;
    small_block_allocator_base* mAllocator;
    uint32_t mNodeCount = 0;
    // Scratch lists not lent out; owned.
    array<QueryScratch*> mFreeScratch;
};

} // namespace orvane

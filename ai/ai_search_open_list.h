#pragma once
// The open list of a route search: the entries still to expand, best first.
// Best is the smallest estimate, and among equal estimates the entry made
// first: the entry that a scan of a plain list kept in creation order (new
// entries at the end, a re-estimated entry keeping its place) would pick.
// A binary heap, so picking and re-estimating cost log n; each open node
// keeps its entry's place in the heap.
//
// Lifetime: owned by the graph, emptied at the start of every search; the
// entries belong to the search's allocator. Main thread only.

#include "core/array.h"

#include <cstdint>

namespace orvane
{

class AIPathNode;

// One entry of a route search's open list; a 16-byte block of the search's
// own allocator.
struct SearchNode
{
    AIPathNode* aipn;
    // Hops so far plus the heuristic.
    float mEstimate;
    // Entries made before it in the same search.
    uint32_t mOrder;
};

class SearchOpenList
{
public:
    void clear();
    bool isEmpty() const { return mHeap.is_empty(); }
    uint32_t size() const { return mHeap.size(); }

    // Adds a new entry, made after every entry added so far.
    void push(SearchNode* entry);
    // Removes and returns the best entry; the list must not be empty.
    SearchNode* popBest();
    // The open entry of the node, or null when it has none.
    SearchNode* find(const AIPathNode* node) const;
    // The entry's estimate went down.
    void lowered(SearchNode* entry);

private:
    static bool before(const SearchNode* a, const SearchNode* b);
    void place(uint32_t slot, SearchNode* entry);
    void siftUp(uint32_t slot);
    void siftDown(uint32_t slot);

    array<SearchNode*> mHeap;
    uint32_t mNextOrder = 0;
};

} // namespace orvane

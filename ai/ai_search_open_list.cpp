/*
 * Keeps the open entries in a binary heap ordered by before. Every move in the heap goes through
 * place, which keeps each node's mOpenSlot equal to its entry's index; find and lowered rely on
 * that index.
 */
#include "ai/ai_search_open_list.h"

#include "ai/ai_path_node.h"
#include "core/core_assert.h"

namespace orvane
{

void SearchOpenList::clear()
{
    mHeap.clear();
    mNextOrder = 0;
}

bool SearchOpenList::before(const SearchNode* a, const SearchNode* b)
{
    // Ties go to the lower mOrder, the entry pushed earlier: estimates 5 and 5 with orders 3 and 7
    // put order 3 first.
    return a->mEstimate < b->mEstimate || (a->mEstimate == b->mEstimate && a->mOrder < b->mOrder);
}

void SearchOpenList::place(uint32_t slot, SearchNode* entry)
{
    mHeap[slot] = entry;
    entry->aipn->mOpenSlot = slot;
}

void SearchOpenList::push(SearchNode* entry)
{
    entry->mOrder = mNextOrder++;
    mHeap.push_back(entry);
    place(mHeap.size() - 1, entry);
    siftUp(mHeap.size() - 1);
}

SearchNode* SearchOpenList::popBest()
{
    core_assert(!mHeap.is_empty() && "no open entry to take");
    SearchNode* const best = mHeap[0];
    SearchNode* const last = mHeap.last();
    mHeap.pop_back();
    if(!mHeap.is_empty())
    {
        // The last entry fills the root and sinks back to its place.
        place(0, last);
        siftDown(0);
    }
    return best;
}

// A node's slot may be stale (its entry left the list, or it belongs to an
// earlier search); the entry found there tells.
SearchNode* SearchOpenList::find(const AIPathNode* node) const
{
    const uint32_t slot = node->mOpenSlot;
    return slot < mHeap.size() && mHeap[slot]->aipn == node ? mHeap[slot] : nullptr;
}

void SearchOpenList::lowered(SearchNode* entry)
{
    // Sifting up is enough, since a lowered estimate can only move the entry nearer the root.
    siftUp(entry->aipn->mOpenSlot);
}

void SearchOpenList::siftUp(uint32_t slot)
{
    SearchNode* const entry = mHeap[slot];
    while(slot > 0)
    {
        // Slots 1 and 2 have parent 0, and slots 3 and 4 have parent 1.
        const uint32_t parent = (slot - 1) / 2;
        if(!before(entry, mHeap[parent]))
            break;
        place(slot, mHeap[parent]);
        slot = parent;
    }
    place(slot, entry);
}

void SearchOpenList::siftDown(uint32_t slot)
{
    SearchNode* const entry = mHeap[slot];
    const uint32_t count = mHeap.size();
    for(;;)
    {
        uint32_t child = slot * 2 + 1;
        if(child >= count)
            break;
        if(child + 1 < count && before(mHeap[child + 1], mHeap[child]))
            child++;
        if(!before(mHeap[child], entry))
            break;
        place(slot, mHeap[child]);
        slot = child;
    }
    place(slot, entry);
}

} // namespace orvane

#pragma once
// AIPathNode: one point of a level's navigation graph, with its one-way links
// to the nodes a ship can reach straight from it, and the bookkeeping of the
// route search that last touched it.
//
// A node takes part in a search when its query id equals the id of the
// running search; within it the node is open while NodeOpen is set and
// closed when it is linked and NodeOpen is clear. A new search needs no
// clearing: its new id makes every older mark stale.
//
// Lifetime: per level, in the graph's pool (AINavGraph); never moves. Nodes
// taken out of the graph keep their position and links and stay valid until
// the pool goes. Main thread only.

#include "core/array.h"
#include "core/bit_set.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

struct SearchNode;

enum AIPathNodeFlags : uint32_t
{
    NodeLinked = 1,
    NodeTeleporter = 2,
    NodeSpeedZone = 4,
    NodeProcessed = 8,
    NodeOpen = 16,
};

class AIPathNode
{
public:
    // The query id of a node no search has touched.
    static constexpr uint32_t no_query = 0xFFFFFFFF;

    // Adds a link to node (never null); a node already linked is ignored
    // unless skipCheck is set.
    void addLink(AIPathNode* node, bool skipCheck = false);
    void addToLinks(AIPathNode* node) { addLink(node, true); }
    bool hasLink(const AIPathNode* node) const;
    uint32_t getLinkCount() const { return mLinks.size(); }
    const array<AIPathNode*>& getLinks() const { return mLinks; }
    void clearLinks() { mLinks.clear(); }

    bool isLinked() const { return mFlags.test(NodeLinked); }
    void setLinked() { mFlags.set(NodeLinked); }
    bool isTeleporterNode() const { return mFlags.test(NodeTeleporter); }
    void setTeleporterNode(bool value) { mFlags.set(NodeTeleporter, value); }
    bool isSpeedZoneNode() const { return mFlags.test(NodeSpeedZone); }
    void setSpeedZoneNode(bool value) { mFlags.set(NodeSpeedZone, value); }
    bool isProcessed() const { return mFlags.test(NodeProcessed); }
    void setNodeProcessed() { mFlags.set(NodeProcessed); }

    // ---- Route search ------------------------------------------------------
    // Joins the search query: stores its id and clears every flag but linked
    // and teleporter.
    void markInCurQuery(uint32_t query);
    bool isInQuery(uint32_t query) const { return mQueryId == query; }
    void setOpenList() { mFlags.set(NodeOpen); }
    void setClosedList() { mFlags.clear(NodeOpen); }
    bool isOpen() const { return mFlags.test(NodeOpen); }
    bool isClosedList() const { return isLinked() && !isOpen(); }

    // Next node in the same bucket chain of the graph.
    AIPathNode* mNext = nullptr;
    bit_set mFlags;
    // World units.
    vec2 mPos;
    // The search entry through which the running search reached the node.
    SearchNode* mParent = nullptr;
    // Hops from the start in the running search.
    float mCost = 0;
    uint32_t mQueryId = no_query;
    // The place of the node's open entry in the running search's open list;
    // stale once the entry leaves it.
    uint32_t mOpenSlot = 0;

private:
    array<AIPathNode*> mLinks;
};

} // namespace orvane

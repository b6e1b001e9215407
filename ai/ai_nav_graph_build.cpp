// Building the navigation graph of a level: the flood, the seeds, the link
// passes and the removal of the nodes nothing reaches.
#include "ai/ai_nav_graph.h"

#include "core/log.h"
#include "core/time.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/server_game.h"
#include "sim_objects/speed_zone.h"
#include "sim_objects/teleporter.h"

#include <algorithm>

namespace orvane
{

namespace
{

// The steps of the flood's loop along one axis (from low while below high),
// or limit + 1 when there are more: a span too wide, or one so far out that
// adding the spacing no longer moves the float.
uint32_t floodSteps(float low, float high, float spacing, uint32_t limit)
{
    uint32_t steps = 0;
    for(float at = low; at < high; at += spacing)
        if(++steps > limit)
            break;
    return steps;
}

double secondsSince(const time& start)
{
    return double((time::get_current() - start).get_milliseconds()) / 1000.0;
}

// The file of the server game's current level, for log lines.
const char* levelFileName(Game* game)
{
    ServerGame* const server = dynamic_cast<ServerGame*>(game);
    const int32_t index = server ? server->getCurrentLevelIndex() : -1;
    if(index < 0 || uint32_t(index) >= server->getLevelCount())
        return "(unknown)";
    return server->getLevelFileName(uint32_t(index)).c_str();
}

// How many of the nodes nearest a stuck spawn are looked at for one in
// sight: each look is a ray through the walls around it.
constexpr uint32_t seed_sight_checks = 8;

// How closely a link must follow a pad's direction (a dot product of unit
// vectors): within about 26 degrees.
constexpr float pad_alignment = 0.9f;

} // namespace

uint32_t AINavGraph::estimateNodeCount()
{
    Game* const game = gameServices().serverGame;
    if(!game)
        return 0;
    const Rect extents = game->computeWorldObjectExtents();
    const uint64_t columns = floodSteps(extents.min.x, extents.max.x, mFloodSpacing, max_flood_nodes);
    const uint64_t rows = floodSteps(extents.min.y, extents.max.y, mFloodSpacing, max_flood_nodes);
    const uint64_t count = columns * rows;
    return count > max_flood_nodes ? max_flood_nodes + 1 : uint32_t(count);
}

void AINavGraph::generateNavGraph()
{
    const time start = time::get_current();
    Game* const game = gameServices().serverGame;
    const uint32_t estimate = estimateNodeCount();
    if(!game || estimate > max_flood_nodes)
    {
        init(0);
        if(game)
            ORVANE_LOG("orvane_ai", "Navigation Graph not built: the level's extents hold more than %u nodes",
                       max_flood_nodes);
        return;
    }
    // Teleporter and speed-pad nodes come on top of the flood's.
    init(estimate + countPadNodes(game));
    ORVANE_LOG("orvane_ai", "Generating Navigation Graph...");

    flood(game->computeWorldObjectExtents());
    ORVANE_LOG("orvane_ai", "Flooded level with %u nodes...", mNodeCount);

    array<vec2> seeds;
    dropSeeds(game, seeds);
    ORVANE_LOG("orvane_ai", "Added %u spawn/teleport nodes...", seeds.size());

    ORVANE_LOG("orvane_ai", "Building linkages...");
    linkFromSeeds(seeds);
    ORVANE_LOG("orvane_ai", "First pass linkage build completed in %f seconds.", secondsSince(start));
    // Passes run while they link anything new; none when the seeds linked
    // nothing.
    for(uint32_t checked = 0; mLinkedCount > checked;)
    {
        checked = mLinkedCount;
        buildNodeLinks();
    }
    ORVANE_LOG("orvane_ai", "Second pass linkage build completed in %f seconds.", secondsSince(start));

    ORVANE_LOG("orvane_ai", "Removing unusable nodes...");
    removeUnlinkedNodes();
    ORVANE_LOG("orvane_ai", "Navigation Graph completed in %f seconds.", secondsSince(start));
    if(mNodes.is_empty())
        ORVANE_LOG("orvane_game", "Level %s: the bots' navigation graph has no nodes; bots fly there without routes",
                   levelFileName(game));
}

uint32_t AINavGraph::countPadNodes(Game* game)
{
    uint32_t count = 0;
    for(GameObject* object : game->getGameObjectList())
        if(!object->isDeleted() && (dynamic_cast<Teleporter*>(object) || dynamic_cast<SpeedZone*>(object)))
            count++;
    return count;
}

// Spawn points and both ends of every teleporter are seeds. A teleporter's
// pad and each speed pad get a node of their kind where a ship could never
// stand (the pad's own shape would refuse the spot).
void AINavGraph::dropSeeds(Game* game, array<vec2>& seeds)
{
    Scoreboard& scoreboard = game->getScoreboard();
    for(uint32_t team = 0; team < scoreboard.teamCount(); team++)
        for(const vec2& spawn : scoreboard.getTeam(team).spawnPoints)
            seeds.push_back(freeSeed(spawn));
    for(GameObject* object : game->getGameObjectList())
    {
        if(object->isDeleted())
            continue;
        if(Teleporter* const teleporter = dynamic_cast<Teleporter*>(object))
        {
            dropNode(teleporter->getPos(), false, true, false);
            seeds.push_back(teleporter->getPos());
            seeds.push_back(teleporter->getDest());
        }
        else if(SpeedZone* const zone = dynamic_cast<SpeedZone*>(object))
            dropNode(zone->getActualPos(), false, false, true);
    }
}

// A ship spawns where the level says, but links spread only from where one
// can fly straight: from a spawn on a wall's corner they reach nothing, and
// the whole graph would go. A spawn too near a wall to hold a node that
// still reaches none stands aside for a flooded node (a free point) within
// getClosestNode's reach: of the few nearest it, the first it sees past the
// walls, else the nearest. A spawn that reaches some node stays, so a level
// that had a graph keeps the same one.
vec2 AINavGraph::freeSeed(const vec2& spawn)
{
    if(!badSpotForAIPathNode(spawn))
        return spawn;
    mSeedReach.resize(0);
    findVisibleNodes(spawn, mSeedReach);
    if(!mSeedReach.is_empty())
        return spawn;
    mSeedReach.resize(0);
    findNodes(mSeedReach, boxAround(spawn, mClosestNodeRange));
    if(mSeedReach.is_empty())
        return spawn;
    std::stable_sort(mSeedReach.begin(), mSeedReach.end(), [&](AIPathNode* a, AIPathNode* b) {
        return (a->mPos - spawn).lenSquared() < (b->mPos - spawn).lenSquared();
    });
    AIPathNode* chosen = mSeedReach[0];
    for(uint32_t i = 0; i < mSeedReach.size() && i < seed_sight_checks; i++)
        if(canSeeNode(spawn, mSeedReach[i]->mPos))
        {
            chosen = mSeedReach[i];
            break;
        }
    ORVANE_LOG("orvane_ai", "Spawn (%f %f) reaches no node; links spread from (%f %f)", double(spawn.x),
               double(spawn.y), double(chosen->mPos.x), double(chosen->mPos.y));
    return chosen->mPos;
}

void AINavGraph::linkFromSeeds(const array<vec2>& seeds)
{
    array<AIPathNode*> visible;
    for(const vec2& seed : seeds)
        findVisibleNodes(seed, visible);
    for(AIPathNode* node : visible)
    {
        node->setLinked();
        mLinkedCount++;
    }
}

void AINavGraph::buildNodeLinks()
{
    // Nodes linked during the pass are scanned in it when they come later in
    // the list.
    for(uint32_t i = 0; i < mNodes.size(); i++)
        if(mNodes[i]->isLinked() && !mNodes[i]->isProcessed())
            doLinkScan(mNodes[i]);
}

void AINavGraph::link(AIPathNode* from, AIPathNode* to)
{
    from->addLink(to);
    to->setLinked();
    mLinkedCount++;
}

void AINavGraph::doLinkScan(AIPathNode* node)
{
    mLinkCandidates.resize(0);
    findNodes(mLinkCandidates, boxAround(node->mPos, mLinkRadius));
    for(AIPathNode* candidate : mLinkCandidates)
    {
        if(candidate == node || node->hasLink(candidate))
            continue;
        if(isTraversableByShip(node->mPos, candidate->mPos, traverse_mask))
            link(node, candidate);
        else if(node->isSpeedZoneNode() && canSeeNode(node->mPos, candidate->mPos))
            linkAlongPad(node, candidate, true);
        else if(candidate->isSpeedZoneNode() && canSeeNode(node->mPos, candidate->mPos))
            linkAlongPad(node, candidate, false);
    }
    linkToTeleporters(node);
    node->setNodeProcessed();
}

// Links from to to when a pad near the pad node points the right way.
// Leaving a pad node (from), to must lie ahead along the pad: the unit vector
// from to back to the pad node runs against the pad's direction. Entering
// one (to), from must approach along it: the unit vector from from to the
// pad node runs with it.
void AINavGraph::linkAlongPad(AIPathNode* from, AIPathNode* to, bool leaving)
{
    vec2 along = leaving ? from->mPos - to->mPos : to->mPos - from->mPos;
    along.normalize();
    AIPathNode* const pad = leaving ? from : to;
    mNearbyObjects.resize(0);
    findObjects(SpeedZoneType, mNearbyObjects, boxAround(pad->mPos, pad_search_range));
    for(GameObject* object : mNearbyObjects)
    {
        SpeedZone* const zone = dynamic_cast<SpeedZone*>(object);
        if(!zone)
            continue;
        const float dot = along.dot(zone->getDirection());
        if(leaving ? dot < -pad_alignment : dot > pad_alignment)
            link(from, to);
    }
}

// A teleporter node links to the node nearest the destination of each
// teleporter on it; any other node links to the pad of every teleporter it
// can fly to.
void AINavGraph::linkToTeleporters(AIPathNode* node)
{
    const bool on_pad = node->isTeleporterNode();
    mNearbyObjects.resize(0);
    findObjects(BotNavigationType, mNearbyObjects,
                boxAround(node->mPos, on_pad ? own_teleporter_range : teleporter_search_range));
    for(GameObject* object : mNearbyObjects)
    {
        Teleporter* const teleporter = dynamic_cast<Teleporter*>(object);
        if(!teleporter)
            continue;
        if(on_pad)
        {
            if(AIPathNode* const arrival = getClosestNode(teleporter->getDest()))
            {
                node->addLink(arrival);
                arrival->setLinked();
            }
        }
        else if(isTraversableByShip(node->mPos, teleporter->getActualPos(), teleporter_reach_mask))
        {
            AIPathNode* const pad = getClosestNode(teleporter->getActualPos());
            if(pad && pad != node)
                link(node, pad);
        }
    }
}

// A node leaves when nothing linked to it or it links nowhere; the last node
// takes its place and is looked at next.
void AINavGraph::removeUnlinkedNodes()
{
    for(uint32_t i = 0; i < mNodes.size();)
    {
        AIPathNode* const node = mNodes[i];
        if(node->isLinked() && node->getLinkCount() > 0)
        {
            i++;
            continue;
        }
        removeFromBuckets(node);
        mNodes.erase_fast(i);
    }
}

} // namespace orvane

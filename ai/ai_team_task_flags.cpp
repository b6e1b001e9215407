// The flag tasks of the zone modes: retrieve, bust-in and zone control.
#include "ai/ai_team_tasks.h"

#include "ai/ai_nav_graph.h"
#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "ai/ai_sort.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "game/game.h"
#include "game/game_type.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/retrieve_game_type.h"
#include "modes/zone_control_game_type.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace orvane
{

namespace
{

// The centre of the zone's extent rather than of its polygon; the carriers aim at this point, and
// bust-in and zone control measure zone distances from it.
vec2 zoneCentre(GoalZone* zone)
{
    return zone->getExtent().getCenter();
}

// The goal zone the flag rests in, or null.
GoalZone* restingZone(FlagItem* flag)
{
    // The cast gives null both when the flag lies in no zone and when its zone is not a goal zone.
    return dynamic_cast<GoalZone*>(flag->getZone());
}

// Whether the point lies inside the polygon, whichever way it is wound (a
// crossing count).
bool liesInside(const GoalZone::PolyBounds& polygon, const vec2& point)
{
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the pair walks every edge, the closing
    // one included; with no vertices the loop never runs and the answer is false.
    for(uint32_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const vec2& a = polygon[i];
        const vec2& b = polygon[j];
        // An edge counts when it straddles the point's horizontal line and crosses it right of the
        // point; the straddle test makes b.y differ from a.y, so the division is never by zero.
        // Example: square (0,0),(10,0),(10,10),(0,10) and point (5,5): only the vertical edges
        // straddle y 5, crossing at x 10 and x 0, and only 10 lies right of 5, one crossing, so
        // inside.
        if((a.y > point.y) != (b.y > point.y) && point.x < a.x + (b.x - a.x) * (point.y - a.y) / (b.y - a.y))
            inside = !inside;
    }
    return inside;
}

// The point of the segment from a to b nearest point.
vec2 nearestOnSegment(const vec2& a, const vec2& b, const vec2& point)
{
    const vec2 along = b - a;
    const float squared = along.lenSquared();
    // The negated test also sends a NaN length to a, not only a zero-length segment.
    if(!(squared > 0))
        return a;
    // t is the point's projection as a fraction of the segment, clamped so points beyond an end
    // snap to it. Example: a (0,0), b (10,0), point (15,3): 150 / 100 gives 1.5, clamped to 1, so
    // b.
    const float t = std::clamp((point - a).dot(along) / squared, 0.0f, 1.0f);
    return a + along * t;
}

// The retrieve (or bust-in) game type of the owner's game, or null.
RetrieveGameType* retrieveMode(GameType* gameType)
{
    return dynamic_cast<RetrieveGameType*>(gameType);
}

} // namespace

// ---- Flag tasks --------------------------------------------------------------------------

AIFlagTeamTask::AIFlagTeamTask(uint32_t taskType, float priority, FlagItem* flag)
    : AITeamPlayTask(taskType, priority), mFlag(flag)
{
    core_assert(flag && "mFlag: a flag task is about a flag");
}

GameObject* AIFlagTeamTask::getObjective()
{
    return mFlag.get_pointer();
}

FlagItem* AIFlagTeamTask::getFlag() const
{
    return mFlag.get_pointer();
}

GameType* AIFlagTeamTask::ownerGameType() const
{
    // Null both when the task has no owner and when the owner is in no game.
    Game* const game = mTaskOwner ? mTaskOwner->getGame() : nullptr;
    return game ? game->getGameType() : nullptr;
}

FlagItem* AIFlagTeamTask::flagToRun()
{
    core_assert(mTaskOwner && "mTaskOwner: a team task runs for the bot it was handed to");
    FlagItem* const flag = mFlag.get_pointer();
    if(!flag)
        mTaskOwner->cantCompleteAssignment();
    return flag;
}

bool AIFlagTeamTask::headFor(const vec2& target, vec2& goal)
{
    // Each process sets the goal anew on every call, so the route follows a flag or carrier that
    // moves.
    setGoalPosition(target, false);
    return AITask::process(goal);
}

bool AIFlagTeamTask::carriesOtherFlag(AIShip* ship)
{
    GameType* const gameType = ship->getGame() ? ship->getGame()->getGameType() : nullptr;
    // False whenever this task's flag is gone, even for a ship that holds a flag.
    return gameType && gameType->shipHasFlag(ship) && mFlag.get_pointer() && mFlag->getMount() != ship;
}

bool AIFlagTeamTask::finish()
{
    mTaskOwner->assignmentComplete();
    return false;
}

// ---- Retrieve -------------------------------------------------------------------------------

AIRetrieveFlagTask::AIRetrieveFlagTask(FlagItem* flag) : AIFlagTeamTask(AIFlagTaskType, 100, flag) {}

uint8_t AIRetrieveFlagTask::getFlagPickupMode()
{
    return RetrieveGameTypeMask;
}

bool AIRetrieveFlagTask::isAssignable()
{
    // A flag resting in a zone of the task's team needs no carrying; one in an enemy zone or in
    // none is open.
    if(mTaskOwner || !mFlag)
        return false;
    GoalZone* const zone = restingZone(mFlag);
    return !zone || zone->getTeam() != mTeamIndex;
}

bool AIRetrieveFlagTask::findCandidate(array<AIShip*>& candidates)
{
    if(!mFlag)
        return false;
    // The sort position is shared, so each findCandidate sets it to its own point before the base
    // search runs.
    gSortPosition() = mFlag->getActualPos();
    return AITeamPlayTask::findCandidate(candidates);
}

bool AIRetrieveFlagTask::refusesFreeCandidate(AIShip* candidate)
{
    return carriesOtherFlag(candidate);
}

bool AIRetrieveFlagTask::process(vec2& goal)
{
    FlagItem* const flag = flagToRun();
    if(!flag)
        return false;
    // The objective is met whoever brought the flag there.
    if(GoalZone* const zone = restingZone(flag); zone && zone->getTeam() == mTeamIndex)
        return finish();

    vec2 target = flag->getActualPos();
    if(Ship* const carrier = flag->getMount())
    {
        if(carrier == mTaskOwner)
        {
            // The first zone of the team with room for a flag; with none the
            // carrier holds where it is.
            RetrieveGameType* const mode = retrieveMode(ownerGameType());
            GoalZone* free = nullptr;
            // The first free zone in the mode's list order, not the nearest one.
            for(uint32_t i = 0; mode && i < mode->getZones().size() && !free; i++)
            {
                GoalZone* const zone = mode->getZones()[i];
                if(zone && zone->getTeam() == mTaskOwner->getTeam() && !mode->isAFlagAttachedToThisZone(zone))
                    free = zone;
            }
            // Returns false without finishing, so the owner keeps the assignment.
            if(!free)
                return false;
            target = zoneCentre(free);
        }
        else if(carrier->getTeam() == mTaskOwner->getTeam())
            return finish();
        else
            target = carrier->getActualPos();
    }
    return headFor(target, goal);
}

// ---- Bust-in --------------------------------------------------------------------------------

AIBustInFlagTask::AIBustInFlagTask(FlagItem* flag) : AIFlagTeamTask(AIFlagTaskType, 100, flag) {}

uint8_t AIBustInFlagTask::getFlagPickupMode()
{
    return BustInGameTypeMask;
}

bool AIBustInFlagTask::isAssignable()
{
    // Open only for a loose flag: one in no goal zone and on no ship.
    return !mTaskOwner && mFlag && !restingZone(mFlag) && !mFlag->getMount();
}

bool AIBustInFlagTask::findCandidate(array<AIShip*>& candidates)
{
    if(!mFlag)
        return false;
    gSortPosition() = mFlag->getActualPos();
    return AITeamPlayTask::findCandidate(candidates);
}

bool AIBustInFlagTask::refusesFreeCandidate(AIShip* candidate)
{
    return carriesOtherFlag(candidate);
}

int32_t AIBustInFlagTask::getHighestPriorityGoal(const array<safe_ptr<GoalZone>>& zones)
{
    RetrieveGameType* const mode = retrieveMode(ownerGameType());
    if(!mode)
        return -1;
    const vec2 position = mTaskOwner->getActualPos();
    float best = std::numeric_limits<float>::max();
    int32_t chosen = -1;
    // The strict comparison keeps the first of equal distances; squared distances order the zones
    // as distances would, without a root.
    for(uint32_t i = 0; i < zones.size(); i++)
    {
        GoalZone* const zone = zones[i];
        if(!zone || zone->getTeam() != mTaskOwner->getTeam() || mode->isAFlagAttachedToThisZone(zone))
            continue;
        const float distance = (zoneCentre(zone) - position).lenSquared();
        if(distance < best)
        {
            best = distance;
            chosen = int32_t(i);
        }
    }
    return chosen;
}

bool AIBustInFlagTask::process(vec2& goal)
{
    FlagItem* const flag = flagToRun();
    if(!flag)
        return false;
    // Unlike retrieve, a goal zone of either team ends the task.
    if(restingZone(flag))
        return finish();

    vec2 target = flag->getActualPos();
    if(Ship* const carrier = flag->getMount())
    {
        if(carrier == mTaskOwner)
        {
            RetrieveGameType* const mode = retrieveMode(ownerGameType());
            const int32_t index = mode ? getHighestPriorityGoal(mode->getZones()) : -1;
            if(index < 0)
                return false;
            // The index comes from the same list the search was given, so it names the chosen
            // zone, never a null one.
            target = zoneCentre(mode->getZones()[uint32_t(index)]);
        }
        else if(carrier->getTeam() == mTaskOwner->getTeam())
            return finish();
        else
            target = carrier->getActualPos();
    }
    return headFor(target, goal);
}

// ---- Zone control ---------------------------------------------------------------------------

AIZoneFlagTask::AIZoneFlagTask(FlagItem* flag) : AIFlagTeamTask(AIFlagTaskType, 100, flag) {}

bool AIZoneFlagTask::findCandidate(array<AIShip*>& candidates)
{
    if(!mFlag)
        return false;
    // Unlike the other flag tasks, candidates rank by the flag's home position, not where it is
    // now.
    gSortPosition() = mFlag->getHomePos();
    return AITeamPlayTask::findCandidate(candidates);
}

bool AIZoneFlagTask::process(vec2& goal)
{
    FlagItem* const flag = flagToRun();
    if(!flag)
        return false;
    const vec2 position = mTaskOwner->getActualPos();
    vec2 target = flag->getActualPos();
    if(Ship* const carrier = flag->getMount())
    {
        if(carrier == mTaskOwner)
        {
            GoalZone* const zone = nearestZoneToTake();
            if(!zone)
                return false;
            // The owner's position is checked on every call, so the target turns from the exit
            // point to the centre as soon as the owner has left the polygon.
            target = liesInside(zone->getPolyBounds(), position) ? wayOut(zone) : zoneCentre(zone);
        }
        else if(carrier->getTeam() == mTaskOwner->getTeam())
        {
            // Near the carrier the bot holds where it is.
            if((position - target).lenSquared() < 120.0f * 120.0f)
                target = position;
        }
        else
            target = carrier->getActualPos();
    }
    return headFor(target, goal);
}

// The zones nearest the owner first (a stable order: equally near zones keep
// their list order); of those its team does not own the nearest, the last of
// equal distances. Null when the team owns every zone.
GoalZone* AIZoneFlagTask::nearestZoneToTake()
{
    ZoneControlGameType* const mode = dynamic_cast<ZoneControlGameType*>(ownerGameType());
    if(!mode)
        return nullptr;
    const vec2 position = mTaskOwner->getActualPos();
    std::vector<GoalZone*> zones;
    // Zones gone from the level are dropped before the sort and the pick.
    for(GoalZone* zone : mode->getZones())
        if(zone)
            zones.push_back(zone);
    std::stable_sort(zones.begin(), zones.end(), [&](GoalZone* a, GoalZone* b) {
        return (zoneCentre(a) - position).lenSquared() < (zoneCentre(b) - position).lenSquared();
    });
    // Logs the distance of each zone in sorted order; the root is taken only for the log.
    if(aiDebugLog())
        for(GoalZone* zone : zones)
            ORVANE_LOG("orvane_ai", "zone distance: %f", double((zoneCentre(zone) - position).len()));
    float best = std::numeric_limits<float>::max();
    GoalZone* chosen = nullptr;
    for(GoalZone* zone : zones)
    {
        const float distance = (zoneCentre(zone) - position).lenSquared();
        // The less-or-equal test lets a later zone at the same distance replace an earlier one.
        if(zone->getTeam() != mTaskOwner->getTeam() && distance <= best)
        {
            best = distance;
            chosen = zone;
        }
    }
    if(chosen && aiDebugLog())
        ORVANE_LOG("orvane_ai", "dist choosen: %f", double((zoneCentre(chosen) - position).len()));
    return chosen;
}

// The exits through each edge, nearest first: the first a ship flies to
// straight and can stand at, else the nearest (the route finds a way).
vec2 AIZoneFlagTask::wayOut(GoalZone* zone)
{
    const vec2 position = mTaskOwner->getActualPos();
    const GoalZone::PolyBounds& outline = zone->getPolyBounds();
    std::vector<std::pair<float, vec2>> exits;
    for(uint32_t i = 0; i < outline.size(); i++)
    {
        // The modulo wraps the last vertex to the first, so the closing edge is tried too.
        const vec2 onEdge = nearestOnSegment(outline[i], outline[(i + 1) % outline.size()], position);
        vec2 outwards = onEdge - position;
        // An owner under 1 unit from the edge gives too short a direction to scale, so the
        // direction from the zone's centre through the edge point is used instead.
        if(outwards.len() < 1)
            outwards = onEdge - zoneCentre(zone);
        outwards.normalize(zone_exit_margin);
        // Keyed by the squared distance to the edge point. Example: owner at (5,5) in the square
        // (0,0),(10,0),(10,10),(0,10): all four edges are 25 away, the stable sort keeps edge
        // order, and the first exit is (5,0) pushed 70 out, (5,-70).
        exits.emplace_back((onEdge - position).lenSquared(), onEdge + outwards);
    }
    std::stable_sort(exits.begin(), exits.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    AINavGraph* const graph = aiServices().navGraph;
    for(const auto& exit : exits)
        if(!graph || (graph->isTraversableByShip(position, exit.second, AINavGraph::traverse_mask) &&
                       !graph->badSpotForAIPathNode(exit.second)))
            return exit.second;
    // An outline with no vertices yields the owner's own position.
    return exits.empty() ? position : exits.front().second;
}

} // namespace orvane

// The patrol: where a bot roams when nothing more urgent calls.
#include "ai/ai_ship_tasks.h"

#include "ai/ai_nav_graph.h"
#include "ai/ai_path_node.h"
#include "ai/ai_profile.h"
#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "ai/ai_sort.h"
#include "game/game_type.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/zone_control_game_type.h"

namespace orvane
{

namespace
{

// The box of half-size around centre.
Rect boxAround(const vec2& centre, float half)
{
    Rect box(centre, centre);
    box.expand(vec2(half, half));
    return box;
}

bool randomNodeIn(const Rect* box, vec2& destination)
{
    AINavGraph* const graph = aiServices().navGraph;
    if(!graph)
        return false;
    AIPathNode* const node = box ? graph->getRandomNode(*box) : graph->getRandomNode();
    if(!node)
        return false;
    destination = node->mPos;
    return true;
}

} // namespace

void AIPatrolTask::calculatePriority()
{
    GameType* const gameType = ownerGameType(mTaskOwner);
    const bool zoneControl = gameType && (gameType->getGameTypeMask() & ZoneControlGameTypeMask);
    mPriority = zoneControl ? 80 : 10;
}

bool AIPatrolTask::process(vec2& goal)
{
    if(mTaskPath.stopped() || mTaskPath.stuck())
    {
        vec2 destination;
        const bool found = chooseDestination(ownerGameType(mTaskOwner), destination);
        if(!mTaskPath.working() && found && !mTaskOwner->useCustomPatrolPoints())
            setGoalPosition(destination, false);
    }
    return AITask::process(goal);
}

bool AIPatrolTask::chooseDestination(GameType* gameType, vec2& destination)
{
    const uint8_t mask = gameType ? gameType->getGameTypeMask() : 0;
    if(mask & CTFGameTypeMask)
        return ctfDestination(gameType, destination);
    if(mask & ZoneControlGameTypeMask)
        return zoneControlDestination(gameType, destination);
    if(!mTaskOwner->useCustomPatrolPoints())
        return randomNodeIn(nullptr, destination);
    if(!mTaskPath.working())
        mTaskPath.setCustomPath(mTaskOwner->getCustomPath(), mTaskOwner->getCustomPathMode());
    return false;
}

// A defender (defense at least offense) roams round its own flag's home, an
// attacker round the enemy's. A level lacking either flag has no such
// places: the bot roams the whole level.
bool AIPatrolTask::ctfDestination(GameType* gameType, vec2& destination)
{
    const int32_t team = mTaskOwner->getTeam();
    FlagItem* const ownFlag = team >= 0 ? gameType->getTeamFlag(uint32_t(team)) : nullptr;
    FlagItem* const enemyFlag = gameType->getTeamFlag(team == 0 ? 1 : 0);
    if(!ownFlag || !enemyFlag)
        return randomNodeIn(nullptr, destination);
    const AIProfile* const profile = mTaskOwner->getProfile();
    const bool defends = profile->mDefense >= profile->mOffense;
    const Rect box = boxAround((defends ? ownFlag : enemyFlag)->getHomePos(), ctf_box);
    return randomNodeIn(&box, destination);
}

// Round the flag's home; while a team mate carries the flag, round the
// nearest zone the team does not own yet; while an enemy carries it, round
// the carrier. Without the flag the bot roams the whole level.
bool AIPatrolTask::zoneControlDestination(GameType* gameType, vec2& destination)
{
    ZoneControlGameType* const zoneControl = dynamic_cast<ZoneControlGameType*>(gameType);
    FlagItem* const flag = zoneControl ? zoneControl->getFlag() : nullptr;
    if(!flag)
        return randomNodeIn(nullptr, destination);
    vec2 centre = flag->getHomePos();
    Ship* const carrier = flag->isMounted() ? flag->getMount() : nullptr;
    if(carrier && carrier->getTeam() == mTaskOwner->getTeam())
    {
        array<GoalZone*> zones;
        for(const safe_ptr<GoalZone>& zone : zoneControl->getZones())
            if(zone)
                zones.push_back(zone.get_pointer());
        gSortPosition() = mTaskOwner->getActualPos();
        zones.sort(cmpGameObjectDistSort<GoalZone>);
        for(GoalZone* zone : zones)
            if(zone->getTeam() != mTaskOwner->getTeam())
            {
                centre = zone->getExtent().getCenter();
                break;
            }
    }
    else if(carrier)
        centre = carrier->getActualPos();
    const Rect box = boxAround(centre, zone_box);
    return randomNodeIn(&box, destination);
}

} // namespace orvane

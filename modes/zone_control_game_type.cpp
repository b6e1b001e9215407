/*
 * Runs zone control around one flag, the goal zones and the replicated mFlagTeam. Picking up the
 * flag mounts it and sets mFlagTeam, and dropping it clears mFlagTeam. While carrying it, flying
 * into a zone the team does not own captures that zone, and owning every live zone scores a
 * touchdown that resets zones, flag and mFlagTeam. Clients read mFlagTeam and the zones' teams to
 * choose which arrows to draw. Bot objectives and task types are added here too.
 */
#include "modes/zone_control_game_type.h"

#include "game/net_field.h"

#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/intern.h"
#include "game/ship.h"
#include "modes/flag_item.h"
#include "modes/flag_mode_rules.h"
#include "modes/goal_zone.h"
#include "modes/mode_bots.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/turret.h"
#include "modes/mode_messages.h"

namespace orvane
{

ZoneControlGameType::ZoneControlGameType()
{
    mGameTypeMask = ZoneControlGameTypeMask;
    mGameTypeString = intern("Zone Control");
    mInstructionString = intern("Carry the flag into each of the capture zones!");
}

void ZoneControlGameType::register_class(type_database& db)
{
    db.begin_class("ZoneControlGameType", get_global_type_record<ZoneControlGameType>(),
                   get_global_type_record<GameType>(), true);
    // mFlagTeam is sent to clients under FlagTeamState; only setFlagTeam marks that state dirty.
    db.add_public_slot("mFlagTeam", ORVANE_NET_FIELD(ZoneControlGameType, mFlagTeam), FlagTeamState);
    db.end_class();
}

void ZoneControlGameType::onAddedToGame(Game* game)
{
    GameType::onAddedToGame(game);
    // A client copy collects the flag and zones replicated before it.
    if(is_replicant())
        joinWaitingMembers(game);
}

void ZoneControlGameType::performProxyScopeQuery(GameObject* object, GameConnection* connection)
{
    GameType::performProxyScopeQuery(object, connection);
    // The flag is scoped to the connection only while it is live.
    if(isLiveFlag(mFlag))
        scopeFlag(connection, mFlag, object);
}

void ZoneControlGameType::setFlagTeam(int32_t team)
{
    mFlagTeam = team;
    // Assigning mFlagTeam anywhere else would leave clients with the old value, because only this
    // call marks the state dirty.
    set_dirty_state(FlagTeamState);
}

// ---- The flag ------------------------------------------------------------------------------

void ZoneControlGameType::addFlag(FlagItem* flag)
{
    // A later flag replaces the earlier one; only the server makes it an item of interest.
    mFlag = flag;
    if(!is_replicant())
        addItemOfInterest(flag);
}

void ZoneControlGameType::addZone(GoalZone* zone)
{
    mZones.push_back(safe_ptr<GoalZone>(zone));
}

void ZoneControlGameType::shipTouchFlag(Ship* ship, FlagItem* flag)
{
    ClientRef* const record = shipRecord(ship);
    // A ship with no client record cannot pick up the flag; the flag stays where it is.
    if(!record)
        return;
    announce(this, FlagSnatchSound, "%e0 of team %e1 has the flag!", {record->name, teamName(this, record->team)});
    flag->mountToShip(ship);
    // flagValue 1 marks the record as the carrier; flagDropped and scoreTouchdown set it back to
    // 0.
    record->flagValue = 1;
    setFlagTeam(ship->getTeam());
    tellTeamBots(this, ship, FlagEvent::Took);
}

// The carrier's team lets go of the flag even when its player has already
// left (the record goes before the ship): clients must not keep pointing at
// zones for a team that no longer carries it.
void ZoneControlGameType::flagDropped(Ship* ship, FlagItem*)
{
    setFlagTeam(-1);
    ClientRef* const record = shipRecord(ship);
    if(!record)
        return;
    record->flagValue = 0;
    announce(this, FlagDropSound, "%e0 dropped the flag!", {ship->getPlayerName()});
}

// ---- Captures --------------------------------------------------------------------------------

void ZoneControlGameType::shipTouchZone(Ship* ship, GoalZone* zone)
{
    const int32_t team = ship->getTeam();
    // Example: a team-0 ship carrying the flag enters a team-1 zone, so team 1 loses a point, team
    // 0 gains one and the zone becomes team 0's. Its own zone, a finished match or no flag carried
    // ends the call.
    if(zone->getTeam() == team || mGameOver || !firstFlagBitItem(ship))
        return;
    const int32_t previousOwner = zone->getTeam();
    if(previousOwner == -1)
        announce(this, FlagSnatchSound, "%e0 captured an unclaimed zone!", {ship->getPlayerName()});
    else
    {
        announce(this, FlagSnatchSound, "%e0 captured a zone from team %e1!",
                 {ship->getPlayerName(), teamName(this, previousOwner)});
        addTeamPoints(this, previousOwner, -1);
    }
    addTeamPoints(this, team, 1);
    zone->setTeam(team);
    // The check comes after setTeam so that the zone just taken counts toward owning every zone.
    if(teamOwnsEveryZone(team))
        scoreTouchdown(ship);
    tellTeamBots(this, ship, FlagEvent::Captured);
}

bool ZoneControlGameType::teamOwnsEveryZone(int32_t team)
{
    // Null and deleted zones are skipped; with no live zone at all the answer is true.
    for(GoalZone* zone : mZones)
        if(zone && !zone->isDeleted() && zone->getTeam() != team)
            return false;
    return true;
}

// No points beyond the capture that caused it.
void ZoneControlGameType::scoreTouchdown(Ship* ship)
{
    announce(this, FlagCaptureSound, "Team %e0 scored a touchdown!", {teamName(this, ship->getTeam())});
    for(GoalZone* zone : mZones)
        if(zone)
            zone->setTeam(-1);
    // Every flag the ship carries is dismounted and sent home, not only mFlag.
    for(FlagItem* flag : carriedFlags(ship))
        if(flag)
        {
            flag->dismount();
            flag->sendHome();
        }
    if(ClientRef* const record = shipRecord(ship))
        record->flagValue = 0;
    // Clearing the carrying team stops clients drawing zone arrows until the flag is taken again.
    setFlagTeam(-1);
}

// ---- Bots --------------------------------------------------------------------------------------

void ZoneControlGameType::registerGameTasks(Ship* botShip)
{
    GameType::registerGameTasks(botShip);
    addShipTask(botShip, AIShipTask::EscortShip);
    addShipTask(botShip, AIShipTask::RepairShip);
}

void ZoneControlGameType::addBotFlagObjective(FlagItem* flag)
{
    // mBotTaskManagers' size is taken as the team count; every team except the flag's own gets a
    // ZoneFlag task.
    for(int32_t team = 0; team < int32_t(mBotTaskManagers.size()); team++)
        if(team != flag->getTeam())
            addTeamTask(this, team, AITeamTask::ZoneFlag, flag);
}

void ZoneControlGameType::addBotTurretObjective(Turret* turret)
{
    addTurretTasks(this, turret);
}

void ZoneControlGameType::addBotForceFieldObjective(ForceFieldProjector* projector)
{
    addForceFieldTasks(this, projector);
}

bool ZoneControlGameType::isBotSupportedLevel()
{
    // Bots are supported only on these level files, matched by name.
    return currentLevelIsOneOf(this, {"football1.txt", "football2.txt", "football3.txt", "football4.txt",
                                      "football5.txt", "football6.txt"});
}

// ---- The overlay -------------------------------------------------------------------------------

void ZoneControlGameType::collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows)
{
    Ship* const player = dynamic_cast<Ship*>(controlled);
    if(!player)
        return;
    FlagItem* const flag = mFlag;
    const bool carries = flag && flag->isMounted() && flag->getMount() == player;
    // Zone arrows appear only while some team carries the flag.
    if(mFlagTeam != -1)
        collectZoneArrows(player, carries, arrows);
    // A carrier sees only zone arrows, and with no flag there is nothing more to point at.
    if(carries || !flag)
        return;
    Ship* const carrier = flag->isMounted() ? flag->getMount() : nullptr;
    // Non-carriers get one arrow, to the carrier's ship or to the loose flag, coloured by the
    // target's team.
    GameObject* const target = carrier ? static_cast<GameObject*>(carrier) : flag;
    arrows.push_back(ObjectiveArrow{target, getTeamColor(target), 1.0f});
}

// Zones the carrying team still has to take; and, for the other teams, a
// zone it has just taken, while it blinks.
void ZoneControlGameType::collectZoneArrows(Ship* player, bool playerCarries, array<ObjectiveArrow>& arrows)
{
    for(GoalZone* zone : mZones)
    {
        if(!zone)
            continue;
        // A zone the carrying team does not own yet gets full alpha for the carrier and
        // other_players_zone_alpha (0.4) for everyone else.
        if(zone->getTeam() != mFlagTeam)
            arrows.push_back(
                ObjectiveArrow{zone, getTeamColor(zone), playerCarries ? 1.0f : other_players_zone_alpha});
        else if(zone->didRecentlyChangeTeam() && zone->getTeam() != -1 && player->getTeam() != mFlagTeam)
            arrows.push_back(ObjectiveArrow{
                zone, getTeamColor(zone) * (zone->isFlashing() ? flashing_zone_shade : 1.0f), 1.0f});
    }
}

} // namespace orvane

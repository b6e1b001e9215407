/*
 * Runs Retrieve and its subclass BustIn. Each keeps lists of flags and goal zones, which addFlag
 * and addZone fill. Ships take flags through shipTouchFlag, setting their record's flagValue, and
 * place them through shipTouchZone. Placement goes through flagToPlace and placeFlag, and the
 * round's end is judged through allFlagsInZones and sendAllFlagsHome. Every take and capture is
 * passed to the team's bots. On clients, collectCarrierArrows and collectFlagArrows choose the
 * overlay's arrows from the same lists.
 */
#include "modes/retrieve_game_type.h"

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

RetrieveGameType::RetrieveGameType()
{
    // The mask identifies the mode to code that tests game-type masks; BustIn sets its own mask.
    mGameTypeMask = RetrieveGameTypeMask;
    mGameTypeString = intern("Retrieve");
    mInstructionString = intern("Bring all the flags to your capture zones!");
}

void RetrieveGameType::register_class(type_database& db)
{
    // RetrieveGameType registers with GameType as its parent, and BustIn registers with
    // RetrieveGameType.
    db.begin_class("RetrieveGameType", get_global_type_record<RetrieveGameType>(), get_global_type_record<GameType>(),
                   true);
    db.end_class();
}

void RetrieveGameType::onAddedToGame(Game* game)
{
    GameType::onAddedToGame(game);
    // On a client copy, members that arrived earlier, such as flags, join now.
    if(is_replicant())
        joinWaitingMembers(game);
}

void RetrieveGameType::performProxyScopeQuery(GameObject* object, GameConnection* connection)
{
    // After the base scoping, each live flag is scoped for the connection relative to the given
    // object.
    GameType::performProxyScopeQuery(object, connection);
    for(FlagItem* flag : mFlags)
        if(isLiveFlag(flag))
            scopeFlag(connection, flag, object);
}

// ---- The lists -----------------------------------------------------------------------------

void RetrieveGameType::addFlag(FlagItem* flag)
{
    // Flags go into the list on both server and client. Only the server also registers each one as
    // an item of interest.
    storeFlag(mFlags, flag);
    if(!is_replicant())
        addItemOfInterest(flag);
}

void RetrieveGameType::addZone(GoalZone* zone)
{
    // Zones are kept even on clients, where the arrows use them.
    mZones.push_back(safe_ptr<GoalZone>(zone));
}

bool RetrieveGameType::isAFlagAttachedToThisZone(GoalZone* zone)
{
    // A zone holds at most one flag at a time, and dead flags do not count.
    for(FlagItem* flag : mFlags)
        if(isLiveFlag(flag) && flag->getZone() == zone)
            return true;
    return false;
}

bool RetrieveGameType::allFlagsInZones(int32_t team)
{
    for(FlagItem* flag : mFlags)
    {
        if(!isLiveFlag(flag))
            continue;
        GameObject* const zone = flag->getZone();
        // A team of −1 accepts any team's zone. A single loose or carried live flag means false.
        // With no live flags the result is true.
        if(!zone || (team != -1 && zone->getTeam() != team))
            return false;
    }
    return true;
}

void RetrieveGameType::sendAllFlagsHome()
{
    for(FlagItem* flag : mFlags)
        if(isLiveFlag(flag))
        {
            // The zone is cleared before the flag is sent home, so no zone still counts it.
            flag->setZone(nullptr);
            flag->sendHome();
        }
}

// ---- Pick-up -----------------------------------------------------------------------------------

void RetrieveGameType::shipTouchFlag(Ship* ship, FlagItem* flag)
{
    // A ship carries one flag at most.
    if(firstFlagBitItem(ship))
        return;
    ClientRef* const record = shipRecord(ship);
    if(!record)
        return;
    GoalZone* const zone = dynamic_cast<GoalZone*>(flag->getZone());
    // A team cannot take a flag back out of its own zone.
    if(zone && zone->getTeam() == ship->getTeam())
        return;
    // Taking a flag out of another team's zone costs that team one point. For example, a flag
    // stolen from team 1's zone takes team 1 from 3 points to 2.
    if(zone)
        addTeamPoints(this, zone->getTeam(), -1);
    // The announcement is made before mounting, while the flag still knows the zone it came from.
    announcePickUp(record, zone);
    flag->mountToShip(ship);
    flag->setZone(nullptr);
    // flagValue marks the record as carrying a flag until it is dropped or placed.
    record->flagValue = 1;
    tellTeamBots(this, ship, FlagEvent::Took);
}

void RetrieveGameType::announcePickUp(ClientRef* record, GoalZone* stolenFrom)
{
    // A flag in a zone is reported as stolen from that zone's team. A flag with no zone is
    // reported as taken, with a singular or plural message depending on how many flags the level
    // has.
    if(stolenFrom)
        announce(this, FlagSnatchSound, "%e0 stole a flag from team %e1!",
                 {record->name, teamName(this, stolenFrom->getTeam())});
    else
        announce(this, FlagSnatchSound,
                 countFlags(mFlags) == 1 ? "%e0 of team %e1 took the flag!" : "%e0 of team %e1 took a flag!",
                 {record->name, teamName(this, record->team)});
}

void RetrieveGameType::flagDropped(Ship* ship, FlagItem*)
{
    ClientRef* const record = shipRecord(ship);
    if(!record)
        return;
    // Dropping a flag only clears the mark; no team points change.
    record->flagValue = 0;
    announce(this, FlagDropSound, "%e0 dropped a flag!", {ship->getPlayerName()});
}

// ---- Placement ---------------------------------------------------------------------------------

FlagItem* RetrieveGameType::flagToPlace(Ship* ship, GoalZone* zone)
{
    ClientRef* const record = shipRecord(ship);
    // A placement needs a client record, a running match, and a zone of the ship's own team.
    if(!record || mGameOver || ship->getTeam() != zone->getTeam())
        return nullptr;
    // An occupied zone cannot take a second flag.
    if(isAFlagAttachedToThisZone(zone))
        return nullptr;
    // The cast gives null when the ship's first flag-bit item is not a FlagItem.
    return dynamic_cast<FlagItem*>(firstFlagBitItem(ship));
}

void RetrieveGameType::placeFlag(ClientRef* record, FlagItem* flag, GoalZone* zone)
{
    // The flag is dismounted before it is given its zone and moved to the zone's centre.
    flag->dismount();
    record->flagValue = 0;
    flag->setZone(zone);
    flag->setActualPos(zone->getExtent().getCenter());
    // The placer's personal score rises by placement_score, separate from the team point that the
    // caller adds.
    record->score += placement_score;
}

void RetrieveGameType::shipTouchZone(Ship* ship, GoalZone* zone)
{
    FlagItem* const flag = flagToPlace(ship, zone);
    if(!flag)
        return;
    ClientRef* const record = shipRecord(ship);
    // Placing a flag earns the team one point; a stolen flag loses one point for the team it came
    // from.
    addTeamPoints(this, record->team, 1);
    announcePlacement(record);
    placeFlag(record, flag, zone);
    // placeFlag has already set the zone, so the flag just placed counts here. When every live
    // flag rests in this team's zones, all of them go home.
    if(allFlagsInZones(record->team))
    {
        // The round message is sent only when the level has more than one flag; a single flag
        // already got its retrieval message.
        if(countFlags(mFlags) > 1)
            announce(this, FlagCaptureSound, "Team %e0 retrieved all the flags!", {teamName(this, record->team)});
        sendAllFlagsHome();
    }
    tellTeamBots(this, ship, FlagEvent::Captured);
}

void RetrieveGameType::announcePlacement(ClientRef* record)
{
    announce(this, FlagCaptureSound, countFlags(mFlags) == 1 ? "%e0 retrieved the flag!" : "%e0 retrieved a flag!",
             {record->name});
}

// ---- Bots --------------------------------------------------------------------------------------

void RetrieveGameType::addBotFlagObjective(FlagItem* flag)
{
    // The tasks cover every team index that has a task manager, apart from the flag's own team. A
    // flag with team −1 matches no index, so every team gets it.
    for(int32_t team = 0; team < int32_t(mBotTaskManagers.size()); team++)
        if(team != flag->getTeam())
            addTeamTask(this, team, AITeamTask::RetrieveFlag, flag);
}

void RetrieveGameType::addBotTurretObjective(Turret* turret)
{
    addTurretTasks(this, turret);
}

void RetrieveGameType::addBotForceFieldObjective(ForceFieldProjector* projector)
{
    addForceFieldTasks(this, projector);
}

bool RetrieveGameType::isBotSupportedLevel()
{
    // Bots are supported only on these four level files.
    return currentLevelIsOneOf(this, {"retrieve1.txt", "retrieve2.txt", "retrieve3.txt", "retrieve4.txt"});
}

// ---- The overlay -------------------------------------------------------------------------------

void RetrieveGameType::collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows)
{
    // Only a ship gets arrows.
    Ship* const player = dynamic_cast<Ship*>(controlled);
    if(!player)
        return;
    // Zone arrows are collected first, and the result tells collectFlagArrows whether the player
    // carries a flag.
    const bool carries = collectCarrierArrows(player, arrows);
    collectFlagArrows(player, carries, false, arrows);
}

bool RetrieveGameType::collectCarrierArrows(Ship* player, array<ObjectiveArrow>& arrows)
{
    bool carries = false;
    for(FlagItem* flag : mFlags)
        carries = carries || (isLiveFlag(flag) && flag->isMounted() && flag->getMount() == player);
    if(!carries)
        return false;
    for(GoalZone* zone : mZones)
        if(zone && zone->getTeam() == player->getTeam() && !isAFlagAttachedToThisZone(zone))
            arrows.push_back(ObjectiveArrow{zone, getTeamColor(player->getTeam()), 1.0f});
    return true;
}

void RetrieveGameType::collectFlagArrows(Ship* player, bool playerCarries, bool looseOnly,
                                         array<ObjectiveArrow>& arrows)
{
    for(FlagItem* flag : mFlags)
    {
        if(!isLiveFlag(flag))
            continue;
        // Each carried flag gets an arrow to its carrier, except when the player is the carrier.
        // While the player carries a flag, loose flags get no arrows at all.
        if(flag->isMounted() || playerCarries)
        {
            Ship* const carrier = flag->isMounted() ? flag->getMount() : nullptr;
            if(carrier && carrier != player)
                arrows.push_back(ObjectiveArrow{carrier, getTeamColor(carrier), 1.0f});
            continue;
        }
        GameObject* const zone = flag->getZone();
        // A flag with no zone gets the neutral colour. A flag in another team's zone gets that
        // zone's colour, unless looseOnly is set.
        if(!zone)
            arrows.push_back(ObjectiveArrow{flag, getTeamColor(-1), 1.0f});
        else if(!looseOnly && zone->getTeam() != player->getTeam())
            arrows.push_back(ObjectiveArrow{flag, getTeamColor(zone), 1.0f});
    }
}

// ---- Bust-in -----------------------------------------------------------------------------------

BustInGameType::BustInGameType()
{
    mGameTypeMask = BustInGameTypeMask;
    mGameTypeString = intern("BustIn");
    mInstructionString = intern("Bring all the flags to your enemy capture zones!");
}

void BustInGameType::register_class(type_database& db)
{
    db.begin_class("BustInGameType", get_global_type_record<BustInGameType>(),
                   get_global_type_record<RetrieveGameType>(), true);
    db.end_class();
}

void BustInGameType::shipTouchFlag(Ship* ship, FlagItem* flag)
{
    // In BustIn a flag already in a zone cannot be taken out, so only loose flags can be picked
    // up.
    if(firstFlagBitItem(ship) || flag->getZone())
        return;
    ClientRef* const record = shipRecord(ship);
    if(!record)
        return;
    announce(this, FlagSnatchSound, "%e0 of team %e1 took a flag!", {record->name, teamName(this, record->team)});
    flag->mountToShip(ship);
    flag->setZone(nullptr);
    record->flagValue = 1;
    tellTeamBots(this, ship, FlagEvent::Took);
}

void BustInGameType::shipTouchZone(Ship* ship, GoalZone* zone)
{
    FlagItem* const flag = flagToPlace(ship, zone);
    if(!flag)
        return;
    ClientRef* const record = shipRecord(ship);
    // The flag counts as placed before the round is looked at.
    flag->setZone(zone);
    // roundOver is judged with no team given, so flags in any team's zones count.
    const bool roundOver = allFlagsInZones();
    int32_t winner = 0;
    bool completeInfiltration = false;
    if(roundOver)
        findRoundWinner(winner, completeInfiltration);

    // Each placement earns one point, and a placement that ends the round by complete infiltration
    // earns one more, two in all.
    addTeamPoints(this, record->team, 1);
    if(completeInfiltration)
        addTeamPoints(this, record->team, 1);
    announce(this, FlagCaptureSound, "%e0 busted into a base!", {record->name});
    // placeFlag still dismounts the flag, clears flagValue and adds the placement score; setting
    // the zone again is harmless.
    placeFlag(record, flag, zone);
    if(roundOver)
    {
        announce(this, FlagCaptureSound,
                 completeInfiltration ? "Team %e0 completely infiltrated the enemy base!"
                                      : "Neither base was fully infiltrated! Team %e0 won that round.",
                 {teamName(this, winner)});
        sendAllFlagsHome();
    }
    tellTeamBots(this, ship, FlagEvent::Captured);
}

// Zones of teams the level does not have were removed with the level's
// check, and neutral zones take no flag: every resting flag counts for one of
// the scoreboard's teams.
void BustInGameType::findRoundWinner(int32_t& winner, bool& completeInfiltration)
{
    // There is one counter for each team on the scoreboard. Zones whose team is outside that range
    // are not counted.
    const uint32_t teams = getScoreboard().teamCount();
    array<uint32_t> counts;
    for(uint32_t team = 0; team < teams; team++)
        counts.push_back(0);
    uint32_t placed = 0;
    for(FlagItem* flag : mFlags)
    {
        GameObject* const zone = isLiveFlag(flag) ? flag->getZone() : nullptr;
        if(!zone || zone->getTeam() < 0 || uint32_t(zone->getTeam()) >= teams)
            continue;
        counts[uint32_t(zone->getTeam())]++;
        placed++;
    }
    winner = 0;
    // Only a strictly higher count takes the lead, so a tie goes to the lower team index. For
    // example, counts {1, 2, 2} give winner 1.
    for(uint32_t team = 1; team < teams; team++)
        if(counts[team] > counts[uint32_t(winner)])
            winner = int32_t(team);
    // Complete infiltration means the winning team holds every placed flag. For example, counts
    // {0, 3} with 3 placed give true, while {1, 2} gives false.
    completeInfiltration = teams > 0 && counts[uint32_t(winner)] == placed;
}

void BustInGameType::addBotFlagObjective(FlagItem* flag)
{
    // Each team apart from the flag's own gets a BustInFlag task; a neutral flag gives the task to
    // every team.
    for(int32_t team = 0; team < int32_t(mBotTaskManagers.size()); team++)
        if(team != flag->getTeam())
            addTeamTask(this, team, AITeamTask::BustInFlag, flag);
}

void BustInGameType::collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows)
{
    Ship* const player = dynamic_cast<Ship*>(controlled);
    if(!player)
        return;
    const bool carries = collectCarrierArrows(player, arrows);
    // looseOnly is true here because BustIn flags resting in zones cannot be picked up, so they
    // get no arrows.
    collectFlagArrows(player, carries, true, arrows);
}

} // namespace orvane

/*
 * Capture-the-flag rules sit on top of GameType, with a list of the level's flags kept as safe
 * pointers whose emptied entries are reused. Each FlagItem fills the list through addFlag as it
 * joins. On the server, FlagItem::collide hands a touch to shipTouchFlag. That routes it by team
 * and home position to take, return or capture, and each of these announces, moves the flag,
 * scores and tells the team's bots. Level validation drops neutral flags, scope queries add flags
 * through scopeFlag, and the overlay aims one arrow at each flag or its carrier.
 */
#include "modes/ctf_game_type.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/intern.h"
#include "game/ship.h"
#include "modes/flag_item.h"
#include "modes/flag_mode_rules.h"
#include "modes/level_object_checks.h"
#include "modes/mode_bots.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/turret.h"
#include "modes/mode_messages.h"

namespace orvane
{

CTFGameType::CTFGameType()
{
    mGameTypeMask = CTFGameTypeMask;
    mGameTypeString = intern("Capture the Flag");
    mInstructionString = intern("Take the opposing team's flag and touch it to your flag!");
}

void CTFGameType::register_class(type_database& db)
{
    db.begin_class("CTFGameType", get_global_type_record<CTFGameType>(), get_global_type_record<GameType>(), true);
    db.end_class();
}

void CTFGameType::onAddedToGame(Game* game)
{
    GameType::onAddedToGame(game);
    // Only a client copy needs this: flags replicated before the game type found none and waited.
    // On the server each flag joins as the level adds it.
    if(is_replicant())
        joinWaitingMembers(game);
}

void CTFGameType::validateLevel(const char* file_name)
{
    GameType::validateLevel(file_name);
    removeNeutralFlags(file_name);
}

void CTFGameType::removeNeutralFlags(const char* file_name)
{
    // A team of -1 is the neutral value FlagItem::processArguments accepts; these flags are
    // dropped here, after the base checks.
    for(FlagItem* flag : mFlags)
        if(isLiveFlag(flag) && flag->getTeam() == -1)
        {
            ORVANE_LOG("orvane_game", "Level %s: a neutral FlagItem removed; capture the flag needs a team's flag",
                       file_name);
            removeFromLevel(flag);
        }
}

// ---- Flags ---------------------------------------------------------------------------------

void CTFGameType::addFlag(FlagItem* flag)
{
    storeFlag(mFlags, flag);
    // Both sides list the flag, since the client uses the list for its arrows. Only the server
    // marks it as an item of interest.
    if(!is_replicant())
        addItemOfInterest(flag);
}

FlagItem* CTFGameType::getTeamFlag(uint32_t team)
{
    // The first live match in slot order wins. Because storeFlag fills emptied slots first, a team
    // with several flags gets the one in the lowest slot, not the earliest to arrive.
    for(FlagItem* flag : mFlags)
        if(isLiveFlag(flag) && flag->getTeam() == int32_t(team))
            return flag;
    return nullptr;
}

void CTFGameType::shipTouchFlag(Ship* ship, FlagItem* flag)
{
    ClientRef* const record = shipRecord(ship);
    // A ship with no client record, or a touch after the match is over, changes nothing.
    if(!record || mGameOver)
        return;
    // Example: a team-0 ship touching a team-1 flag takes it. Touching the team-0 flag away from
    // home returns it. Touching the team-0 flag at home scores whatever enemy flags the ship
    // carries, and nothing if it carries none. Carried flags never collide, so a mounted flag does
    // not reach this point.
    if(record->team != flag->getTeam())
        takeFlag(ship, record, flag);
    else if(!flag->isAtHome())
        returnFlag(ship, record, flag);
    else
        captureFlags(ship, record);
}

void CTFGameType::takeFlag(Ship* ship, ClientRef* record, FlagItem* flag)
{
    announce(this, FlagSnatchSound, "%e0 took the %e1 flag!", {record->name, teamName(this, flag->getTeam())});
    flag->mountToShip(ship);
    // flagValue marks the player as a carrier; captureFlags and flagDropped set it back to 0.
    record->flagValue = 1;
    tellTeamBots(this, ship, FlagEvent::Took);
}

void CTFGameType::returnFlag(Ship* ship, ClientRef* record, FlagItem* flag)
{
    announce(this, FlagReturnSound, "%e0 returned the %e1 flag.", {record->name, teamName(this, flag->getTeam())});
    flag->sendHome();
    record->score += return_score;
    tellTeamBots(this, ship, FlagEvent::Returned);
}

// The team's point comes first: the capture that reaches the score limit
// ends the match, and the capture message follows the winner's.
void CTFGameType::captureFlags(Ship* ship, ClientRef* record)
{
    for(FlagItem* flag : carriedFlags(ship))
    {
        // An entry whose flag is gone reads as null and is skipped.
        if(!flag)
            continue;
        // Example: a ship carrying two enemy flags makes two passes. That is two team points, 2 ×
        // capture_score = 10 player points, two announcements and two bot events.
        addTeamPoints(this, record->team, 1);
        announce(this, FlagCaptureSound, "%e0 captured the %e1 flag!",
                 {record->name, teamName(this, flag->getTeam())});
        flag->dismount();
        flag->sendHome();
        record->score += capture_score;
        record->flagValue = 0;
        tellTeamBots(this, ship, FlagEvent::Captured);
    }
}

void CTFGameType::flagDropped(Ship* ship, FlagItem* flag)
{
    ClientRef* const record = shipRecord(ship);
    // Only the server reports drops. A ship without a record gets neither the reset nor the
    // message.
    if(!record)
        return;
    record->flagValue = 0;
    announce(this, FlagDropSound, "%e0 dropped the %e1 flag!", {ship->getPlayerName(), teamName(this, flag->getTeam())});
}

void CTFGameType::onClientKilled(GameObject* victim)
{
    // The ShipType bit is tested first, so only objects marked as ships are cast; a failed cast
    // still yields null.
    Ship* const ship = victim && (victim->getObjectTypeMask() & ShipType) ? dynamic_cast<Ship*>(victim) : nullptr;
    // Only AI ships tell their team's bots of a death; a human ship's death sends nothing here.
    if(ship && ship->isAIShip())
        tellTeamBots(this, ship, FlagEvent::Killed);
}

void CTFGameType::performProxyScopeQuery(GameObject* object, GameConnection* connection)
{
    GameType::performProxyScopeQuery(object, connection);
    // Flags are added to the connection's scope on top of what the base query chose; scopeFlag
    // only ever adds.
    for(FlagItem* flag : mFlags)
        if(isLiveFlag(flag))
            scopeFlag(connection, flag, object);
}

// ---- Bots --------------------------------------------------------------------------------------

void CTFGameType::registerGameTasks(Ship* botShip)
{
    GameType::registerGameTasks(botShip);
    addShipTask(botShip, AIShipTask::EscortShip);
    addShipTask(botShip, AIShipTask::RepairShip);
}

void CTFGameType::addBotFlagObjective(FlagItem* flag)
{
    // Each team with a bot task manager gets a task for this flag. Example: with three managers
    // and a team-1 flag, teams 0 and 2 get CTFFlag, while team 1 gets CTFFlagReturn.
    for(int32_t team = 0; team < int32_t(mBotTaskManagers.size()); team++)
        addTeamTask(this, team, team == flag->getTeam() ? AITeamTask::CTFFlagReturn : AITeamTask::CTFFlag, flag);
}

void CTFGameType::addBotTurretObjective(Turret* turret)
{
    addTurretTasks(this, turret);
}

void CTFGameType::addBotForceFieldObjective(ForceFieldProjector* projector)
{
    addForceFieldTasks(this, projector);
}

bool CTFGameType::isBotSupportedLevel()
{
    // On a client, or with no valid current level, currentLevelIsOneOf returns false.
    return currentLevelIsOneOf(this, {"ctf1.txt", "ctf2.txt", "ctf3.txt", "ctf4.txt", "ctf5.txt", "ctf6.txt",
                                      "ctf7.txt", "ctf8.txt"});
}

// ---- The overlay -------------------------------------------------------------------------------

void CTFGameType::collectObjectiveArrows(GameObject* controlled, array<ObjectiveArrow>& arrows)
{
    // With nothing controlled, arrows keeps only what the caller put in it.
    if(!controlled)
        return;
    for(FlagItem* flag : mFlags)
    {
        if(!isLiveFlag(flag))
            continue;
        Ship* const carrier = flag->isMounted() ? flag->getMount() : nullptr;
        // target is also what getTeamColor reads, so while the flag is carried, the arrow's colour
        // follows the carrier.
        GameObject* const target = carrier ? static_cast<GameObject*>(carrier) : flag;
        // Arrows are appended; the caller's array is not cleared here.
        arrows.push_back(ObjectiveArrow{target, getTeamColor(target), 1.0f});
    }
}

} // namespace orvane

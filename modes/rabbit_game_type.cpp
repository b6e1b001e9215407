/*
 * Runs the Rabbit mode on top of GameType. The server tick in idle drives idleFlag: the carrier's
 * scoring timer awards points through onClientScore, and the return timer sends a loose flag home.
 * addFlag records the mode's one flag. shipTouchFlag and flagDropped mount the flag and restart
 * the timers. The kill, damage and colour hooks all ask who carries the flag through shipHasFlag,
 * and every score goes through onClientScore, which ends the match at the limit.
 */
#include "modes/rabbit_game_type.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/client_session.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/intern.h"
#include "game/ship.h"
#include "modes/flag_item.h"
#include "modes/flag_mode_rules.h"
#include "modes/mode_bots.h"
#include "modes/mode_messages.h"
#include "sim_objects/level_words.h"

#include <algorithm>
#include <cstdint>

namespace orvane
{

namespace
{

// The level line's words as counted by processArguments, which includes the leading words the base
// class reads.
constexpr int32_t argument_count = 4;

// Whole seconds to ms; 0 (never) for 0 or less, at most what a timer holds.
uint32_t returnTimeMs(const char* secondsWord)
{
    // The product is taken in 64 bits so that large second counts cannot overflow before the
    // clamp. For example, 30 gives 30000 and −5 gives 0.
    const int64_t ms = int64_t(levelInteger(secondsWord)) * 1000;
    return ms <= 0 ? 0 : uint32_t(std::min<int64_t>(ms, UINT32_MAX));
}

// The length of a scoring period for pointsPerMinute, in single precision as
// the period has always been computed; 0 (no holding points) for 0 or less.
// A rate above one point per ms scores once per ms.
uint32_t scoringPeriodMs(const char* pointsPerMinuteWord)
{
    const int32_t pointsPerMinute = levelInteger(pointsPerMinuteWord);
    if(pointsPerMinute <= 0)
        return 0;
    // For example, 12 points per minute gives (1/12)·60·1000 = 5000 ms. At 100000 points per
    // minute the value is 0.6 ms, which truncates to 0 and is raised to 1.
    const float ms = (1.0f / float(pointsPerMinute)) * 60.0f * 1000.0f;
    return std::max(uint32_t(1), uint32_t(ms));
}

Ship* controlledShip(GameConnection* connection)
{
    // The cast gives null when the controlled object is not a ship, for example while there is no
    // ship to fly.
    return connection ? dynamic_cast<Ship*>(connection->getControlObject()) : nullptr;
}

} // namespace

RabbitGameType::RabbitGameType()
{
    mGameTypeString = intern("Rabbit");
    mInstructionString = intern("Grab the flag and hold it for as long as you can!");
    mScoreLimit = default_rabbit_score_limit;
}

void RabbitGameType::register_class(type_database& db)
{
    db.begin_class("RabbitGameType", get_global_type_record<RabbitGameType>(), get_global_type_record<GameType>(),
                   true);
    db.end_class();
}

void RabbitGameType::onAddedToGame(Game* game)
{
    GameType::onAddedToGame(game);
    // Only a client's copy joins members that were waiting for it, such as a flag replicated
    // before this game type.
    if(is_replicant())
        joinWaitingMembers(game);
}

void RabbitGameType::processArguments(int32_t argc, const char** argv)
{
    // When the count is wrong, even the base arguments are skipped, and both timers keep their
    // initial periods.
    if(argc != argument_count)
    {
        ORVANE_LOG("orvane_game", "RabbitGameType takes %d words, not %d; the defaults stand, without holding "
                   "points or a return of the flag", argument_count, argc);
        return;
    }
    GameType::processArguments(argc, argv);
    // The words at positions 2 and 3 are the return seconds and the points per minute.
    mReturnTimer.reset(returnTimeMs(argv[2]));
    mScoringTimer.reset(scoringPeriodMs(argv[3]));
}

// ---- The tick ---------------------------------------------------------------------------

void RabbitGameType::idle(IdleCallPath path)
{
    GameType::idle(path);
    // Only the server's main-loop pass moves the flag logic, and only while the flag is still
    // live.
    if(path == ServerIdleMainLoop && !is_replicant() && isLiveFlag(mFlag))
        idleFlag(getCurrentMove().time);
}

// A carried flag scores; a loose one away from home comes home in time; a
// flag at home waits.
void RabbitGameType::idleFlag(uint32_t dt)
{
    // While the flag is carried, only the scoring timer runs. While it is loose, only the return
    // timer runs, and a flag at home runs neither.
    if(Ship* const carrier = mFlag->isMounted() ? mFlag->getMount() : nullptr)
    {
        if(mScoringTimer.update(dt))
        {
            // The timer is restarted before scoring, so each elapsed period gives exactly one
            // point.
            mScoringTimer.reset();
            onClientScore(carrier, 1);
        }
    }
    else if(!mFlag->isAtHome() && mReturnTimer.update(dt))
    {
        mReturnTimer.reset();
        // The return timer has already been reset, so the next drop starts from a full period.
        mFlag->sendHome();
        announceText(this, mode_message_color, FlagReturnSound, "The carrot has been returned!");
    }
}

// ---- Scoring ------------------------------------------------------------------------------

void RabbitGameType::onClientScore(Ship* ship, int32_t points)
{
    // Points for a ship without a client record are dropped.
    ClientRef* const record = ship ? shipRecord(ship) : nullptr;
    if(!record)
        return;
    record->score += points;
    // The limit is checked after every gain, so any source of points, whether holding or kill
    // bonuses, can end the match. Because the check is >=, overshooting also ends it.
    if(record->score >= mScoreLimit)
        gameOverManGameOver();
}

void RabbitGameType::controlObjectForClientKilled(GameConnection* client, GameObject* clientObject,
                                                  GameObject* killerObject)
{
    // A wreck is dead already: a second blast credits nothing again.
    if(clientObject && clientObject->isDestroyed())
        return;
    GameType::controlObjectForClientKilled(client, clientObject, killerObject);
    // The killer is the ship flown by whoever owns the killing object. Kills by unowned objects
    // earn no bonus.
    Ship* const killer = killerObject ? controlledShip(killerObject->getOwner()) : nullptr;
    if(!killer)
        return;
    // The victim is cast only when its type mask says ship.
    Ship* const victim =
        clientObject && (clientObject->getObjectTypeMask() & ShipType) ? dynamic_cast<Ship*>(clientObject) : nullptr;
    // If the killer carries the flag, the "rabid rabbit" bonus wins; the victim's flag is checked
    // only otherwise. Either way the bonus is 4 points.
    if(shipHasFlag(killer))
    {
        announceIn(this, rabbit_message_color, SFXShipHeal, "%e0 is a rabid rabbit!", {killer->getPlayerName()});
        onClientScore(killer, kill_bonus);
    }
    else if(shipHasFlag(victim))
    {
        announceIn(this, rabbit_message_color, SFXShipExplode, "%e0 killed the rabbit!", {killer->getPlayerName()});
        onClientScore(killer, kill_bonus);
    }
}

bool RabbitGameType::objectCanDamageObject(GameObject* damager, GameObject* victim)
{
    // Damage without a known damager always applies.
    if(!damager)
        return true;
    GameConnection* const damagerOwner = damager->getOwner();
    GameConnection* const victimOwner = victim->getOwner();
    // Damage is always allowed from or to unowned objects, and a player's own shots always hurt.
    if(!damagerOwner || !victimOwner || damagerOwner == victimOwner)
        return true;
    Ship* const damagerShip = controlledShip(damagerOwner);
    Ship* const victimShip = controlledShip(victimOwner);
    // Two ships with the same flag status cannot hurt each other. For example, two players without
    // the flag give equal status, so no damage; the rabbit against a non-carrier gives different
    // status, so damage.
    if(damagerShip && victimShip)
        return shipHasFlag(damagerShip) != shipHasFlag(victimShip);
    return true;
}

bool RabbitGameType::spawnShip(GameConnection* connection)
{
    if(!GameType::spawnShip(connection))
        return false;
    // The chosen loadout is applied only when the base spawn succeeded.
    setClientShipLoadout(connection->getClientRef(), connection->getLoadout());
    return true;
}

Color RabbitGameType::getShipColor(Ship* ship)
{
    ClientSession* const session = gameServices().clientSession;
    GameConnection* const connection = session ? session->getConnectionToServer() : nullptr;
    if(!connection)
        return Color(1, 1, 1);
    Ship* const own = controlledShip(connection);
    // This compares each ship's flag status with the local player's own ship.
    if(ship == own || shipHasFlag(ship) == shipHasFlag(own))
        return Color(0, 1, 0);
    return Color(1, 0, 0);
}

// ---- Bots ------------------------------------------------------------------------------------

void RabbitGameType::registerGameTasks(Ship* botShip)
{
    GameType::registerGameTasks(botShip);
    // Each bot ship is given the offensive game-point task, which flies it to getAIGoalPoints'
    // goals.
    addShipTask(botShip, AIShipTask::OffensiveGamePoint);
}

void RabbitGameType::getAIGoalPoints(Ship*, array<vec2>& goals, array<vec2>&)
{
    // The second list is left untouched.
    if(mFlag && !mFlag->isMounted())
        goals.push_back(mFlag->getActualPos());
}

// ---- The flag --------------------------------------------------------------------------------

void RabbitGameType::addFlag(FlagItem* flag)
{
    // A later flag replaces the held one.
    mFlag = flag;
    // The flag is always in scope so every client can colour hulls by who carries it.
    flag->setScopeAlways();
}

void RabbitGameType::shipTouchFlag(Ship* ship, FlagItem* flag)
{
    announceIn(this, rabbit_message_color, FlagCaptureSound, "%e0 GRABBED the Carrot!", {ship->getPlayerName()});
    flag->mountToShip(ship);
}

void RabbitGameType::flagDropped(Ship* ship, FlagItem* flag)
{
    // Resetting both timers gives the loose flag a full return time and gives the next carrier a
    // full scoring period.
    mReturnTimer.reset();
    mScoringTimer.reset();
    announceIn(this, rabbit_message_color, FlagDropSound, "%e0 DROPPED the Carrot!", {ship->getPlayerName()});
    // The dropped flag carries on at the carrier's velocity.
    flag->setActualVel(ship->getActualVel());
}

} // namespace orvane

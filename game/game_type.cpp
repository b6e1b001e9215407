// The game type's life, its tick, the client's setters, the damage rule and
// the colours.
#include "game/game_type.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/intern.h"
#include "game/ship.h"

namespace orvane
{

namespace
{
// Objects of no team, or of a team this side does not know, draw in it.
const Color no_team_color(0.8f, 0.8f, 0.8f);
} // namespace

// Starts as the plain match with its display name and instructions; the type mask marks it as the
// game type, and set_replicable lets it be sent to clients.
GameType::GameType()
    : mGameTypeString(intern("KrizzMatch")), mInstructionString(intern("Krizz as many ships as you can!"))
{
    mObjectTypeMask = GameTypeType;
    set_replicable();
}

GameType::~GameType()
{
    // Task managers are freed only through the bot system, so with no bot system installed, or for
    // a null entry, nothing is freed here.
    BotSystem* const bots = gameServices().bots;
    for(AITaskManager* manager : mBotTaskManagers)
        if(bots && manager)
            bots->freeTaskManager(manager);
}

void GameType::register_class(type_database& db)
{
    db.begin_class("GameType", get_global_type_record<GameType>(), get_global_type_record<GameObject>(), true);
    db.end_class();
}

void GameType::onAddedToGame(Game* game)
{
    game->setGameType(this);
    // The scoreboard reset that names a level reaches a client before the
    // level's game type does (or while the last level's still stands), so a
    // client's copy shows the level's information from its arrival.
    if(is_replicant())
        resetInfoDisplayTimer();
}

Scoreboard& GameType::getScoreboard()
{
    core_assert(getGame() != 0 && "the game type is in no game");
    return getGame()->getScoreboard();
}

// ---- The tick ---------------------------------------------------------------------

void GameType::idle(IdleCallPath)
{
    // The step length is the current move's time in ms, so every timer here ages by the same move
    // time; the info display ages on both sides.
    const uint32_t dt = getCurrentMove().time;
    mInfoDisplayTimer.update(dt);
    if(is_replicant())
        idleClient(dt);
    else
        idleServer(dt);
}

void GameType::idleClient(uint32_t dt)
{
    // A client's clock counts down on its own between the server's syncs, which reset it through
    // setTimeRemaining.
    mGameTimer.update(dt);
    mNoSpawnPointTimer.update(dt);
    // Expired markers are replaced by the last one, which is then aged in
    // the same pass.
    for(uint32_t i = 0; i < mWaypoints.size();)
        if(mWaypoints[i].timer.update(dt))
            mWaypoints.erase_fast(i);
        else
            i++;
    // Same aging pass as the waypoints above; each voice marker's timer started at vo_waypoint_ms.
    for(uint32_t i = 0; i < mVOStaticWaypoints.size();)
        if(mVOStaticWaypoints[i].timer.update(dt))
            mVOStaticWaypoints.erase_fast(i);
        else
            i++;
}

void GameType::idleServer(uint32_t dt)
{
    queryItemsOfInterest();
    // Every time_sync_ms (30000 ms) of move time the clock left is sent to every client to correct
    // its copy; reset rearms the timer for the next period.
    if(mTimeSyncTimer.update(dt))
    {
        mTimeSyncTimer.reset();
        sendTimeRemainingToAll();
    }
    if(mGame)
    {
        Scoreboard& scoreboard = mGame->getScoreboard();
        // A record whose respawn timer runs out in this step gets a ship, but only while it still
        // has a connection.
        for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
        {
            ClientRef* const record = scoreboard.getClient(i);
            GameConnection* const connection = record->clientConnection;
            if(record->respawnTimer.update(dt) && connection)
                spawnShip(connection);
        }
    }
    // The match clock running out ends the match here.
    if(mGameTimer.update(dt))
        gameOverManGameOver();
}

void GameType::sendTimeRemainingToAll()
{
    if(!mGame)
        return;
    ref_ptr<functor> call =
        GameConnection::call_prepare(&GameConnection::rpc_s2cSetTimeRemaining, mGameTimer.getCurrent());
    mGame->getScoreboard().postRPCToAll(call);
}

// ---- Client side -------------------------------------------------------------------

void GameType::setTimeRemaining(uint32_t ms)
{
    // Current value and period both become ms; for example 245000 reads as 4:05 until the next
    // sync.
    mGameTimer.reset(ms, ms);
    mTimeKnown = true;
}

void GameType::resetInfoDisplayTimer()
{
    mInfoDisplayTimer.reset(info_display_ms);
}

void GameType::showNoSpawnPointNotice(const char* text)
{
    mNoSpawnPointNotice = text;
    // The notice lasts 2 × 1500 = 3000 ms after each message.
    mNoSpawnPointTimer.reset(no_spawn_point_notice_ms);
}

void GameType::addWaypoint(const vec2& position, const string& text, uint32_t durationMs)
{
    Waypoint waypoint;
    // The timer counts down while duration keeps the marker's full length.
    waypoint.timer.reset(durationMs);
    waypoint.duration = durationMs;
    waypoint.position = position;
    waypoint.text = text;
    mWaypoints.push_back(waypoint);
}

void GameType::setVOStaticWaypoint(const vec2& position, uint32_t command)
{
    VOStaticWaypoint waypoint;
    waypoint.position = position;
    waypoint.voiceCommand = command;
    // The marker's timer starts from its initializer at vo_waypoint_ms (7500 ms).
    mVOStaticWaypoints.push_back(waypoint);
}

// ---- Damage and colours --------------------------------------------------------------

bool GameType::objectCanDamageObject(GameObject* damager, GameObject* victim)
{
    // Damage with no source always applies.
    if(!damager)
        return true;
    // Equal owners always may hurt each other, including two objects that both have no owner,
    // since two nulls compare equal.
    if(damager->getOwner() == victim->getOwner())
        return true;
    // With no game or fewer than two teams everyone may hurt everyone.
    if(!mGame || mGame->getScoreboard().teamCount() < 2)
        return true;
    // Otherwise only across teams: team 0 hits team 1, team 1 does not hit team 1.
    return damager->getTeam() != victim->getTeam();
}

Color GameType::getShipColor(Ship* ship)
{
    // With a single team every ship takes its own default colour, so the players stay apart.
    if(mGame && mGame->getScoreboard().teamCount() == 1)
        return Ship::getDefaultShipColor(ship->getDefaultShipColorIndex());
    return getTeamColor(ship->getTeam());
}

Color GameType::getTeamColor(int32_t team)
{
    Team* const found = mGame ? mGame->getScoreboard().findTeam(team) : nullptr;
    if(found)
        return found->color;
    // Team -1 means no team and draws grey without a log line; any other unknown team is logged
    // only once per game type.
    if(team != -1 && mGame && !mUnknownTeamLogged)
    {
        mUnknownTeamLogged = true;
        ORVANE_LOG("orvane_game", "team %d is not among the level's %u teams; drawn grey", team,
                   mGame->getScoreboard().teamCount());
    }
    return no_team_color;
}

Color GameType::drawnTeamColor(Game* game, int32_t team)
{
    // Without a game or its game type the object draws grey; the static flag limits the log line
    // to one per process, and only when a game exists.
    if(GameType* const gameType = game ? game->getGameType() : nullptr)
        return gameType->getTeamColor(team);
    static bool logged = false;
    if(game && !logged)
    {
        logged = true;
        ORVANE_LOG("orvane_game", "an object of team %d is drawn before the level's game type arrived; drawn grey",
                   team);
    }
    return no_team_color;
}

Color GameType::getTeamColor(GameObject* object)
{
    return getTeamColor(int32_t(object->getTeam()));
}

} // namespace orvane

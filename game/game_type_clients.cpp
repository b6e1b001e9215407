// The game type's clients on the server: joining a team, spawning ships,
// scoring kills, changing teams and leaving.
#include "game/game_type.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "core/random_generator.h"
#include "game/client_ref.h"
#include "game/client_screens.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/server_game.h"
#include "game/ship.h"

namespace orvane
{

namespace
{
// A new ship drifts off its spawn point at this speed, in a random direction.
constexpr float spawn_drift_speed = 10.0f;
} // namespace

// ---- Joining ------------------------------------------------------------------------

void GameType::serverAddClient(GameConnection* connection, int32_t team)
{
    connection->set_scope_object(this);
    ClientRef* const record = connection->getClientRef();
    if(!record || !mGame)
        return;
    if(!getScoreboard().findTeam(team))
        team = chooseTeam();
    record->team = team;
    record->respawnTimer.reset(join_spawn_delay_ms);
}

// The team with the fewest human players; among those the lowest score, then
// the lowest index. -1 when the level has no team.
int32_t GameType::chooseTeam()
{
    Scoreboard& scoreboard = getScoreboard();
    if(scoreboard.teamCount() == 0)
        return -1;
    scoreboard.countTeamPlayers(true);
    uint32_t best = 0;
    for(uint32_t i = 1; i < scoreboard.teamCount(); i++)
    {
        const Team& candidate = scoreboard.getTeam(i);
        const Team& chosen = scoreboard.getTeam(best);
        if(candidate.numPlayers < chosen.numPlayers ||
           (candidate.numPlayers == chosen.numPlayers && candidate.score < chosen.score))
            best = i;
    }
    return int32_t(best);
}

// ---- Spawning ------------------------------------------------------------------------

bool GameType::spawnShip(GameConnection* connection)
{
    ClientRef* const record = connection->getClientRef();
    if(!record || !mGame)
        return false;
    // A live ship is never replaced. A wreck counts as no ship, so a player's
    // next ship comes respawn_delay_ms after the death even while the wreck
    // is still waiting to be freed.
    GameObject* const current = connection->getControlObject();
    if(current && !connection->isBotAI() && !current->isDestroyed())
        return false;
    Team* const team = getScoreboard().findTeam(record->team);
    if(!team || team->spawnPoints.is_empty())
    {
        // The level's load logged the team without spawn points; try again
        // later rather than spawn anywhere, and tell the player why.
        record->respawnTimer.reset(respawn_delay_ms);
        if(team && !connection->isBotAI())
        {
            array<indexed_string> name;
            name.push_back(team->name);
            connection->sendMessageE(MessageWhite, SFXNone, no_spawn_point_notice, name);
        }
        return false;
    }
    // The draws in this order: the spawn point, then the drift's x and y.
    random_generator* const random = gameServices().random;
    core_assert(random != nullptr && "spawning needs the program's random generator");
    const vec2 spawnPoint = team->spawnPoints[random->random_in_range(0, team->spawnPoints.size() - 1)];
    record->flagValue = 0;
    const float u = random->random_unit_float();
    const float v = random->random_unit_float();
    vec2 velocity(50 * u - 25, 50 * v - 25);
    velocity.normalize(spawn_drift_speed);
    if(connection->isBotAI())
        return spawnBotShip(connection, record->team, spawnPoint + velocity, velocity);
    spawnHumanShip(connection, record, spawnPoint + velocity, velocity);
    return true;
}

bool GameType::spawnBotShip(GameConnection* connection, int32_t team, const vec2& position, const vec2& velocity)
{
    BotSystem* const bots = gameServices().bots;
    Ship* const ship = bots ? bots->makeBotShip(connection, team, position) : nullptr;
    if(!ship)
    {
        ORVANE_LOG("orvane_game", "No bot ship can be made for %s", connection->getClientName().c_str());
        if(ClientRef* const record = connection->getClientRef())
            record->respawnTimer.reset(respawn_delay_ms);
        return false;
    }
    registerGameTasks(ship);
    ship->setName(connection->getClientName().c_str());
    placeNewShip(connection, ship, velocity);
    return true;
}

void GameType::spawnHumanShip(GameConnection* connection, ClientRef* record, const vec2& position,
                              const vec2& velocity)
{
    Ship* const ship = new(__FILE__, __LINE__)
        Ship(record->name, record->team, connection->getClientShipColor(), position, 1.0f);
    ship->setSpawnFreeBee();
    ship->setName("player");
    placeNewShip(connection, ship, velocity);
}

void GameType::placeNewShip(GameConnection* connection, Ship* ship, const vec2& velocity)
{
    ship->addToGame(mGame);
    connection->setControlObject(ship);
    ship->setOwner(connection);
    ship->setVelocity(velocity);
}

// ---- Kills ---------------------------------------------------------------------------------

void GameType::controlObjectForClientKilled(GameConnection* client, GameObject* clientObject,
                                            GameObject* killerObject)
{
    // A wreck is dead already: a second blast scores nothing.
    if(!client || !mGame || (clientObject && clientObject->isDestroyed()))
        return;
    ClientRef* const victim = client->getClientRef();
    GameConnection* const killerConnection = killerObject ? killerObject->getOwner() : nullptr;
    ClientRef* const killer = killerConnection ? killerConnection->getClientRef() : nullptr;
    if(killer && victim)
    {
        scoreKill(killer, victim);
        ref_ptr<functor> call =
            GameConnection::call_prepare(&GameConnection::rpc_s2cKillMessage, victim->name, killer->name);
        getScoreboard().postRPCToAll(call);
    }
    if(victim)
        victim->deaths++;
    onClientKilled(clientObject);
    tauntAfterKill(killerConnection, client);
    if(victim)
        victim->respawnTimer.reset(respawn_delay_ms);
}

// A team kill (a suicide too, in a team game) costs the killer a point; a kill
// across teams earns one; a suicide without teams costs one. Only the victim
// is kept from going below 0.
void GameType::scoreKill(ClientRef* killer, ClientRef* victim)
{
    const uint32_t teams = getScoreboard().teamCount();
    if(teams > 1 && killer->team == victim->team)
        killer->score -= 1;
    else if(killer != victim)
    {
        killer->score += 1;
        killer->kills += 1;
    }
    else if(teams < 2)
        victim->score -= 1;
    if(victim->score < 0)
        victim->score = 0;
}

void GameType::tauntAfterKill(GameConnection* killer, GameConnection* victim)
{
    BotSystem* const bots = gameServices().bots;
    if(!bots || !bots->botChatEnabled())
        return;
    if(killer && killer->isBotAI())
        bots->quickChatKilledSomeone(killer);
    if(victim->isBotAI())
        bots->quickChatDied(victim);
}

// ---- Team changes and leaving ---------------------------------------------------------------

void GameType::changeClientTeam(GameConnection* connection, int32_t team)
{
    if(!mGame)
        return;
    Scoreboard& scoreboard = getScoreboard();
    const int32_t teams = int32_t(scoreboard.teamCount());
    ClientRef* const record = connection->getClientRef();
    if(teams < 2 || !record || (team != -1 && !scoreboard.findTeam(team)))
        return;
    if(Ship* const ship = dynamic_cast<Ship*>(connection->getControlObject()))
        ship->kill();
    // A record's team from an earlier level may lie outside this one's teams.
    const int32_t current = scoreboard.findTeam(record->team) ? record->team : -1;
    record->team = team == -1 ? (current + 1) % teams : team;
    ref_ptr<functor> call = GameConnection::call_prepare(&GameConnection::rpc_s2cClientJoinedTeam,
                                                         connection->getClientName(), uint32_t(record->team),
                                                         connection->getAnnounce());
    scoreboard.postRPCToAll(call);
    record->respawnTimer.reset(respawn_delay_ms);
    if(ServerGame* const server = dynamic_cast<ServerGame*>(mGame))
        server->balanceAIs();
}

void GameType::serverRemoveClient(GameConnection* connection)
{
    const indexed_string name = connection->getClientName();
    if(mGame)
        getScoreboard().removeClient(connection);
    if(Ship* const ship = dynamic_cast<Ship*>(connection->getControlObject()))
        ship->kill();
    if(mGame)
    {
        ref_ptr<functor> call =
            GameConnection::call_prepare(&GameConnection::rpc_s2cRemoveClient, name, connection->getAnnounce());
        getScoreboard().postRPCToAll(call);
    }
}

void GameType::serverAdvanceWeapon(GameConnection* connection, bool)
{
    if(Ship* const ship = dynamic_cast<Ship*>(connection->getControlObject()))
        ship->selectWeapon();
}

} // namespace orvane

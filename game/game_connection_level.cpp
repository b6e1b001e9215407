// The level's calls: the level list, walls, the start handshake, game state,
// waypoints, the loadout menu, the commander map, and the ship and team
// requests a client makes.
#include "game/game_connection.h"

#include "core/log.h"
#include "game/client_ref.h"
#include "game/client_screens.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/object_type_mask.h"
#include "game/server_game.h"

#include <cmath>

namespace orvane
{

namespace
{

Game* clientGame()
{
    return gameServices().clientGame;
}

GameType* clientGameType()
{
    Game* const game = clientGame();
    return game ? game->getGameType() : nullptr;
}

} // namespace

void GameConnection::rpc_s2cAddLevel(const indexed_string& name, const indexed_string& gameType)
{
    mLevelNames.push_back(name);
    mLevelTypes.push_back(gameType);
}

// ---- Walls ---------------------------------------------------------------------

// A wall's width is 0 or more; a negative one would make it a void, which
// only rpc_s2cAddVoid may ask for.
void GameConnection::rpc_s2cAddBarriers(const array<float>& points, float width)
{
    if(!(width >= 0) || !std::isfinite(width))
    {
        if(allowRefusalLog())
            ORVANE_LOG("orvane_net", "%s: walls of width %g refused", get_remote_address().to_string().c_str(),
                       double(width));
        return;
    }
    Game* const game = clientGame();
    if(game && gameServices().constructBarriers)
        gameServices().constructBarriers(game, points, width);
}

// An empty list clears every wall; any other list is a void.
void GameConnection::rpc_s2cAddVoid(const array<float>& points)
{
    Game* const game = clientGame();
    if(!game)
        return;
    if(points.is_empty())
    {
        game->deleteObjects(BarrierType);
        game->clearWallMeshes();
        return;
    }
    if(gameServices().constructBarriers)
        gameServices().constructBarriers(game, points, -1);
}

// ---- The start of a level ------------------------------------------------------

void GameConnection::rpc_s2cSyncMessagesComplete(uint32_t sequence)
{
    if(Game* const game = clientGame())
    {
        game->clientReady();
        game->constructWallMeshes();
    }
    call(&GameConnection::rpc_c2sSyncMessagesComplete, sequence);
}

void GameConnection::rpc_c2sSyncMessagesComplete(uint32_t sequence)
{
    // An answer for an earlier level's sequence is stale.
    ClientRef* const record = getClientRef();
    if(record && sequence == get_replicating_sequence())
        record->readyForRegularGhosts = true;
}

// ---- Game state and waypoints --------------------------------------------------

void GameConnection::rpc_s2cSetGameOver(bool gameOver)
{
    if(GameType* const game_type = clientGameType())
        game_type->setGameOver(gameOver);
}

void GameConnection::rpc_s2cSetTimeRemaining(uint32_t ms)
{
    if(GameType* const game_type = clientGameType())
        game_type->setTimeRemaining(ms);
}

void GameConnection::rpc_s2cAddVOStaticWaypoint(float x, float y, uint32_t command)
{
    if(GameType* const game_type = clientGameType())
        game_type->setVOStaticWaypoint(vec2(x, y), command);
}

void GameConnection::rpc_s2cAddWaypoint(float x, float y, const string& label, uint32_t durationMs)
{
    if(GameType* const game_type = clientGameType())
        game_type->addWaypoint(vec2(x, y), label, durationMs);
}

// ---- Loadout and commander map -------------------------------------------------

void GameConnection::rpc_c2sRequestLoadout(const array<uint32_t>& loadout)
{
    mLoadout = loadout;
    ServerGame* const server = getServerGame();
    if(GameType* const game_type = server ? server->getGameType() : nullptr)
        game_type->clientRequestLoadout(this, loadout);
}

void GameConnection::rpc_s2cEnterLoadoutMenu()
{
    if(ClientScreens* const screens = gameServices().screens)
        screens->enterLoadout(false);
}

void GameConnection::rpc_s2cCancelLoadoutMenu()
{
    if(ClientScreens* const screens = gameServices().screens)
        screens->cancelLoadout();
}

void GameConnection::rpc_c2sRequestCommanderMap()
{
    mInCommanderMap = true;
}

void GameConnection::rpc_c2sReleaseCommanderMap()
{
    mInCommanderMap = false;
}

// ---- Ship and team requests ----------------------------------------------------

void GameConnection::rpc_c2sAdvanceWeapon(bool unused)
{
    ServerGame* const server = getServerGame();
    if(GameType* const game_type = server ? server->getGameType() : nullptr)
        game_type->serverAdvanceWeapon(this, unused);
}

void GameConnection::rpc_c2sChangeTeams()
{
    ServerGame* const server = getServerGame();
    if(GameType* const game_type = server ? server->getGameType() : nullptr)
        game_type->changeClientTeam(this, -1);
}

} // namespace orvane

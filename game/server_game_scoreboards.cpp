// The server game's scoreboards: the whole board a client is sent when it
// joins or a level starts, the regular updates of scores and pings, and the
// team scores.
#include "game/server_game.h"

#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_type.h"

namespace orvane
{

namespace
{

// A counter of the game clamped into the range its wire field has; the
// codec stops the program on a value outside it.
template <class Ranged> Ranged clampedTo(int64_t value)
{
    if(value < Ranged::minimum)
        return Ranged(Ranged::minimum);
    if(value > Ranged::maximum)
        return Ranged(Ranged::maximum);
    return Ranged(int(value));
}

// A round-trip time in whole ms, clamped while still a float: the
// conversion of a value past the integer range is undefined.
uint32_t pingOf(float roundTripMs)
{
    if(!(roundTripMs > 0.0f))
        return 0;
    if(roundTripMs >= float(ServerGame::max_ping))
        return ServerGame::max_ping;
    return uint32_t(roundTripMs);
}

} // namespace

void ServerGame::setupClientScoreboard(GameConnection* connection)
{
    sendScoreboard(connection);
}

void ServerGame::setupAllClientScoreboards()
{
    sendScoreboard(nullptr);
}

// In order: the level's texts, each team and its score, each client and its
// team. Only the receiver's own record is marked as its own.
void ServerGame::sendScoreboard(GameConnection* receiver)
{
    auto post = [&](ref_ptr<functor> call) {
        if(receiver)
            receiver->call_prepared(call);
        else
            mScoreboard.postRPCToAll(call);
    };
    if(GameType* const game_type = getGameType())
        post(GameConnection::call_prepare(&GameConnection::rpc_s2cResetScoreboard, game_type->getLevelName(),
                                          game_type->getLevelDescription(), game_type->getGameTypeString(),
                                          game_type->getInstructionString(), game_type->getGameTypeMask(),
                                          game_type->getScoreLimit()));
    for(uint32_t i = 0; i < mScoreboard.teamCount(); i++)
    {
        const Team& team = mScoreboard.getTeam(i);
        post(GameConnection::call_prepare(&GameConnection::rpc_s2cAddTeam, team.name, team.color.r, team.color.g,
                                          team.color.b));
        post(GameConnection::call_prepare(&GameConnection::rpc_s2cSetTeamScore, i, uint32_t(team.score)));
    }
    for(uint32_t i = 0; i < mScoreboard.getClientCount(); i++)
    {
        ClientRef* const record = mScoreboard.getClient(i);
        GameConnection* const owner = record->clientConnection;
        const bool announce = owner ? owner->getAnnounce() : true;
        const bool own = receiver && owner == receiver;
        post(GameConnection::call_prepare(&GameConnection::rpc_s2cAddClient, record->name, own, announce,
                                          owner && owner->isBotAI()));
        post(GameConnection::call_prepare(&GameConnection::rpc_s2cClientJoinedTeam, record->name,
                                          uint32_t(record->team), announce));
    }
}

void ServerGame::updateClientScoreboard(ClientRef* record)
{
    GameConnection* const connection = record->clientConnection;
    if(!connection || !connection->canPostNetEvent())
        return;
    array<GameConnection::PingValue> pings;
    array<GameConnection::ScoreValue> scores;
    array<GameConnection::CountValue> flagValues;
    array<GameConnection::CountValue> kills;
    array<GameConnection::CountValue> deaths;
    const uint32_t count = mScoreboard.getClientCount() < max_scoreboard_records ? mScoreboard.getClientCount()
                                                                                  : max_scoreboard_records;
    for(uint32_t i = 0; i < count; i++)
    {
        const ClientRef* const client = mScoreboard.getClient(i);
        pings.push_back(clampedTo<GameConnection::PingValue>(client->ping));
        scores.push_back(clampedTo<GameConnection::ScoreValue>(client->score));
        flagValues.push_back(clampedTo<GameConnection::CountValue>(client->flagValue));
        kills.push_back(clampedTo<GameConnection::CountValue>(client->kills));
        deaths.push_back(clampedTo<GameConnection::CountValue>(client->deaths));
    }
    connection->call(&GameConnection::rpc_s2cScoreboardUpdate, pings, scores, flagValues, kills, deaths);
}

void ServerGame::updateTeamScore(int32_t team, int32_t score)
{
    Team* const found = mScoreboard.findTeam(team);
    if(!found)
        return;
    found->score = score;
    ref_ptr<functor> call =
        GameConnection::call_prepare(&GameConnection::rpc_s2cSetTeamScore, uint32_t(team), uint32_t(score));
    mScoreboard.postRPCToAll(call);
}

void ServerGame::copyPings()
{
    for(uint32_t i = 0; i < mScoreboard.getClientCount(); i++)
    {
        ClientRef* const record = mScoreboard.getClient(i);
        if(GameConnection* const connection = record->clientConnection)
            record->ping = pingOf(connection->get_round_trip_time());
    }
}

// Every second: the clients that asked for updates get one, and after game
// over every client does.
void ServerGame::sendScoreboards()
{
    copyPings();
    GameType* const game_type = getGameType();
    const bool gameOver = game_type && game_type->isGameOver();
    for(uint32_t i = 0; i < mScoreboard.getClientCount(); i++)
    {
        ClientRef* const record = mScoreboard.getClient(i);
        if(gameOver || record->wantsScoreboardUpdates)
            updateClientScoreboard(record);
    }
}

} // namespace orvane

// The match's outcome on the server: team scores, game over with the winner's
// announcement, and the clients' places.
#include "game/game_type.h"

#include "core/log.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/intern.h"
#include "game/server_game.h"

#include <algorithm>

namespace orvane
{

namespace
{
// Game type masks of the team-objective modes, which rank no players.
constexpr uint8_t team_objective_masks =
    ZoneControlGameTypeMask | RetrieveGameTypeMask | CTFGameTypeMask | BustInGameTypeMask;
} // namespace

void GameType::setTeamScore(int32_t team, int32_t score)
{
    Team* const found = mGame ? getScoreboard().findTeam(team) : nullptr;
    if(!found)
    {
        ORVANE_LOG("orvane_game", "Score for team %d, which the level does not have; ignored", team);
        return;
    }
    found->score = score;
    // The wire carries the score's bits unsigned; clients read them back signed.
    ref_ptr<functor> call =
        GameConnection::call_prepare(&GameConnection::rpc_s2cSetTeamScore, uint32_t(team), uint32_t(score));
    getScoreboard().postRPCToAll(call);
    if(score >= mScoreLimit)
        gameOverManGameOver();
}

void GameType::gameOverManGameOver()
{
    if(mGameOver)
        return;
    mGameOver = true;
    clearClientLoadouts();
    if(mGame)
    {
        ref_ptr<functor> call = GameConnection::call_prepare(&GameConnection::rpc_s2cSetGameOver, true);
        getScoreboard().postRPCToAll(call);
    }
    if(ServerGame* const server = dynamic_cast<ServerGame*>(mGame))
        server->gameEnded();
    onGameOver();
}

bool GameType::winnerIsBestPlayer()
{
    return getScoreboard().teamCount() < 2;
}

// The best team (or player): a later one equal to the best makes a tie, a
// later one above it takes the lead and ends the tie.
void GameType::onGameOver()
{
    if(!mGame)
        return;
    Scoreboard& scoreboard = getScoreboard();
    bool tie = false;
    array<indexed_string> names;
    if(!winnerIsBestPlayer())
    {
        uint32_t winner = 0;
        for(uint32_t i = 1; i < scoreboard.teamCount(); i++)
            if(scoreboard.getTeam(i).score == scoreboard.getTeam(winner).score)
                tie = true;
            else if(scoreboard.getTeam(i).score > scoreboard.getTeam(winner).score)
            {
                winner = i;
                tie = false;
            }
        names.push_back(intern("Team "));
        names.push_back(scoreboard.getTeam(winner).name);
    }
    else if(scoreboard.getClientCount() > 0)
    {
        uint32_t winner = 0;
        for(uint32_t i = 1; i < scoreboard.getClientCount(); i++)
            if(scoreboard.getClient(i)->score == scoreboard.getClient(winner)->score)
                tie = true;
            else if(scoreboard.getClient(i)->score > scoreboard.getClient(winner)->score)
            {
                winner = i;
                tie = false;
            }
        names.push_back(intern(""));
        names.push_back(scoreboard.getClient(winner)->name);
    }

    const GameConnection::MessageColorValue color{int(game_over_message_color)};
    ref_ptr<functor> call;
    if(tie)
        call = GameConnection::call_prepare(&GameConnection::rpc_s2cDisplayMessage, color,
                                            GameConnection::MessageSoundValue(int(tie_sound)),
                                            intern("The game ended in a tie."));
    else
        call = GameConnection::call_prepare(&GameConnection::rpc_s2cDisplayMessageE, color,
                                            GameConnection::MessageSoundValue(int(winner_sound)),
                                            intern("%e0%e1 wins the game!"), names);
    scoreboard.postRPCToAll(call);
}

// Shared ranks by score (5, 5, 3 are places 1, 1, 3), each sent to its client
// alone, with whether a new leader has taken over.
void GameType::updateClientPlaces()
{
    if(!mGame || (mGameTypeMask & team_objective_masks) || getScoreboard().getClientCount() == 0)
        return;
    Scoreboard& scoreboard = getScoreboard();
    array<ClientRef*> sorted;
    for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
        sorted.push_back(scoreboard.getClient(i));
    std::stable_sort(sorted.begin(), sorted.end(), [](ClientRef* left, ClientRef* right) {
        return Scoreboard::compareFuncScore(&left, &right) < 0;
    });

    bool leaderChanged = false;
    ClientRef* const top = sorted[0];
    if(top->score > mLeaderScore)
    {
        mLeaderScore = top->score;
        if(mLeaderName != top->name)
        {
            mLeaderName = top->name;
            leaderChanged = mLeaderScore >= mLeaderAnnounceThreshold && mPlacesSent;
        }
    }
    int32_t place = 1;
    int32_t reference = top->score;
    for(uint32_t i = 0; i < sorted.size(); i++)
    {
        ClientRef* const record = sorted[i];
        if(record->score < reference)
        {
            reference = record->score;
            place = int32_t(i) + 1;
        }
        record->place = place;
        GameConnection* const connection = record->clientConnection;
        // The wire holds places 1..64; players further down are told 64.
        const int32_t sent = std::min(place, GameConnection::PlaceValue::maximum);
        if(connection && connection->canPostNetEvent())
            connection->call(&GameConnection::rpc_s2cPlaceUpdate, GameConnection::PlaceValue(sent), leaderChanged);
    }
    mPlacesSent = true;
}

} // namespace orvane

// The server game's bots: the teams are filled and trimmed with bots after
// every level change and client change while the bot switch is on. The bots
// themselves come from the bot system; this game holds their connections.
#include "game/server_game.h"

#include "core/core_assert.h"
#include "core/log.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"

namespace orvane
{

namespace
{

// The humans and bots on each team: records with a live connection and a
// team the level has.
array<ServerGame::TeamHeadcount> countTeams(Scoreboard& scoreboard)
{
    array<ServerGame::TeamHeadcount> counts;
    for(uint32_t i = 0; i < scoreboard.teamCount(); i++)
        counts.push_back(ServerGame::TeamHeadcount());
    for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
    {
        const ClientRef* const record = scoreboard.getClient(i);
        GameConnection* const connection = record->clientConnection;
        if(!connection || !scoreboard.findTeam(record->team))
            continue;
        ServerGame::TeamHeadcount& count = counts[uint32_t(record->team)];
        if(connection->isBotAI())
            count.bots++;
        else
            count.humans++;
    }
    return counts;
}

// The most humans on one of the first three teams.
uint32_t largestHumanTeam(const array<ServerGame::TeamHeadcount>& counts)
{
    uint32_t largest = 0;
    for(uint32_t i = 0; i < counts.size() && i < 3; i++)
        if(counts[i].humans > largest)
            largest = counts[i].humans;
    return largest;
}

// The first record on team whose connection is a live bot, or null.
GameConnection* firstBotOfTeam(Scoreboard& scoreboard, int32_t team)
{
    for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
    {
        const ClientRef* const record = scoreboard.getClient(i);
        GameConnection* const connection = record->clientConnection;
        if(record->team == team && connection && connection->isBotAI())
            return connection;
    }
    return nullptr;
}

} // namespace

void ServerGame::balanceAIs()
{
    BotSystem* const bots = gameServices().bots;
    if(!bots || !bots->botsEnabled() || mShuttingDown || !getGameType())
        return;
    array<TeamHeadcount> counts = countTeams(mScoreboard);
    uint32_t target = mBotsPerTeam;
    if(gameServices().settings.botsFillToLargestTeam && largestHumanTeam(counts) > target)
        target = largestHumanTeam(counts);

    for(uint32_t team = 0; team < counts.size(); team++)
        while(counts[team].bots > 0 && counts[team].humans + counts[team].bots > target)
            if(!removeBotOfTeam(counts, team))
                break;
    makeRoomForHumans(counts);
    // Once the bot system makes no more bots (no profile is free), this pass
    // adds none to the later teams either.
    bool adding = true;
    for(uint32_t team = 0; team < counts.size(); team++)
    {
        TeamHeadcount& count = counts[team];
        while(adding && count.humans + count.bots < target && mScoreboard.getClientCount() < max_humans_and_bots)
        {
            const int32_t before = mBotCount;
            addBot(int32_t(team));
            adding = mBotCount != before;
            if(adding)
                count.bots++;
        }
    }
}

// Past the limit of humans and bots together, bots leave for humans, from
// the team with the most players first.
void ServerGame::makeRoomForHumans(array<TeamHeadcount>& counts)
{
    while(mScoreboard.getClientCount() > max_humans_and_bots)
    {
        uint32_t fullest = counts.size();
        for(uint32_t team = 0; team < counts.size(); team++)
            if(counts[team].bots > 0 &&
               (fullest == counts.size() ||
                counts[team].humans + counts[team].bots > counts[fullest].humans + counts[fullest].bots))
                fullest = team;
        if(fullest == counts.size() || !removeBotOfTeam(counts, fullest))
            return;
    }
}

bool ServerGame::removeBotOfTeam(array<TeamHeadcount>& counts, uint32_t team)
{
    GameConnection* const bot = firstBotOfTeam(mScoreboard, int32_t(team));
    if(!bot)
        return false;
    counts[team].bots--;
    removeBot(bot);
    return true;
}

// A new bot joins as a client would once its connection is established; the
// game type puts it on the team it prefers.
void ServerGame::addBot(int32_t team)
{
    ref_ptr<GameConnection> bot = gameServices().bots->newBotConnection();
    if(!bot)
        return;
    core_assert(bot->isBotAI() && "the bot system must hand out bot connections");
    mBots.push_back(bot);
    mBotCount++;
    bot->setTeamAffinity(team);
    bot->set_interface(getNetInterface());
    bot->on_connection_established();
}

// The log names the bot that leaves, as it named the one that joined: a
// bot's connection has no address to tell it by.
void ServerGame::removeBot(GameConnection* bot)
{
    ref_ptr<GameConnection> hold(bot);
    ORVANE_LOG("orvane_net", "%s - client \"%s\" removed.", bot->get_remote_address().to_string().c_str(),
               bot->getClientName().c_str());
    removeClient(bot);
    if(mBotCount > 0)
        mBotCount--;
    for(uint32_t i = 0; i < mBots.size(); i++)
        if(mBots[i].get_pointer() == bot)
        {
            mBots.erase(i);
            break;
        }
}

void ServerGame::removeAllBots()
{
    for(GameConnection* connection = GameConnection::getClientList(); connection;)
    {
        // Freeing a bot takes it out of the list.
        GameConnection* const next = connection->getNextClient();
        if(connection->isBotAI())
            removeBot(connection);
        connection = next;
    }
    mBots.clear();
    mBotCount = 0;
}

} // namespace orvane

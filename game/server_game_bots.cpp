// The server game's bots: the teams are filled and trimmed with bots after
// every level change and client change while the bot switch is on. The bots
// themselves come from the bot system; this game holds their connections.
#include "game/server_game.h"

#include "core/core_assert.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"

namespace orvane
{

namespace
{

struct TeamHeadcount
{
    uint32_t humans = 0;
    uint32_t bots = 0;
};

// The humans and bots on each team: records with a live connection and a
// team the level has.
array<TeamHeadcount> countTeams(Scoreboard& scoreboard)
{
    array<TeamHeadcount> counts;
    for(uint32_t i = 0; i < scoreboard.teamCount(); i++)
        counts.push_back(TeamHeadcount());
    for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
    {
        const ClientRef* const record = scoreboard.getClient(i);
        GameConnection* const connection = record->clientConnection;
        if(!connection || !scoreboard.findTeam(record->team))
            continue;
        TeamHeadcount& count = counts[uint32_t(record->team)];
        if(connection->isBotAI())
            count.bots++;
        else
            count.humans++;
    }
    return counts;
}

// The most humans on one of the first three teams.
uint32_t largestHumanTeam(const array<TeamHeadcount>& counts)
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

    // Once the bot system makes no more bots (no profile is free), this pass
    // adds none to the later teams either.
    bool adding = true;
    for(uint32_t team = 0; team < counts.size(); team++)
    {
        TeamHeadcount& count = counts[team];
        while(count.bots > 0 && count.humans + count.bots > target)
        {
            GameConnection* const bot = firstBotOfTeam(mScoreboard, int32_t(team));
            if(!bot)
                break;
            count.bots--;
            removeBot(bot);
        }
        while(adding && count.humans + count.bots < target)
        {
            const int32_t before = mBotCount;
            addBot(int32_t(team));
            adding = mBotCount != before;
            if(adding)
                count.bots++;
        }
    }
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

void ServerGame::removeBot(GameConnection* bot)
{
    ref_ptr<GameConnection> hold(bot);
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

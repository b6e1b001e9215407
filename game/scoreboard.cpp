/*
 * Keeps a game's teams and client records: lookups by index or name, removal that preserves order,
 * resets between levels, per-team counts, the score order, and the sending of one prepared call to
 * chosen clients. Records are held by ref_ptr, so erasing one drops the scoreboard's reference.
 * Every post goes through postTo, which checks that the connection lives and can take events.
 */
#include "game/scoreboard.h"

#include "core/core_assert.h"
#include "core/memory_functions.h"
#include "game/game_connection.h"

namespace orvane
{

// Clears the statistics and flags but leaves name and clientConnection, so a record is still tied
// to its client after a level ends.
void ClientRef::reset()
{
    ping = 0;
    score = 0;
    placedScore = 0;
    place = 0;
    kills = 0;
    deaths = 0;
    team = 0;
    flagValue = 0;
    isBot = false;
    wantsScoreboardUpdates = false;
    readyForRegularGhosts = false;
}

Team& Scoreboard::getTeam(uint32_t index)
{
    core_assert(index < mTeams.size());
    return mTeams[index];
}

// Signed so that stale or negative team indices on records give null, where getTeam would assert:
// -1 and teamCount() both miss.
Team* Scoreboard::findTeam(int32_t index)
{
    if(index < 0 || uint32_t(index) >= mTeams.size())
        return nullptr;
    return &mTeams[uint32_t(index)];
}

ClientRef* Scoreboard::addClient()
{
    // mClients' ref_ptr keeps the record alive; the returned raw pointer can dangle once the
    // record is removed unless something else holds it.
    ref_ptr<ClientRef> record = new(__FILE__, __LINE__) ClientRef();
    mClients.push_back(record);
    return record;
}

ClientRef* Scoreboard::findClientRef(const indexed_string& name) const
{
    for(const ref_ptr<ClientRef>& record : mClients)
        if(record->name == name)
            return record;
    return nullptr;
}

void Scoreboard::removeClient(GameConnection* connection)
{
    for(uint32_t i = 0; i < mClients.size(); i++)
        if(mClients[i]->clientConnection.get_pointer() == connection)
        {
            mClients.erase(i);
            return;
        }
}

void Scoreboard::removeClient(const indexed_string& name)
{
    for(uint32_t i = 0; i < mClients.size(); i++)
        if(mClients[i]->name == name)
        {
            mClients.erase(i);
            return;
        }
}

void Scoreboard::clear()
{
    mTeams.clear();
    for(ref_ptr<ClientRef>& record : mClients)
        record->reset();
}

void Scoreboard::reset(const indexed_string& levelName, const indexed_string& levelDescription,
                       const indexed_string& gameTypeString, const indexed_string& instructionString,
                       uint32_t gameTypeMask, int32_t scoreLimit)
{
    mTeams.clear();
    mClients.clear();
    mLevelName = levelName;
    mLevelDescription = levelDescription;
    mGameTypeString = gameTypeString;
    mInstructionString = instructionString;
    mGameTypeMask = gameTypeMask;
    mScoreLimit = scoreLimit;
}

void Scoreboard::countTeamPlayers(bool withoutBots)
{
    // Zeroed first, so a team without records ends at 0 and repeated calls do not accumulate.
    for(Team& team : mTeams)
        team.numPlayers = 0;
    for(const ref_ptr<ClientRef>& record : mClients)
    {
        Team* const team = findTeam(record->team);
        if(!team)
            continue;
        if(withoutBots)
        {
            GameConnection* const connection = record->clientConnection;
            // A record without a live connection is skipped only here; without withoutBots it
            // still counts.
            if(!connection || connection->isBotAI())
                continue;
        }
        team->numPlayers++;
    }
}

int Scoreboard::compareFuncScore(ClientRef* const* left, ClientRef* const* right)
{
    // Compared, not subtracted: scores near the int limits cannot overflow.
    if((*right)->score != (*left)->score)
        return (*right)->score > (*left)->score ? 1 : -1;
    return 0;
}

void Scoreboard::postTo(ref_ptr<functor>& call, ClientRef* record)
{
    GameConnection* const connection = record->clientConnection;
    if(connection && connection->canPostNetEvent())
        connection->call_prepared(call);
}

void Scoreboard::postRPCToAll(ref_ptr<functor>& call)
{
    for(uint32_t i = 0; i < mClients.size(); i++)
        postTo(call, mClients[i]);
}

void Scoreboard::postRPCToTeam(ref_ptr<functor>& call, int32_t team)
{
    for(uint32_t i = 0; i < mClients.size(); i++)
        if(mClients[i]->team == team)
            postTo(call, mClients[i]);
}

void Scoreboard::postRPCToAllExcept(ref_ptr<functor>& call, GameConnection* except)
{
    // With a null except, only records without a connection are excluded, and postTo skips those
    // anyway, so every record is posted to.
    for(uint32_t i = 0; i < mClients.size(); i++)
        if(mClients[i]->clientConnection.get_pointer() != except)
            postTo(call, mClients[i]);
}

} // namespace orvane

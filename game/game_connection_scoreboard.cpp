// The scoreboard calls: the client rebuilds the server's teams and client
// records from them; a client asks for regular score updates.
#include "game/game_connection.h"

#include "core/log.h"
#include "game/client_ref.h"
#include "game/client_screens.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/server_game.h"

#include <cstdio>

namespace orvane
{

namespace
{

// Colour of the join, team and leave announcements on the client's screen.
const Color announce_color(0.6f, 0.6f, 0.8f);

// Formats one announcement from up to two strings and shows it only when the client has screens. A
// format with a single %s ignores second, which defaults to empty.
void announce(const char* format, const char* first, const char* second = "")
{
    // snprintf cuts a line longer than message_capacity minus one instead of running past the
    // buffer.
    char line[GameConnection::message_capacity];
    snprintf(line, sizeof line, format, first, second);
    if(ClientScreens* const screens = gameServices().screens)
        screens->displayColoredMessage(announce_color, line);
}

// Returns the client game's scoreboard, or null when no client game is installed. The s2c handlers
// that use it drop the call on null.
Scoreboard* clientScoreboard()
{
    Game* const game = gameServices().clientGame;
    return game ? &game->getScoreboard() : nullptr;
}

} // namespace

// Clears the scoreboard for a new level and restarts the game type's info display so the level
// details show again. A client without a game ignores the call.
void GameConnection::rpc_s2cResetScoreboard(const indexed_string& levelName, const indexed_string& levelDescription,
                                            const indexed_string& gameTypeString,
                                            const indexed_string& instructionString, uint32_t gameTypeMask,
                                            int32_t scoreLimit)
{
    Game* const game = gameServices().clientGame;
    if(!game)
        return;
    game->getScoreboard().reset(levelName, levelDescription, gameTypeString, instructionString, gameTypeMask,
                                scoreLimit);
    if(GameType* const game_type = game->getGameType())
        game_type->resetInfoDisplayTimer();
}

void GameConnection::rpc_s2cAddTeam(const indexed_string& name, float red, float green, float blue)
{
    Scoreboard* const scoreboard = clientScoreboard();
    if(!scoreboard)
        return;
    Team team;
    team.name = name;
    team.color = Color(red, green, blue);
    scoreboard->addTeam(team);
}

void GameConnection::rpc_s2cAddClient(const indexed_string& name, bool isReceiver, bool announceJoin, bool isBot)
{
    Scoreboard* const scoreboard = clientScoreboard();
    if(!scoreboard)
        return;
    // A fresh record starts on team 0 until rpc_s2cClientJoinedTeam moves it. A voice playback is
    // attached only when a sound player is installed.
    ClientRef* const record = scoreboard->addClient();
    record->name = name;
    record->team = 0;
    if(GameSoundPlayer* const sounds = gameServices().sounds)
        record->voice = sounds->makeVoicePlayback();
    if(announceJoin)
        announce("%s joined the game.", name.c_str());
}

void GameConnection::rpc_s2cClientJoinedTeam(const indexed_string& name, uint32_t team, bool announceJoin)
{
    Scoreboard* const scoreboard = clientScoreboard();
    ClientRef* const record = scoreboard ? scoreboard->findClientRef(name) : nullptr;
    // A name that no scoreboard record bears is ignored.
    if(!record)
        return;
    // Stored as sent (-1 included); only a team the scoreboard holds is named.
    record->team = int32_t(team);
    // findTeam gives null for a team the scoreboard lacks, so such a join is stored but not
    // announced.
    Team* const joined = scoreboard->findTeam(record->team);
    if(announceJoin && joined)
        announce("%s joined team %s.", name.c_str(), joined->name.c_str());
}

void GameConnection::rpc_s2cRemoveClient(const indexed_string& name, bool announceLeave)
{
    Scoreboard* const scoreboard = clientScoreboard();
    if(!scoreboard)
        return;
    scoreboard->removeClient(name);
    if(announceLeave)
        announce("%s left the game.", name.c_str());
}

void GameConnection::rpc_s2cSetTeamScore(uint32_t team, uint32_t score)
{
    Scoreboard* const scoreboard = clientScoreboard();
    // A team number above 0x7FFFFFFF would turn negative as int32_t, so it is treated as unknown
    // instead of being cast.
    Team* const found = scoreboard && team <= 0x7FFFFFFF ? scoreboard->findTeam(int32_t(team)) : nullptr;
    if(!found)
    {
        // The dropped score is logged only while the connection's refusal budget allows it.
        if(allowRefusalLog())
            ORVANE_LOG("orvane_net", "%s: score for team %u, which this level does not have; dropped",
                       get_remote_address().to_string().c_str(), team);
        return;
    }
    found->score = int32_t(score);
}

void GameConnection::rpc_c2sRequestScoreboardUpdates(bool wanted)
{
    ClientRef* const record = getClientRef();
    if(!record)
        return;
    record->wantsScoreboardUpdates = wanted;
    // Turning updates on sends one at once, so the client need not wait for the next regular
    // update.
    if(wanted)
        if(ServerGame* const server = getServerGame())
            server->updateClientScoreboard(record);
}

void GameConnection::rpc_s2cScoreboardUpdate(const array<PingValue>& pingTimes, const array<ScoreValue>& scores,
                                             const array<CountValue>& flagValues, const array<CountValue>& kills,
                                             const array<CountValue>& deaths)
{
    Scoreboard* const scoreboard = clientScoreboard();
    if(!scoreboard)
        return;
    // Entries are matched to clients by position, and only the smallest of the five array sizes
    // and the client count is applied. For example, with 6 clients and 5 entries per array,
    // clients 0 to 4 are updated and client 5 keeps its old values.
    uint32_t count = scoreboard->getClientCount();
    for(uint32_t size : {pingTimes.size(), scores.size(), flagValues.size(), kills.size(), deaths.size()})
        count = size < count ? size : count;
    for(uint32_t i = 0; i < count; i++)
    {
        ClientRef* const record = scoreboard->getClient(i);
        record->ping = uint32_t(int(pingTimes[i]));
        record->score = scores[i];
        record->flagValue = flagValues[i];
        record->kills = kills[i];
        record->deaths = deaths[i];
    }
}

void GameConnection::rpc_s2cPlaceUpdate(PlaceValue place, bool notifyGameType)
{
    Game* const game = gameServices().clientGame;
    if(!game)
        return;
    Scoreboard& scoreboard = game->getScoreboard();
    GameType* const game_type = game->getGameType();
    // The game type is given the old place, read before setPlace below, together with the new one.
    // Swapping the two steps would pass the new place twice.
    if(notifyGameType && game_type)
        game_type->highScoreChanged(int32_t(scoreboard.getPlace()), place);
    scoreboard.setPlace(uint32_t(int(place)));
}

} // namespace orvane

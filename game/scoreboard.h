#pragma once
// Scoreboard: the teams and the client records of one game. Every Game holds
// one by value. On the server the records carry the clients' connections, so
// the scoreboard is how one prepared remote call reaches every client, one
// team, or all but one. On a client it also keeps the texts of the level and
// game type the server sent.
//
// Lifetime: per game. The team list is emptied and the records reset at the
// end of each level; records come and go with the clients.
//
// Team indices of records come from the game modes and, on a client, from
// the server; every lookup of a record's team checks it against the team
// count (an index outside 0..teamCount-1 counts as no team).

#include "core/array.h"
#include "core/functor.h"
#include "core/indexed_string.h"
#include "core/ref_object.h"
#include "game/client_ref.h"
#include "game/team.h"

#include <cstdint>

namespace orvane
{

class GameConnection;

class Scoreboard
{
public:
    void addTeam(const Team& team) { mTeams.push_back(team); }
    uint32_t teamCount() const { return mTeams.size(); }
    // index must be below teamCount().
    Team& getTeam(uint32_t index);
    // The team of that index, or null when no team has it.
    Team* findTeam(int32_t index);

    // A new record, appended.
    ClientRef* addClient();
    uint32_t getClientCount() const { return mClients.size(); }
    ClientRef* getClient(uint32_t index) const { return mClients[index]; }
    // The first record of exactly that name (letter case counts), or null.
    ClientRef* findClientRef(const indexed_string& name) const;
    // Remove the first record with that connection, or that name, keeping
    // the others' order; nothing when there is none.
    void removeClient(GameConnection* connection);
    void removeClient(const indexed_string& name);

    // End of a level: the teams go, every record is reset.
    void clear();
    // Client: both lists emptied and the server's texts stored.
    void reset(const indexed_string& levelName, const indexed_string& levelDescription,
               const indexed_string& gameTypeString, const indexed_string& instructionString, uint32_t gameTypeMask,
               int32_t scoreLimit);
    // Counts each team's records; with withoutBots only records whose
    // connection lives and is no bot.
    void countTeamPlayers(bool withoutBots);
    // Sort order: highest score first.
    static int compareFuncScore(ClientRef* const* left, ClientRef* const* right);

    // Queue one prepared call on the connection of every record (that lives
    // and takes calls), of every record on team, or of every record but the
    // one of except.
    void postRPCToAll(ref_ptr<functor>& call);
    void postRPCToTeam(ref_ptr<functor>& call, int32_t team);
    void postRPCToAllExcept(ref_ptr<functor>& call, GameConnection* except);

    // ---- The overlay (client) ----
    static constexpr int32_t min_row_height = 12;
    static constexpr int32_t max_row_height = 18;
    // Room for any i32 with its separators and the terminator.
    static constexpr uint32_t score_text_size = 16;
    // One panel per team on the canvas of the UI globals in force, stacked
    // and centred; nothing without teams or players. Recounts the players.
    void render();
    // The rows' height for teams panels whose largest team has mostPlayers,
    // on a canvas canvasHeight high: 12 to 18.
    static int32_t rowHeight(uint32_t teams, int32_t mostPlayers, int32_t canvasHeight);
    // score in decimal with a comma between groups of three digits from the
    // right: -1234 gives "-1,234".
    static void formatScore(int32_t score, char (&text)[score_text_size]);

    // Client side.
    uint32_t getPlace() const { return mPlace; }
    void setPlace(uint32_t place) { mPlace = place; }
    const indexed_string& getLevelName() const { return mLevelName; }
    const indexed_string& getLevelDescription() const { return mLevelDescription; }
    const indexed_string& getGameTypeString() const { return mGameTypeString; }
    const indexed_string& getInstructionString() const { return mInstructionString; }
    uint32_t getGameTypeMask() const { return mGameTypeMask; }
    int32_t getScoreLimit() const { return mScoreLimit; }

private:
    void postTo(ref_ptr<functor>& call, ClientRef* record);

    array<Team> mTeams;
    array<ref_ptr<ClientRef>> mClients;
    uint32_t mPlace = 1;
    indexed_string mLevelName;
    indexed_string mLevelDescription;
    indexed_string mGameTypeString;
    indexed_string mInstructionString;
    uint32_t mGameTypeMask = 0;
    int32_t mScoreLimit = 0;
};

} // namespace orvane

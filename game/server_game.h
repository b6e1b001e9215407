#pragma once
// ServerGame: the hosting side of a game. It runs the server tick, reads the
// level files and rotates through the level list, takes connections, adds
// and removes clients and the bots that fill the teams, and sends the
// clients their scoreboards.
//
// Lifetime: made by hosting and deleted by ending the game. Its destructor
// tells every remote player the game is over, frees its bots and the level's
// objects and leaves nothing behind. Main thread only.

#include "core/array.h"
#include "core/indexed_string.h"
#include "core/ref_object.h"
#include "game/game.h"
#include "game/level_loader.h"
#include "game/timer.h"

#include <cstdint>

namespace orvane
{

class ClientRef;
class GameConnection;

class ServerGame : public Game, public LevelLoader
{
public:
    // The wait from game over to the next level.
    static constexpr uint32_t level_change_delay = 5000;
    static constexpr uint32_t scoreboard_period = 1000;
    // The highest bots-per-team a level may ask for.
    static constexpr uint32_t max_bots_per_team = 16;
    // What every remote player is told when the hosted game ends.
    static constexpr const char* shutdown_reason = "Server shut down.";

    // host_name is not copied: the setting it points at outlives the game.
    ServerGame(const address& bind_address, uint32_t max_players, const char* host_name);
    ~ServerGame() override;

    bool isServer() override { return true; }
    // The server tick; see server_game.cpp for the order of its steps.
    void idle(uint32_t dt) override;

    // The game type reached game over: the next level starts
    // level_change_delay ms later.
    void gameEnded();

    const char* getHostName() const { return mHostName; }
    uint32_t getPlayerCount() const { return mPlayerCount; }
    uint32_t getMaxPlayers() const { return mMaxPlayers; }

    // ---- Clients -----------------------------------------------------------
    // True when the human players have reached the maximum (bots do not
    // count).
    bool isFull() const { return mPlayerCount >= mMaxPlayers; }
    // A connection was established: the level list and the scoreboard go to
    // a human client, a record is made, the game type places the client and
    // every client hears of it.
    void addClient(GameConnection* connection);
    // A client left: the game type removes it; humans free their place. Does
    // nothing while the game is shutting down.
    void removeClient(GameConnection* connection);

    // ---- Scoreboards (server_game_scoreboards.cpp) -------------------------
    // The most client records one scoreboard update carries: the size limit
    // of an array on the wire. Records past it are left out of updates.
    static constexpr uint32_t max_scoreboard_records = 128;
    // The highest ping a record holds and a client is sent.
    static constexpr uint32_t max_ping = 999;

    // Sends one connection the whole scoreboard: the level's texts, the
    // teams with their scores, every client with its team.
    void setupClientScoreboard(GameConnection* connection);
    // The same to every client (after a level change).
    void setupAllClientScoreboards();
    // Sends the record's client the pings, scores, flag values, kills and
    // deaths of the first max_scoreboard_records records, each clamped into
    // its wire range.
    void updateClientScoreboard(ClientRef* record);
    // Stores a team's score and tells every client; a team the level does
    // not have is ignored.
    void updateTeamScore(int32_t team, int32_t score);

    // ---- Bots (server_game_bots.cpp) ---------------------------------------
    // Humans and bots together: the records one scoreboard update carries.
    // Bots are never added past it, and leave for humans who join past it.
    static constexpr uint32_t max_humans_and_bots = max_scoreboard_records;
    // Humans and bots of one team, as balancing counts them.
    struct TeamHeadcount
    {
        uint32_t humans = 0;
        uint32_t bots = 0;
    };

    // While the bot system's switch is on: removes surplus bots from each
    // team and adds bots until every team has the level's bots per team
    // (raised to the largest human team among teams 0..2 when the settings
    // say so), humans and bots together staying within
    // max_humans_and_bots.
    void balanceAIs();
    // Takes every bot out of the game and frees the bots this game made.
    void removeAllBots();
    // Takes one bot out of the game and frees it when this game made it.
    void removeBot(GameConnection* bot);
    int32_t getBotCount() const { return mBotCount; }

    // ---- Levels ------------------------------------------------------------
    // Appends the space-separated file names and reads each new level once
    // (its name and type are kept, its objects freed); then, when the list
    // is not empty, loads the first level.
    void setLevelList(const char* list);
    // Ends the level and loads the level at index, or the next one for a
    // negative index, wrapping to the first; true. Nothing happens, with a
    // log line, while the list is empty; false.
    bool cycleLevel(int32_t index);
    // Frees the level: its objects, the scope-always list, every client's
    // replication and the scoreboard.
    void endLevel();
    // Reads "levels/<file name>"; a level that names no game type gets the
    // plain one with the single team "Foo!".
    void loadLevel(const char* file_name);
    void processLevelLoadLine(int32_t argc, const char** argv) override;

    // Empty for a negative index or one past the list.
    indexed_string getLevelName(int32_t index) const;
    indexed_string getCurrentLevelName() const { return getLevelName(mCurrentLevelIndex); }
    uint32_t getLevelCount() const { return mLevelList.size(); }
    int32_t getCurrentLevelIndex() const { return mCurrentLevelIndex; }
    const indexed_string& getLevelFileName(uint32_t index) const { return mLevelList[index]; }
    const indexed_string& getLevelTypeName(uint32_t index) const { return mLevelTypes[index]; }

private:
    // Once per tick: when a client's score changed, every client is told its
    // place (the game type skips the team-objective modes).
    void updatePlacesAfterScoring();
    // The tick's scoreboard step: pings, then the updates.
    void copyPings();
    void sendScoreboards();
    // The scoreboard sequence to receiver, or to every client for null.
    void sendScoreboard(GameConnection* receiver);
    void addBot(int32_t team);
    void makeRoomForHumans(array<TeamHeadcount>& counts);
    bool removeBotOfTeam(array<TeamHeadcount>& counts, uint32_t team);
    bool processSettingLine(int32_t argc, const char** argv);
    void setGridSize(const char* text);
    void setBotsPerTeam(const char* text);
    void createLevelObject(int32_t argc, const char** argv);
    bool isLevelFileClass(const char* name);
    void addDefaultGameType();
    void readLevelNameAndType();
    void logLevelStart();
    void rejoinClientsInRandomOrder();
    void disconnectRemoteClients();

    uint32_t mPlayerCount = 0;
    uint32_t mMaxPlayers;
    int32_t mBotCount = 0;
    // The bots this game made; no connection manager holds them.
    array<ref_ptr<GameConnection>> mBots;
    const char* mHostName;
    array<indexed_string> mLevelList;
    array<indexed_string> mLevelNames;
    array<indexed_string> mLevelTypes;
    int32_t mCurrentLevelIndex = 0;
    // The file loadLevel is reading, for its log lines; empty between loads.
    // Points into mLevelList.
    const char* mLevelFileLoading = "";
    Timer mLevelSwitchTimer{0};
    Timer mScoreboardTimer{scoreboard_period};
};

} // namespace orvane

#pragma once
// ServerGame: the hosting side of a game. It runs the server tick, reads the
// level files and rotates through the level list, and (with the sessions)
// adds and removes clients and bots.
//
// Lifetime: made by hosting and deleted by ending the game. Its destructor
// tells every remote player the game is over, frees the level's objects and
// leaves nothing behind. Main thread only.

#include "core/array.h"
#include "core/indexed_string.h"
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
    // Takes a bot out of the game; the bot system frees its connection.
    virtual void removeBot(GameConnection* bot);
    // Sends one connection the whole scoreboard.
    void setupClientScoreboard(GameConnection* connection);
    // Sends one client the scores, pings and counts of all clients.
    virtual void updateClientScoreboard(ClientRef* record) {}
    // Fills and trims the teams with bots.
    virtual void balanceAIs() {}

    // ---- Levels ------------------------------------------------------------
    // Appends the space-separated file names and reads each new level once
    // (its name and type are kept, its objects freed); then, when the list
    // is not empty, loads the first level.
    void setLevelList(const char* list);
    // Ends the level and loads the level at index, or the next one for a
    // negative index, wrapping to the first. Nothing happens, with a log
    // line, while the list is empty.
    void cycleLevel(int32_t index);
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

protected:
    // ---- Client and bot seams, filled in with the sessions ----------------
    // Sends scoreboards to the clients that asked, or to all at game over.
    virtual void sendScoreboards() {}
    virtual void setupAllClientScoreboards() {}
    virtual void removeAllBots() {}

private:
    bool processSettingLine(int32_t argc, const char** argv);
    void setGridSize(const char* text);
    void setBotsPerTeam(const char* text);
    void createLevelObject(int32_t argc, const char** argv);
    bool isLevelFileClass(const char* name);
    void addDefaultGameType();
    void readLevelNameAndType();
    void rejoinClientsInRandomOrder();
    void disconnectRemoteClients();

    uint32_t mPlayerCount = 0;
    uint32_t mMaxPlayers;
    int32_t mBotCount = 0;
    const char* mHostName;
    array<indexed_string> mLevelList;
    array<indexed_string> mLevelNames;
    array<indexed_string> mLevelTypes;
    int32_t mCurrentLevelIndex = 0;
    Timer mLevelSwitchTimer{0};
    Timer mScoreboardTimer{scoreboard_period};
};

} // namespace orvane

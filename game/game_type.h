#pragma once
// GameType: the object that runs one match on one level, and the only door
// through which the game world, the connection's calls and the bots reach
// the active game mode. It places joining clients on teams, spawns and
// respawns their ships, scores kills, keeps the match clock, ends the match
// at the score limit or when time runs out and announces the winner, tells
// each joining client the level's walls and the clock, and decides what each
// connection sees. Every mode is a class derived from it that overrides its
// hooks.
//
// Exactly one exists per level in a game: the level loader makes it from the
// level's game-type line (or the plain one when the level names none), and
// adding it to a game makes it that game's game type. It is replicated
// without fields: each client holds a copy of the same class, which learns
// the clock, game over and waypoints only through the server's calls.
//
// Lifetime: per level, freed with the level's objects. Server-side records
// (walls, items of interest, loadout trackers, bot task managers) live and
// die with it; client records (waypoints) with the client's copy. Main
// thread only.
//
// The bodies live in game_type*.cpp by purpose: the tick, the client's
// setters, colours and the damage rule in game_type.cpp; joining, spawning, kills, team changes and leaving in
// game_type_clients.cpp; team scores, game over and places in
// game_type_match.cpp; the level lines in game_type_level.cpp; what each
// connection sees in game_type_scope.cpp; loadouts, voice orders and the
// bots' questions in game_type_orders.cpp; the client's overlay in
// game_type_overlay.cpp.

#include "core/array.h"
#include "core/color.h"
#include "core/indexed_string.h"
#include "core/string.h"
#include "game/game_object.h"
#include "game/timer.h"

#include <cstdint>

namespace orvane
{

class AITaskManager;
class ClientRef;
class EngineeredObject;
class FlagItem;
class ForceFieldProjector;
class GameConnection;
class GoalZone;
class Item;
struct MenuItem;
class Scoreboard;
class Ship;
struct Team;
class Teleporter;
class Trigger;
class Turret;

// The values of getGameTypeMask: the objective modes apart; the plain match,
// rabbit and soccer share BaseGameTypeMask.
enum GameTypeMask : uint8_t
{
    BaseGameTypeMask = 1,
    HuntersGameTypeMask = 2,
    ZoneControlGameTypeMask = 4,
    RetrieveGameTypeMask = 8,
    CTFGameTypeMask = 16,
    BustInGameTypeMask = 128,
};

class GameType : public GameObject
{
public:
    // A timed marker drawn by the client's overlay; client only.
    struct Waypoint
    {
        Timer timer;
        uint32_t duration = 0;
        vec2 position;
        string text;
    };
    // A voice order's marker at a place; client only. Aged out with its timer.
    struct VOStaticWaypoint
    {
        Timer timer{vo_waypoint_ms};
        vec2 position;
        uint32_t voiceCommand = 0;
    };
    // One wall or void line of the level, replayed to every joining client.
    struct BarrierRec
    {
        // x, y pairs in world units (an odd last number is kept).
        array<float> points;
        // World units; -1 for a void.
        float width = 0;
    };
    // A flag or ball whose team mask says which teams' ships see it.
    struct ItemOfInterest
    {
        safe_ptr<Item> item;
        // Bit t set while a ship of team t sees the item; rebuilt every tick.
        uint32_t teamMask = 0;
    };
    // A client whose ship touched a loadout zone.
    struct LoadoutShipTracker
    {
        safe_ptr<GameConnection> connection;
        safe_ptr<GameObject> zone;
    };

    // ---- The match's numbers ---------------------------------------------------
    static constexpr uint32_t default_game_time_ms = 600000;
    static constexpr uint32_t time_sync_ms = 30000;
    static constexpr uint32_t info_display_ms = 6000;
    static constexpr uint32_t vo_waypoint_ms = 7500;
    static constexpr int32_t default_score_limit = 8;
    // Spawn timers: the first ship after joining, the next one after a death
    // or a team change.
    static constexpr uint32_t join_spawn_delay_ms = 100;
    static constexpr uint32_t respawn_delay_ms = 1500;
    // Team indices travel in ranged fields of -1..15: at most 16 teams.
    static constexpr uint32_t max_teams = 16;
    // The server's word to a player left without a ship because its team
    // has no spawn point here, sent as a message with the team's name at
    // each spawn it cannot make. A client shows it in the middle of the
    // screen for no_spawn_point_notice_ms after each, while it has no ship.
    static constexpr const char* no_spawn_point_notice = "Team %e0 has no spawn point on this level";
    static constexpr uint32_t no_spawn_point_notice_ms = 2 * respawn_delay_ms;
    // The message colour and game sounds of the game-over announcements.
    static constexpr uint32_t game_over_message_color = 6;
    static constexpr uint32_t winner_sound = 24;
    static constexpr uint32_t tie_sound = 25;

    GameType();
    ~GameType() override;

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // ---- GameObject overrides ----------------------------------------------------
    // Becomes the game's game type.
    void onAddedToGame(Game* game) override;
    // The match clock, spawn timers, time sync and items of interest on the
    // server; the clock and waypoints on a client.
    void idle(IdleCallPath path) override;
    // The game-type line's words after the class name: minutes, then the
    // score limit.
    void processArguments(int32_t argc, const char** argv) override;
    // The game type first, then (once the peer knows it) the scope-always
    // objects, then what the client's ship sees.
    void perform_scope_query(replicant_connection* connection) override;
    // The peer holds the game type: it is sent the walls, the clock, game
    // over, and the end of the level's first messages.
    void on_replicant_available(replicant_connection* connection) override;

    // ---- Level ---------------------------------------------------------------------
    // A level line offered before the class lookup; true when the game type
    // takes it (the nine keywords, compared ignoring case).
    virtual bool processLevelItem(int32_t argc, const char** argv);
    // After the level file is read: a level without teams gets the default
    // team, teams without spawn points are logged, and objects of a team the
    // level does not have are removed with a log line. file_name is for the
    // log.
    virtual void validateLevel(const char* file_name);
    // The team "Foo!" (red, one spawn point at the origin) of a level that
    // names none, with its task manager while the bots are on.
    void addDefaultTeam();

    // ---- Clients (server) ------------------------------------------------------------
    // Places a joining client on team (-1, or any index the level does not
    // have: the team with fewest human players, then the lowest score, then
    // the lowest index); its first ship comes 100 ms later.
    virtual void serverAddClient(GameConnection* connection, int32_t team);
    // A client leaves: its record goes, its ship is destroyed without
    // scoring, and the other clients are told.
    virtual void serverRemoveClient(GameConnection* connection);
    // Gives the client a new ship when it has none (a wreck counts as none);
    // true when a ship was made.
    virtual bool spawnShip(GameConnection* connection);
    // A client's ship was destroyed by killerObject (may be null): the kill
    // scoring of the match.
    virtual void controlObjectForClientKilled(GameConnection* client, GameObject* clientObject,
                                              GameObject* killerObject);
    // Moves a client to team, or to the next team for -1; nothing with fewer
    // than two teams or a team that does not exist.
    virtual void changeClientTeam(GameConnection* connection, int32_t team);
    // The client's ship moves on to its next weapon slot.
    void serverAdvanceWeapon(GameConnection* connection, bool unused);

    // ---- Scores and the end of the match (server) ---------------------------------------
    // Stores the team's score, tells every client, and ends the match at the
    // score limit.
    void setTeamScore(int32_t team, int32_t score);
    // Ends the match once: clients are told, the next level is due, the
    // winner is announced.
    void gameOverManGameOver();
    // Announces the winning team or player, or a tie.
    virtual void onGameOver();
    // Ranks the clients by score and tells each its place.
    virtual void updateClientPlaces();

    // ---- Damage and colours ----------------------------------------------------------------
    // Whether damager may hurt victim: always for no damager, for objects of
    // one owner (a player's own shots hurt the player) and with fewer than two
    // teams; otherwise only across teams.
    virtual bool objectCanDamageObject(GameObject* damager, GameObject* victim);
    // With one team, the ship's own colour; otherwise its team's.
    virtual Color getShipColor(Ship* ship);
    // Grey for no team (or a team the scoreboard does not hold: a replica
    // of a team the client has not heard of yet, or a peer's bad value; the
    // first such team is logged once per game type).
    Color getTeamColor(int32_t team);
    Color getTeamColor(GameObject* object);
    // The colour an object of team draws in: its game type's team colour,
    // grey without a game type (logged once per process).
    static Color drawnTeamColor(Game* game, int32_t team);

    // ---- Loadouts ------------------------------------------------------------------------------
    // The client asked for a loadout: applied to its ship while it is
    // tracked by a loadout zone.
    virtual void clientRequestLoadout(GameConnection* connection, const array<uint32_t>& loadout);
    // Fits the ship with its client's requested loadout.
    virtual void updateShipLoadout(GameObject* ship);
    // A loadout of exactly five values on the record's ship.
    void setClientShipLoadout(ClientRef* record, const array<uint32_t>& loadout);
    // Closes the loadout menu of every tracked client.
    void clearClientLoadouts();
    // The ship is inside a loadout zone: repaired, and its client tracked and
    // shown the loadout menu once.
    virtual void shipTouchLoadoutZone(GameObject* ship, GameObject* zone);

    // ---- Voice orders ----------------------------------------------------------------------------
    // A client's quick-chat order: a marker for its team, or its ship seen
    // by everyone with the order shown on it.
    void processVOCommand(GameConnection* connection, uint32_t command);
    bool displayVOStaticWaypoint(Ship* ship, uint32_t command);
    bool displayVOGhostAlwaysWaypoint(Ship* ship, uint32_t command);

    // ---- Items of interest and scope ---------------------------------------------------------------
    void addItemOfInterest(Item* item);
    // Rebuilds every item's team mask from the ships that see it.
    void queryItemsOfInterest();
    // Puts in the connection's scope what object sees.
    virtual void performProxyScopeQuery(GameObject* object, GameConnection* connection);
    // In scope only when the object is marked replicable.
    static void game_object_in_scope(replicant_connection* connection, GameObject* object);

    // ---- Bots -----------------------------------------------------------------------------------------
    // The personal tasks of a new bot ship (patrol, attack ship, repair item);
    // modes add their own.
    virtual void registerGameTasks(Ship* botShip);
    // The team's task manager; null without bots or for a team without one.
    AITaskManager* getAITaskManager(int32_t team);
    void assignmentFailed(Ship* ship);
    void assignmentComplete(Ship* ship);
    // True when the ship carries a flag.
    bool shipHasFlag(Ship* ship);
    virtual void addBotFlagObjective(FlagItem* flag) {}
    virtual void addBotTurretObjective(Turret* turret) {}
    virtual void addBotForceFieldObjective(ForceFieldProjector* projector) {}
    virtual bool isBotSupportedLevel() { return true; }
    // Places the bot pilot steers for.
    virtual void getAIGoalPoints(Ship* ship, array<vec2>& goals, array<vec2>& others) {}
    virtual FlagItem* getTeamFlag(uint32_t team) { return nullptr; }

    // ---- Mode hooks (the plain match does nothing) --------------------------------------------------
    virtual bool isAFlagAttachedToThisZone(GoalZone* zone) { return false; }
    virtual void addFlag(FlagItem* flag) {}
    virtual void flagDropped(Ship* ship, FlagItem* flag) {}
    virtual void shipTouchFlag(Ship* ship, FlagItem* flag) {}
    virtual void onClientKilled(GameObject* victim) {}
    virtual void onClientKilledByBot(GameObject* victim) {}
    virtual void addZone(GoalZone* zone) {}
    virtual void shipTouchZone(Ship* ship, GoalZone* zone) {}
    virtual void onTriggerCollide(GameObject* object, Trigger* trigger) {}
    virtual void onCommanderMapState(GameConnection* connection, bool open) {}
    virtual void onTeleporterTriggered(Teleporter* teleporter, array<GameObject*>& objects) {}
    virtual void onShipWeaponFire(Ship* ship, uint32_t weapon) {}
    virtual void onShipDestroyed(Ship* ship) {}
    virtual void onEngineeredObjectEnabled(EngineeredObject* object) {}
    virtual void onEngineeredObjectDisabled(EngineeredObject* object) {}
    virtual void onLoadoutEnter() {}
    virtual void onLoadoutCancel() {}
    virtual void onLoadoutSelected(uint32_t module, uint32_t weapon, bool last) {}
    virtual void onModuleActivated(uint32_t module, bool active) {}

    // ---- Client side: the heads-up overlay and the in-game menu (game_type_overlay.cpp) ---------------------
    // The id of the in-game menu's "CHANGE TEAMS" item.
    static constexpr uint32_t change_teams_menu_id = 1000;
    // Drawn over the in-game screen after everything else, in canvas units:
    // the waypoint arrows, the level texts after a scoreboard reset, the
    // full scoreboard (game over or the key held) or the team list, the
    // clock and the talking players. Modes add their objective arrows.
    virtual void renderInterfaceOverlay(bool scoreboardKey);
    // An arrow at the edge of the view towards target (world units), fading
    // near the screen centre and as the commander map opens; label (may be
    // null) sits on its inner side. Nothing without a controlled object.
    void renderObjectiveArrow(const vec2& target, const Color& colour, float alpha, const char* label,
                              uint32_t labelSize);
    // The same towards the point of object nearest to the player's ship.
    void renderObjectiveArrow(GameObject* object, const Color& colour, float alpha);
    // "mm:ss" left in the match at the lower right, once the server has
    // said it (a client's copy knows nothing of the clock before).
    void renderTimeLeft();
    // The names of the players whose voice is playing, in their team colours.
    void renderTalkingClients();
    // Appends the mode's rows to the in-game menu: "CHANGE TEAMS" with two
    // or more teams.
    virtual void addClientGameMenuOptions(array<MenuItem>& items);
    // A row of addClientGameMenuOptions was chosen: change teams asks the
    // server while connected; other ids do nothing.
    virtual void processClientGameMenuOption(uint32_t id);

    // ---- Client side (the server's calls) -----------------------------------------------------------------
    void setGameOver(bool gameOver) { mGameOver = gameOver; }
    // The match clock restarts at ms (its period too), and is known.
    void setTimeRemaining(uint32_t ms);
    // On a client: whether the server has said the time left.
    bool isTimeKnown() const { return mTimeKnown; }
    // The level's information display starts again.
    void resetInfoDisplayTimer();
    // The server said no_spawn_point_notice; text is the message as shown.
    void showNoSpawnPointNotice(const char* text);
    void addWaypoint(const vec2& position, const string& text, uint32_t durationMs);
    void setVOStaticWaypoint(const vec2& position, uint32_t command);
    // The local player's place changed while the leader changed.
    virtual void highScoreChanged(int32_t oldPlace, int32_t newPlace) {}

    // ---- Queries -------------------------------------------------------------------------------------------------
    // The scoreboard of this object's game; the object must be in a game.
    Scoreboard& getScoreboard();
    bool isGameOver() const { return mGameOver; }
    uint8_t getGameTypeMask() const { return mGameTypeMask; }
    // The mode's display name.
    const indexed_string& getGameTypeString() const { return mGameTypeString; }
    // Empty until the level names itself.
    const indexed_string& getLevelName() const { return mLevelName; }
    const indexed_string& getLevelDescription() const { return mLevelDescription; }
    const indexed_string& getInstructionString() const { return mInstructionString; }
    int32_t getScoreLimit() const { return mScoreLimit; }
    // ms left in the match (0 without a time limit once it has run out).
    uint32_t getRemainingGameTime() const { return mGameTimer.getCurrent(); }
    const Timer& getInfoDisplayTimer() const { return mInfoDisplayTimer; }
    const array<BarrierRec>& getBarriers() const { return mBarriers; }
    const array<BarrierRec>& getVoids() const { return mVoids; }
    const array<vec2>& getFlagHomePoints() const { return mFlagHomePoints; }
    const array<ItemOfInterest>& getItemsOfInterest() const { return mItemsOfInterest; }
    const array<Waypoint>& getWaypoints() const { return mWaypoints; }
    const array<VOStaticWaypoint>& getVOStaticWaypoints() const { return mVOStaticWaypoints; }

protected:
    // Whether the winner is named by the players' scores rather than the
    // teams': with one team or none here; modes that never change team
    // scores always.
    virtual bool winnerIsBestPlayer();

    array<Waypoint> mWaypoints;
    array<VOStaticWaypoint> mVOStaticWaypoints;
    array<BarrierRec> mBarriers;
    array<BarrierRec> mVoids;
    indexed_string mLevelName;
    indexed_string mLevelDescription;
    indexed_string mGameTypeString;
    indexed_string mInstructionString;
    array<ItemOfInterest> mItemsOfInterest;
    array<vec2> mFlagHomePoints;
    Timer mGameTimer{default_game_time_ms};
    // Set on a client by the server's first word of the clock.
    bool mTimeKnown = false;
    Timer mTimeSyncTimer{time_sync_ms};
    Timer mInfoDisplayTimer{0};
    // Client: the no-spawn-point notice as shown, while its timer runs.
    string mNoSpawnPointNotice;
    Timer mNoSpawnPointTimer{0};
    int32_t mScoreLimit = default_score_limit;
    int32_t mLeaderScore = 0;
    int32_t mLeaderAnnounceThreshold = 2;
    indexed_string mLeaderName;
    bool mPlacesSent = false;
    // Client: a team outside the team list was drawn (and logged).
    bool mUnknownTeamLogged = false;
    bool mGameOver = false;
    uint8_t mGameTypeMask = BaseGameTypeMask;
    array<LoadoutShipTracker> mLoadoutTrackers;
    // One per team while the bots are on; freed through the bot system.
    array<AITaskManager*> mBotTaskManagers;

private:
    void idleClient(uint32_t dt);
    void idleServer(uint32_t dt);
    void sendTimeRemainingToAll();
    int32_t chooseTeam();
    bool spawnBotShip(GameConnection* connection, int32_t team, const vec2& position, const vec2& velocity);
    void spawnHumanShip(GameConnection* connection, ClientRef* record, const vec2& position,
                        const vec2& velocity);
    // Adds the ship to the game as the connection's control object.
    void placeNewShip(GameConnection* connection, Ship* ship, const vec2& velocity);
    void scoreKill(ClientRef* killer, ClientRef* victim);
    // The bots' kill and death taunts, when the bots chat.
    void tauntAfterKill(GameConnection* killer, GameConnection* victim);
    void announceWinner();
    // The level keywords, one each; each consumes its line.
    void readTeam(int32_t argc, const char** argv);
    void readFlagHomePoint(int32_t argc, const char** argv);
    void readSpawn(int32_t argc, const char** argv);
    void readBarrierMaker(int32_t argc, const char** argv);
    void readVoid(int32_t argc, const char** argv);
    bool readWallPoints(int32_t count, const char** words, array<float>& points, int32_t argc, const char** argv);
    static bool hasTwoPoints(const BarrierRec& record, int32_t argc, const char** argv);
    void addTeam(const Team& team);
    bool buildWalls(const BarrierRec& record);
    void removeObjectsOfMissingTeams(const char* file_name);
    void collectTeamView(GameConnection* connection, array<GameObject*>& found);
};

} // namespace orvane

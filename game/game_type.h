#pragma once
// GameType: the object that runs a match on one level and the only door
// through which the game world reaches the active game mode. Every mode is a
// class derived from it that overrides its hooks. Exactly one exists per
// level in a game; adding it to a game makes it that game's game type.
//
// What stands here is what the game world and the game connection call
// today, with the base bodies; the match flow (spawning, timers, scoring,
// loadout trackers, voice orders, waypoints), the level keywords and the
// remaining hooks join this class with the modes.

#include "core/color.h"
#include "core/indexed_string.h"
#include "core/string.h"
#include "game/game_object.h"

namespace orvane
{

class GameConnection;
class Ship;

class GameType : public GameObject
{
public:
    GameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Becomes the game's game type.
    void onAddedToGame(Game* game) override;
    // What a client is sent: this game type first (nothing else until the
    // client has it), then every object on the game's scope-always list, and
    // once the client has confirmed the level's first messages, the object
    // it controls.
    void perform_scope_query(replicant_connection* connection) override;

    // A level line offered before the class lookup: true when the game type
    // takes it. The base takes none.
    virtual bool processLevelItem(int32_t argc, const char** argv) { return false; }

    // ---- Server hooks ------------------------------------------------------
    // Places a joining client on a team (-1: the game type chooses). The
    // base makes this game type decide what the client is sent.
    virtual void serverAddClient(GameConnection* connection, int32_t team);
    // A client leaves: its record goes, its ship is destroyed without
    // scoring, and the other clients are told.
    virtual void serverRemoveClient(GameConnection* connection);
    // Moves a client to team, or to the next team for -1; nothing with fewer
    // than two teams or a team that does not exist.
    virtual void changeClientTeam(GameConnection* connection, int32_t team);
    // The client asked for a loadout (the loadout zones apply it).
    virtual void clientRequestLoadout(GameConnection* connection, const array<uint32_t>& loadout) {}
    // Forgets the loadouts clients asked for during the level.
    virtual void clearClientLoadouts() {}
    // A client's voice order (waypoints for its team).
    virtual void processVOCommand(GameConnection* connection, uint32_t command) {}
    // The client's ship moves on to its next weapon slot.
    void serverAdvanceWeapon(GameConnection* connection, bool unused);

    // Whether damager may hurt victim: always for no damager, for objects of
    // one owner (a player's own shots hurt the player) and with fewer than two
    // teams; otherwise only across teams.
    virtual bool objectCanDamageObject(GameObject* damager, GameObject* victim);
    // A client's control object was destroyed by killer (may be null): the
    // kill scoring of the match.
    virtual void controlObjectForClientKilled(GameConnection* client, GameObject* clientObject,
                                              GameObject* killerObject)
    {
    }

    // ---- Colours -----------------------------------------------------------
    // With one team, the ship's own colour; otherwise its team's.
    virtual Color getShipColor(Ship* ship);
    // Grey for no team (or a team the scoreboard does not hold).
    Color getTeamColor(int32_t team);

    // ---- Client hooks (the server's calls) ---------------------------------
    void setGameOver(bool gameOver) { mGameOver = gameOver; }
    virtual void setTimeRemaining(uint32_t ms) {}
    // The level's information display starts again.
    virtual void resetInfoDisplayTimer() {}
    virtual void setVOStaticWaypoint(const vec2& position, uint32_t command) {}
    virtual void addWaypoint(const vec2& position, const string& label, uint32_t durationMs) {}
    // The local player's place changed while the leader changed.
    virtual void highScoreChanged(int32_t oldPlace, int32_t newPlace) {}

    bool isGameOver() const { return mGameOver; }
    // The mode's display name.
    const indexed_string& getGameTypeString() const { return mGameTypeString; }
    // Empty until the level names itself.
    const indexed_string& getLevelName() const { return mLevelName; }
    const indexed_string& getLevelDescription() const { return mLevelDescription; }
    const indexed_string& getInstructionString() const { return mInstructionString; }
    // Tells the objective modes apart; 1 for the plain match.
    virtual uint32_t getGameTypeMask() const { return 1; }
    int32_t getScoreLimit() const { return mScoreLimit; }

protected:
    indexed_string mLevelName;
    indexed_string mLevelDescription;
    indexed_string mGameTypeString;
    indexed_string mInstructionString;
    int32_t mScoreLimit = 8;
    bool mGameOver = false;
};

} // namespace orvane

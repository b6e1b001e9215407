#pragma once
// GameType: the object that runs a match on one level and the only door
// through which the game world reaches the active game mode. Every mode is a
// class derived from it that overrides its hooks. Exactly one exists per
// level in a game; adding it to a game makes it that game's game type.
//
// What stands here is what the game world calls today, with the base bodies;
// the match flow, the level keywords and the remaining hooks join this class
// with the modes.

#include "core/indexed_string.h"
#include "game/game_object.h"

namespace orvane
{

class GameConnection;

class GameType : public GameObject
{
public:
    GameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db);

    // Becomes the game's game type.
    void onAddedToGame(Game* game) override;

    // A level line offered before the class lookup: true when the game type
    // takes it. The base takes none.
    virtual bool processLevelItem(int32_t argc, const char** argv) { return false; }

    // Places a joining client on a team (-1: the game type chooses).
    virtual void serverAddClient(GameConnection* connection, int32_t team) {}
    // Forgets the loadouts clients asked for during the level.
    virtual void clearClientLoadouts() {}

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

    bool isGameOver() const { return mGameOver; }
    // The mode's display name.
    const indexed_string& getGameTypeString() const { return mGameTypeString; }
    // Empty until the level names itself.
    const indexed_string& getLevelName() const { return mLevelName; }

protected:
    indexed_string mLevelName;
    indexed_string mGameTypeString;
    bool mGameOver = false;
};

} // namespace orvane

#pragma once
// GameType: the object that runs a match on one level and the only door
// through which the game world reaches the active game mode. Every mode is a
// class derived from it that overrides its hooks. Exactly one exists per
// level in a game; adding it to a game makes it that game's game type.
//
// What stands here is what the game world calls today; the match flow, the
// level keywords and the remaining hooks join this class with the modes.

#include "game/game_object.h"

namespace orvane
{

class GameType : public GameObject
{
public:
    GameType();

    type_record* get_type_record() const override { return get_global_type_record(this); }

    // Becomes the game's game type.
    void onAddedToGame(Game* game) override;

    // Whether damager may hurt victim: always for no damager, for objects of
    // one owner (a player's own shots hurt the player) and with fewer than two
    // teams; otherwise only across teams.
    virtual bool objectCanDamageObject(GameObject* damager, GameObject* victim);
};

} // namespace orvane

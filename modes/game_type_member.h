#pragma once
// GameTypeMember: a level object that a mode keeps in its lists (a flag, a
// goal zone). It joins its game's game type exactly once, whichever of the
// two arrives first:
// - on the server, when the level adds it; a line before the level's
//   game-type line finds no game type, and the object is refused (logged and
//   removed from the level);
// - on a client, when its copy arrives and the game type's copy is there, or
//   else as soon as the game type's copy arrives (the mode's game type then
//   calls joinWaitingMembers).
//
// Lifetime: the membership is part of the object; the game type is held
// only through a safe pointer, so a new level's game type is joined afresh.

#include "core/ref_object.h"

namespace orvane
{

class Game;
class GameObject;
class GameType;

class GameTypeMember
{
public:
    GameTypeMember() = default;
    // A copy starts outside every game type.
    GameTypeMember(const GameTypeMember&) {}
    GameTypeMember& operator=(const GameTypeMember&) = delete;
    virtual ~GameTypeMember() = default;

    // Joins the game type of self's game unless it joined it already.
    void joinGameType(GameObject* self);
    bool hasJoined(const GameType* gameType) const;

protected:
    // The mode's hook that lists the object (addFlag, addZone).
    virtual void registerWith(GameType* gameType) = 0;

private:
    safe_ptr<GameType> mJoined;
};

// Every member in game that has not joined game's game type joins it now.
void joinWaitingMembers(Game* game);

} // namespace orvane

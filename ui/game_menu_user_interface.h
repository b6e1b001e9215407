#pragma once
// The in-game menus, each drawn over the darkened game:
//
// GameMenuUserInterface (Escape in the game): OPTIONS, INSTRUCTIONS, what
// the game type adds (CHANGE TEAMS in a game of several teams), ADMIN or
// ENTER ADMIN PASSWORD while a connection exists, LEAVE GAME. The list is
// rebuilt at each activation; a choice it does not know goes to the game
// type that added items, back in the game.
//
// AdminMenuUserInterface: change the level, change a player's team, kick a
// player.
//
// LevelMenuUserInterface: two stages over the server's level list as the
// connection keeps it: first the game types (one item per type, letter case
// ignored, numbered by the first level of that type), then the levels of
// the chosen type (the very same type name, case included, numbered by
// their place in the list); choosing one asks the server for it. Before the
// list arrived the items are left as they were.
//
// PlayerMenuUserInterface: every client of the scoreboard, rebuilt each
// frame; the choice kicks that player or changes their team, as the
// administrator menu set it.
//
// Escape on any of them returns to the game. Remote calls go out only over
// an established connection; a choice made once the connection is gone
// does nothing and returns to the main menu.
//
// Members of the screens object, for the whole run. Main thread only.

#include "core/ref_object.h"
#include "ui/menu_user_interface.h"

#include <cstdint>

namespace orvane
{

class GameType;

class GameMenuUserInterface : public MenuUserInterface
{
public:
    explicit GameMenuUserInterface(Screens& screens);

    void onActivate() override;
    void processSelection(unsigned index) override;
    void onEscape() override;

private:
    // The game type that added items at the last activation.
    safe_ptr<GameType> mGameType;
};

class AdminMenuUserInterface : public MenuUserInterface
{
public:
    explicit AdminMenuUserInterface(Screens& screens) : MenuUserInterface(screens) {}

    // Keeps the selection.
    void onActivate() override;
    void processSelection(unsigned index) override;
    void onEscape() override;
};

class LevelMenuUserInterface : public MenuUserInterface
{
public:
    explicit LevelMenuUserInterface(Screens& screens) : MenuUserInterface(screens) {}

    void onActivate() override;
    void processSelection(unsigned index) override;
    void onEscape() override;

    // False while the types are listed, true once one was chosen.
    bool mTypeChosen = false;
};

class PlayerMenuUserInterface : public MenuUserInterface
{
public:
    enum Action : uint32_t
    {
        Kick = 0,
        ChangeTeam = 1,
    };

    explicit PlayerMenuUserInterface(Screens& screens) : MenuUserInterface(screens) {}

    void render() override;
    void processSelection(unsigned index) override;
    void onEscape() override;
    // The players on the client game's scoreboard, in its order.
    void listPlayers();

    // Set by the administrator menu.
    uint32_t mAction = Kick;
};

} // namespace orvane

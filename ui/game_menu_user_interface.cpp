/*
 * Builds the four in-game menus and acts on their choices. The game menu's list is rebuilt at each
 * activation. The game type that added items there is kept, so that numbers the menu does not know
 * go to it. The administrator menu sets the player menu's action before opening it. The level menu
 * keeps its stage in mTypeChosen. Each list item's number indexes the server's level lists or the
 * scoreboard, and choices are sent to the server through the connection.
 */
#include "ui/game_menu_user_interface.h"

#include "core/log.h"
#include "game/client_ref.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/intern.h"
#include "game/scoreboard.h"
#include "ui/screens.h"
#include "ui/server_connection.h"

namespace orvane
{

namespace
{
// Game menu numbers start at 1. Any index outside these five is handed to the game type in
// processSelection's default case.
enum GameMenuChoice : uint32_t
{
    Options = 1,
    Instructions = 2,
    Leave = 3,
    Admin = 4,
    AdminPassword = 5,
};
} // namespace

GameMenuUserInterface::GameMenuUserInterface(Screens& screens_) : MenuUserInterface(screens_)
{
    menuTitle = "GAME MENU:";
}

void GameMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    menuItems.clear();
    menuItems.push_back(MenuItem("OPTIONS", Options));
    menuItems.push_back(MenuItem("INSTRUCTIONS", Instructions));
    const Game* const game = gameServices().clientGame;
    mGameType = game ? game->getGameType() : nullptr;
    // mGameType is kept so that processSelection hands unknown numbers to the same game type that
    // added them.
    if(GameType* const gameType = mGameType)
        gameType->addClientGameMenuOptions(menuItems);
    if(GameConnection* const connection = connectionToServer())
    {
        if(connection->isAdmin())
            menuItems.push_back(MenuItem("ADMIN", Admin));
        else
            menuItems.push_back(MenuItem("ENTER ADMIN PASSWORD", AdminPassword));
    }
    menuItems.push_back(MenuItem("LEAVE GAME", Leave));
}

void GameMenuUserInterface::processSelection(unsigned index)
{
    switch(index)
    {
    case Options:
        screens.optionsMenu.activate();
        break;
    case Instructions:
        screens.instructions.activate();
        break;
    case Leave:
        screens.leaveGame();
        break;
    case Admin:
        screens.adminMenu.activate();
        break;
    case AdminPassword:
        screens.adminPasswordEntry.activate();
        break;
    default:
        // The game screen becomes active first, so the game type's handler runs with the game
        // already showing.
        screens.gameScreen.activate();
        if(GameType* const gameType = mGameType)
            gameType->processClientGameMenuOption(index);
        break;
    }
}

void GameMenuUserInterface::onEscape()
{
    screens.gameScreen.activate();
}

// ---- Administrator ---------------------------------------------------------------

namespace
{
// Administrator numbers start at 0, unlike the game menu's.
enum AdminChoice : uint32_t
{
    ChangeLevel = 0,
    ChangeTeam = 1,
    Kick = 2,
};
} // namespace

void AdminMenuUserInterface::onActivate()
{
    menuTitle = "ADMINISTRATOR OPTIONS:";
    menuItems.clear();
    menuItems.push_back(MenuItem("CHANGE LEVEL", ChangeLevel));
    menuItems.push_back(MenuItem("CHANGE A PLAYER'S TEAM", ChangeTeam));
    menuItems.push_back(MenuItem("KICK A PLAYER", Kick));
}

void AdminMenuUserInterface::processSelection(unsigned index)
{
    switch(index)
    {
    case ChangeLevel:
        screens.levelMenu.activate();
        break;
    case ChangeTeam:
        // The action is set before activation, because the player menu's title and its remote call
        // both read it.
        screens.playerMenu.mAction = PlayerMenuUserInterface::ChangeTeam;
        screens.playerMenu.activate();
        break;
    case Kick:
        screens.playerMenu.mAction = PlayerMenuUserInterface::Kick;
        screens.playerMenu.activate();
        break;
    }
}

void AdminMenuUserInterface::onEscape()
{
    screens.gameScreen.activate();
}

// ---- Levels ----------------------------------------------------------------------

void LevelMenuUserInterface::onActivate()
{
    MenuUserInterface::onActivate();
    // Each opening starts again at the type stage.
    mTypeChosen = false;
    menuTitle = "CHOOSE LEVEL TYPE:";
    const GameConnection* const connection = connectedServer();
    if(!connection || connection->getLevelTypes().is_empty())
        return;
    const array<indexed_string>& types = connection->getLevelTypes();
    menuItems.clear();
    for(uint32_t i = 0; i < types.size(); i++)
    {
        // A type is listed once, letter case ignored, and numbered by its first level. Example:
        // types [ctf, CTF, soccer] give "ctf" as 0 and "soccer" as 2.
        bool listed = false;
        for(const MenuItem& item : menuItems)
            listed = listed || strcasecmp(item.text.c_str(), types[i].c_str()) == 0;
        if(!listed)
            menuItems.push_back(MenuItem(types[i].c_str(), i));
    }
}

void LevelMenuUserInterface::processSelection(unsigned index)
{
    // The next list, or the next opening, starts at its first item.
    selectionIndex = 0;
    GameConnection* const connection = connectedServer();
    if(!connection)
    {
        // The game is gone, or was never joined.
        screens.returnToMainMenu();
        return;
    }
    const array<indexed_string>& names = connection->getLevelNames();
    const array<indexed_string>& types = connection->getLevelTypes();
    // Both lists are checked, because the index is used in both.
    if(index >= names.size() || index >= types.size())
    {
        // A list kept from an earlier game, or one that has not arrived:
        // nothing to choose, the game goes on.
        screens.gameScreen.activate();
        return;
    }
    if(!mTypeChosen)
    {
        mTypeChosen = true;
        const indexed_string chosen = types[index];
        menuItems.clear();
        for(uint32_t i = 0; i < names.size() && i < types.size(); i++)
            if(types[i] == chosen)
                menuItems.push_back(MenuItem(names[i].c_str(), i));
        // The menu stays open for the level stage.
        return;
    }
    ORVANE_LOG("orvane_game", "load level %s", names[index].c_str());
    // In the level stage the index is the level's place in the server's list, and it is sent as
    // is.
    connection->call(&GameConnection::rpc_c2sRequestLevelChange, int32_t(index));
    screens.gameScreen.activate();
}

void LevelMenuUserInterface::onEscape()
{
    screens.gameScreen.activate();
}

// ---- Players ---------------------------------------------------------------------

void PlayerMenuUserInterface::listPlayers()
{
    menuItems.clear();
    menuTitle = mAction == Kick ? "CHOOSE PLAYER TO KICK:" : "CHOOSE PLAYER WHOSE TEAM TO CHANGE:";
    Game* const game = gameServices().clientGame;
    if(!game)
        return;
    const Scoreboard& scoreboard = game->getScoreboard();
    // Each item is numbered by its place on the scoreboard.
    for(uint32_t i = 0; i < scoreboard.getClientCount(); i++)
        menuItems.push_back(MenuItem(scoreboard.getClient(i)->name.c_str(), i));
}

void PlayerMenuUserInterface::render()
{
    // Rebuilding every frame lets players who join or leave appear at once.
    listPlayers();
    MenuUserInterface::render();
}

void PlayerMenuUserInterface::processSelection(unsigned index)
{
    if(index < menuItems.size())
    {
        // The player's name goes to the server, not the index, taken from the list built at the
        // last frame.
        const indexed_string name = intern(menuItems[index].text.c_str());
        if(GameConnection* const connection = connectedServer())
            connection->call(&GameConnection::rpc_c2sAdminPlayerAction, name, mAction);
    }
    // The menu returns to the game whether or not a request went out.
    screens.gameScreen.activate();
}

void PlayerMenuUserInterface::onEscape()
{
    screens.gameScreen.activate();
}

} // namespace orvane

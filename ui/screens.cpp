/*
 * Owns every screen of the game's interface and passes the game's calls on to the screen they
 * concern. install publishes this object and its server browser in gameServices. release and the
 * destructor withdraw them only while they are still the ones published, and release also clears
 * the current interface when it is one of these screens. Leaving a game goes back to the editor
 * during an editor test run, or for leaveGame once the editor has been active; otherwise it goes
 * to the main menu.
 */
#include "ui/screens.h"

#include "game/game_services.h"
#include "game/main.h"
#include "vantel/ui_globals.h"

namespace orvane
{

Screens::Screens(ScreensHost& host_)
    : host(host_), optionsMenu(*this), gameScreen(*this), mainMenu(*this), gameMenu(*this), adminMenu(*this),
      levelMenu(*this), playerMenu(*this), instructions(*this), nameEntry(*this), passwordEntry(*this),
      adminPasswordEntry(*this), credits(*this), backstory(*this), serverBrowser(*this),
      editor(*this), editorMenu(*this)
{
}

Screens::~Screens()
{
    // Another Screens may have been installed since this one, so only our own entries are cleared.
    if(gameServices().screens == this)
        gameServices().screens = nullptr;
    if(gameServices().serverBrowser == &serverBrowser)
        gameServices().serverBrowser = nullptr;
}

void Screens::install()
{
    gameServices().screens = this;
    gameServices().serverBrowser = &serverBrowser;
}

void Screens::release()
{
    if(gameServices().screens == this)
        gameServices().screens = nullptr;
    if(gameServices().serverBrowser == &serverBrowser)
        gameServices().serverBrowser = nullptr;
    UIGlobals& ui = UIGlobals::get();
    // The list must name every screen member, or a released screen could stay current.
    const UserInterface* const ours[] = {&gameScreen,   &mainMenu,   &optionsMenu,        &gameMenu, &adminMenu,
                                         &levelMenu,    &playerMenu, &instructions,       &nameEntry, &passwordEntry,
                                         &adminPasswordEntry, &credits, &backstory, &serverBrowser,
                                         &editor, &editorMenu};
    for(const UserInterface* screen : ours)
        if(ui.currentInterface == screen)
            ui.currentInterface = nullptr;
}

const char* Screens::getServerPassword(const address& server)
{
    return passwordEntry.passwordFor(server);
}

const char* Screens::getPlayerName()
{
    return nameEntry.getText();
}

void Screens::showGameScreen()
{
    gameScreen.activate();
}

void Screens::showMainMenu(const char* reason)
{
    returnToMainMenu(reason);
}

void Screens::returnToMainMenu(const char* reason)
{
    if(editor.inTestRun())
    {
        // A null or empty reason is replaced by a default text for the editor.
        returnToEditor(reason && reason[0] ? reason : "The test game ended");
        return;
    }
    // The game is ended and the game screen told before the main menu becomes current.
    endGame();
    gameScreen.onGameEnded();
    mainMenu.activateSaying(reason);
}

void Screens::returnToEditor(const char* why)
{
    endGame();
    gameScreen.onGameEnded();
    editor.endTestRun(why);
    editor.activate();
}

void Screens::showServerBrowser()
{
    serverBrowser.activate();
}

void Screens::showPasswordEntry(const address& server)
{
    passwordEntry.setConnectServer(server);
    passwordEntry.activate();
}

void Screens::displayMessage(uint32_t color, uint32_t soundRow, const char* text)
{
    gameScreen.displayMessage(color, soundRow, text);
}

void Screens::displayColoredMessage(const Color& color, const char* text)
{
    gameScreen.displayMessage(color, "%s", text);
}

void Screens::receivedControlUpdate(bool corrected)
{
    gameScreen.receivedControlUpdate(corrected);
}

void Screens::enterLoadout(bool gamepad)
{
    gameScreen.enterLoadout(gamepad);
}

void Screens::cancelLoadout()
{
    gameScreen.cancelLoadout();
}

Move Screens::getCurrentMove()
{
    Move* const move = gameScreen.getCurrentMove();
    // The pad's sticks are folded into the game screen's own move, and only when the UI globals
    // exist and the pad is enabled. The caller receives a copy.
    if(UIGlobals* const ui = UIGlobals::find(); ui && ui->gamepadEnabled())
        gameScreen.updateMoveFromGamepad(move);
    return *move;
}

void Screens::setMOTD(const char* text)
{
    mainMenu.setMOTD(text);
}

void Screens::showGameMenu()
{
    gameMenu.activate();
}

void Screens::showInstructions()
{
    instructions.activate();
}

void Screens::leaveGame()
{
    // Unlike returnToMainMenu, this checks hasBeenActive rather than inTestRun, so leaving any
    // game goes back to the editor once it has been opened.
    if(editor.hasBeenActive)
        returnToEditor(nullptr);
    else
        returnToMainMenu();
}

} // namespace orvane

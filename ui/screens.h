#pragma once
// Screens: every screen of the game, and the game's door to them
// (ClientScreens, game/client_screens.h): the player's name and a server's
// password for the connect request, and the screens a session moves
// between.
//
// Lifetime: a member of the application object, made with it and destroyed
// with it (after the journaled part and its string table: nothing here holds
// an interned name). A client run installs it in the game's door at
// start-up; the application's quit takes it out again before the window
// closes. The screens are switched, never created or deleted. Main thread
// only.

#include "game/client_screens.h"
#include "ui/editor_menu_user_interface.h"
#include "ui/editor_user_interface.h"
#include "ui/game_menu_user_interface.h"
#include "ui/game_user_interface.h"
#include "ui/instructions_user_interface.h"
#include "ui/main_menu_user_interface.h"
#include "ui/options_menu_user_interface.h"
#include "ui/query_servers_user_interface.h"
#include "ui/text_entry_screens.h"
#include "ui/text_scroller_user_interface.h"

namespace orvane
{

// What the screens ask of the application they live in.
class ScreensHost
{
public:
    // The run ends at the main loop's next step.
    virtual void requestQuit() = 0;

protected:
    ~ScreensHost() = default;
};

class Screens : public ClientScreens
{
public:
    explicit Screens(ScreensHost& host);
    // Leaves the game's door if it is still there.
    ~Screens() override;
    Screens(const Screens&) = delete;
    Screens& operator=(const Screens&) = delete;

    // Becomes the game's door to the screens (gameServices().screens) and
    // the browser its server-browser door (gameServices().serverBrowser).
    void install();
    // Leaves both doors, and no screen of these stays current.
    void release();

    // ---- ClientScreens ----
    // Messages, control updates, the loadout menu and the moves are the
    // in-game screen's.
    void displayMessage(uint32_t color, uint32_t soundRow, const char* text) override;
    void displayColoredMessage(const Color& color, const char* text) override;
    void receivedControlUpdate(bool corrected) override;
    void enterLoadout(bool gamepad) override;
    void cancelLoadout() override;
    // The in-game screen's move, the enabled pad's sticks over it.
    Move getCurrentMove() override;
    // The password screen's line for that server only; empty for any other.
    const char* getServerPassword(const address& server) override;
    const char* getPlayerName() override;
    void showGameScreen() override;
    // The connection ended or could not start: returnToMainMenu (the
    // editor during a test run), saying why.
    void showMainMenu(const char* reason) override;
    void showPasswordEntry(const address& server) override;
    // The main menu's message of the day.
    void setMOTD(const char* text) override;

    // ---- Where the screens lead ----
    // The one way back to the main menu: whatever game is still hosted,
    // played or being joined ends first, so the menu's HOST GAME and JOIN
    // always start from nothing. The menu shows reason (a failure the player
    // met) unless it is null or empty. During the editor's test run it leads
    // back to the editor instead (returnToEditor), saying why the game ended.
    void returnToMainMenu(const char* reason = nullptr);
    // The game ends, and with it any test run, and the editor shows its
    // level as it was left, with why (when given) on its message line.
    void returnToEditor(const char* why);
    // Escape while connected.
    void showGameMenu();
    // The game ends (or the attempt to join one) and the main menu shows,
    // or the level editor in a run that has shown it (LEAVE GAME, Escape
    // while not connected), without a word.
    void leaveGame();
    // F1.
    void showInstructions();
    // The server browser (the main menu's JOIN); a new search each time.
    void showServerBrowser();

    ScreensHost& host;
    // Made before the in-game screen, whose voice recorder keeps a
    // reference to its voice-echo setting.
    OptionsMenuUserInterface optionsMenu;
    GameUserInterface gameScreen;
    MainMenuUserInterface mainMenu;
    GameMenuUserInterface gameMenu;
    AdminMenuUserInterface adminMenu;
    LevelMenuUserInterface levelMenu;
    PlayerMenuUserInterface playerMenu;
    InstructionsUserInterface instructions;
    NameEntryUserInterface nameEntry;
    PasswordEntryUserInterface passwordEntry;
    AdminPasswordEntryUserInterface adminPasswordEntry;
    CreditsUserInterface credits;
    BackstoryUserInterface backstory;
    QueryServersUserInterface serverBrowser;
    EditorUserInterface editor;
    EditorMenuUserInterface editorMenu;
};

} // namespace orvane

#pragma once
// OrvaneCoreJournal: the journaled part of the application, the object on
// which every entry point of the program is called: the ten input entry
// points of vantel_journal (0 to 9), then idle (10) and startup (11). A
// journal file stores these numbers, so their order is part of its format.
//
// It holds the engine context, the type database, the run's settings, the
// application's random generator and the main loop's clock. It fills the
// game's door (gameServices()) with the type database, the generator and,
// at start-up, the settings the game reads; the server game lives in that
// door too, from hosting to the end of the game.
//
// The input entry points keep the UI globals' window size, modifier mask,
// held input and gamepad list up to date and pass the input on to the
// current screen (orvane_core_input.cpp):
//   windowResized       the UI globals' window size; no screen is told
//   mouseMoved/Dragged  the screen's onMouseMoved / onMouseDragged
//   key, mouseButton    through the screen input door (vantel/screen_input.h)
//   gamepad_added       listed and enabled (the newest pad is enabled); the
//                       screen's onGamepadConnected
//   gamepad_removed     unlisted; when it was the enabled pad, the first pad
//                       left is enabled silently, or with none left no pad is
//                       and the screen's onGamepadDisconnected
//   gamepad_button*,    logged on "LogGamepad" / "LogGamepadAxis", then through
//   gamepad_axis        the screen input door: only the enabled pad's count
// Input that finds no current screen is dropped.
//
// Lifetime: the last member of the application object, built before main
// runs and destroyed at exit (its type database first, then its engine
// context). Main thread only; its engine context is current on that thread.

#include "core/array.h"
#include "core/context.h"
#include "core/random_generator.h"
#include "core/string.h"
#include "core/type_database.h"
#include "platform/settings.h"
#include "platform/tick_clock.h"
#include "vantel/vantel_journal.h"

#include <cstdint>

namespace orvane
{

class ClientGame;
class OrvaneCore;
struct StartupFlags;
class UIGlobals;
class UserInterface;

class OrvaneCoreJournal : public vantel_journal
{
public:
    // Registers idle and startup, makes the engine context current on the
    // calling thread and registers every replicated class. app is the
    // application object this journal belongs to; its other members are
    // built before this one.
    explicit OrvaneCoreJournal(OrvaneCore& app);
    // Leaves an entry point still running (the program exiting from inside
    // one), then ends a game still hosted and empties the game's door.
    ~OrvaneCoreJournal() override;

    void windowResized(int width, int height) override;
    void mouseDragged(int x, int y, float relative_x, float relative_y) override;
    void mouseMoved(int x, int y, float relative_x, float relative_y) override;
    void key(unsigned int key_code, bool down, unsigned int modifiers) override;
    void mouseButton(int button, bool down, int x, int y) override;
    void gamepad_added(unsigned int instance_id, string name, string mapping, unsigned int label_0,
                       unsigned int label_1, unsigned int label_2, unsigned int label_3) override;
    void gamepad_removed(unsigned int instance_id) override;
    void gamepad_buttondown(unsigned int instance_id, unsigned int button) override;
    void gamepad_buttonup(unsigned int instance_id, unsigned int button) override;
    void gamepad_axis(unsigned int instance_id, unsigned int axis, float value) override;

    // Entry point 10: one tick of the whole program: the heap check, then
    // under their log prefixes the current screen's idle ("ui"), the client
    // game ("client") and the server game ("server"); then, in a client
    // run, one frame of the current screen with the master-server status
    // line while that link is not up, shown ("client_render").
    void idle(unsigned int milliseconds);
    // Entry point 11: reads the options and starts the run. A failure is
    // logged and ends the run at once with a failure status (quitRequested
    // and startFailed).
    void startup(array<string> arguments);

    context engine;
    type_database typeDatabase;
    indexed_string::table* stringTable;
    // The run ends at the main loop's next step.
    bool quitRequested = false;
    // ... and with a failure status: a start-up step failed.
    bool startFailed = false;
    // Whether this run has a player: every run but a dedicated server.
    bool hasClient() const { return clientRun; }
    // The player's game from start-up on (none in a dedicated run); also the
    // game's client game and client session.
    ClientGame* clientGame = nullptr;
    // Deletes the client game and empties the doors that lead to it.
    void deleteClientGame();
    OrvaneSettings settings;
    TickClock tickClock;
    random_generator random;

private:
    void failStart();
    // Hosts the game of a dedicated run; false when it cannot.
    bool startDedicatedServer();
    // The client game, the player's name, sound, the window with the mouse
    // locked, the UI globals, the art and the screens; then hosting
    // (-server) or joining (-connect), else the first screen. A window that
    // cannot open, art that cannot be read or a game that cannot be hosted
    // fails the start.
    void startClient(const StartupFlags& flags);
    // The client game and the game's doors to the player's side.
    void makeClientGame();
    void showFirstScreen(const StartupFlags& flags);
    void drawFrame(unsigned int milliseconds);
    void drawMasterServerStatus();

    UIGlobals& ui();
    // The current screen, or null.
    UserInterface* screen();

    OrvaneCore& app;
    bool clientRun = false;
};

} // namespace orvane

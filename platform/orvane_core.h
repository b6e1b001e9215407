#pragma once
// OrvaneCore: the application object. The whole program lives in one of
// them, the global A, built before main runs and destroyed at exit; it owns
// every long-lived singleton as a plain member, built in the order declared
// and destroyed in reverse, the journaled application part last.
//
// The SDL3 application callbacks of the program's main call its four entry
// operations: init once, then process_event for every event and idle for
// every step of the main loop, and quit once at the end.
//
// Members for the art and the screens are here. The bot system is the game's
// bot door (gameServices().bots); the bots reach the profile manager and the
// navigation graph through aiServices(). The screens are the game's door to
// the player's screens in a client run.
//
// OpenGL: quit releases every member that owns GL objects while the
// context is still current, then closes the window (context, window, SDL),
// so nothing that runs later, static destructors included, calls GL.
//
// Exit status: the run ends with SDL_APP_FAILURE (a non-zero exit) when
// start-up failed or a journal playback met a damaged journal; otherwise
// with SDL_APP_SUCCESS. Main thread only.

#include "ai/ai_nav_graph.h"
#include "client/client_sound_player.h"
#include "client/fx_manager.h"
#include "ai/ai_profile.h"
#include "ai/ai_system.h"
#include "core/array.h"
#include "core/log.h"
#include "core/string.h"
#include "lumarc/canvas.h"
#include "lumarc/global_resources.h"
#include "lumarc/texture_manager.h"
#include "platform/orvane_core_journal.h"
#include "platform/sdl_app.h"
#include "platform/sdl_platform.h"
#include "ui/screens.h"
#include "vantel/sfx/sfx_manager.h"
#include "vantel/ui_globals.h"

#include <cstdint>

namespace orvane
{

class OrvaneCore : public ScreensHost
{
public:
    static constexpr const char* log_header = "------ Orvane Core Log File ------";
    // The most arguments, and the longest argument, that start-up accepts:
    // the journal records no more (a longer recorded argument would be cut,
    // and its replay would differ from the run).
    static constexpr uint32_t max_arguments = 128;
    static constexpr uint32_t max_argument_length = 255;

    // The log file is created (truncated) in the working directory.
    explicit OrvaneCore(const char* log_path = "orvane.log");
    // Empties the bots' doors before their state goes.
    ~OrvaneCore();
    OrvaneCore(const OrvaneCore&) = delete;
    OrvaneCore& operator=(const OrvaneCore&) = delete;

    // Moves to the program's folder, switches on the log channels
    // "notify_socket", "vantel", "orvane_net" and "orvane_game", logs the
    // arguments (a password as "****"), starts recording (-jsave file) or
    // playing back (-jplay file) the journal, and passes the other arguments
    // through the journal to startup; during playback the recorded start-up
    // runs at the first step instead. False when the run must not go on: a
    // journal file that cannot be opened, more than max_arguments arguments
    // or one longer than max_argument_length, or a failed start-up.
    bool init(int argc, char** argv);
    // One step of the main loop: once at least 10 ms of real time have built
    // up, the journaled tick; during playback, the next recorded entry
    // instead. Sleeps 1 ms without a client game (a dedicated run), else 0.
    // Answers the run's result once the run is over: a quit request, the
    // journal played back to its end or a damaged journal.
    SDL_AppResult idle();
    // One SDL event, passed to the platform layer; the quit event or a quit
    // request ends the run with its result.
    SDL_AppResult process_event(SDL_Event* event);
    // Ends the recording, the games (the client game is deleted) and sound,
    // frees the bots' state (the live-ship list, the rows in play, the
    // navigation graph), prints the type database, takes the screens out of
    // the game's door, releases the GL objects of the art and the drawing
    // members and shuts the platform layer down (the window closes).
    void quit();
    // The credits' way out: the run ends at the next step.
    void requestQuit() override;

    SDL_AppResult runResult() const;

    stdout_log_consumer stdoutLog;
    file_log_consumer fileLog;
    TextureManager textures;
    canvas C;
    sdl_platform platform;
    SFXManager sfx;
    // Plays the game's sounds through sfx (the game's sound door).
    ClientSoundPlayer soundPlayer;
    UIGlobals ui;
    // The visual effects (the game's effects door).
    FXManager fx;
    GlobalResources art;
    AISystem bots;
    AIProfileManager profiles;
    AINavGraph navGraph;
    Screens screens;
    OrvaneCoreJournal J;

private:
    struct JournalOption
    {
        bool record;
        const char* path;
    };

    void logArguments(int argc, char** argv);
    // Splits the journal options from the others; false for a journal option
    // without a file name behind it.
    bool takeJournalOptions(int argc, char** argv, array<JournalOption>& journal_options,
                            array<string>& arguments);
    bool checkArguments(const array<string>& arguments);
    bool startJournal(const array<JournalOption>& journal_options);
    SDL_AppResult replayNextEntry();
};

} // namespace orvane

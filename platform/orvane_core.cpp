/*
 * Drives the application's life cycle. init enables logging, splits and checks the arguments,
 * starts any journal and sends start-up through it. idle and process_event then step the run until
 * a quit request or the end of a playback stops it. quit tears the members down while the GL
 * context still lives.
 */
#include "platform/orvane_core.h"

#include "ai/ai_services.h"
#include "core/base_type_io.h"
#include "game/game_services.h"
#include "game/main.h"
#include "platform/command_line.h"
#include "platform/working_directory.h"

#include <cstring>
#include <strings.h>

namespace orvane
{

// The body runs after every member, J included, is built, so &J and the member addresses given to
// the doors point at built objects.
OrvaneCore::OrvaneCore(const char* log_path)
    : fileLog(log_header, log_path), ui(C, platform), screens(*this), J(*this)
{
    platform.use_journal(&J);
    gameServices().bots = &bots;
    aiServices().profiles = &profiles;
    aiServices().navGraph = &navGraph;
}

OrvaneCore::~OrvaneCore()
{
    aiServices() = AIServices();
}

bool OrvaneCore::init(int argc, char** argv)
{
    // The channels come on first, so the arguments and any journal error are logged.
    ORVANE_LOG_ENABLE("notify_socket");
    ORVANE_LOG_ENABLE("vantel");
    ORVANE_LOG_ENABLE("orvane_net");
    ORVANE_LOG_ENABLE("orvane_game");
    moveToProgramFolder();
    logArguments(argc, argv);
    J.set_current_on_thread();

    array<JournalOption> journal_options;
    array<string> arguments;
    if(!takeJournalOptions(argc, argv, journal_options, arguments) || !checkArguments(arguments) ||
       !startJournal(journal_options))
        return false;
    // During playback this call does not run now: startFailed stays false here, and the recorded
    // start-up runs at the first idle step.
    J.call(&OrvaneCoreJournal::startup, arguments);
    return !J.startFailed;
}

// Every argument on its own line, as data (an argument may hold a '%'); the
// argument behind a password option is a password and shows as "****".
void OrvaneCore::logArguments(int argc, char** argv)
{
    for(int i = 0; i < argc; i++)
    {
        // The check looks one argument back, so the value after a password option is hidden;
        // argv[0] has nothing before it.
        const bool secret = i > 0 && isPasswordOption(argv[i - 1]);
        ORVANE_LOG("orvane_game", "%s", secret ? "****" : argv[i]);
    }
}

bool OrvaneCore::takeJournalOptions(int argc, char** argv, array<JournalOption>& journal_options,
                                    array<string>& arguments)
{
    // argv[0] is skipped, and both options match case-insensitively and take the next argument.
    // Example: "prog -JSAVE run.j -x" gives one record option on run.j and the arguments {"-x"}.
    for(int i = 1; i < argc; i++)
    {
        const bool record = strcasecmp(argv[i], "-jsave") == 0;
        if(!record && strcasecmp(argv[i], "-jplay") != 0)
        {
            arguments.push_back(string(argv[i]));
            continue;
        }
        // A trailing -jsave or -jplay with no file name fails the whole init.
        if(i + 1 >= argc)
        {
            ORVANE_LOG("orvane_game", "Error: %s needs a journal file name", argv[i]);
            return false;
        }
        journal_options.push_back(JournalOption{record, argv[++i]});
    }
    return true;
}

bool OrvaneCore::checkArguments(const array<string>& arguments)
{
    if(arguments.size() > max_arguments)
    {
        ORVANE_LOG("orvane_game", "Error: %u arguments; the program takes at most %u", arguments.size(),
                   max_arguments);
        return false;
    }
    for(uint32_t i = 0; i < arguments.size(); i++)
        if(arguments[i].length() > max_argument_length)
        {
            // i + 1 numbers the arguments from 1, counting only those left after the journal
            // options.
            ORVANE_LOG("orvane_game", "Error: argument %u is longer than %u characters", i + 1,
                       max_argument_length);
            return false;
        }
    return true;
}

// In command-line order, so the last journal option decides.
bool OrvaneCore::startJournal(const array<JournalOption>& journal_options)
{
    for(const JournalOption& option : journal_options)
    {
        // Stops at the first file that cannot be opened; the options before it have already
        // started.
        if(option.record ? J.start_record(option.path) : J.start_playback(option.path))
            continue;
        ORVANE_LOG("orvane_game", "Error: cannot %s the journal file \"%s\"", option.record ? "record" : "play back",
                   option.path);
        return false;
    }
    return true;
}

SDL_AppResult OrvaneCore::idle()
{
    // A quit request set during the last step ends the run here, before another tick.
    if(J.quitRequested)
        return runResult();
    if(J.get_current_mode() == journal_mode_playback)
        return replayNextEntry();

    // takeTick gives the whole milliseconds built up, or 0 before enough have passed; a 0 makes no
    // journaled call.
    const uint32_t milliseconds = J.tickClock.takeTick(time::get_monotonic(), J.settings.timeScale);
    if(milliseconds != 0)
        J.call(&OrvaneCoreJournal::idle, (unsigned int)milliseconds);
    // A client run only yields; a dedicated run waits 1 ms each step.
    os_sleep(J.hasClient() ? 0 : 1);
    return SDL_APP_CONTINUE;
}

// One recorded entry, whatever it was (start-up, a tick, an input); the
// journal logs how a playback ends.
SDL_AppResult OrvaneCore::replayNextEntry()
{
    switch(J.process_next_entry())
    {
    case journal_playback_running:
        os_sleep(0);
        return SDL_APP_CONTINUE;
    case journal_playback_finished:
        return runResult();
    // Any other playback state ends the run with failure.
    default:
        return SDL_APP_FAILURE;
    }
}

SDL_AppResult OrvaneCore::process_event(SDL_Event* event)
{
    // Checked both before and after, because the platform call can reach journal entries that
    // request a quit.
    if(J.quitRequested)
        return runResult();
    const SDL_AppResult result = platform.process_event(event);
    if(result != SDL_APP_CONTINUE || J.quitRequested)
        return runResult();
    return SDL_APP_CONTINUE;
}

void OrvaneCore::quit()
{
    J.end_record();
    endGame();
    J.deleteClientGame();
    sfx.shutdown();
    // Freed while the engine context still lives.
    bots.clear();
    profiles.clear();
    navGraph.destroy();
    navGraph.getHintPaths().clear();
    J.typeDatabase.dump();
    screens.release();
    gameServices().art = nullptr;
    // The art's door is emptied before the art frees its GL objects.
    art.release();
    ui.releaseGraphics();
    // This comes last because it closes the GL context that every release above still needs.
    platform.shutdown();
}

void OrvaneCore::requestQuit()
{
    J.quitRequested = true;
}

SDL_AppResult OrvaneCore::runResult() const
{
    // A quit request alone is a success; a failed start-up or a failed playback is not.
    const bool failed = J.startFailed || J.get_playback_state() == journal_playback_failed;
    return failed ? SDL_APP_FAILURE : SDL_APP_SUCCESS;
}

} // namespace orvane

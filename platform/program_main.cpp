#include "platform/program_main.h"

#include "platform/orvane_core.h"
#include "platform/sdl_app.h"

#include <csignal>

namespace orvane
{

namespace
{

// The application object of the run; the callbacks take no state of their own.
OrvaneCore* the_app = nullptr;

SDL_AppResult SDL_AppInit(void** appstate, int argc, char* argv[])
{
    if(!SDL_SetAppMetadata("Orvane Core", "0.42a", "orvane.core"))
        return SDL_APP_FAILURE;
    // The project has no web site.
    if(!SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_URL_STRING, "") ||
       !SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_CREATOR_STRING, "The Orvane Core developers") ||
       !SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_COPYRIGHT_STRING, "Copyright the Orvane Core developers") ||
       !SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_TYPE_STRING, "game"))
        return SDL_APP_FAILURE;
    return the_app->init(argc, argv) ? SDL_APP_CONTINUE : SDL_APP_FAILURE;
}

SDL_AppResult SDL_AppIterate(void* appstate)
{
    return the_app->idle();
}

SDL_AppResult SDL_AppEvent(void* appstate, SDL_Event* event)
{
    return the_app->process_event(event);
}

void SDL_AppQuit(void* appstate, SDL_AppResult result)
{
    the_app->quit();
}

int SDL_main(int argc, char* argv[])
{
    return SDL_EnterAppMainCallbacks(argc, argv, SDL_AppInit, SDL_AppIterate, SDL_AppEvent, SDL_AppQuit);
}

} // namespace

int runProgram(OrvaneCore& app, int argc, char* argv[])
{
    the_app = &app;
    // A write to a socket whose other end has closed (the X server's, when
    // the display goes away) fails with EPIPE instead of killing the process
    // outright: Xlib then ends the program through exit(), which finishes
    // the journal and lets the teardown run.
    std::signal(SIGPIPE, SIG_IGN);
    return SDL_RunApp(argc, argv, SDL_main, nullptr);
}

} // namespace orvane

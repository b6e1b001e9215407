#pragma once
// SDL3's application flow, built here over SDL2: the program writes four
// callbacks and hands them to SDL_EnterAppMainCallbacks, which runs them on
// the calling thread:
//
//   1. SDL's event subsystem starts (no display is needed), so SIGINT and
//      SIGTERM arrive as the quit event (SDL_QUIT) in every run, windowless
//      ones included;
//   2. init runs once; any answer but SDL_APP_CONTINUE ends the run;
//   3. then, round after round: every pending event goes to the event
//      callback, then iterate runs once; the first answer other than
//      SDL_APP_CONTINUE ends the run;
//   4. quit runs once with that answer (after a failed init too), then SDL
//      shuts down.
//
// The result is the process's exit status: 0 after SDL_APP_SUCCESS, 1 after
// SDL_APP_FAILURE. The application state pointer of SDL3 is passed along but
// this program uses none (it is always null).
//
// Metadata: SDL3 keeps the application's name, version, identifier and a few
// more properties for the system; here they are kept by key, and the name
// also becomes SDL2's application-name hint.
//
// Main thread only. No other header of the program includes SDL: callers see
// SDL_Event as an incomplete type.

union SDL_Event;

namespace orvane
{

// SDL3's values.
enum SDL_AppResult
{
    SDL_APP_CONTINUE = 0,
    SDL_APP_SUCCESS = 1,
    SDL_APP_FAILURE = 2,
};

using SDL_AppInit_func = SDL_AppResult (*)(void** appstate, int argc, char* argv[]);
using SDL_AppIterate_func = SDL_AppResult (*)(void* appstate);
using SDL_AppEvent_func = SDL_AppResult (*)(void* appstate, SDL_Event* event);
using SDL_AppQuit_func = void (*)(void* appstate, SDL_AppResult result);
using SDL_main_func = int (*)(int argc, char* argv[]);

// Runs the callbacks as described above and returns the exit status. A
// failure to start SDL's events is logged on "vantel" and gives 1 without
// calling any callback.
int SDL_EnterAppMainCallbacks(int argc, char* argv[], SDL_AppInit_func init, SDL_AppIterate_func iterate,
                              SDL_AppEvent_func event, SDL_AppQuit_func quit);

// Calls main_function with the arguments and returns its result.
int SDL_RunApp(int argc, char* argv[], SDL_main_func main_function, void* reserved);

// SDL3's metadata keys.
#define SDL_PROP_APP_METADATA_NAME_STRING "SDL.app.metadata.name"
#define SDL_PROP_APP_METADATA_VERSION_STRING "SDL.app.metadata.version"
#define SDL_PROP_APP_METADATA_IDENTIFIER_STRING "SDL.app.metadata.identifier"
#define SDL_PROP_APP_METADATA_CREATOR_STRING "SDL.app.metadata.creator"
#define SDL_PROP_APP_METADATA_COPYRIGHT_STRING "SDL.app.metadata.copyright"
#define SDL_PROP_APP_METADATA_URL_STRING "SDL.app.metadata.url"
#define SDL_PROP_APP_METADATA_TYPE_STRING "SDL.app.metadata.type"

// Sets the name, version and identifier properties (null clears one).
bool SDL_SetAppMetadata(const char* name, const char* version, const char* identifier);
// Keeps a copy of value under name (null clears it). False for a null or
// empty name.
bool SDL_SetAppMetadataProperty(const char* name, const char* value);
// The value kept under name, or null. Valid until the property changes.
const char* SDL_GetAppMetadataProperty(const char* name);

} // namespace orvane

/*
 * Builds SDL3's callback entry points and metadata calls over SDL2. SDL_EnterAppMainCallbacks
 * starts only the event subsystem, runs init, then loops through run_rounds, which empties the
 * event queue through dispatch_events before each iterate call, and finally calls quit and
 * SDL_Quit. Metadata lives in one function-local array that is searched one entry at a time by
 * key; setting the name key also sets SDL2's application-name hint.
 */
#include "platform/sdl_app.h"

#include "core/array.h"
#include "core/log.h"
#include "core/string.h"

#include <SDL.h>

#include <cstring>

namespace orvane
{

namespace
{

struct metadata_property
{
    string name;
    string value;
};

// Lives until the process ends; main thread only.
array<metadata_property>& metadata()
{
    static array<metadata_property> properties;
    return properties;
}

// Compares the whole key with strcmp and returns the first match. Keys stay unique because
// SDL_SetAppMetadataProperty reuses a found entry instead of appending a second one.
metadata_property* find_property(const char* name)
{
    for(uint32_t i = 0; i < metadata().size(); i++)
        if(strcmp(metadata()[i].name.c_str(), name) == 0)
            return &metadata()[i];
    return nullptr;
}

// Hands every pending event to the event callback; the first answer that is
// not SDL_APP_CONTINUE is returned at once (later events stay queued).
SDL_AppResult dispatch_events(SDL_AppEvent_func event_callback)
{
    SDL_Event event;
    while(SDL_PollEvent(&event))
    {
        const SDL_AppResult result = event_callback(nullptr, &event);
        if(result != SDL_APP_CONTINUE)
            return result;
    }
    return SDL_APP_CONTINUE;
}

// Events come before iterate, so a quit or failure answered by an event skips that round's
// iterate. The loop returns only an answer other than SDL_APP_CONTINUE, such as SDL_APP_SUCCESS
// after the quit event.
SDL_AppResult run_rounds(SDL_AppIterate_func iterate, SDL_AppEvent_func event)
{
    for(;;)
    {
        SDL_AppResult result = dispatch_events(event);
        if(result == SDL_APP_CONTINUE)
            result = iterate(nullptr);
        if(result != SDL_APP_CONTINUE)
            return result;
    }
}

} // namespace

int SDL_EnterAppMainCallbacks(int argc, char* argv[], SDL_AppInit_func init, SDL_AppIterate_func iterate,
                              SDL_AppEvent_func event, SDL_AppQuit_func quit)
{
    // The events alone: with them SDL turns SIGINT and SIGTERM into SDL_QUIT.
    if(SDL_Init(SDL_INIT_EVENTS) != 0)
    {
        ORVANE_LOG("vantel", "Error: SDL events init failed: %s.", SDL_GetError());
        return 1;
    }
    // init may fill appstate, but run_rounds hands iterate and event a null pointer; only quit
    // receives it.
    void* appstate = nullptr;
    SDL_AppResult result = init(&appstate, argc, argv);
    if(result == SDL_APP_CONTINUE)
        result = run_rounds(iterate, event);
    // quit runs even after a failed init, so its teardown must cope with an application that was
    // only partly set up.
    quit(appstate, result);
    SDL_Quit();
    // Only SDL_APP_FAILURE gives 1. Here result is never SDL_APP_CONTINUE, so SDL_APP_SUCCESS
    // gives 0.
    return result == SDL_APP_FAILURE ? 1 : 0;
}

int SDL_RunApp(int argc, char* argv[], SDL_main_func main_function, void* reserved)
{
    // reserved is ignored, and nothing runs before main_function.
    return main_function(argc, argv);
}

bool SDL_SetAppMetadata(const char* name, const char* version, const char* identifier)
{
    // The && chain stops at the first refusal. These three keys are non-empty constants, so none
    // of them is refused for its name.
    return SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_NAME_STRING, name) &&
           SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_VERSION_STRING, version) &&
           SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_IDENTIFIER_STRING, identifier);
}

bool SDL_SetAppMetadataProperty(const char* name, const char* value)
{
    if(!name || !name[0])
        return false;
    // Only the name key is copied into an SDL2 hint; every other key is kept in the array alone.
    if(strcmp(name, SDL_PROP_APP_METADATA_NAME_STRING) == 0)
        SDL_SetHint(SDL_HINT_APP_NAME, value);

    metadata_property* property = find_property(name);
    if(!value)
    {
        // The index is the entry's offset from the first element: the third entry gives 2.
        if(property)
            metadata().erase(uint32_t(property - &metadata()[0]));
        return true;
    }
    if(!property)
    {
        // A new key goes at the end of the array, and its name is set only on creation.
        metadata().increment();
        property = &metadata().last();
        property->name = string(name);
    }
    property->value = string(value);
    return true;
}

const char* SDL_GetAppMetadataProperty(const char* name)
{
    // A null name gives null without a search, so strcmp never sees it.
    const metadata_property* const property = name ? find_property(name) : nullptr;
    return property ? property->value.c_str() : nullptr;
}

} // namespace orvane

/*
 * Runs SDL_RunApp with the four main callbacks below and checks the order of their calls and the
 * run's exit status. Each test fills a Script, run copies it into the global script, the callbacks
 * append what they see to script.seen and answer from its fields, and the test compares seen with
 * the expected sequence. A last test checks that app metadata properties are kept, replaced and
 * cleared by name.
 */
#include "platform/sdl_app.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

using namespace orvane;

namespace
{

// What the callbacks of one run saw and how they answer.
struct Script
{
    // One entry per callback call, in call order, such as "iterate 2" or "quit 1"; tests compare
    // the whole vector.
    std::vector<std::string> seen;
    SDL_AppResult init_answer = SDL_APP_CONTINUE;
    // iterate answers SDL_APP_SUCCESS from this iteration count on: with 2, iteration 1 continues
    // and iteration 2 ends the run.
    int iterations_before_success = 3;
    int signal_on_first_iteration = 0;
    int user_events_from_init = 0;
    int iterations = 0;
};
// Global because the callbacks are plain functions handed over by pointer; run overwrites it at
// each start, so after run returns it holds that run's record for the assertions.
Script script;

std::string event_name(const SDL_Event& event)
{
    if(event.type == SDL_QUIT)
        return "event quit";
    if(event.type == SDL_USEREVENT)
        return "event user " + std::to_string(event.user.code);
    return "event other";
}

SDL_AppResult init(void** appstate, int argc, char* argv[])
{
    // argv[argc - 1] is the last argument; with run's argv this records "init 2 -dedicated".
    script.seen.push_back("init " + std::to_string(argc) + " " + argv[argc - 1]);
    for(int i = 0; i < script.user_events_from_init; i++)
    {
        SDL_Event event;
        SDL_zero(event);
        event.type = SDL_USEREVENT;
        event.user.code = i;
        // Pushed events are queued and, as the first test expects, handed to event before the
        // first iterate.
        SDL_PushEvent(&event);
    }
    return script.init_answer;
}

SDL_AppResult iterate(void* appstate)
{
    script.iterations++;
    script.seen.push_back("iterate " + std::to_string(script.iterations));
    if(script.iterations == 1 && script.signal_on_first_iteration)
        raise(script.signal_on_first_iteration);
    return script.iterations >= script.iterations_before_success ? SDL_APP_SUCCESS : SDL_APP_CONTINUE;
}

SDL_AppResult event(void* appstate, SDL_Event* event)
{
    script.seen.push_back(event_name(*event));
    // Only the quit event ends the run, and it ends it as a success; every other event lets it go
    // on.
    return event->type == SDL_QUIT ? SDL_APP_SUCCESS : SDL_APP_CONTINUE;
}

void quit(void* appstate, SDL_AppResult result)
{
    script.seen.push_back("quit " + std::to_string(int(result)));
}

int run(Script with)
{
    script = with;
    char program[] = "orvane";
    char option[] = "-dedicated";
    // Null-terminated like a C main's argv; argc 2 counts only the two strings.
    char* argv[] = {program, option, nullptr};
    return SDL_RunApp(2, argv, [](int argc, char* argv[]) {
        return SDL_EnterAppMainCallbacks(argc, argv, init, iterate, event, quit);
    }, nullptr);
}

using Seen = std::vector<std::string>;

} // namespace

TEST(AppCallbacks, InitThenEventsBeforeEachIterateThenQuitWithTheResult)
{
    Script s;
    s.user_events_from_init = 2;
    s.iterations_before_success = 2;
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(script.seen, (Seen{"init 2 -dedicated", "event user 0", "event user 1", "iterate 1", "iterate 2",
                                 "quit 1"}));
}

TEST(AppCallbacks, AFailedInitStillQuitsAndExitsWithOne)
{
    Script s;
    s.init_answer = SDL_APP_FAILURE;
    // A failing init skips iterate entirely, still reaches quit with the failure result, and the
    // run's status becomes 1.
    EXPECT_EQ(run(s), 1);
    EXPECT_EQ(script.seen, (Seen{"init 2 -dedicated", "quit 2"}));
}

TEST(AppCallbacks, AnInitThatSucceedsAtOnceEndsTheRunWithStatusZero)
{
    Script s;
    s.init_answer = SDL_APP_SUCCESS;
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(script.seen, (Seen{"init 2 -dedicated", "quit 1"}));
}

// A windowless run ends on SIGTERM and SIGINT like a windowed one: the
// signal arrives as the quit event before the next iteration.
TEST(AppCallbacks, SigtermAndSigintArriveAsTheQuitEvent)
{
    for(int signal_number : {SIGTERM, SIGINT})
    {
        SCOPED_TRACE(signal_number);
        Script s;
        s.signal_on_first_iteration = signal_number;
        // High enough that only the raised signal, not the iteration count, can end the run.
        s.iterations_before_success = 100;
        EXPECT_EQ(run(s), 0);
        EXPECT_EQ(script.seen, (Seen{"init 2 -dedicated", "iterate 1", "event quit", "quit 1"}));
    }
}

TEST(AppMetadata, PropertiesAreKeptByNameAndTheNameBecomesTheAppNameHint)
{
    EXPECT_TRUE(SDL_SetAppMetadata("Orvane Core", "0.42a", "orvane.core"));
    EXPECT_STREQ(SDL_GetAppMetadataProperty(SDL_PROP_APP_METADATA_NAME_STRING), "Orvane Core");
    EXPECT_STREQ(SDL_GetAppMetadataProperty(SDL_PROP_APP_METADATA_VERSION_STRING), "0.42a");
    EXPECT_STREQ(SDL_GetAppMetadataProperty(SDL_PROP_APP_METADATA_IDENTIFIER_STRING), "orvane.core");
    EXPECT_STREQ(SDL_GetHint(SDL_HINT_APP_NAME), "Orvane Core");

    EXPECT_TRUE(SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_TYPE_STRING, "game"));
    EXPECT_TRUE(SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_TYPE_STRING, "application"));
    EXPECT_STREQ(SDL_GetAppMetadataProperty(SDL_PROP_APP_METADATA_TYPE_STRING), "application");
    EXPECT_TRUE(SDL_SetAppMetadataProperty(SDL_PROP_APP_METADATA_TYPE_STRING, nullptr));
    EXPECT_EQ(SDL_GetAppMetadataProperty(SDL_PROP_APP_METADATA_TYPE_STRING), nullptr);
    EXPECT_STREQ(SDL_GetAppMetadataProperty(SDL_PROP_APP_METADATA_VERSION_STRING), "0.42a");

    // Empty and null names are refused, and a name never set reads back as null.
    EXPECT_FALSE(SDL_SetAppMetadataProperty("", "x"));
    EXPECT_FALSE(SDL_SetAppMetadataProperty(nullptr, "x"));
    EXPECT_EQ(SDL_GetAppMetadataProperty("SDL.app.metadata.unset"), nullptr);
}

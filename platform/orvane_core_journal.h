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
// The input entry points keep vantel_journal's empty handlers: input has
// nowhere to go until the client's screens exist.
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

class OrvaneCoreJournal : public vantel_journal
{
public:
    // Registers idle and startup, makes the engine context current on the
    // calling thread and registers every replicated class.
    OrvaneCoreJournal();
    // Ends a game still hosted and empties the game's door.
    ~OrvaneCoreJournal() override;

    // Entry point 10: one tick of the whole program.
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
    OrvaneSettings settings;
    TickClock tickClock;
    random_generator random;

private:
    void failStart();
    // Hosts the game of a dedicated run; false when it cannot.
    bool startDedicatedServer();
};

} // namespace orvane

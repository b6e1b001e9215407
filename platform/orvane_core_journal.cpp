#include "platform/orvane_core_journal.h"

#include "ai/ai_classes.h"
#include "core/base_type_io.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/main.h"
#include "game/net_class_registry.h"
#include "modes/mode_classes.h"
#include "platform/command_line.h"

namespace orvane
{

OrvaneCoreJournal::OrvaneCoreJournal()
    : typeDatabase(&engine), stringTable(engine.get_string_table()), tickClock(time::get_monotonic())
{
    register_callable(&OrvaneCoreJournal::idle);
    register_callable(&OrvaneCoreJournal::startup);
    engine.set_current_on_thread();
    registerGameModeClasses();
    registerAIClasses();
    register_orvane_net_classes(typeDatabase);

    GameServices& services = gameServices();
    services.typeDatabase = &typeDatabase;
    services.random = &random;
    installGameModeServices(services);
}

OrvaneCoreJournal::~OrvaneCoreJournal()
{
    endGame();
    gameServices() = GameServices();
}

// The tick: the heap check, then the client game and the server game, each
// under its log prefix.
void OrvaneCoreJournal::idle(unsigned int milliseconds)
{
    mem_check_heap();
    GameServices& services = gameServices();
    _log_prefix() = "client";
    if(Game* const client = services.clientGame)
        client->idle(milliseconds);
    _log_prefix() = "server";
    if(Game* const server = services.serverGame)
        server->idle(milliseconds);
    // Only a client draws; the prefix of its drawing stays until the next tick.
    _log_prefix() = "client_render";
}

void OrvaneCoreJournal::startup(array<string> arguments)
{
    // Made before the journal started: reseeded here, through the journal.
    random.reseed();

    StartupFlags flags;
    if(!readCommandLine(arguments, settings, flags) ||
       !readMasterServerOption(settings.masterServerAddressText.c_str(), settings.masterServerAddress))
        return failStart();
    publishGameSettings(settings, gameServices().settings);
    // The bots' trace lines show only on their channel.
    if(settings.aiDebugLog)
        ORVANE_LOG_ENABLE("orvane_ai");

    if(flags.client)
    {
        ORVANE_LOG("orvane_game", "Error: this build runs a dedicated server only: start it with -dedicated");
        return failStart();
    }
    if(!startDedicatedServer())
        return failStart();
}

bool OrvaneCoreJournal::startDedicatedServer()
{
    if(!hostGame(true, settings.bindAddress))
        return false;
    ORVANE_LOG("orvane_game", "Dedicated server \"%s\" on %s", settings.hostName.c_str(),
               settings.bindAddress.to_string().c_str());
    return true;
}

void OrvaneCoreJournal::failStart()
{
    quitRequested = true;
    startFailed = true;
}

} // namespace orvane

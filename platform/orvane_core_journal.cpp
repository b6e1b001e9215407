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
#include "lumarc/gl_api.h"
#include "platform/command_line.h"
#include "platform/orvane_core.h"
#include "vantel/sfx/game_sounds.h"
#include "vantel/user_interface.h"

namespace orvane
{

OrvaneCoreJournal::OrvaneCoreJournal(OrvaneCore& app_)
    : typeDatabase(&engine), stringTable(engine.get_string_table()), tickClock(time::get_monotonic()), app(app_)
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

void OrvaneCoreJournal::idle(unsigned int milliseconds)
{
    mem_check_heap();
    GameServices& services = gameServices();
    _log_prefix() = "ui";
    if(UserInterface* const current = screen())
        current->idle(milliseconds);
    _log_prefix() = "client";
    if(Game* const client = services.clientGame)
        client->idle(milliseconds);
    _log_prefix() = "server";
    if(Game* const server = services.serverGame)
        server->idle(milliseconds);
    // Only a client draws; the prefix of its drawing stays until the next tick.
    _log_prefix() = "client_render";
    if(clientRun)
        drawFrame(milliseconds);
}

void OrvaneCoreJournal::drawFrame(unsigned int milliseconds)
{
    gl().glFlush();
    UserInterface::renderCurrent(milliseconds);
    app.platform.present();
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
        return startClient();
    if(!startDedicatedServer())
        return failStart();
}

void OrvaneCoreJournal::startClient()
{
    clientRun = true;
    ORVANE_LOG("orvane_game", "init sfx:");
    app.sfx.init();
    init_game_sfx();
    // Windowed: fullscreen is the player's choice (Alt+Return).
    if(!app.platform.init("Orvane Core", false, this, app.ui))
    {
        ORVANE_LOG("orvane_game", "Render Init Fail.");
        return failStart();
    }
    ORVANE_LOG("orvane_game", "Render Init.");
    app.platform.set_mouse_lock(true);
    app.ui.init();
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

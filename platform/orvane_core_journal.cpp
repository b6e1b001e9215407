#include "platform/orvane_core_journal.h"

#include "ai/ai_classes.h"
#include "client/client_game.h"
#include "core/base_type_io.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/main.h"
#include "game/master_server_connection.h"
#include "game/net_class_registry.h"
#include "modes/mode_classes.h"
#include "lumarc/gl_api.h"
#include "platform/command_line.h"
#include "platform/orvane_core.h"
#include "vantel/frame_observer.h"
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
    // At exit() from inside an entry (Xlib's, when the display goes away)
    // the teardown below is no part of that entry.
    leave_entrypoint_at_exit();
    endGame();
    deleteClientGame();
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
    // Only a client draws; the prefix of its drawing stays until the next
    // tick. A dedicated server's lines between ticks and at shut-down keep
    // saying "server".
    if(!clientRun)
        return;
    _log_prefix() = "client_render";
    drawFrame(milliseconds);
}

void OrvaneCoreJournal::drawFrame(unsigned int milliseconds)
{
    gl().glFlush();
    UserInterface::renderCurrent(milliseconds);
    drawMasterServerStatus();
    if(FrameObserver* const observer = frameObserver())
        observer->frameDrawn();
    app.platform.present();
}

// While the client game's link to the master server is not up, its state
// shows at the lower left.
void OrvaneCoreJournal::drawMasterServerStatus()
{
    Game* const client = gameServices().clientGame;
    MasterServerConnection* const master = client ? client->getConnectionToMaster() : nullptr;
    if(!master || master->get_connection_state() == connection_established)
        return;
    app.C.colorf(1, 1, 1, 1);
    UserInterface::drawStringf(10, 550, 15, "Master Server - %s", master->get_connection_state_c_str());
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
        return startClient(flags);
    if(!startDedicatedServer())
        return failStart();
}

void OrvaneCoreJournal::startClient(const StartupFlags& flags)
{
    clientRun = true;
    makeClientGame();
    Screens& screens = app.screens;
    if(flags.nameGiven)
        screens.nameEntry.setText(flags.playerName.c_str());
    if(flags.windowed)
        screens.optionsMenu.mStartFullscreen = false;
    ORVANE_LOG("orvane_game", "init sfx:");
    app.sfx.init();
    init_game_sfx();
    if(!app.platform.init("Orvane Core", screens.optionsMenu.mStartFullscreen, this, app.ui))
    {
        ORVANE_LOG("orvane_game", "Render Init Fail.");
        return failStart();
    }
    ORVANE_LOG("orvane_game", "Render Init.");
    app.platform.set_mouse_lock(true);
    app.ui.init();
    if(!app.art.init())
    {
        ORVANE_LOG("orvane_game", "Resourcs init Fail.");
        return failStart();
    }
    gameServices().art = &app.art;
    app.screens.install();
    if(flags.edit)
    {
        app.screens.editor.setEditName(flags.editName.c_str());
        return app.screens.editor.activate();
    }
    if(flags.hosting)
    {
        if(!hostGame(false, settings.bindAddress))
            return failStart();
    }
    else if(flags.joining)
        joinGame(settings.connectAddress, 0, false);
    showFirstScreen(flags);
}

// Bound to any local address, on a port the system picks.
void OrvaneCoreJournal::makeClientGame()
{
    clientGame = new(__FILE__, __LINE__) ClientGame(address(named_address::none, 0), &app.fx, &app.ui.surfaceDeformer);
    app.fx.setSurfaceDeformer(&app.ui.surfaceDeformer);
    GameServices& services = gameServices();
    services.clientGame = clientGame;
    services.clientSession = clientGame;
    services.effects = &app.fx;
    services.sounds = &app.soundPlayer;
}

void OrvaneCoreJournal::deleteClientGame()
{
    GameServices& services = gameServices();
    services.clientGame = nullptr;
    services.clientSession = nullptr;
    services.effects = nullptr;
    services.sounds = nullptr;
    delete clientGame;
    clientGame = nullptr;
}

// A run that hosts or joins a game is in it; any other starts on the main
// menu when the player gave a name, else on the name entry.
void OrvaneCoreJournal::showFirstScreen(const StartupFlags& flags)
{
    if(flags.hosting || flags.joining)
        return;
    if(flags.nameGiven)
        app.screens.mainMenu.activate();
    else
        app.screens.nameEntry.activate();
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

#pragma once
// The end-to-end test client: the program's client side in the driver's own
// process, talking to a server program over real UDP on 127.0.0.1. It has
// what a player's program has apart from the window and the sound device:
// the client game (which is also the session holding the connection to the
// server) with the effects engine and the sound player in the game's doors;
// screens that note what they are asked to show and hand the client game the
// move the driver sets; and a server browser that queries every server that
// answers its ping, as the real one does.
//
// One per process (the game's doors are process-wide); made and ticked on
// the main thread.

#include "ai/ai_classes.h"
#include "client/client_game.h"
#include "client/client_sound_player.h"
#include "client/fx_manager.h"
#include "core/context.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/client_screens.h"
#include "game/client_session.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/main.h"
#include "game/net_class_registry.h"
#include "game/server_browser.h"
#include "modes/mode_classes.h"

#include <string>
#include <vector>

namespace e2e
{

using namespace orvane;

class ScreensStandIn : public ClientScreens
{
public:
    void displayMessage(uint32_t, uint32_t, const char*) override {}
    void displayColoredMessage(const Color&, const char*) override {}
    const char* getServerPassword(const address&) override { return ""; }
    const char* getPlayerName() override { return playerName.c_str(); }
    void showGameScreen() override { shown.push_back("game"); }
    void showMainMenu(const char* reason) override
    {
        shown.push_back("main menu");
        reasons.push_back(reason ? reason : "");
    }
    void showPasswordEntry(const address&) override { shown.push_back("password"); }
    void receivedControlUpdate(bool corrected) override { corrections += corrected; }
    void enterLoadout(bool) override {}
    void cancelLoadout() override {}
    Move getCurrentMove() override { return input; }

    std::string playerName;
    std::vector<std::string> shown;
    // What the main menu was to say, each time it was shown.
    std::vector<std::string> reasons;
    uint32_t corrections = 0;
    // The player's input, taken by every client tick.
    Move input;
};

struct ServerInfo
{
    std::string hostName;
    uint32_t playerCount = 0;
    uint32_t maxPlayers = 0;
    bool dedicated = false;
    bool passwordRequired = false;
};

class BrowserStandIn : public ServerBrowser
{
public:
    explicit BrowserStandIn(Game* game) : _game(game) {}
    void gotPingResponse(const address& server, uint64_t nonce, uint32_t token) override
    {
        _game->getNetInterface()->sendQuery(server, nonce, token);
    }
    void gotQueryResponse(const address&, uint64_t, const char* hostName, uint32_t playerCount, uint32_t maxPlayers,
                          bool dedicated, bool passwordRequired) override
    {
        answers.push_back({hostName, playerCount, maxPlayers, dedicated, passwordRequired});
    }
    void addPingServers(const array<uint32_t>&, const array<address>&) override {}

    std::vector<ServerInfo> answers;

private:
    Game* _game;
};

class TestClient
{
public:
    // bound: the client's own address (a fresh one on the loopback for a
    // joiner the server never saw).
    explicit TestClient(const char* playerName, const address& bound = address(named_address::localhost, 0))
    {
        engine.set_current_on_thread();
        // The program's classes: the server sends the modes' objects and the
        // bots' ships.
        registerGameModeClasses();
        registerAIClasses();
        register_orvane_net_classes(database);
        effects = new(__FILE__, __LINE__) FXManager();
        game = new(__FILE__, __LINE__) ClientGame(bound, effects, nullptr);
        browser = new BrowserStandIn(game);
        screens.playerName = playerName;
        GameServices& services = gameServices();
        services.typeDatabase = &database;
        services.random = &random;
        services.clientGame = game;
        services.clientSession = game;
        services.effects = effects;
        services.sounds = &sounds;
        services.screens = &screens;
        services.serverBrowser = browser;
        installGameModeServices(services);
    }
    ~TestClient()
    {
        delete game;
        delete effects;
        delete browser;
        gameServices() = GameServices();
    }
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    // Null once the connection has ended and nothing else holds it.
    GameConnection* connection() const { return game->getConnectionToServer(); }
    bool established() const
    {
        return connection() && connection()->get_connection_state() == connection_established;
    }

    context engine;
    type_database database{&engine};
    random_generator random;
    ScreensStandIn screens;
    ClientSoundPlayer sounds;
    FXManager* effects = nullptr;
    ClientGame* game = nullptr;
    BrowserStandIn* browser = nullptr;
};

} // namespace e2e

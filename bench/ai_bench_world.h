#pragma once
// What the bots' benchmarks share: a server game playing a level text, with
// every class registered, the program's doors filled and the navigation
// graph in the bots' door (left unbuilt). Made by each benchmark run; the
// game and everything in it go with it.

#include "ai/ai_classes.h"
#include "ai/ai_nav_graph.h"
#include "ai/ai_services.h"
#include "core/context.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "modes/mode_classes.h"

#include <string>

namespace bench
{

using namespace orvane;

// Every class registered and the program's doors filled (the application's
// random generator among them), as the program's start-up leaves them.
struct BenchServices
{
    BenchServices()
    {
        engine.set_current_on_thread();
        registerGameModeClasses();
        registerAIClasses();
        register_orvane_net_classes(db);
        gameServices() = GameServices();
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        installGameModeServices(gameServices());
    }
    ~BenchServices()
    {
        gameServices() = GameServices();
        aiServices() = AIServices();
    }
    BenchServices(const BenchServices&) = delete;
    BenchServices& operator=(const BenchServices&) = delete;

    context engine;
    type_database db{&engine};
    random_generator random;
};

// A server game playing the level, with every class registered and the
// bots' door filled; the graph is left to the benchmark.
struct NavWorld : BenchServices
{
    explicit NavWorld(const std::string& level)
    {
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "bench");
        gameServices().serverGame = server;
        server->parseArgs(level.c_str());
        server->getGameType()->validateLevel("bench");
        aiServices().navGraph = &graph;
    }
    ~NavWorld()
    {
        graph.destroy();
        delete server;
    }

    ServerGame* server = nullptr;
    AINavGraph graph;
};

} // namespace bench

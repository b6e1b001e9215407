// The level reader over outside text: the tokenizer, the settings lines, the
// game type's keywords (teams, spawns, walls and voids built into barriers)
// and the creation of classes by name, on a server game with every class
// registered. Each input is one level's text; the bots' navigation graph and
// hint paths are built from it (when its flood is small enough to keep the
// run fast) and searched, the level is played for a few ticks and ended, and
// nothing may be left in the game or its grid.
#include "ai/ai_classes.h"
#include "ai/ai_nav_graph.h"
#include "ai/ai_services.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/grid_database.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "modes/mode_classes.h"
#include "tests/ai/wall_heavy_level.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvane;

namespace
{

context* engine;
ServerGame* server;
AINavGraph* graph;
// Beyond this many flood points a level's graph takes too long for a fuzz
// run; the builder's own limit is far higher.
constexpr uint32_t max_fuzzed_nodes = 1500;

std::vector<fuzz::bytes> make_seeds()
{
    const char* const levels[] = {
        ("CTFGameType 10 3\nLevelName \"Twin \\\"Bases\\\"\"\nTeam Blue 0 0 1\nSpawn 0 -10 0\n"
         "BarrierMaker 50 -12 -8 12 -8 12 8 -12 8 -12 -8\nFlagItem 0 -9 0\n"),
        "GridSize 128\r\nBotsPerTeam -1\r\nGameType 5 # comment\r\nGameType 7\nwo#rd \"x\"y\n",
        "Team Early 1 0 0\nGameType\n\"unterminated\nRepairItem 1e999 nan\n",
        ("GameType 0.001 -1\nTeam A 1 0 0\nteam B nan 0 1\nSpawn 1 3 4\nSpawn 7 1 1\nFlagHomePoint 1\n"
         "Void 0 0 1 0 1 1 0\nBarrierMaker -5 0 0 1 1\nBarrierMaker 40 3 3 3 3 3 3\nBarrierMaker 0 0 0 1e39 0\n"
         "LevelName\nGameTypeString \"A b\" c\n"),
        ("GameType 10\nTeam A 1 0 0\nTeam B 0 0 1\nBarrierMaker 50 -12 -8 12 -8 12 8 -12 8 -12 -8\n"
         "Turret 0 -11.8 0\nForceFieldProjector -1 11.8 0\nTurret 1 0 0\nTeleporter -9 -6 9 6\n"
         "SpeedZone -6 0 -2 0\nLoadoutZone 1 10 6 12 6 12 8 10 8\nSpaceAnomaly 7 6 -5\nTestItem 5 -3\n"
         "AttackPoint -3 -4\n"),
        ("GridSize 64\nGameType 10\nTeam A 1 0 0\nSpawn 0 -3 -3\nVoid -5 -5 5 -5 5 5 -5 5 -5 -5\n"
         "BarrierMaker 20 0 -5 0 2\nTeleporter -3 3 3 -3\nSpeedZone 2 2 3 2\nGraphPath -3 -3 0 4 3 3\n"
         "GraphPath 1\nGraphPath 1 nan\nTurret 0 -4.8 0\n"),
    };
    std::vector<fuzz::bytes> seeds;
    for(const char* level : levels)
        seeds.emplace_back(level, level + strlen(level));
    // Thousands of stacked wall segments around every flood point.
    const std::string wallHeavy = nav_test::wallHeavyLevel();
    if(wallHeavy.empty())
        abort(); // the seed's file is missing
    seeds.emplace_back(wallHeavy.begin(), wallHeavy.end());
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::start_with_context(engine, *argc, *argv, make_seeds);
    ORVANE_LOG_ENABLE("orvane_game");
    static type_database db(engine);
    static random_generator random;
    registerGameModeClasses();
    registerAIClasses();
    register_orvane_net_classes(db);
    gameServices().typeDatabase = &db;
    gameServices().random = &random;
    installGameModeServices(gameServices());
    server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "fuzz");
    gameServices().serverGame = server;
    graph = new(__FILE__, __LINE__) AINavGraph();
    aiServices().navGraph = graph;
    gameServices().settings.aiDebugLog = true;
    ORVANE_LOG_ENABLE("orvane_ai");
    return 0;
}

namespace
{

// Routes between a few of the graph's nodes, planned straight and through
// the hint paths, and followed for a few steps.
void searchRoutes()
{
    const array<AIPathNode*>& nodes = graph->getNodes();
    for(uint32_t i = 0; i < 4 && !nodes.is_empty(); i++)
    {
        const vec2 from = nodes[(i * 7919u) % nodes.size()]->mPos;
        const vec2 to = nodes[(i * 104729u + 3) % nodes.size()]->mPos + vec2(float(i), 0);
        AIPath path;
        path.setPathGoal(to, from, false, i % 2 != 0);
        vec2 waypoint;
        for(uint32_t step = 0; step < 3; step++)
            path.step(from, waypoint, step, step == 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > LevelLoader::max_file_size)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    server->loadLevel("none");
    server->parseArgs(text.c_str());
    server->getGameType()->validateLevel("fuzz");
    if(graph->estimateNodeCount() <= max_fuzzed_nodes)
    {
        graph->generateNavGraph();
        graph->collectHintPaths(server);
        searchRoutes();
    }
    for(int tick = 0; tick < 3; tick++)
        server->idle(10);
    server->endLevel();
    graph->destroy();
    graph->getHintPaths().clear();
    if(!server->getGameObjectList().is_empty() || server->getGridDatabase()->getNodeCount() != 0)
        abort(); // the level left something behind
    return 0;
}

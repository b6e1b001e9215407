// The client's reading of what the game modes replicate: the modes' game
// types, flags, goal zones, the soccer ball, the hunters' nexus and flag
// counters, created and updated from a server's packets, then ticked on the
// client. Each input is a few packets as a client connection receives them;
// the connection may refuse one (and is then gone), but nothing may crash,
// and once the connection is gone the client game holds nothing.
//
// Input: ([length, u16 little-endian][that many bytes])... , at most 8 packets.
#include "core/packet_stream.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_services.h"
#include "modes/ctf_game_type.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/hunters_flag_item.h"
#include "modes/hunters_game_type.h"
#include "modes/hunters_nexus_object.h"
#include "modes/mode_classes.h"
#include "modes/rabbit_game_type.h"
#include "modes/retrieve_game_type.h"
#include "modes/soccer_ball_item.h"
#include "modes/soccer_game_type.h"
#include "modes/zone_control_game_type.h"
#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"
#include "tests/fuzz/fuzz_connections.h"
#include "tests/fuzz/fuzz_game.h"
#include "tests/fuzz/fuzz_replicants.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/replication_parts.h"

#include <functional>

using namespace orvane;

namespace
{

type_database* db;
Game* client;

template <class T> T* add(Game* game, T* object)
{
    object->addToGame(game);
    return object;
}

template <class T> T* place(Game* game, std::vector<const char*> words)
{
    T* const object = add(game, new(__FILE__, __LINE__) T());
    object->processArguments(int32_t(words.size()), words.data());
    return object;
}

// The objects of one mode on a server game, and what changes before the
// second packet.
struct ModeScene
{
    std::vector<GameObject*> objects;
    std::function<void()> change;
};

ModeScene flagScene(Game* server)
{
    add(server, new(__FILE__, __LINE__) CTFGameType());
    FlagItem* const flag = place<FlagItem>(server, {"0", "1", "1"});
    return {{server->getGameType(), flag, place<FlagItem>(server, {"1", "4", "4"})}, [flag] { flag->setTeam(1); }};
}

ModeScene zoneScene(Game* server)
{
    add(server, new(__FILE__, __LINE__) ZoneControlGameType());
    GoalZone* const zone = place<GoalZone>(server, {"-1", "0", "0", "1", "0", "1", "1", "0", "1"});
    return {{server->getGameType(), zone, place<GoalZone>(server, {"1", "3", "3", "4", "3", "4", "4"}),
             place<FlagItem>(server, {"-1", "2", "2"})},
            [zone] { zone->setTeam(0); }};
}

ModeScene retrieveScene(Game* server)
{
    add(server, new(__FILE__, __LINE__) RetrieveGameType());
    return {{server->getGameType(), place<GoalZone>(server, {"0", "0", "0", "1", "0", "1", "1"}),
             place<FlagItem>(server, {"1", "2", "2"})},
            [] {}};
}

ModeScene soccerScene(Game* server)
{
    add(server, new(__FILE__, __LINE__) SoccerGameType());
    return {{server->getGameType(), place<GoalZone>(server, {"0", "0", "0", "1", "0", "1", "1"}),
             add(server, new(__FILE__, __LINE__) SoccerBallItem(vec2(100, 50)))},
            [] {}};
}

ModeScene huntersScene(Game* server)
{
    HuntersGameType* const mode = add(server, new(__FILE__, __LINE__) HuntersGameType());
    HuntersFlagItem* const counter = add(server, new(__FILE__, __LINE__) HuntersFlagItem(vec2(5, 5)));
    counter->changeFlagCount(2);
    return {{mode, place<HuntersNexusObject>(server, {"1", "0", "20", "30"}), counter},
            [mode, counter] {
                Move move;
                move.time = 60000;
                mode->setCurrentMove(move);
                mode->idle(ServerIdleMainLoop);
                counter->changeFlagCount(3);
            }};
}

ModeScene rabbitScene(Game* server)
{
    add(server, new(__FILE__, __LINE__) RabbitGameType());
    return {{server->getGameType(), place<FlagItem>(server, {"-1", "1", "1"})}, [] {}};
}

// Two packets of a real server for one mode: the creation of its objects,
// then their updates after the scene's change.
fuzz::bytes modeSeed(ModeScene (*makeScene)(Game*))
{
    fuzz::server_game server;
    fuzz::recording_server recorder(db);
    const ModeScene scene = makeScene(&server);
    for(GameObject* object : scene.objects)
        recorder.add(object);
    recorder.send(1000);
    scene.change();
    recorder.send(1100);
    return recorder.input();
}

std::vector<fuzz::bytes> make_seeds()
{
    std::vector<fuzz::bytes> seeds;
    for(ModeScene (*scene)(Game*) : {flagScene, zoneScene, retrieveScene, soccerScene, huntersScene, rabbitScene})
        seeds.push_back(modeSeed(scene));
    return seeds;
}

void runClient()
{
    fuzz::run_client_tick(*client);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    client = fuzz::start_replicant_target(*argc, *argv, registerGameModeClasses, db, make_seeds);
    installGameModeServices(gameServices());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 8 * 1536)
        return 0;
    fuzz::read_as_client(data, size, db, *client, runClient);
    return 0;
}

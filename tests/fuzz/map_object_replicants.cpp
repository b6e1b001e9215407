// The client's reading of the map objects a server replicates: turrets,
// projectors and their fields, teleporters, speed zones, loadout zones,
// space anomalies and test items created and updated from a server's
// packets, then ticked and drawn on the client. Each input is a few packets
// as a client connection receives them; the connection may refuse one (and
// is then gone), but nothing may crash, and once the connection is gone the
// client game holds nothing.
//
// Input: ([length, u16 little-endian][that many bytes])... , at most 8 packets.
#include "core/packet_stream.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_services.h"
#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"
#include "sim_objects/barrier.h"
#include "sim_objects/force_field.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/loadout_zone.h"
#include "sim_objects/sim_object_classes.h"
#include "sim_objects/space_anomaly.h"
#include "sim_objects/speed_zone.h"
#include "sim_objects/teleporter.h"
#include "sim_objects/test_item.h"
#include "sim_objects/turret.h"
#include "tests/fuzz/fuzz_connections.h"
#include "tests/fuzz/fuzz_game.h"
#include "tests/fuzz/fuzz_replicants.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/support/replication_parts.h"
#include "tests/vantel/screen_rig.h"

using namespace orvane;

namespace
{

type_database* db;
Game* client;

template <class T> T* place(Game* game, std::vector<const char*> words)
{
    T* const object = new(__FILE__, __LINE__) T();
    object->addToGame(game);
    object->processArguments(int32_t(words.size()), words.data());
    return object;
}

// Two packets of a real server: the creation of one object of every class,
// then their updates after a turret and a projector were disabled and a
// teleporter triggered.
std::vector<fuzz::bytes> make_seeds()
{
    fuzz::server_game server;
    fuzz::recording_server recorder(db);

    (new(__FILE__, __LINE__) Barrier(vec2(0, -1000), vec2(0, 1000), 20))->addToGame(&server);
    Turret* const turret = place<Turret>(&server, {"1", "0.2", "0"});
    ForceFieldProjector* const projector = place<ForceFieldProjector>(&server, {"0", "0.2", "1"});
    Teleporter* const teleporter = place<Teleporter>(&server, {"2", "2", "3", "3"});
    std::vector<GameObject*> objects = {
        turret,
        projector,
        projector->getField(),
        teleporter,
        place<SpeedZone>(&server, {"1", "1", "2", "1"}),
        place<LoadoutZone>(&server, {"0", "0", "0", "1", "0", "1", "1", "0", "1"}),
        place<SpaceAnomaly>(&server, {"3", "4", "4"}),
        place<TestItem>(&server, {"5", "5"}),
    };
    for(GameObject* object : objects)
        recorder.add(object);
    recorder.send(1000);

    DamageInfo damage{};
    damage.damageAmount = 4;
    turret->damageObject(&damage);
    projector->damageObject(&damage);
    teleporter->set_dirty_state(Teleporter::TeleportedState);
    recorder.send(1100);
    return {recorder.input()};
}

// The client's tick, then the drawing of every object it holds, in both
// layers, with the values it received (GL calls counted, not executed).
void runClient()
{
    fuzz::run_client_tick(*client);
    for(GameObject* object : client->getGameObjectList())
    {
        object->render(0);
        object->render(1);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The drawing goes through UI globals of its own into a counting GL
    // table, for the whole run.
    static test::gl_recorder gl(false);
    static vantel_test::ScreenRig screen;
    client = fuzz::start_replicant_target(*argc, *argv, registerSimObjectClasses, db, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 8 * 1536)
        return 0;
    fuzz::read_as_client(data, size, db, *client, runClient);
    return 0;
}

// The client's reading of the game's replicated objects: ships, shots,
// grenades, mines and repair items created and updated from a server's
// packets, then run on the client's tick. Each input is a few packets as a
// client connection receives them; the connection may refuse one (and is
// then gone), but nothing may crash, and once the connection is gone the
// client game holds nothing.
//
// Input: ([length, u16 little-endian][that many bytes])... , at most 8 packets.
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/grenade_projectile.h"
#include "game/mine.h"
#include "game/pickup_item.h"
#include "game/projectile.h"
#include "game/ship.h"
#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"
#include "tests/fuzz/fuzz_connections.h"
#include "tests/fuzz/fuzz_game.h"
#include "tests/fuzz/fuzz_replicants.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/replication_parts.h"

using namespace orvane;

namespace
{

type_database* db;
Game* client;

// Two packets of a real server: the creation of one object of every class,
// then their updates after a tick.
std::vector<fuzz::bytes> make_seeds()
{
    fuzz::client_game sourceGame; // where the server's objects live
    fuzz::recording_server recorder(db);

    Ship* const ship = new(__FILE__, __LINE__) Ship(indexed_string(), 1, 2, vec2(10, 20), 1);
    GameObject* const objects[] = {
        ship,
        new(__FILE__, __LINE__) Projectile(ProjectileBounce, vec2(5, 5), vec2(540, 0), 1500, ship),
        new(__FILE__, __LINE__) GrenadeProjectile(vec2(0, 0), vec2(100, 50), 1000, ship),
        new(__FILE__, __LINE__) Mine(vec2(-40, 0), ship),
        new(__FILE__, __LINE__) RepairItem(vec2(60, 60)),
    };
    for(GameObject* object : objects)
    {
        object->addToGame(&sourceGame);
        recorder.add(object);
    }
    recorder.send(1000);
    for(GameObject* object : objects)
    {
        Move move;
        object->setCurrentMove(move);
        object->idle(ServerIdleMainLoop);
    }
    ship->setLoadout(ModuleCloak, ModuleRepair, WeaponTriple, WeaponBouncer, WeaponPhaser);
    recorder.send(1100);
    return {recorder.input()};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    client = fuzz::start_replicant_target(*argc, *argv, nullptr, db, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 8 * 1536)
        return 0;
    fuzz::read_as_client(data, size, db, *client, [] { fuzz::run_client_tick(*client); });
    return 0;
}

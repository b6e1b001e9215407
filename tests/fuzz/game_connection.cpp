// The game connection's readers of a peer's packets, at both ends. Mode 0: a
// client reads what a server sends (the control data with its corrections,
// the game calls and the replication of the game's objects) and runs its own
// ship and the others after each packet. Mode 1: a server's end of a client
// reads what the client sends (its moves, replayed on its ship within the
// time credit, and the game calls). A packet may end the connection; nothing
// may crash, and once the connection is gone neither game keeps anything of
// it.
//
// Input: [mode][packet length u16 little-endian][packet bytes]... (at most 8)
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/client_screens.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/game_sound.h"
#include "game/game_type.h"
#include "game/intern.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "game/ship.h"
#include "tests/fuzz/fuzz_connections.h"
#include "tests/fuzz/fuzz_game.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/replication_parts.h"

using namespace orvane;

namespace
{

context* engine;
ServerGame* server;
Game* client;

// Gives every joining client a ship and shows it everything.
class FuzzGameType : public GameType
{
public:
    void serverAddClient(GameConnection* connection, int32_t team) override
    {
        connection->set_scope_object(this);
        Ship* const ship = new(__FILE__, __LINE__) Ship(connection->getClientName(), 0, 0, vec2(), 1);
        ship->addToGame(mGame);
        connection->setControlObject(ship);
        ship->setOwner(connection);
    }
    void perform_scope_query(replicant_connection* connection) override
    {
        for(GameObject* object : mGame->getGameObjectList())
            if(object != this && object->is_replicable())
                connection->object_in_scope(object);
    }
};

// The manager as either end sees it: packets kept, disconnections applied.
using Keeper = test_support::packet_keeper<GameNetInterface>;

struct Pair
{
    Pair()
    {
        serverKeeper = new(__FILE__, __LINE__) Keeper(server);
        clientKeeper = new(__FILE__, __LINE__) Keeper(client);
        host = new(__FILE__, __LINE__) GameConnection(false);
        guest = new(__FILE__, __LINE__) GameConnection(true);
        host->set_interface(serverKeeper);
        guest->set_interface(clientKeeper);
        guest->setClientName("Fuzzy");
        fuzz::establish(*guest, *host);
        guest->on_connection_established();
        host->on_connection_established();
    }
    ~Pair()
    {
        // The host end leaves the game as a dropped client does.
        host->on_connection_timed_out();
        host = nullptr;
        guest = nullptr;
    }

    ref_ptr<Keeper> serverKeeper;
    ref_ptr<Keeper> clientKeeper;
    ref_ptr<GameConnection> host;
    ref_ptr<GameConnection> guest;
};

// Real traffic of a short session: the server's packets (the notice of a
// team without a spawn point among them) and the client's.
std::vector<fuzz::bytes> make_seeds()
{
    std::vector<fuzz::bytes> seeds;
    Pair pair;
    for(int round = 0; round < 4; round++)
    {
        Move move;
        move.right = 1;
        move.fire = round % 2 == 0;
        move.time = 32;
        pair.guest->addPendingMove(move);
        if(round == 1)
        {
            pair.guest->call(&GameConnection::rpc_c2sSendChat, true, string("hello"));
            array<indexed_string> team;
            team.push_back(intern("Blue"));
            pair.host->sendMessageE(MessageWhite, SFXNone, GameType::no_spawn_point_notice, team);
        }
        pair.guest->check_packet_send(true, orvane::time(1000 + round * 50));
        pair.serverKeeper->collapse_dirty_list();
        pair.host->check_packet_send(true, orvane::time(1000 + round * 50));
    }
    fuzz::bytes fromServer{0};
    for(const fuzz::bytes& packet : pair.serverKeeper->sent)
        fuzz::append_sized(fromServer, packet);
    fuzz::bytes fromClient{1};
    for(const fuzz::bytes& packet : pair.clientKeeper->sent)
        fuzz::append_sized(fromClient, packet);
    seeds.push_back(fromServer);
    seeds.push_back(fromClient);
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enable_logging();
    ORVANE_LOG_ENABLE("orvane_game");
    ORVANE_LOG_ENABLE("orvane_net");
    engine = new context();
    engine->set_current_on_thread();
    static type_database db(engine);
    static random_generator random;
    register_orvane_net_classes(db);
    gameServices().typeDatabase = &db;
    gameServices().random = &random;
    server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, "fuzz");
    (new(__FILE__, __LINE__) FuzzGameType())->addToGame(server);
    Team team;
    team.name = intern("Blue");
    server->getScoreboard().addTeam(team);
    client = new(__FILE__, __LINE__) fuzz::client_game();
    gameServices().clientGame = client;
    gameServices().serverGame = server;
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size < 1 || size > 8 * 1600)
        return 0;
    const bool serverReads = data[0] & 1;
    {
        Pair pair;
        GameConnection* const reader = serverReads ? pair.host.get_pointer() : pair.guest.get_pointer();
        fuzz::read_packets(data, size, 1, 8, [&](uint32_t number, packet_stream& stream) {
            if(serverReads)
                reader->addToTimeCredit(100);
            reader->on_packet(number, stream);
            if(reader->get_connection_state() != connection_established)
                return false;
            if(serverReads)
                server->idle(32);
            else
                fuzz::run_client_tick(*client);
            return true;
        });
    }
    client->processDeleteList(0xFFFFFFFF);
    // The client's copies went with its connection, and the server forgot
    // the client; shots it fired may still fly and are cleared for the next
    // input.
    if(!client->getGameObjectList().is_empty() || server->getScoreboard().getClientCount() != 0 ||
       server->getPlayerCount() != 0)
        abort();
    server->deleteObjects(~uint32_t(GameTypeType));
    server->processDeleteList(0xFFFFFFFF);
    return 0;
}

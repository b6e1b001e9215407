#pragma once
// A server end and a client end of the control-object protocol joined in
// memory, with replication from the server's game to the client's. Each
// packet can be delivered or lost; the sender learns its fate at once, and
// a delivered packet is read before its sender hears of it, as on the wire.

#include "core/packet_stream.h"
#include "core/type_database.h"
#include "game/control_object_connection.h"
#include "game/game.h"
#include "game/game_services.h"
#include "tests/game/replicated_copy.h"
#include "tests/replicator/test_connections.h"

namespace game_test
{

// Counts the corrections the client end reads.
class CountingControl : public orvane::ControlObjectConnection
{
public:
    explicit CountingControl(bool initiator) : ControlObjectConnection(initiator) {}
    void onControlUpdate(bool corrected) override { corrections += corrected; }
    uint32_t corrections = 0;
};

class ControlPair
{
public:
    ControlPair(orvane::type_database& db, orvane::Game* clientGame)
    {
        using namespace orvane;
        gameServices().clientGame = clientGame;
        serverOwner = new(__FILE__, __LINE__) packet_keeper();
        server = new(__FILE__, __LINE__) CountingControl(false);
        client = new(__FILE__, __LINE__) CountingControl(true);
        server->set_interface(serverOwner);
        client->set_interface(&clientOwner);
        EXPECT_TRUE(test_connections::exchange_connect_request(*client, *server));
        client->set_connection_state(connection_established);
        server->set_connection_state(connection_established);
        server->set_type_database(&db);
        server->set_replicant_from(true);
        server->set_scope_object(&scope);
        client->set_type_database(&db);
        client->set_replicant_to(true);
        server->activate_replicating();
    }

    ~ControlPair()
    {
        server = nullptr;
        client = nullptr;
        serverOwner = nullptr;
        orvane::gameServices().clientGame = nullptr;
    }

    void clientToServer(bool delivered = true)
    {
        client->check_packet_send(true, orvane::time(1000));
        if(delivered)
            test_connections::receive(*server, clientOwner.sent.back());
        client->on_packet_notify(0, delivered);
    }

    void serverToClient(bool delivered = true)
    {
        serverOwner->collapse_dirty_list();
        server->check_packet_send(true, orvane::time(1000));
        if(delivered)
            test_connections::receive(*client, serverOwner->sent.back());
        server->on_packet_notify(0, delivered);
    }

    void round()
    {
        clientToServer();
        serverToClient();
    }

    orvane::ref_ptr<packet_keeper> serverOwner;
    test_connections::fake_owner clientOwner;
    test_support::listed_scope scope;
    orvane::ref_ptr<CountingControl> server;
    orvane::ref_ptr<CountingControl> client;
};

} // namespace game_test

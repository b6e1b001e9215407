#pragma once
// Makes the client copy of a game object the way a client gets one: the
// server's object is replicated over an in-memory connection pair, and the
// copy joins the process's client game. Tests of what objects do only on a
// client copy use it.

#include "core/context.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/game_object.h"
#include "game/move_object.h"
#include "replicator/net_interface.h"
#include "tests/replicator/test_connections.h"
#include "tests/support/replication_parts.h"

#include <gtest/gtest.h>

#include <vector>

namespace game_test
{

// Keeps the packets of the server's side.
using packet_keeper = test_support::packet_keeper<orvane::net_interface>;

// A server side and a client side joined in memory; the client's copies join
// client_game, which becomes the process's client game while this lives.
class ReplicatedCopies
{
public:
    ReplicatedCopies(orvane::type_database& db, orvane::Game* client_game)
    {
        using namespace orvane;
        gameServices().clientGame = client_game;
        server = new(__FILE__, __LINE__) packet_keeper();
        source = new(__FILE__, __LINE__) test_support::sending_connection(false);
        target = new(__FILE__, __LINE__) test_support::sending_connection(true);
        source->set_interface(server);
        target->set_interface(&client_owner);
        EXPECT_TRUE(test_connections::exchange_connect_request(*target, *source));
        target->set_connection_state(connection_established);
        source->set_connection_state(connection_established);
        source->set_type_database(&db);
        source->set_replicant_from(true);
        source->set_scope_object(&scope);
        target->set_type_database(&db);
        target->set_replicant_to(true);
        source->activate_replicating();
        exchange();
    }

    ~ReplicatedCopies()
    {
        source = nullptr;
        target = nullptr;
        server = nullptr;
        orvane::gameServices().clientGame = nullptr;
    }

    // Replicates original and returns its copy on the client.
    template <class T>
    T* copy_of(T* original)
    {
        scope.objects.push_back(original);
        for(int round = 0; round < 10; round++)
            exchange();
        const uint32_t slot = source->get_replicant_index(original);
        return dynamic_cast<T*>(target->get_local_replicant(slot));
    }

private:
    void exchange()
    {
        server->collapse_dirty_list();
        source->check_packet_send(true, orvane::time(1000));
        test_connections::receive(*target, server->sent.back());
        source->on_packet_notify(0, true);
        target->check_packet_send(true, orvane::time(1000));
        test_connections::receive(*source, client_owner.sent.back());
        target->on_packet_notify(0, true);
    }

    orvane::ref_ptr<packet_keeper> server;
    test_connections::fake_owner client_owner;
    test_support::listed_scope scope;
    orvane::ref_ptr<test_support::sending_connection> source;
    orvane::ref_ptr<test_support::sending_connection> target;
};

} // namespace game_test

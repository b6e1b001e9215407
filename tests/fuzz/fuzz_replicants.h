#pragma once
// What the fuzz targets of a client's replicant reading share besides the
// common replication parts: a connection made ready to send strings by index,
// and the reading of an input's packets on a client connection.

#include "core/packet_stream.h"
#include "core/type_database.h"
#include "game/game.h"
#include "replicator/net_interface.h"
#include "tests/fuzz/fuzz_connections.h"
#include "tests/fuzz/fuzz_game.h"
#include "tests/support/replication_parts.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzz
{

// A connection on `owner` over `db` that sends strings by index.
inline orvane::ref_ptr<test_support::sending_connection> make_sending_connection(bool initiator,
                                                                                 orvane::net_interface* owner,
                                                                                 orvane::type_database* db)
{
    orvane::ref_ptr<test_support::sending_connection> connection =
        new(__FILE__, __LINE__) test_support::sending_connection(initiator);
    connection->set_interface(owner);
    connection->set_type_database(db);
    connection->use_indexed_strings();
    return connection;
}

// Reads the packets of an input (at most 8) on a client connection over `db`
// whose replicants join `client`, calling tick() after each packet the
// connection keeps; a packet it refuses ends the connection and the reading.
// Once the connection is gone the client game must hold nothing: a replicant
// left behind aborts.
template<typename Tick>
void read_as_client(const uint8_t* data, size_t size, orvane::type_database* db, orvane::Game& client, Tick tick)
{
    using owner = test_support::packet_keeper<orvane::net_interface>;
    {
        orvane::ref_ptr<owner> keeper = new(__FILE__, __LINE__) owner();
        orvane::ref_ptr<test_support::sending_connection> connection = make_sending_connection(true, keeper, db);
        orvane::ref_ptr<test_support::sending_connection> server = make_sending_connection(false, keeper, db);
        establish(*connection, *server);
        connection->set_replicant_to(true);
        read_packets(data, size, 0, 8, [&](uint32_t number, orvane::packet_stream& stream) {
            connection->on_packet(number, stream);
            if(connection->get_connection_state() != orvane::connection_established)
                return false;
            tick();
            return true;
        });
    }
    client.processDeleteList(0xFFFFFFFF);
    if(!client.getGameObjectList().is_empty())
        abort(); // the connection left replicants behind
}

} // namespace fuzz

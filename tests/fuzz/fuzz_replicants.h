#pragma once
// What the fuzz targets of a client's replicant reading share besides the
// common replication parts: a connection made ready to send strings by index,
// a server side that records the packets its objects make (the seeds), and
// the reading of an input's packets on a client connection.

#include "core/packet_stream.h"
#include "core/log.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "replicator/net_interface.h"
#include "tests/fuzz/fuzz_connections.h"
#include "tests/fuzz/fuzz_game.h"
#include "tests/fuzz/fuzz_support.h"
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

// Where a seed's objects live: a game that says it is the server.
class server_game : public orvane::Game
{
public:
    server_game() : Game(orvane::address(orvane::named_address::localhost, 0)) {}
    bool isServer() override { return true; }
    void idle(uint32_t ms) override { mCurrentTime += ms; }
};

// A replicating server connection, established with a client connection,
// that keeps every packet it sends: objects join its scope with add(), each
// send() writes a packet of what changed, and input() gives the packets as
// one fuzz input.
class recording_server
{
public:
    explicit recording_server(orvane::type_database* db)
    {
        _source = make_sending_connection(false, _owner, db);
        _target = make_sending_connection(true, _peer, db);
        establish(*_target, *_source);
        _source->set_replicant_from(true);
        _target->set_replicant_to(true);
        _source->set_scope_object(&_scope);
        _source->activate_replicating();
        _source->rpc_ready_for_normal_replicants(_source->get_replicating_sequence());
    }
    ~recording_server() { _source->set_scope_object(nullptr); }

    void add(orvane::net_object* object) { _scope.objects.push_back(object); }
    void send(int64_t ms)
    {
        _owner->collapse_dirty_list();
        _source->check_packet_send(true, orvane::time(ms));
    }
    bytes input() const
    {
        bytes input;
        for(const bytes& packet : _owner->sent)
            append_sized(input, packet);
        return input;
    }

private:
    using owner = test_support::packet_keeper<orvane::net_interface>;
    orvane::ref_ptr<owner> _owner = new(__FILE__, __LINE__) owner();
    orvane::ref_ptr<owner> _peer = new(__FILE__, __LINE__) owner();
    orvane::ref_ptr<test_support::sending_connection> _source;
    orvane::ref_ptr<test_support::sending_connection> _target;
    test_support::listed_scope _scope;
};

// The start of a replicant target: logging on (with the game's and the
// network's channels), an engine context current on this thread for the
// whole run, `db` made with the classes of register_classes (when given) and
// then the game's own, the game's services pointed at it, the seeds (which
// use `db`) written when asked, and last the client game, returned.
inline orvane::Game* start_replicant_target(int argc, char** argv, void (*register_classes)(),
                                            orvane::type_database*& db, std::vector<bytes> (*make_seeds)())
{
    enable_logging();
    ORVANE_LOG_ENABLE("orvane_game");
    ORVANE_LOG_ENABLE("orvane_net");
    orvane::context* const engine = new orvane::context();
    engine->set_current_on_thread();
    db = new orvane::type_database(engine);
    if(register_classes)
        register_classes();
    orvane::register_orvane_net_classes(*db);
    orvane::gameServices().typeDatabase = db;
    orvane::gameServices().random = new orvane::random_generator();
    write_seeds_if_asked(argc, argv, make_seeds);
    orvane::Game* const client = new client_game();
    orvane::gameServices().clientGame = client;
    return client;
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

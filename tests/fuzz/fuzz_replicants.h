#pragma once
// What the fuzz targets of a client's replicant reading share: a scope that
// shows a fixed list of objects, and connections that always have data to
// send, so a server-side one writes every packet it is asked for.

#include "core/type_database.h"
#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"

#include <vector>

namespace fuzz
{

// Puts every object in `objects` in scope of the connection that asks.
class listed_scope : public orvane::net_object
{
public:
    void perform_scope_query(orvane::replicant_connection* connection) override
    {
        for(orvane::net_object* object : objects)
            connection->object_in_scope(object);
    }
    std::vector<orvane::net_object*> objects;
};

class sending_connection : public orvane::replicant_connection
{
public:
    explicit sending_connection(bool initiator) : replicant_connection(initiator) {}
    bool is_data_to_transmit() override { return true; }
};

// A connection on `owner` over `db` that sends strings by index.
inline orvane::ref_ptr<sending_connection> make_sending_connection(bool initiator, orvane::net_interface* owner,
                                                                   orvane::type_database* db)
{
    orvane::ref_ptr<sending_connection> connection = new(__FILE__, __LINE__) sending_connection(initiator);
    connection->set_interface(owner);
    connection->set_type_database(db);
    connection->use_indexed_strings();
    return connection;
}

} // namespace fuzz

#pragma once
// Parts for driving replication between two connections by hand, with no
// sockets between them: a manager that keeps what is sent, a scope that
// shows a fixed list of objects, and a connection that always has data to
// send. Free of gtest, so the fuzz targets include it as the tests do.

#include "replicator/net_interface.h"
#include "replicator/replicant_connection.h"

#include <cstdint>
#include <vector>

namespace test_support
{

// A connection manager that keeps every packet it is given to send,
// numbering them from 1, and ends a connection by marking it disconnected.
// Interface is net_interface or a manager built on it.
template <typename Interface>
class packet_keeper : public Interface
{
public:
    using Interface::Interface;

    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        sent.emplace_back(bytes, bytes + size);
        *sequence = uint32_t(sent.size());
        return true;
    }
    void disconnect(orvane::net_connection* connection, orvane::ref_ptr<orvane::byte_buffer>&) override
    {
        connection->set_connection_state(orvane::connection_disconnected);
    }

    std::vector<std::vector<uint8_t>> sent;
};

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

// Always has data to transmit, so a server-side one writes every packet it
// is asked for.
class sending_connection : public orvane::replicant_connection
{
public:
    explicit sending_connection(bool initiator) : replicant_connection(initiator) {}
    bool is_data_to_transmit() override { return true; }
};

} // namespace test_support

#pragma once
// What the fuzz targets of a client's replicant reading share besides the
// common replication parts: a connection made ready to send strings by index.

#include "core/type_database.h"
#include "replicator/net_interface.h"
#include "tests/support/replication_parts.h"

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

} // namespace fuzz

#pragma once
// GameConnection: the connection between a client and a server game. This is
// the part the game world needs today: the class, so that objects can name
// their owner and controlling client. Its remote calls, connect request,
// control-object protocol and client list arrive with the game connection.

#include "replicator/replicant_connection.h"

namespace orvane
{

class GameConnection : public replicant_connection
{
public:
    explicit GameConnection(bool is_initiator = false) : replicant_connection(is_initiator) {}

    type_record* get_type_record() const override { return get_global_type_record(this); }
};

} // namespace orvane

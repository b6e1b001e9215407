#pragma once
// MasterServerConnection: this program's link to the master server. What
// stands here is the class the game opens and retries; its connect request,
// registration values and the handlers of the master's answers arrive with
// the master-server client.

#include "replicator/master_server_interface.h"

namespace orvane
{

class MasterServerConnection : public master_server_interface
{
public:
    // The game side always opens the connection.
    explicit MasterServerConnection(bool is_game_server = false)
        : master_server_interface(true), mIsGameServer(is_game_server)
    {
    }

    type_record* get_type_record() const override { return get_global_type_record(this); }

    bool isGameServer() const { return mIsGameServer; }

private:
    bool mIsGameServer;
};

} // namespace orvane

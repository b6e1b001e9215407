#pragma once
// GameConnection: the connection between a client and a server game. What
// stands here is what the game world needs of it today: the class (so objects
// can name their owner and controlling client), the server's client list, the
// bot flag and the move-time credit. Its remote calls, connect request and
// control-object protocol arrive with the game connection proper.
//
// Client list: every host-side game connection of the server game (clients
// and bots), newest first. A connection is linked in when it is established
// and unlinked by its destructor. Process-wide, main thread only.

#include "replicator/replicant_connection.h"

#include <cstdint>

namespace orvane
{

class GameConnection : public replicant_connection
{
public:
    // The most move time a server keeps in hand for one client.
    static constexpr uint32_t max_move_time_credit = 512;

    explicit GameConnection(bool is_initiator = false) : replicant_connection(is_initiator) {}
    ~GameConnection() override;

    type_record* get_type_record() const override { return get_global_type_record(this); }

    // The host side joins the client list.
    void on_connection_established() override;

    // The first client (the newest), or null; then each next one, null after
    // the last.
    static GameConnection* getClientList();
    GameConnection* getNextClient() const { return mNextClient; }
    void linkToClientList();
    bool isInClientList() const;

    bool isBotAI() const { return mIsBotAI; }
    void setIsBotAI() { mIsBotAI = true; }

    // The time credit grows by ms, up to max_move_time_credit.
    void addToTimeCredit(uint32_t ms);
    uint32_t getTimeCredit() const { return mMoveTimeCredit; }

private:
    void unlinkFromClientList();

    GameConnection* mNextClient = nullptr;
    GameConnection* mPrevClient = nullptr;
    bool mIsBotAI = false;
    uint32_t mMoveTimeCredit = 0;
};

} // namespace orvane

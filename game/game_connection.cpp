#include "game/game_connection.h"

namespace orvane
{

namespace
{
GameConnection* gFirstClient = nullptr;
} // namespace

GameConnection::GameConnection(bool is_initiator) : replicant_connection(is_initiator)
{
    use_indexed_strings();
    register_rpc(&GameConnection::rpc_s2cDisplayMessageE, rpc_guaranteed_ordered, rpc_direction_host_to_initiator);
    register_rpc(&GameConnection::rpc_s2cDisplayMessage, rpc_guaranteed_ordered, rpc_direction_host_to_initiator);
}

GameConnection::~GameConnection()
{
    unlinkFromClientList();
}

void GameConnection::on_connection_established()
{
    replicant_connection::on_connection_established();
    if(is_connection_host())
        linkToClientList();
}

GameConnection* GameConnection::getClientList()
{
    return gFirstClient;
}

void GameConnection::linkToClientList()
{
    if(isInClientList())
        return;
    mPrevClient = nullptr;
    mNextClient = gFirstClient;
    if(gFirstClient)
        gFirstClient->mPrevClient = this;
    gFirstClient = this;
}

bool GameConnection::isInClientList() const
{
    return gFirstClient == this || mPrevClient != nullptr;
}

void GameConnection::unlinkFromClientList()
{
    if(!isInClientList())
        return;
    if(mPrevClient)
        mPrevClient->mNextClient = mNextClient;
    else
        gFirstClient = mNextClient;
    if(mNextClient)
        mNextClient->mPrevClient = mPrevClient;
    mNextClient = mPrevClient = nullptr;
}

bool GameConnection::allowRefusalLog()
{
    net_connection_owner* const owner = get_interface();
    const uint32_t now = owner ? uint32_t(owner->get_process_start_time().get_milliseconds()) : 0;
    return mRefusalLog.allow(now);
}

void GameConnection::addToTimeCredit(uint32_t ms)
{
    const uint32_t room = max_move_time_credit - mMoveTimeCredit;
    mMoveTimeCredit += ms < room ? ms : room;
}

} // namespace orvane

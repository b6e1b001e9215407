// The game connection's life: its calls' registration, establishment,
// refusal, loss and time-out, and the server's client list.
#include "game/game_connection.h"

#include "core/log.h"
#include "core/memory_functions.h"
#include "game/client_ref.h"
#include "game/client_screens.h"
#include "game/client_session.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/intern.h"
#include "game/server_game.h"

#include <cstring>
#include <string>

namespace orvane
{

namespace
{
// Head of the process-wide client list, null when it is empty; linkToClientList puts each new
// connection here, so the list runs newest first.
GameConnection* gFirstClient = nullptr;
// The client always initiates, so host-to-initiator calls run server to client and
// initiator-to-host calls run client to server.
constexpr rpc_direction s2c = rpc_direction_host_to_initiator;
constexpr rpc_direction c2s = rpc_direction_initiator_to_host;

// A peer's disconnect reason: a zero-terminated text, read no further than
// its buffer (the log writes a byte outside printable ASCII as \xNN).
std::string reasonText(const ref_ptr<byte_buffer>& reason)
{
    // A peer that gave no reason yields an empty text, which the disconnect log reports as "no
    // reason given".
    if(reason.is_null())
        return std::string();
    const char* const text = reinterpret_cast<const char*>(reason->get_buffer());
    // strnlen stops at the buffer's end when no zero byte is found: a 5-byte buffer "ab\0cd" gives
    // "ab", and one with no zero gives all 5 bytes.
    return std::string(text, strnlen(text, reason->get_buffer_size()));
}
} // namespace

GameConnection::GameConnection(bool is_initiator) : ControlObjectConnection(is_initiator)
{
    use_indexed_strings();
    // Both ends build the same class, so both register the same calls in the same order and agree
    // on their wire numbers.
    registerGameCalls();
}

// The registration order is each call's number on the wire (after the three
// replication calls); both ends must agree on it.
void GameConnection::registerGameCalls()
{
    const rpc_guarantee_type ordered = rpc_guaranteed_ordered;
    register_rpc(&GameConnection::rpc_c2sAdminPassword, ordered, c2s);
    register_rpc(&GameConnection::rpc_s2cSetIsAdmin, ordered, s2c);
    register_rpc(&GameConnection::rpc_c2sAdminPlayerAction, ordered, c2s);
    register_rpc(&GameConnection::rpc_c2sRequestCommanderMap, ordered, c2s);
    register_rpc(&GameConnection::rpc_c2sReleaseCommanderMap, ordered, c2s);
    register_rpc(&GameConnection::rpc_c2sRequestLoadout, ordered, c2s);
    register_rpc(&GameConnection::rpc_s2cDisplayMessageESI, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cDisplayMessageE, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cDisplayMessage, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cAddLevel, ordered, s2c);
    register_rpc(&GameConnection::rpc_c2sRequestLevelChange, ordered, c2s);
    register_rpc(&GameConnection::rpc_s2cEnterLoadoutMenu, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cCancelLoadoutMenu, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cAddVOStaticWaypoint, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cAddWaypoint, ordered, s2c);
    register_rpc(&GameConnection::rpc_c2sVoiceChat, ordered, c2s);
    // This is the only call registered without a delivery guarantee: a lost voice packet is not
    // resent.
    register_rpc(&GameConnection::rpc_s2cVoiceChat, rpc_unguaranteed, s2c);
    register_rpc(&GameConnection::rpc_s2cResetScoreboard, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cAddBarriers, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cAddVoid, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cAddTeam, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cAddClient, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cClientJoinedTeam, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cSyncMessagesComplete, ordered, s2c);
    register_rpc(&GameConnection::rpc_c2sSyncMessagesComplete, ordered, c2s);
    register_rpc(&GameConnection::rpc_s2cSetGameOver, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cSetTimeRemaining, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cRemoveClient, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cSetTeamScore, ordered, s2c);
    register_rpc(&GameConnection::rpc_c2sRequestScoreboardUpdates, ordered, c2s);
    register_rpc(&GameConnection::rpc_s2cScoreboardUpdate, ordered, s2c);
    register_rpc(&GameConnection::rpc_c2sAdvanceWeapon, ordered, c2s);
    register_rpc(&GameConnection::rpc_c2sChangeTeams, ordered, c2s);
    register_rpc(&GameConnection::rpc_c2sSendChat, ordered, c2s);
    register_rpc(&GameConnection::rpc_c2sSendChatSTE, ordered, c2s);
    register_rpc(&GameConnection::rpc_s2cDisplayChatMessage, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cDisplayChatMessageSTE, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cKillMessage, ordered, s2c);
    register_rpc(&GameConnection::rpc_s2cPlaceUpdate, ordered, s2c);
}

GameConnection::~GameConnection()
{
    // Unlinking checks membership first, so a connection that never joined the list (a client's
    // own end) passes through unchanged, and the list never keeps a pointer to a freed connection.
    unlinkFromClientList();
    ORVANE_LOG("orvane_net", "%s disconnected", get_remote_address().to_string().c_str());
}

ServerGame* GameConnection::getServerGame() const
{
    // This is null when the owner is not a GameNetInterface, or when its game is not a ServerGame
    // (on a client).
    GameNetInterface* const manager = dynamic_cast<GameNetInterface*>(get_interface());
    return manager ? dynamic_cast<ServerGame*>(manager->getGame()) : nullptr;
}

bool GameConnection::allowRefusalLog()
{
    net_connection_owner* const owner = get_interface();
    uint64_t skipped = 0;
    // When the budget refuses, the line is dropped and counted; skipped returns that count with
    // the next allowed line, which reports it once before this refusal is logged.
    if(!mRefusalLines.allow(owner ? owner->get_process_start_time() : time(0), skipped))
        return false;
    if(skipped)
        ORVANE_LOG("orvane_net", "%s: %llu refusals before this one went unlogged",
                   get_remote_address().to_string().c_str(), (unsigned long long)skipped);
    return true;
}

void GameConnection::onControlUpdate(bool corrected)
{
    // Only a client has screens; the server ignores control updates here.
    if(ClientScreens* const screens = gameServices().screens)
        screens->receivedControlUpdate(corrected);
}

// ---- Per-client state -------------------------------------------------------

void GameConnection::setClientName(const char* name)
{
    mClientName = intern(name);
}

ClientRef* GameConnection::getClientRef() const
{
    return mClientRef;
}

void GameConnection::setClientRef(ClientRef* record)
{
    mClientRef = record;
}

// ---- Establishment and ending -----------------------------------------------

void GameConnection::on_connection_established()
{
    ControlObjectConnection::on_connection_established();
    // Later endings read this flag: an established connection ends as EndedByServer or TimedOut,
    // an unestablished one as Refused or NoAnswer.
    mEstablished = true;
    set_type_database(gameServices().typeDatabase);
    // The client only receives replicated objects; the host only sends them, and starts doing so
    // at once below.
    if(is_connection_initiator())
    {
        set_replicant_from(false);
        set_replicant_to(true);
        ORVANE_LOG("orvane_net", "%s - connected to server.", get_remote_address().to_string().c_str());
    }
    else
    {
        // The connection joins the client list before the server game is told about it.
        linkToClientList();
        if(ServerGame* const server = getServerGame())
            server->addClient(this);
        set_replicant_from(true);
        set_replicant_to(false);
        activate_replicating();
        ORVANE_LOG("orvane_net", "%s - client \"%s\" connected.", get_remote_address().to_string().c_str(),
                   mClientName.c_str());
    }
    set_fixed_rate_parameters(50, 50, 2000, 2000);
}

void GameConnection::leaveServerGame()
{
    // Clients never leave a server game, and a host leaves at most once: the flag is set before
    // removeClient, so an end that reaches this again during removal returns here.
    if(mLeftServerGame || !is_connection_host())
        return;
    mLeftServerGame = true;
    if(ServerGame* const server = getServerGame())
        server->removeClient(this);
}

// Only the player's own connection ends the player's game: one the game has
// already let go of (a call that ended the game while its packet was read)
// says nothing.
void GameConnection::showEnd(ConnectionEnd how, const char* reason, uint32_t reasonLength)
{
    ClientScreens* const screens = gameServices().screens;
    ClientSession* const session = gameServices().clientSession;
    // With no screens (a server) nothing is shown; with a session whose connection is a different
    // one nothing is shown either; with no session at all the menu still comes back.
    if(!screens || (session && session->getConnectionToServer() != this))
        return;
    char text[connection_end_text_size];
    describeConnectionEnd(text, how, get_remote_address(), reason, reasonLength);
    screens->showMainMenu(text);
}

void GameConnection::on_connection_rejected(bit_stream& reason)
{
    // The main menu ends the game, and may drop the last other hold on this.
    ref_ptr<GameConnection> hold(this);
    // Refusal of a client's request is shown as Refused; a refused host end only leaves the game.
    if(is_connection_initiator())
        showEnd(ConnectionEnd::Refused);
    else
        leaveServerGame();
    // The base handler runs last, while hold still keeps this connection alive.
    ControlObjectConnection::on_connection_rejected(reason);
}

void GameConnection::on_connection_disconnected(ref_ptr<byte_buffer>& reason)
{
    // The main menu ends the game, and may drop the last other hold on this.
    ref_ptr<GameConnection> hold(this);
    if(is_connection_host())
    {
        const std::string why = reasonText(reason);
        ORVANE_LOG("orvane_net", "%s - client \"%s\" disconnected: %s", get_remote_address().to_string().c_str(),
                   mClientName.c_str(), why.empty() ? "no reason given" : why.c_str());
        leaveServerGame();
    }
    else if(ClientScreens* const screens = gameServices().screens)
    {
        // The reason is a zero-terminated text, read no further than its
        // buffer.
        const uint8_t* const bytes = reason.is_valid() ? reason->get_buffer() : nullptr;
        const uint32_t size = reason.is_valid() ? reason->get_buffer_size() : 0;
        const size_t length = bytes ? strnlen(reinterpret_cast<const char*>(bytes), size) : 0;
        // The match needs the exact length and bytes: "PASSWORD2" has length 9 against 8 and
        // fails, and a missing reason has length 0, so memcmp is never reached with a null
        // pointer.
        const bool password = length == strlen(password_refusal) &&
                              memcmp(bytes, password_refusal, length) == 0;
        if(password)
            screens->showPasswordEntry(get_remote_address());
        else
            showEnd(mEstablished ? ConnectionEnd::EndedByServer : ConnectionEnd::Refused,
                    reinterpret_cast<const char*>(bytes), uint32_t(length));
    }
    ControlObjectConnection::on_connection_disconnected(reason);
}

// A client that stops answering leaves the game like one that says goodbye;
// a server that stops answering sends its client back to the main menu.
void GameConnection::on_connection_timed_out()
{
    // The main menu ends the game, and may drop the last other hold on this.
    ref_ptr<GameConnection> hold(this);
    if(is_connection_host())
    {
        ORVANE_LOG("orvane_net", "%s - client \"%s\" timed out.", get_remote_address().to_string().c_str(),
                   mClientName.c_str());
        leaveServerGame();
    }
    else
    {
        ORVANE_LOG("orvane_net", "%s - connection timed out.", get_remote_address().to_string().c_str());
        showEnd(mEstablished ? ConnectionEnd::TimedOut : ConnectionEnd::NoAnswer);
    }
    ControlObjectConnection::on_connection_timed_out();
}

void GameConnection::on_packet(uint32_t sequence, bit_stream& stream)
{
    ref_ptr<GameConnection> hold(this);
    ControlObjectConnection::on_packet(sequence, stream);
    // Only a packet after which the connection is disconnected calls for a reaction; any other
    // packet was handled by the base.
    if(get_connection_state() != connection_disconnected)
        return;
    if(is_connection_host())
        leaveServerGame();
    else
        showEnd(ConnectionEnd::Unreadable);
}

void GameConnection::on_connection_ending(const char* why)
{
    ORVANE_LOG("orvane_net", "%s - connection ended: %s", get_remote_address().to_string().c_str(), why);
    if(is_connection_host())
        leaveServerGame();
    else
        showEnd(ConnectionEnd::EndedHere, why, uint32_t(strlen(why)));
    ControlObjectConnection::on_connection_ending(why);
}

void GameConnection::sendLevelWalls(GameType* gameType)
{
    mWallFeed.start(this, gameType);
    // Starting and topping up at once queues the first walls now; prepare_write_packet tops up the
    // rest as packets go out.
    mWallFeed.topUp(this);
}

void GameConnection::prepare_write_packet()
{
    // Topping up first lets walls queued now go out in the packet the base is about to write.
    mWallFeed.topUp(this);
    ControlObjectConnection::prepare_write_packet();
}

void GameConnection::disconnectFromServer(const char* reason)
{
    ref_ptr<GameConnection> hold(this);
    // The client leaves the game before the disconnect starts; the hold keeps this connection
    // alive while both steps run.
    leaveServerGame();
    ref_ptr<byte_buffer> bytes = new(__FILE__, __LINE__) byte_buffer(reason);
    disconnect(bytes);
}

// ---- The client list -----------------------------------------------------------

GameConnection* GameConnection::getClientList()
{
    return gFirstClient;
}

GameConnection* GameConnection::findClient(const indexed_string& name)
{
    // The walk is linear and runs newest first, so with duplicate names the newest connection is
    // the one returned.
    for(GameConnection* walk = gFirstClient; walk; walk = walk->mNextClient)
        if(walk->mClientName == name)
            return walk;
    return nullptr;
}

void GameConnection::linkToClientList()
{
    // Linking twice would point this connection's next at itself and loop the list.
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
    // Only the head has a null previous link, so any other connection with a null previous link is
    // outside the list; unlinking clears both links to keep this test true.
    return gFirstClient == this || mPrevClient != nullptr;
}

void GameConnection::unlinkFromClientList()
{
    if(!isInClientList())
        return;
    // With no previous link this is the head, so the head moves on to the next connection (null
    // when this was the only one).
    if(mPrevClient)
        mPrevClient->mNextClient = mNextClient;
    else
        gFirstClient = mNextClient;
    if(mNextClient)
        mNextClient->mPrevClient = mPrevClient;
    mNextClient = mPrevClient = nullptr;
}

} // namespace orvane

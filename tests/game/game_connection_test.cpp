// The game connection: its calls' order on the wire, the connect request and
// its refusals, what the server does when a client is established or ends,
// and packets that break the protocol.
#include "tests/game/connection_pair.h"

using namespace game_test;

namespace
{

using Connections = ServerWorld;

// One game call as the table lists it.
struct CallRow
{
    uint32_t hash;
    const char* name;
    rpc_direction direction;
    rpc_guarantee_type guarantee;
};

#define ROW(method, direction, guarantee) {hash_method(&GameConnection::method), #method, direction, guarantee}
constexpr rpc_direction s2c = rpc_direction_host_to_initiator;
constexpr rpc_direction c2s = rpc_direction_initiator_to_host;
constexpr rpc_guarantee_type ordered = rpc_guaranteed_ordered;

// The rows must match the calls' order exactly. Row i has to sit at call index i + 3, so the three
// calls the test name refers to take indices 0 to 2. For example, rpc_c2sAdminPassword in row 0
// has index 3 and rpc_s2cPlaceUpdate in row 38 has index 41.
TEST(GameCalls, FollowTheThreeReplicationCallsInTheirFixedOrder)
{
    // This test has no fixture, so it makes its own engine context current on the thread before it
    // creates any connection.
    context engine;
    engine.set_current_on_thread();
    const CallRow rows[] = {
        ROW(rpc_c2sAdminPassword, c2s, ordered),
        ROW(rpc_s2cSetIsAdmin, s2c, ordered),
        ROW(rpc_c2sAdminPlayerAction, c2s, ordered),
        ROW(rpc_c2sRequestCommanderMap, c2s, ordered),
        ROW(rpc_c2sReleaseCommanderMap, c2s, ordered),
        ROW(rpc_c2sRequestLoadout, c2s, ordered),
        ROW(rpc_s2cDisplayMessageESI, s2c, ordered),
        ROW(rpc_s2cDisplayMessageE, s2c, ordered),
        ROW(rpc_s2cDisplayMessage, s2c, ordered),
        ROW(rpc_s2cAddLevel, s2c, ordered),
        ROW(rpc_c2sRequestLevelChange, c2s, ordered),
        ROW(rpc_s2cEnterLoadoutMenu, s2c, ordered),
        ROW(rpc_s2cCancelLoadoutMenu, s2c, ordered),
        ROW(rpc_s2cAddVOStaticWaypoint, s2c, ordered),
        ROW(rpc_s2cAddWaypoint, s2c, ordered),
        ROW(rpc_c2sVoiceChat, c2s, ordered),
        ROW(rpc_s2cVoiceChat, s2c, rpc_unguaranteed),
        ROW(rpc_s2cResetScoreboard, s2c, ordered),
        ROW(rpc_s2cAddBarriers, s2c, ordered),
        ROW(rpc_s2cAddVoid, s2c, ordered),
        ROW(rpc_s2cAddTeam, s2c, ordered),
        ROW(rpc_s2cAddClient, s2c, ordered),
        ROW(rpc_s2cClientJoinedTeam, s2c, ordered),
        ROW(rpc_s2cSyncMessagesComplete, s2c, ordered),
        ROW(rpc_c2sSyncMessagesComplete, c2s, ordered),
        ROW(rpc_s2cSetGameOver, s2c, ordered),
        ROW(rpc_s2cSetTimeRemaining, s2c, ordered),
        ROW(rpc_s2cRemoveClient, s2c, ordered),
        ROW(rpc_s2cSetTeamScore, s2c, ordered),
        ROW(rpc_c2sRequestScoreboardUpdates, c2s, ordered),
        ROW(rpc_s2cScoreboardUpdate, s2c, ordered),
        ROW(rpc_c2sAdvanceWeapon, c2s, ordered),
        ROW(rpc_c2sChangeTeams, c2s, ordered),
        ROW(rpc_c2sSendChat, c2s, ordered),
        ROW(rpc_c2sSendChatSTE, c2s, ordered),
        ROW(rpc_s2cDisplayChatMessage, s2c, ordered),
        ROW(rpc_s2cDisplayChatMessageSTE, s2c, ordered),
        ROW(rpc_s2cKillMessage, s2c, ordered),
        ROW(rpc_s2cPlaceUpdate, s2c, ordered),
    };
    // Constructed with true, as the client side is in the other tests of this file.
    ref_ptr<GameConnection> connection = new(__FILE__, __LINE__) GameConnection(true);
    // Pins the table at 39 rows, so adding or removing a game call also means updating this table
    // and the index arithmetic below.
    ASSERT_EQ(std::size(rows), 39u);
    for(uint32_t i = 0; i < std::size(rows); i++)
    {
        // The stringified name from ROW is streamed into each failure message, so a mismatch names
        // the call instead of just its hash.
        const callable_record* const record = connection->find_callable(rows[i].hash);
        ASSERT_NE(record, nullptr) << rows[i].name;
        EXPECT_EQ(record->index, i + 3) << rows[i].name;
        EXPECT_EQ(connection->get_rpc_record(record->index).direction, rows[i].direction) << rows[i].name;
        EXPECT_EQ(connection->get_rpc_record(record->index).guarantee, rows[i].guarantee) << rows[i].name;
    }
    // Writing a connect request must leave the connection with exactly game_call_count calls. The
    // server compares this count, as the refusal test with a plain replicant_connection shows.
    packet_stream request(packet_stream::max_datagram_size);
    connection->write_connect_request(request);
    EXPECT_EQ(connection->get_rpc_count(), GameConnection::game_call_count);
}
#undef ROW

// An empty answer means the host accepted. Any other text is the refusal the client would receive.
TEST_F(Connections, ConnectRequestRefusals)
{
    RecordingScreens screens;
    struct Case
    {
        const char* name;
        uint32_t maxPlayers;
        const char* serverPassword;
        const char* typed;
        std::string answer;
    } const cases[] = {
        {"no password asked, any accepted", 8, "", "whatever", ""},
        {"right password", 8, "Secret", "Secret", ""},
        {"letter case does not count", 8, "Secret", "sECRET", ""},
        {"a character short", 8, "Secret", "Secre", "PASSWORD"},
        {"full before the password", 0, "Secret", "wrong", "Server Full."},
    };
    for(const Case& c : cases)
    {
        // Each case rebuilds the fixture's server so that it can carry its own player limit, and a
        // fresh host interface is made over it.
        delete server;
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), c.maxPlayers, "test");
        hostInterface = new(__FILE__, __LINE__) HostInterface(server);
        // The server's password lives in the shared game settings, while the client's typed
        // password comes from RecordingScreens.
        gameServices().settings.serverPassword = c.serverPassword;
        screens.password = c.typed;
        ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
        client->setClientName("Ace");
        ref_ptr<GameConnection> host = new(__FILE__, __LINE__) GameConnection(false);
        host->set_interface(hostInterface);
        // The last case shows the order of the checks: with a limit of 0 and a wrong password, the
        // answer is "Server Full." and not "PASSWORD".
        EXPECT_EQ(offerConnectRequest(*client, *host), c.answer) << c.name;
    }
}

// Refused without a text, but logged; a flood of such requests adds only the
// budget's lines to the log, and the next line says how many went unlogged.
TEST_F(Connections, AnotherCallCountIsRefusedWithoutTextAndLoggedWithinABudget)
{
    test_support::channel_messages net("orvane_net");
    ORVANE_LOG_ENABLE("orvane_net");
    // A bare replicant_connection writes its own call count, which is not the game's count, so
    // every request built from it must be refused.
    ref_ptr<replicant_connection> stranger = new(__FILE__, __LINE__) replicant_connection(true);
    packet_stream request(packet_stream::max_datagram_size);
    stranger->write_connect_request(request);
    const std::string line = "localhost:4000 - connect request refused: its call count is not this server's "
                             "(another version of the game?)";
    for(uint32_t i = 0; i < 50; i++)
    {
        packet_stream reading(packet_stream::max_datagram_size);
        // Each round reads a fresh copy of the same request bytes, because reading moves the
        // stream's position.
        reading.set_from_buffer(request.get_buffer(), request.get_next_byte_position());
        packet_stream response(511);
        ref_ptr<GameConnection> host = new(__FILE__, __LINE__) GameConnection(false);
        host->set_interface(hostInterface);
        // Refused with false and no bytes written into the response, so the client gets no refusal
        // text.
        EXPECT_FALSE(host->read_connect_request(address(named_address::localhost, 4000), reading, response));
        EXPECT_EQ(response.get_next_byte_position(), 0u);
        // The first refusal is logged at once, before any throttling applies.
        if(i == 0)
        {
            EXPECT_EQ(net.lines, std::vector<std::string>{line});
        }
    }
    // Of the 50 identical refusals, only default_burst are written. The final line reports 42
    // unlogged, so both checks together hold only when 50 minus the burst is 42, that is, a burst
    // of 8.
    EXPECT_EQ(net.count(line), log_budget::default_burst) << "the rest of the burst only counted";
    // The socket's clock is pushed 60000 ms ahead and processed, so the budget has room again for
    // the next refusal line. That line also carries the count of refusals skipped before it.
    hostInterface->get_socket()->set_clock_source(
        [] { return orvane::time(orvane::time::get_current().get_milliseconds() + 60000); });
    hostInterface->process_socket();
    hostInterface->log_refused_request(address(named_address::localhost, 4000), "another reason");
    EXPECT_EQ(net.lines.back(), "localhost:4000 - connect request refused: another reason (42 refusals before it not "
                                "logged)");
}

// The requested names are trimmed, cut to length and have unprintable bytes replaced by 'X'. A
// name of only spaces is still accepted and is stored as empty.
TEST_F(Connections, NamesAreCleanedAndMadeUnique)
{
    struct Case
    {
        std::string requested;
        std::string stored;
    } const cases[] = {
        {"  Ace  ", "Ace"},
        {std::string(28, 'a') + "   bcd", std::string(28, 'a')},
        {"Tab\there", "TabXhere"},
        {"caf\xE9", "cafX"},
        {"del\x7F", "delX"},
        {"   ", ""},
    };
    for(const Case& c : cases)
    {
        ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
        client->setClientName(c.requested.c_str());
        ref_ptr<GameConnection> host = new(__FILE__, __LINE__) GameConnection(false);
        host->set_interface(hostInterface);
        ASSERT_EQ(offerConnectRequest(*client, *host), "");
        // In the long case, 28 letters followed by spaces, the cut falls inside the spaces and the
        // trailing spaces are then dropped, leaving the 28 letters.
        EXPECT_EQ(std::string(host->getClientName().c_str()), c.stored) << c.requested;
    }

    // Twelve players who all want to be "Dup".
    std::vector<std::string> stored;
    for(int i = 0; i < 12; i++)
    {
        ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
        client->setClientName("Dup");
        ref_ptr<GameConnection> host = new(__FILE__, __LINE__) GameConnection(false);
        host->set_interface(hostInterface);
        ASSERT_EQ(offerConnectRequest(*client, *host), "");
        stored.push_back(host->getClientName().c_str());
        // Linking each host into the client list, and keeping it in the fixture's hosts, lets the
        // later requests see the earlier names. Without the links, every host would be named
        // "Dup".
        host->linkToClientList();
        hosts.push_back(host);
    }
    // The first claimant keeps the bare name. Later ones get ".0", ".1" and so on, so the twelfth
    // is "Dup.10".
    EXPECT_EQ(stored[0], "Dup");
    EXPECT_EQ(stored[1], "Dup.0");
    EXPECT_EQ(stored[2], "Dup.1");
    EXPECT_EQ(stored[10], "Dup.9");
    EXPECT_EQ(stored[11], "Dup.10");
}

TEST_F(Connections, AnEstablishedClientGetsTheLevelsTheScoreboardAndAShip)
{
    RecordingConnection* const first = addRecordingClient("First");
    RecordingConnection* const client = addRecordingClient("Ace");
    // The client list is newest first: the second client added heads it and links on to the first.
    EXPECT_EQ(GameConnection::getClientList(), client) << "newest first";
    EXPECT_EQ(client->getNextClient(), first);
    EXPECT_EQ(server->getPlayerCount(), 2u);
    ASSERT_NE(client->getClientRef(), nullptr);
    EXPECT_EQ(client->getClientRef()->name, client->getClientName());
    EXPECT_NE(client->getControlObject(), nullptr);
    EXPECT_TRUE(client->does_replicant_from());
    EXPECT_FALSE(client->does_replicant_to());
    // The server side of an established client sends at most one packet every 50 ms.
    EXPECT_EQ(client->get_local_rate().min_packet_send_period, 50u);

    // Maps each queued call to its call index so that the whole sequence can be compared in one
    // check.
    std::vector<uint32_t> indices;
    for(ref_ptr<functor>& call : client->calls)
        indices.push_back(client->find_callable(call->_functor_hash)->index);
    const auto position = [&](auto method) { return client->find_callable(hash_method(method))->index; };
    // The scoreboard as it stands (two teams, the first client), then this
    // client's own arrival for everyone, then replication starts.
    const std::vector<uint32_t> expected = {
        position(&GameConnection::rpc_s2cResetScoreboard),  position(&GameConnection::rpc_s2cAddTeam),
        position(&GameConnection::rpc_s2cSetTeamScore),     position(&GameConnection::rpc_s2cAddTeam),
        position(&GameConnection::rpc_s2cSetTeamScore),     position(&GameConnection::rpc_s2cAddClient),
        position(&GameConnection::rpc_s2cClientJoinedTeam), position(&GameConnection::rpc_s2cAddClient),
        position(&GameConnection::rpc_s2cClientJoinedTeam), position(&replicant_connection::rpc_start_replicating),
    };
    // Each of the two teams is sent with its score, and each of the two clients with its team.
    // Replication is started only after all of these.
    EXPECT_EQ(indices, expected);
    // The earlier client is told of the newcomer, and the join message is the last one it got.
    const std::vector<std::string> seenByFirst = messagesOf(first);
    ASSERT_FALSE(seenByFirst.empty());
    EXPECT_EQ(seenByFirst.back(), "Ace joined team Blue.");
}

// Only the reason text "PASSWORD" leads to the password screen. Any other reason, an empty one, or
// a timeout returns to the main menu.
TEST_F(Connections, EndingsOnTheClientShowTheRightScreen)
{
    RecordingScreens screens;
    struct Case
    {
        const char* reason;
        const char* screen;
    } const cases[] = {{"PASSWORD", "password"}, {"You were kicked from the game.", "main menu"}, {"", "main menu"}};
    for(const Case& c : cases)
    {
        screens.screensShown.clear();
        ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
        ref_ptr<byte_buffer> reason = new(__FILE__, __LINE__) byte_buffer(c.reason);
        client->on_connection_disconnected(reason);
        EXPECT_EQ(screens.screensShown, std::vector<std::string>{c.screen}) << c.reason;
    }
    screens.screensShown.clear();
    ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
    client->on_connection_timed_out();
    EXPECT_EQ(screens.screensShown, std::vector<std::string>{"main menu"}) << "a silent server";
}

TEST_F(Connections, AClientThatEndsOrFallsSilentLeavesTheGame)
{
    test_support::channel_messages net("orvane_net");
    ORVANE_LOG_ENABLE("orvane_net");
    RecordingConnection* const stays = addRecordingClient("Stays");
    RecordingConnection* const leaves = addRecordingClient("Leaves");
    RecordingConnection* const silent = addRecordingClient("Silent");
    // Watched through a safe_ptr so that the ship can still be checked once its owner has left.
    safe_ptr<Ship> leaversShip = dynamic_cast<Ship*>(leaves->getControlObject());
    ASSERT_EQ(server->getPlayerCount(), 3u);
    ref_ptr<byte_buffer> none;
    leaves->on_connection_disconnected(none);
    // Timing out twice must not remove the client twice: the player count and the departure
    // messages each change only once.
    silent->on_connection_timed_out();
    silent->on_connection_timed_out();
    EXPECT_EQ(server->getPlayerCount(), 1u) << "each leaves once";
    EXPECT_EQ(server->getScoreboard().getClientCount(), 1u);
    EXPECT_TRUE(leaversShip->isDestroyed());
    std::vector<std::string> told = messagesOf(stays);
    EXPECT_EQ(std::count(told.begin(), told.end(), "Leaves left the game."), 1);
    EXPECT_EQ(std::count(told.begin(), told.end(), "Silent left the game."), 1);
    // Unlike the departure, the operator's log line is written for each timeout call, so it
    // appears twice.
    const std::string timedOut = std::string(silent->get_remote_address().to_string().c_str()) + " - client \"Silent\" timed out.";
    EXPECT_EQ(net.count(timedOut), 2u) << "the operator's log names the player who fell silent";
}

// A client packet: no moves, then the given call block.
std::vector<uint8_t> clientPacketWithCalls(const std::string& callBits)
{
    using test_connections::field;
    // The bit string is built by hand, and bytes_of packs it into the bytes on_packet reads. The
    // call block therefore starts right after these fixed header fields.
    std::string bits = "0" + field(255, 8);           // no rate, never received
    bits += field(0, 32) + field(1, 32) + field(0, 6); // checksum, first move, no moves
    bits += callBits;
    return test_connections::bytes_of(bits);
}

TEST_F(Connections, APacketThatBreaksTheProtocolRunsNothingAndEndsTheClientsGame)
{
    using test_connections::field;
    gameServices().settings.adminPassword = "boss";
    // A call number takes as many bits as game_call_count needs, which is the same width the host
    // reads.
    const uint32_t width = get_next_binary_log(GameConnection::game_call_count);
    // Call number 3 is rpc_c2sAdminPassword, the first table row at index 3. It is followed by the
    // password's length and its bytes, 8 bits each.
    std::string passwordCall = field(3, width) + field(4, 8);
    for(char c : std::string("boss"))
        passwordCall += field(uint8_t(c), 8);
    // No unordered calls; the first ordered call (sequence 0), then maybe
    // one with a call number no call has.
    const std::string valid = "0" "1" "0" + field(0, 7) + passwordCall + "0";
    // Call number 45 lies past 41, the highest index in the call table. It comes after the valid
    // password call, so the test can show that the earlier call does not run either.
    const std::string broken = "0" "1" "0" + field(0, 7) + passwordCall + "1" "1" + field(45, width) + "0";

    for(const bool isBroken : {false, true})
    {
        const std::string& calls = isBroken ? broken : valid;
        ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
        client->setClientName("Rogue");
        ref_ptr<GameConnection> host = new(__FILE__, __LINE__) GameConnection(false);
        host->set_interface(hostInterface);
        ASSERT_EQ(offerConnectRequest(*client, *host), "");
        // Sets the connection state and runs the established handler, so the client is in the game
        // before any packet arrives.
        host->set_connection_state(connection_established);
        host->on_connection_established();
        ASSERT_EQ(server->getPlayerCount(), 1u);
        packet_stream stream(packet_stream::max_datagram_size);
        const std::vector<uint8_t> bytes = clientPacketWithCalls(calls);
        stream.set_from_buffer(bytes.data(), uint32_t(bytes.size()));
        host->on_packet(1, stream);
        if(!isBroken)
        {
            EXPECT_TRUE(host->isAdmin()) << "the password call alone runs";
            // Removes the player again so that the broken round starts from a player count of 1.
            host->on_connection_timed_out();
            continue;
        }
        // The whole call block is rejected before any of it runs. The connection is then
        // disconnected and the player leaves the game and the scoreboard.
        EXPECT_FALSE(host->isAdmin()) << "nothing of the block ran";
        EXPECT_EQ(host->get_connection_state(), uint32_t(connection_disconnected));
        EXPECT_EQ(server->getPlayerCount(), 0u) << "the client left the game";
        EXPECT_EQ(server->getScoreboard().getClientCount(), 0u);
    }
}

} // namespace

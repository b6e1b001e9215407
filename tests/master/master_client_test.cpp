// The game's master-server client against the test master, everything on
// 127.0.0.1: registration, the browser's queries, arranged connections.
#include "core/context.h"
#include "core/packet_stream.h"
#include "game/game_services.h"
#include "game/server_game.h"
#include "tests/game/lan_test_support.h"
#include "tests/master/test_master.h"
#include "tests/replicator/test_connections.h"

#include <memory>

using namespace lan_test;
using test_connections::field;

namespace
{

using test_master::MasterSide;
using test_master::TestMaster;

class MasterClient : public testing::Test
{
protected:
    MasterClient()
    {
        // Set before anything else, because the master's answers intern their strings through
        // context::get_current.
        engine.set_current_on_thread();
        master = std::make_unique<TestMaster>();
        // The master binds to port 0, so its real address is read back from it and handed to the
        // games through the settings.
        gameServices().settings.masterAddress = master->getAddress();
        gameServices().serverBrowser = &browser;
        gameServices().clientSession = &session;
        // Port 0 lets the system choose; the 128 players and the host name come back in the
        // browser's query answer.
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "master test host");
        client = new(__FILE__, __LINE__) ClientGameStandIn();
        gameServices().clientGame = client;
    }

    ~MasterClient() override
    {
        // The games go before the master. The services are then reset to defaults so no pointer to
        // this fixture's browser, session or client reaches the next test.
        delete client;
        delete server;
        master.reset();
        gameServices() = GameServices();
    }

    // Runs the master and both games until done holds.
    bool run(const std::function<bool()>& done)
    {
        // Each round ticks the master once, then lets the server and the client idle for 10 each.
        return runUntil(
            [&] {
                master->tick();
                server->idle(10);
                client->idle(10);
            },
            done);
    }

    // Runs until both games are registered.
    void registerBoth()
    {
        // The master counts a game only once its own side is established, and link() must exist.
        // The client's side of the link can still be connecting, hence the second wait.
        ASSERT_TRUE(run([&] { return master->firstGame(true) && master->firstGame(false) && link(); }));
        ASSERT_TRUE(run([&] { return link()->get_connection_state() == connection_established; }));
    }

    // The client game's master link.
    MasterServerConnection* link() { return client->getConnectionToMaster(); }

    // Runs until every call the master made before this one has reached the
    // client: the master's calls are ordered, so its last one arrives last.
    void syncClient()
    {
        // The MOTD is the probe: a new call queued behind everything the master already sent to
        // the client. It works only while nothing else sets the MOTD to "sync".
        string marker("sync");
        master->firstGame(false)->call(&master_server_interface::m2gSetMOTD, marker);
        ASSERT_TRUE(run([&] { return session.motd == "sync"; }));
        // Cleared so that a later MOTD check or syncClient starts from empty.
        session.motd.clear();
    }

    // The calls the master received whose text begins with prefix.
    std::vector<std::string> callsFrom(const std::string& prefix) const
    {
        // rfind(prefix, 0) == 0 is a starts-with test, e.g. "server:" matches "server: reject 1
        // ...".
        std::vector<std::string> found;
        for(const std::string& line : master->calls)
            if(line.rfind(prefix, 0) == 0)
                found.push_back(line);
        return found;
    }

    // The context is the first member, so it is built before the other members and destroyed after
    // them.
    context engine;
    NetLog log;
    RecordingBrowser browser;
    RecordingSession session;
    std::unique_ptr<TestMaster> master;
    ServerGame* server = nullptr;
    ClientGameStandIn* client = nullptr;
};

// No fixture is used: the client's connect request is written into a bare stream and compared bit
// by bit.
TEST(MasterConnectRequest, AClientSendsTheVersionAndFalseOnly)
{
    context engine;
    engine.set_current_on_thread();
    ref_ptr<MasterServerConnection> connection = new(__FILE__, __LINE__) MasterServerConnection(false);
    packet_stream request(packet_stream::max_datagram_size);
    connection->write_connect_request(request);
    // Expected bits: a 32-bit 12, then an 8-bit 15 (the length of "ORVANE CORE 1.5"), then the 15
    // characters at 8 bits each, then a single 0 bit.
    std::string expected = field(12, 32) + field(15, 8);
    for(const char c : std::string("ORVANE CORE 1.5"))
        expected += field(uint8_t(c), 8);
    expected += "0";
    EXPECT_EQ(test_connections::bits_of(request.get_buffer(), request.get_bit_position()), expected);
}

TEST_F(MasterClient, BothGamesRegisterWithTheExactValuesAndHearTheMessageOfTheDay)
{
    master->motd = "Welcome, pilot";
    registerBoth();
    const test_master::Registration& hosted = master->firstGame(true)->registration;
    EXPECT_EQ(hosted.version, "ORVANE CORE 1.5");
    // MasterSide reads exactly six 32-bit values from a server's registration.
    EXPECT_EQ(hosted.values, (std::vector<uint32_t>{1000, 0xFFFFFFFF, 5, 10, 32, 0}));
    EXPECT_EQ(hosted.gameType, "OC Game Type");
    EXPECT_EQ(hosted.missionType, "OC Mission Type");
    // Fewer than 8 bits left means only the padding of the last byte remained after the mission
    // type.
    EXPECT_LT(hosted.bitsLeft, 8u) << "nothing follows the mission type";

    const test_master::Registration& player = master->firstGame(false)->registration;
    EXPECT_EQ(player.version, "ORVANE CORE 1.5");
    EXPECT_TRUE(player.values.empty());
    EXPECT_LT(player.bitsLeft, 8u) << "a client sends the version and false only";

    ASSERT_TRUE(run([&] { return session.motd == "Welcome, pilot"; }));
    // calls records only game-to-master calls, and the MOTD goes the other way.
    EXPECT_TRUE(master->calls.empty()) << "registering sends no call, and no status update ever";
}

TEST_F(MasterClient, TheBrowsersQueryEndsInPingsAndQueriesOfTheListedServers)
{
    registerBoth();
    browser.browsingFrom = client;
    link()->startGameTypesQuery();
    ASSERT_TRUE(run([&] { return !browser.queryAnswers.empty(); }));

    // Query ids count up per query: types is 1 and the follow-up servers query is 2. 4294967295 is
    // 0xFFFFFFFF.
    EXPECT_EQ(master->calls, (std::vector<std::string>{"client: query types 1",
                                                        "client: query servers 2 4294967295 0 128 0 128 0 [][]"}));
    const uint32_t serverId = TestMaster::idOf(master->firstGame(true));
    EXPECT_EQ(browser.listedIds, std::vector<uint32_t>{serverId});
    ASSERT_EQ(browser.listedAddresses.size(), 1u);
    // The master lists each server by the remote address it sees, so it equals the server's own
    // address.
    EXPECT_EQ(browser.listedAddresses[0], addressOf(server));
    EXPECT_TRUE(log.has("Got game types response - 0 game types, 0 mission types"));
    EXPECT_TRUE(log.has("got a list of servers from the master: 1 servers"));
    EXPECT_TRUE(log.has("  " + std::to_string(serverId) + " " + addressOf(server).to_string().c_str()));

    const QueryAnswer& answer = browser.queryAnswers[0];
    EXPECT_EQ(answer.server, addressOf(server));
    EXPECT_EQ(answer.hostName, "master test host");
    EXPECT_EQ(answer.maxPlayers, 128u);
}

TEST_F(MasterClient, OnlyTheCurrentQueryIsAnsweredAndOnlyAnEmptyTypeListAsksForServers)
{
    registerBoth();
    link()->startGameTypesQuery();
    link()->startGameTypesQuery();
    // Two type queries go out, numbered 1 and 2. Only the answer carrying the current id 2 is
    // used, and it asks for servers as query 3.
    ASSERT_TRUE(run([&] { return master->calls.size() == 3; }));
    EXPECT_EQ(master->calls, (std::vector<std::string>{"client: query types 1", "client: query types 2",
                                                        "client: query servers 3 4294967295 0 128 0 128 0 [][]"}))
        << "the answer to query 1 is dropped; the answer to 2 asks for servers with the next id";
    EXPECT_EQ(log.count("Got game types response - 0 game types, 0 mission types"), 1);

    // Trace: query 4 gets one game type and asks nothing more; 5 gets one mission type, likewise;
    // 6 gets empty lists and is followed by servers query 7. That makes 7 calls in all.
    master->gameTypes = {"CTF"};
    link()->startGameTypesQuery();
    ASSERT_TRUE(run([&] { return log.has("G(0): CTF"); }));
    master->gameTypes.clear();
    master->missionTypes = {"Flags"};
    link()->startGameTypesQuery();
    ASSERT_TRUE(run([&] { return log.has("M(0): Flags"); }));
    master->missionTypes.clear();
    link()->startGameTypesQuery();
    ASSERT_TRUE(run([&] { return master->calls.size() == 7; }));
    EXPECT_EQ(std::vector<std::string>(master->calls.begin() + 3, master->calls.end()),
              (std::vector<std::string>{"client: query types 4", "client: query types 5", "client: query types 6",
                                        "client: query servers 7 4294967295 0 128 0 128 0 [][]"}))
        << "a list with one game type or one mission type asks for nothing more";
    EXPECT_TRUE(log.has("Got game types response - 1 game types, 0 mission types"));
}

TEST_F(MasterClient, ServerListsOfDifferentLengthsArePairedUpToTheShorter)
{
    registerBoth();
    const address first(named_address::localhost, 28001);
    const address second(named_address::localhost, 28002);
    const address third(named_address::localhost, 28003);
    struct Case
    {
        std::vector<uint32_t> ids;
        std::vector<address> addresses;
        std::vector<uint32_t> pairedIds;
        std::vector<address> pairedAddresses;
        const char* mismatchLine;
    };
    const Case cases[] = {
        {{7, 8, 9}, {first, second}, {7, 8}, {first, second},
         "the master's server list has 3 ids and 2 addresses; using the first 2"},
        {{4}, {first, second, third}, {4}, {first}, "the master's server list has 1 ids and 3 addresses; using the first 1"},
        {{}, {first}, {}, {}, "the master's server list has 0 ids and 1 addresses; using the first 0"},
        {{5, 6}, {third, first}, {5, 6}, {third, first}, nullptr},
    };
    // With this set, the master sends listedIds and listedAddresses as they are, so lists of
    // unequal length reach the client.
    master->useListedServers = true;
    for(const Case& row : cases)
    {
        // Each row has a different id count (3, 1, 0, 2), so the trace identifies the failing row.
        SCOPED_TRACE(row.ids.size());
        master->listedIds = row.ids;
        master->listedAddresses = row.addresses;
        // The 999 sentinel makes the wait end when the browser receives a new list. No row pairs
        // to {999}.
        browser.listedIds = {999};
        link()->startGameTypesQuery();
        ASSERT_TRUE(run([&] { return browser.listedIds != std::vector<uint32_t>{999}; }));
        EXPECT_EQ(browser.listedIds, row.pairedIds);
        EXPECT_EQ(browser.listedAddresses, row.pairedAddresses);
        if(row.mismatchLine)
        {
            EXPECT_TRUE(log.has(row.mismatchLine));
        }
        EXPECT_TRUE(log.has("got a list of servers from the master: " + std::to_string(row.pairedIds.size()) +
                            " servers"));
    }
}

TEST_F(MasterClient, JoiningThroughTheMasterIsRelayedAcceptedAndIntroduced)
{
    registerBoth();
    const uint32_t serverId = TestMaster::idOf(master->firstGame(true));
    joinGame(address(), serverId, true);
    // Waits for both ends: the session's connection is established and the server has the client
    // in its list.
    ASSERT_TRUE(run([&] {
        return session.connection.is_valid() && session.connection->get_connection_state() == connection_established &&
               GameConnection::getClientList() != nullptr;
    }));

    // Request 1 is the client's query id. The master relays under its own relay id, and here that
    // is also 1.
    EXPECT_EQ(master->calls,
              (std::vector<std::string>{"client: request 1 to " + std::to_string(serverId) + " data WxtelkKqdl!\\0",
                                        "server: accept 1 data WxtelkKqdl!\\0"}));
    EXPECT_TRUE(log.has("Accepting arranged connection from " + std::string(addressOf(client).to_string().c_str())));
    EXPECT_TRUE(log.has("Remote host accepted arranged connection."));
    EXPECT_TRUE(log.has("  Connect data: WxtelkKqdl!"));
    EXPECT_TRUE(session.connection->is_introduced());
    EXPECT_EQ(session.connection->get_remote_address(), addressOf(server)) << "learnt from the introduction";
    GameConnection* const hosted = GameConnection::getClientList();
    EXPECT_TRUE(hosted->is_connection_host());
    EXPECT_EQ(hosted->get_remote_address(), addressOf(client));
    EXPECT_EQ(hosted->getNextClient(), nullptr);
    EXPECT_STREQ(hosted->getClientName().c_str(), "Playa") << "a player who gave no name";

    // The same acceptance again, while the client holds its connection.
    ref_ptr<byte_buffer> data = new(__FILE__, __LINE__) byte_buffer("again");
    // A second acceptance under the current query id, sent while the connection exists, must not
    // create another connection or log line.
    master->firstGame(false)->call(&master_server_interface::m2gArrangedConnectionAccepted, link()->getQueryId(), data);
    syncClient();
    EXPECT_EQ(session.made, 1);
    EXPECT_EQ(log.count("Remote host accepted arranged connection."), 1);
}

TEST_F(MasterClient, AnAcceptanceForAnAttemptTheGameHasEndedIsIgnored)
{
    registerBoth();
    joinGame(address(), TestMaster::idOf(master->firstGame(true)), true);
    // The game ends before the acceptance arrives. The server still accepts, as the wait on
    // "server: accept" shows, and the client drops it.
    endGame();
    ASSERT_TRUE(run([&] { return callsFrom("server: accept").size() == 1; }));
    // Guarantees the relayed acceptance has reached the client before its absence is checked.
    syncClient();
    EXPECT_EQ(session.made, 0);
    EXPECT_FALSE(log.has("Remote host accepted arranged connection."));
}

TEST_F(MasterClient, ABannedHostIsRefusedAndThePlayerReturnsToTheMainMenu)
{
    registerBoth();
    server->getNetInterface()->banHost(addressOf(client), 30000);
    link()->requestArrangedConnection(TestMaster::idOf(master->firstGame(true)));
    ASSERT_TRUE(run([&] { return session.mainMenus == 1; }));
    EXPECT_EQ(session.lastReason, "The server refused the connection the master server arranged.");
    // The server refuses the banned address, and the master relays that refusal to the client as a
    // rejection.
    EXPECT_EQ(callsFrom("server:"), std::vector<std::string>{"server: reject 1 data WxtelkKqdl!\\0"});
    EXPECT_TRUE(log.has("Blocking connection from banned host " + std::string(addressOf(client).to_string().c_str())));
    EXPECT_TRUE(log.has("Remote host rejected arranged connection..."));
    EXPECT_EQ(session.made, 0);
    // The refused request used id 1.
    EXPECT_EQ(link()->getQueryId(), 2u) << "ending the game moved the id past the refused attempt";
}

TEST_F(MasterClient, AClientGameAndARequestWithoutAnAddressAreRefused)
{
    registerBoth();
    ref_ptr<byte_buffer> data = new(__FILE__, __LINE__) byte_buffer("x");
    master_server_interface::arranged_address_list clientAddresses;
    clientAddresses.push_back(addressOf(server));
    // The client game is asked to host (id 77). The server is asked with an empty address list (id
    // 78). Both answer with a rejection.
    master->firstGame(false)->call(&master_server_interface::m2gClientRequestedArrangedConnection, 77u, 1u,
                                   clientAddresses, data);
    master_server_interface::arranged_address_list none;
    master->firstGame(true)->call(&master_server_interface::m2gClientRequestedArrangedConnection, 78u, 1u, none, data);
    ASSERT_TRUE(run([&] { return master->calls.size() == 2; }));
    // The two rejections come from different connections and may arrive in either order, so they
    // are sorted before comparing.
    std::sort(master->calls.begin(), master->calls.end());
    EXPECT_EQ(master->calls, (std::vector<std::string>{"client: reject 77 data x\\0", "server: reject 78 data x\\0"}));
    EXPECT_TRUE(log.has("Rejecting arranged connection from " + std::string(addressOf(server).to_string().c_str())));
}

} // namespace

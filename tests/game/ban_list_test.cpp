// The server's bans: counted down by the tick, ended by swapping the last
// entry in, and held at the endpoint for as long as any ban names the host.
#include "core/context.h"
#include "game/game_services.h"
#include "game/server_game.h"
#include "tests/game/lan_test_support.h"

using namespace lan_test;

namespace
{

// Each test gets a fresh server and its net interface. The server is deleted in the destructor,
// and net points into it, so net is only used while server lives.
class BanList : public testing::Test
{
protected:
    BanList()
    {
        // The engine is made current on this thread before the server is constructed, so the
        // server is built under this test's context.
        engine.set_current_on_thread();
        // Port 0 leaves the choice of port to the system, so endpointBans reaches the server
        // through addressOf(server).
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "bans");
        net = server->getNetInterface();
    }
    ~BanList() override { delete server; }

    // Lists each ban as its port and remaining milliseconds, in the list's own order, so tests can
    // check both the countdown and where swaps left the entries.
    std::vector<std::pair<uint16_t, uint32_t>> entries() const
    {
        std::vector<std::pair<uint16_t, uint32_t>> list;
        for(const GameNetInterface::BannedHost& ban : net->getBanList())
            list.emplace_back(ban.host.get_port(), ban.remainingMs);
        return list;
    }

    // Whether the endpoint drops a challenge request from the script's host
    // unread, as it does for a banned host (a host it does not ban answers
    // it, or drops it for another reason).
    bool endpointBans(const RawSocket& from)
    {
        // Drop counts are read before sending, so only a drop caused by this one request is
        // compared at the end.
        const notify_socket& endpoint = *net->get_socket();
        const uint64_t banned = endpoint.get_drops().get_count(drop_reason::banned);
        const uint64_t total = endpoint.get_drops().get_total();
        std::vector<uint8_t> request(17, 0);
        from.send(addressOf(server), request);
        bool answered = false;
        EXPECT_TRUE(runUntil(
            [&] {
                net->process_socket();
                // answered is latched, so a reply read on an earlier pass is not lost when a later
                // pass reads nothing.
                answered = answered || !from.receiveAll().empty();
            },
            [&] { return answered || endpoint.get_drops().get_total() > total; }));
        // Only a drop with the banned reason counts: an answer, or a drop for any other reason,
        // gives false.
        return endpoint.get_drops().get_count(drop_reason::banned) > banned;
    }

    context engine;
    ServerGame* server = nullptr;
    GameNetInterface* net = nullptr;
};

// 3000 ticks of 10 ms spend exactly the 30000 ms, which leaves the entry at 0 but still listed and
// banning. The next tick, with 0 left against a 10 ms tick, removes it.
TEST_F(BanList, ABanOfThirtySecondsEndsOnTheFirstTickWithLessThanATickLeft)
{
    const address host(named_address::localhost, 4000);
    net->banHost(host, 30000);
    for(int tick = 0; tick < 3000; tick++)
        net->checkBanlistTimeouts(10);
    EXPECT_EQ(entries(), (std::vector<std::pair<uint16_t, uint32_t>>{{4000, 0}}));
    EXPECT_TRUE(net->isHostBanned(host));
    net->checkBanlistTimeouts(10);
    EXPECT_TRUE(entries().empty());
    EXPECT_FALSE(net->isHostBanned(host));
}

TEST_F(BanList, TheEntryMovedIntoAnEndedPlaceIsCountedInTheSameWalk)
{
    struct Case
    {
        std::vector<std::pair<uint16_t, uint32_t>> bans;
        std::vector<std::pair<uint16_t, uint32_t>> after;
    };
    // With a 10 ms tick: in the first row port 1 ends (5 < 10) and port 2 is swapped into its
    // place and still counted, 100 to 90. In the third row port 3 is swapped in and ends too, then
    // port 2 is swapped in and counted. In the last row 10 and 11 drop to 0 and 1 and both stay.
    const Case cases[] = {
        {{{1, 5}, {2, 100}}, {{2, 90}}},
        {{{1, 5}, {2, 3}}, {}},
        {{{1, 5}, {2, 100}, {3, 9}}, {{2, 90}}},
        {{{1, 10}, {2, 11}}, {{1, 0}, {2, 1}}},
    };
    for(const Case& row : cases)
    {
        SCOPED_TRACE(row.bans.size());
        for(const auto& [port, ms] : row.bans)
            net->banHost(address(named_address::localhost, port), ms);
        net->checkBanlistTimeouts(10);
        EXPECT_EQ(entries(), row.after);
        // A 1000 ms tick ends every remaining ban, so each row starts from an empty list on the
        // shared fixture.
        net->checkBanlistTimeouts(1000);
        EXPECT_TRUE(entries().empty());
    }
}

TEST_F(BanList, ABanNamesTheHostWhateverThePort)
{
    net->banHost(address(named_address::localhost, 4000), 1000);
    // The ban was made at port 4000, yet port 5000 on the same host counts as banned too.
    EXPECT_TRUE(net->isHostBanned(address(named_address::localhost, 5000)));
    address otherHost(named_address::localhost, 4000);
    // Same port, different host address: the ban does not reach it.
    otherHost.set_host(0x7F000002);
    EXPECT_FALSE(net->isHostBanned(otherHost));
}

TEST_F(BanList, TheEndpointKeepsTheHostBannedUntilItsLastBanEnds)
{
    RawSocket script;
    // The baseline before any ban: the script's host is not dropped as banned.
    EXPECT_FALSE(endpointBans(script));
    address samePortless = script.getAddress();
    net->banHost(samePortless, 100);
    samePortless.set_port(uint16_t(samePortless.get_port() + 1));
    net->banHost(samePortless, 500);
    EXPECT_TRUE(endpointBans(script));
    // 200 ms ends the 100 ms ban. The 500 ms ban drops to 300 and keeps the host banned at the
    // endpoint.
    net->checkBanlistTimeouts(200);
    EXPECT_TRUE(endpointBans(script)) << "a second ban of the host still holds";
    // 400 ms ends the remaining 300 ms ban, so no entry names the host and the endpoint stops
    // dropping it as banned.
    net->checkBanlistTimeouts(400);
    EXPECT_FALSE(endpointBans(script));
}

} // namespace

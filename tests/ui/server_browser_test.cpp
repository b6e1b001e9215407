// The server browser over a recorded network and a fake clock: the pacing
// of pings and queries, time-outs and the shared try count, broadcast and
// master rows, late and duplicate answers, the sort table, the window of
// rows on the screen, the keys and pad, and the frame it draws.

#include "core/context.h"
#include "core/memory_functions.h"
#include "core/type_database.h"
#include "game/game_services.h"
#include "game/master_server_connection.h"
#include "game/net_class_registry.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/ui/screens_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvane;
using namespace ui_test;
using orvane::test::gl_recorder;
using vantel_test::DrawnText;
using vantel_test::TextSpy;
using Browser = orvane::QueryServersUserInterface;

namespace
{

// One datagram the browser sent, with the link's clock at the moment of sending, so a test can
// check when it went out and answer it with the same nonce.
struct Sent
{
    address server;
    uint64_t nonce;
    int64_t at;
    // The query's token; pings are recorded with 0, as they carry none.
    uint32_t token;
};

struct Join
{
    address server;
    uint32_t masterId;
    // The browser passes true for a row from the master's list and false for a LAN row, as the
    // Return test checks.
    bool throughMaster;
};

// The browser's outside: a clock the test moves, nonces counting up from
// 1000, and every datagram, master query and join kept.
class RecordedLink : public ServerBrowserLink
{
public:
    // The browser reads only this clock, so no ping or query times out unless a test moves clock;
    // its units are those of pingTime (a ping answered 25 later measures 25).
    orvane::time now() override { return orvane::time(clock); }
    // Counts up, so each try gets a nonce of its own and an answer to an earlier try can be told
    // apart.
    uint64_t newNonce() override { return nextNonce++; }
    void sendPing(const address& server, uint64_t nonce) override { pings.push_back({server, nonce, clock, 0}); }
    void sendQuery(const address& server, uint64_t nonce, uint32_t token) override
    {
        queries.push_back({server, nonce, clock, token});
    }
    // Always reports success and only counts the call, so activation's master query is seen as
    // sent.
    bool queryMaster() override
    {
        masterQueries++;
        return true;
    }
    void joinServer(const address& server, uint32_t masterId, bool throughMaster) override
    {
        joins.push_back({server, masterId, throughMaster});
    }

    // A nonzero start; tests only add to it, and each browser.idle(10) in tickUntil is matched by
    // adding 10.
    int64_t clock = 1000000;
    uint64_t nextNonce = 1000;
    std::vector<Sent> pings;
    std::vector<Sent> queries;
    std::vector<Join> joins;
    int masterQueries = 0;
};

// The address keeps the port and takes the given number as its host; 28000 is also the port the
// activation broadcast goes to.
address hostAt(uint32_t number, uint16_t port = 28000)
{
    address a(named_address::any, port);
    a.set_host(number);
    return a;
}

// The servers 10.0.0.1, 10.0.0.2, ... as the master lists them, ids 501...
void listServers(Browser& browser, uint32_t count)
{
    // Parallel arrays: the i-th id goes with the i-th address, so row(i).masterServerId is 501 + i
    // while no sort has run.
    array<uint32_t> ids;
    array<address> addresses;
    for(uint32_t i = 0; i < count; i++)
    {
        ids.push_back(501 + i);
        addresses.push_back(hostAt(0x0A000001 + i));
    }
    // Rows start in PingPending; the pings themselves go out on the next idle, not here.
    browser.addPingServers(ids, addresses);
}

// Attaches the recorded link before activate, because activate sends the broadcast ping and the
// master query through it, which the first test checks.
class ServerBrowserTest : public ScreensTest
{
protected:
    ServerBrowserTest()
    {
        browser.setLink(&link);
        browser.activate();
    }
    // Members of this class, link among them, are destroyed before the base's screens that owns
    // the browser, so the browser must drop its pointer first.
    ~ServerBrowserTest() override { browser.setLink(nullptr); }

    // Ticks of 10 ms until condition holds or limit_ms pass; false then.
    template <typename Condition> bool tickUntil(Condition condition, int64_t limit_ms = 20000)
    {
        // The condition is checked before each tick, so one already true costs no time; a limit of
        // 20000 gives 2001 checks.
        for(int64_t waited = 0; waited <= limit_ms; waited += 10)
        {
            if(condition())
                return true;
            // The clock moves before idle so the browser sees the new time in that tick.
            link.clock += 10;
            browser.idle(10);
        }
        return false;
    }

    // The token the browser is told here is the one it must put in the row's query (77 by default,
    // checked in the pacing test).
    void answerPing(const Sent& ping, uint32_t token = 77) { browser.gotPingResponse(ping.server, ping.nonce, token); }
    void answerQuery(const Sent& query, const char* name, uint32_t players, uint32_t capacity)
    {
        // The last two flags are dedicated and password; this answer reports a dedicated server
        // with no password.
        browser.gotQueryResponse(query.server, query.nonce, name, players, capacity, true, false);
    }

    // A frame with no GL behind it; the strings drawn.
    std::vector<DrawnText> frame()
    {
        // The recorder and spy live only around this one render; spy.drawn is copied out before
        // they go.
        gl_recorder gl(false);
        TextSpy spy;
        browser.render();
        return spy.drawn;
    }

    // The names drawn at column 0, top to bottom.
    std::vector<std::string> namesShown()
    {
        std::vector<std::string> names;
        // The name column is drawn at x 3 with row text of size 21; its SERVER NAME heading is
        // also at x 3 but size 24, so it is left out.
        for(const DrawnText& drawn : frame())
            if(drawn.x == 3 && drawn.size == 21)
                names.push_back(drawn.text);
        return names;
    }

    // An index into the current order, which a sort during render can change.
    Browser::ServerRef& row(uint32_t i) { return browser.servers[i]; }

    RecordedLink link;
    // The Screens object's own browser, so key handling and screen changes go through the same
    // object the menus use.
    Browser& browser = screens.serverBrowser;
};

TEST_F(ServerBrowserTest, ActivationBroadcastsAPingAndAsksTheMaster)
{
    ASSERT_EQ(link.pings.size(), 1u);
    // The constructor's activate already ran; this ping is its broadcast.
    EXPECT_EQ(link.pings[0].server, address(named_address::broadcast, 28000));
    EXPECT_EQ(link.pings[0].nonce, browser.broadcastNonce);
    EXPECT_EQ(link.masterQueries, 1);
    EXPECT_EQ(current(), &browser);
    EXPECT_TRUE(browser.servers.is_empty());
}

TEST_F(ServerBrowserTest, TwentyMasterServersArePingedFifteenAtATimeAndQueriedAfterwards)
{
    link.pings.clear();
    listServers(browser, 20);
    for(uint32_t i = 0; i < 20; i++)
    {
        EXPECT_EQ(row(i).state, Browser::PingPending);
        // 9999 marks a ping not yet measured, unlike 999 for a ping given up.
        EXPECT_EQ(row(i).pingTime, 9999u);
        EXPECT_STREQ(row(i).serverName, "Internet Server");
        EXPECT_TRUE(row(i).isFromMaster);
        EXPECT_EQ(row(i).masterServerId, 501 + i);
        EXPECT_EQ(row(i).playerCount, -1);
    }
    // The first tick sends pings only up to the 15 outstanding allowed.
    browser.idle(10);
    ASSERT_EQ(link.pings.size(), 15u) << "15 pings in the first tick";
    EXPECT_EQ(browser.pendingPings, 15u);

    // Five answers free five places; queries still wait for the rest.
    for(uint32_t i = 0; i < 5; i++)
        answerPing(link.pings[i]);
    EXPECT_EQ(browser.pendingPings, 10u);
    // The five freed places go to rows 15 to 19 in the next tick, sent 40 after the first batch.
    link.clock += 40;
    browser.idle(10);
    EXPECT_EQ(link.pings.size(), 20u);
    EXPECT_TRUE(link.queries.empty()) << "no query while a ping is outstanding";
    EXPECT_EQ(row(0).pingTime, 0u);

    for(uint32_t i = 5; i < 20; i++)
        answerPing(link.pings[i]);
    // Row 14 was pinged at the first tick and answered 40 later; rows 15 to 19 were sent and
    // answered at the same clock.
    EXPECT_EQ(row(14).pingTime, 40u);
    EXPECT_EQ(browser.pendingPings, 0u);
    browser.idle(10);
    // Every ping is answered, yet only 10 of the 20 rows are queried at once.
    EXPECT_EQ(link.queries.size(), 10u) << "at most 10 queries outstanding";
    EXPECT_EQ(link.queries[0].token, 77u);
    EXPECT_EQ(link.queries[0].nonce, link.pings[0].nonce) << "the query carries the ping's nonce";
    answerQuery(link.queries[0], "First", 1, 8);
    browser.idle(10);
    // One answered query frees one place, so the next tick sends an eleventh and ten are
    // outstanding again.
    EXPECT_EQ(link.queries.size(), 11u);
    EXPECT_EQ(browser.pendingQueries, 10u);
}

// Three pings of 1500 ms each is about 4500, within the 10 ms tick steps.
TEST_F(ServerBrowserTest, ASilentServerIsGivenUpAfterThreePings)
{
    link.pings.clear();
    listServers(browser, 1);
    const int64_t start = link.clock;
    ASSERT_TRUE(tickUntil([&] { return row(0).state == Browser::Complete; }));
    EXPECT_EQ(link.pings.size(), 3u);
    EXPECT_STREQ(row(0).serverName, "PingTimedOut");
    EXPECT_EQ(row(0).pingTime, 999u);
    EXPECT_EQ(row(0).playerCount, 0);
    EXPECT_EQ(row(0).maxPlayers, 0);
    EXPECT_NEAR(double(link.clock - start), 4500.0, 100.0);
    EXPECT_EQ(browser.pendingPings, 0u);
    const std::vector<DrawnText> drawn = frame();
    bool shown = false;
    for(const DrawnText& text : drawn)
        shown = shown || (text.text == "0 / 0" && text.x == 420);
    EXPECT_TRUE(shown);
}

// Pings and queries share three tries per row: two pings leave one query try.
TEST_F(ServerBrowserTest, TwoPingTriesLeaveOneQueryTryAndTheMeasuredPing)
{
    link.pings.clear();
    listServers(browser, 1);
    // The first ping goes out in this tick; tickUntil runs until it times out and the second is
    // sent.
    browser.idle(10);
    ASSERT_TRUE(tickUntil([&] { return link.pings.size() == 2; }));
    link.clock += 60;
    // Answered 60 after the second ping, so the row's ping is measured from the try that was
    // answered, not the first.
    answerPing(link.pings[1], 5);
    browser.idle(10);
    ASSERT_EQ(link.queries.size(), 1u);
    ASSERT_TRUE(tickUntil([&] { return row(0).state == Browser::Complete; }));
    EXPECT_EQ(link.queries.size(), 1u) << "the third try was the only query";
    EXPECT_STREQ(row(0).serverName, "QueryTimedOut");
    EXPECT_EQ(row(0).pingTime, 60u);
    EXPECT_EQ(row(0).playerCount, 0);
    EXPECT_EQ(browser.pendingQueries, 0u);
}

TEST_F(ServerBrowserTest, ALateAnswerToAnEarlierTryMatchesNothing)
{
    link.pings.clear();
    listServers(browser, 1);
    browser.idle(10);
    ASSERT_TRUE(tickUntil([&] { return link.pings.size() == 2; }));
    EXPECT_NE(link.pings[0].nonce, link.pings[1].nonce) << "a fresh nonce per try";
    // The first try's nonce is no longer the row's, so this answer changes neither the row nor the
    // count.
    answerPing(link.pings[0]);
    EXPECT_EQ(row(0).state, Browser::PingSent);
    EXPECT_EQ(browser.pendingPings, 1u);
    // Nor does an answer from another address with the right nonce.
    browser.gotPingResponse(hostAt(0x0A0000FF), link.pings[1].nonce, 1);
    EXPECT_EQ(row(0).state, Browser::PingSent);
    answerPing(link.pings[1]);
    EXPECT_EQ(row(0).state, Browser::QueryPending);
    EXPECT_EQ(browser.pendingPings, 0u);
    // The row has already left PingSent, so answering the same ping again finds nothing to change.
    answerPing(link.pings[1]);
    EXPECT_EQ(browser.pendingPings, 0u) << "a second answer changes no counter";
}

TEST_F(ServerBrowserTest, BroadcastAnswersAreListedOnceAndQueried)
{
    // Every LAN answer to the activation broadcast carries this one nonce.
    const uint64_t nonce = browser.broadcastNonce;
    // Measured from the broadcast sent at activation: 25 later gives pingTime 25.
    link.clock += 25;
    browser.gotPingResponse(hostAt(0xC0A80005), nonce, 31);
    link.clock += 5;
    // A second answer from the same address 5 later adds no row and leaves the 25.
    browser.gotPingResponse(hostAt(0xC0A80005), nonce, 31);
    ASSERT_EQ(browser.servers.size(), 1u) << "one row per address";
    EXPECT_FALSE(browser.shouldSortOnNextRender);
    EXPECT_EQ(row(0).state, Browser::QueryPending);
    EXPECT_EQ(row(0).pingTime, 25u);
    EXPECT_STREQ(row(0).serverName, "LAN Server");
    EXPECT_FALSE(row(0).isFromMaster);
    // Same host, other port: a separate row, with its own token.
    browser.gotPingResponse(hostAt(0xC0A80005, 28001), nonce, 32);
    EXPECT_EQ(browser.servers.size(), 2u) << "another port is another server";

    browser.idle(10);
    // Both LAN rows are queried in one tick, each with the broadcast nonce and its own token.
    ASSERT_EQ(link.queries.size(), 2u);
    EXPECT_EQ(link.queries[0].nonce, nonce);
    EXPECT_EQ(link.queries[0].token, 31u);
    // The stored name keeps the first 20 characters: "A name much longer t".
    browser.gotQueryResponse(hostAt(0xC0A80005), nonce, "A name much longer than twenty", 3, 8, true, true);
    EXPECT_STREQ(row(0).serverName, "A name much longer t");
    EXPECT_EQ(row(0).state, Browser::Complete);
    EXPECT_TRUE(row(0).dedicated);
    EXPECT_TRUE(row(0).passwordRequired);
    EXPECT_EQ(row(0).playerCount, 3);
    EXPECT_EQ(row(0).maxPlayers, 8);
    EXPECT_EQ(browser.pendingQueries, 1u);
    // The tab and the DEL byte each come out as a space.
    browser.gotQueryResponse(hostAt(0xC0A80005, 28001), nonce, "Tab\there, DEL\x7F", 0, 8, true, false);
    EXPECT_STREQ(row(1).serverName, "Tab here, DEL ") << "no control byte is shown";

    // A new search lists the server again with a new measurement.
    browser.activate();
    EXPECT_TRUE(browser.servers.is_empty());
    EXPECT_NE(browser.broadcastNonce, nonce);
    // 7 after the new broadcast, so the row measures 7 rather than keeping its earlier 25.
    link.clock += 7;
    browser.gotPingResponse(hostAt(0xC0A80005), browser.broadcastNonce, 31);
    ASSERT_EQ(browser.servers.size(), 1u);
    EXPECT_EQ(row(0).pingTime, 7u);
    browser.gotPingResponse(hostAt(0xC0A80006), nonce, 31);
    EXPECT_EQ(browser.servers.size(), 1u) << "the last search's nonce is stale";
}

// The list is bounded, and an address is listed once however it answers: a
// flood of LAN answers or a master's replies that repeat never grow it past
// max_servers.
TEST_F(ServerBrowserTest, TheListHoldsEachAddressOnceAndAtMostMaxServers)
{
    listServers(browser, 3);
    listServers(browser, 3);
    EXPECT_EQ(browser.servers.size(), 3u) << "a repeated master reply adds nothing";
    // An address already listed from the master answering the broadcast stays one row.
    browser.gotPingResponse(hostAt(0x0A000002), browser.broadcastNonce, 31);
    EXPECT_EQ(browser.servers.size(), 3u) << "a LAN answer from a listed address";

    // Twice max_servers distinct addresses answer; the table stops at max_servers, and a later
    // master list adds nothing.
    for(uint32_t i = 0; i < 2 * Browser::max_servers; i++)
        browser.gotPingResponse(hostAt(0xC0A80000 + i), browser.broadcastNonce, 31);
    EXPECT_EQ(browser.servers.size(), Browser::max_servers);
    listServers(browser, 10);
    EXPECT_EQ(browser.servers.size(), Browser::max_servers);
}

// Drives the master connection's own response handler, which finds the browser through
// gameServices().
TEST_F(ServerBrowserTest, TheMasterClientsListPairsIdsWithAddresses)
{
    context engine;
    engine.set_current_on_thread();
    type_database database(&engine);
    register_orvane_net_classes(database);
    // Set only for the call and cleared after, so later code does not find this fixture's browser.
    gameServices().serverBrowser = &browser;
    ref_ptr<MasterServerConnection> master = new(__FILE__, __LINE__) MasterServerConnection();
    master_server_interface::server_id_list ids;
    master_server_interface::server_address_list addresses;
    // Five addresses but three ids: ids and addresses pair by index, so only three rows come of
    // it.
    for(uint32_t i = 0; i < 5; i++)
    {
        if(i < 3)
            ids.push_back(900 + i);
        addresses.push_back(hostAt(0x7F000001, uint16_t(30000 + i)));
    }
    // Tagged with the connection's own query id.
    master->m2gQueryServersResponse(master->getQueryId(), ids, addresses);
    gameServices().serverBrowser = nullptr;
    ASSERT_EQ(browser.servers.size(), 3u);
    for(uint32_t i = 0; i < 3; i++)
    {
        EXPECT_EQ(row(i).masterServerId, 900 + i);
        EXPECT_EQ(row(i).serverAddress.get_port(), 30000 + i);
        // The fixture starts with an empty table, so the new rows take localIds 1, 2 and 3.
        EXPECT_EQ(row(i).localId, i + 1);
    }
}

// ---- sorting ----------------------------------------------------------------

class ServerBrowserSort : public ServerBrowserTest
{
protected:
    // Rows with these names, pings, counts and hosts, in this order.
    struct Given
    {
        const char* name;
        uint32_t ping;
        int32_t players;
        int32_t capacity;
        uint32_t host;
    };
    void fill(std::initializer_list<Given> rows)
    {
        browser.servers.clear();
        for(const Given& given : rows)
        {
            Browser::ServerRef row;
            // Continues the browser's own counter, so localIds stay unique as they are when the
            // browser adds rows.
            row.localId = ++browser.lastUsedServerId;
            // snprintf truncates to the row's name buffer and always terminates it.
            snprintf(row.serverName, sizeof row.serverName, "%s", given.name);
            row.pingTime = given.ping;
            row.playerCount = given.players;
            row.maxPlayers = given.capacity;
            row.serverAddress = hostAt(given.host);
            row.state = Browser::Complete;
            browser.servers.push_back(row);
        }
    }
    std::string order()
    {
        std::string names;
        for(const Browser::ServerRef& row : browser.servers)
            names += std::string(names.empty() ? "" : " ") + row.serverName;
        return names;
    }
    // Only the arrow keys move the highlighted column, so they are pressed one step at a time
    // until it is the target.
    void column(uint32_t target)
    {
        while(browser.sortColumn < target)
            browser.onSpecialKeyDown(key_right);
        while(browser.sortColumn > target)
            browser.onSpecialKeyDown(key_left);
    }
};

// Space sorts by the highlighted column; again on the same column reverses; the first Space on a
// newly chosen column sorts ascending, as the Players, Address and Name steps show.
TEST_F(ServerBrowserSort, EachColumnOrdersItsWay)
{
    // Hosts run from 1 to 0xFFFFFFFF, so the address sort must compare hosts as unsigned numbers.
    fill({{"delta", 120, 2, 8, 0xC8000001},
          {"Alpha", 30, 2, 16, 0x0A000001},
          {"charlie", 999, 0, 0, 0xFFFFFFFF},
          {"bravo", 60, 5, 8, 0x00000001}});
    const struct
    {
        uint32_t column;
        int spaces;
        const char* order;
    } cases[] = {
        {Browser::PingColumn, 1, "Alpha bravo delta charlie"},
        {Browser::PingColumn, 1, "charlie delta bravo Alpha"},
        {Browser::PingColumn, 1, "Alpha bravo delta charlie"},
        {Browser::PlayersColumn, 1, "charlie delta Alpha bravo"},
        {Browser::AddressColumn, 1, "bravo Alpha delta charlie"},
        {Browser::AddressColumn, 1, "charlie delta Alpha bravo"},
        {Browser::NameColumn, 1, "Alpha bravo charlie delta"},
        {Browser::StatColumn, 1, "Alpha bravo charlie delta"},
    };
    for(const auto& step : cases)
    {
        column(step.column);
        for(int i = 0; i < step.spaces; i++)
            browser.onKeyDown(key_space);
        EXPECT_EQ(order(), step.order) << "column " << step.column;
    }
    // STAT keeps any order, reversed or not.
    fill({{"b", 1, 0, 0, 1}, {"a", 2, 0, 0, 2}});
    browser.onKeyDown(key_space);
    EXPECT_EQ(order(), "b a");
}

TEST_F(ServerBrowserSort, AddressesCompareAsUnsignedHostsWithoutOverflow)
{
    // A row with only its address set; each copy below changes one field to the extreme values.
    const Browser::ServerRef low = [] {
        Browser::ServerRef r;
        r.serverAddress = hostAt(0x00000001);
        return r;
    }();
    Browser::ServerRef high = low;
    high.serverAddress = hostAt(0xFFFFFFFF);
    Browser::ServerRef ten = low;
    ten.serverAddress = hostAt(0x0A000001);
    Browser::ServerRef two_hundred = low;
    two_hundred.serverAddress = hostAt(0xC8000001);
    // Hosts 1 and 0xFFFFFFFF, counts INT32_MIN and INT32_MAX: a compare that subtracted would get
    // the sign wrong, so only the sign is checked.
    EXPECT_LT(Browser::compareRows(low, high, Browser::AddressColumn), 0);
    EXPECT_GT(Browser::compareRows(high, low, Browser::AddressColumn), 0);
    EXPECT_LT(Browser::compareRows(ten, two_hundred, Browser::AddressColumn), 0);
    EXPECT_EQ(Browser::compareRows(ten, ten, Browser::AddressColumn), 0);
    Browser::ServerRef slow = low;
    slow.pingTime = 0xFFFFFFFF;
    EXPECT_GT(Browser::compareRows(slow, low, Browser::PingColumn), 0);
    Browser::ServerRef few = low;
    few.playerCount = INT32_MIN;
    Browser::ServerRef many = low;
    many.playerCount = INT32_MAX;
    EXPECT_LT(Browser::compareRows(few, many, Browser::PlayersColumn), 0);
}

TEST_F(ServerBrowserSort, TheSelectionFollowsItsServerAndAnswersResortByTheHighlightedColumn)
{
    link.pings.clear();
    listServers(browser, 3);
    // Sends all three pings at once, well under the 15 allowed.
    browser.idle(10);
    ASSERT_EQ(link.pings.size(), 3u);
    // With no selection the table counts as at row 0, so two Downs select row 2.
    browser.onSpecialKeyDown(key_down);
    browser.onSpecialKeyDown(key_down);
    const uint32_t selected = row(2).localId;
    ASSERT_EQ(browser.selectedId, selected);

    // PING highlighted without Space: the next answer sorts by it.
    column(Browser::PingColumn);
    // Row 2 answers 300 after the pings went out, row 1 at 400, row 0 at 500.
    link.clock += 300;
    answerPing(link.pings[2]);
    link.clock += 100;
    answerPing(link.pings[1]);
    link.clock += 100;
    answerPing(link.pings[0]);
    // Answers only mark the table for sorting; the sort happens during render.
    EXPECT_EQ(browser.findSelectedIndex(), 2) << "nothing sorts before the frame";
    frame();
    EXPECT_EQ(row(0).pingTime, 300u);
    EXPECT_EQ(row(1).pingTime, 400u);
    EXPECT_EQ(row(2).pingTime, 500u);
    EXPECT_EQ(browser.findSelectedIndex(), 0) << "the selected server answered first";
    EXPECT_EQ(browser.servers[0].localId, selected);

    // Descending last set: the re-sort keeps that direction.
    browser.onKeyDown(key_space);
    browser.onKeyDown(key_space);
    EXPECT_FALSE(browser.sortAscending);
    EXPECT_EQ(row(0).pingTime, 500u);
    // Row 0's ping is set to 1 by hand; an answer that matches no row is enough here for the next
    // frame to re-sort, still descending: 400, 300, 1.
    browser.servers[0].pingTime = 1;
    browser.gotPingResponse(hostAt(1), 12345, 0);
    frame();
    EXPECT_EQ(row(0).pingTime, 400u);
    EXPECT_EQ(row(2).pingTime, 1u);
    EXPECT_EQ(browser.findSelectedIndex(), 1);
}

// ---- the window of rows, keys and pad ---------------------------------------

TEST(ServerBrowserWindow, SeventeenRowsAroundTheSelection)
{
    // The cases agree with first = max(0, selected - 8) and last = min(count - 1, first + 16): 40
    // rows with 39 selected give 31 to 39, only nine rows, while 2 selected gives 0 to 16.
    const struct
    {
        int32_t count, selected, first, last;
    } cases[] = {
        {40, 30, 22, 38}, {40, 2, 0, 16}, {40, 39, 31, 39}, {40, 0, 0, 16}, {40, 8, 0, 16},
        {40, 9, 1, 17},   {5, 4, 0, 4},   {1, 0, 0, 0},     {17, 16, 8, 16},
    };
    for(const auto& c : cases)
    {
        const Browser::RowWindow window = Browser::rowWindow(c.count, c.selected, 17);
        EXPECT_EQ(window.first, c.first) << c.count << " rows, selection " << c.selected;
        EXPECT_EQ(window.last, c.last) << c.count << " rows, selection " << c.selected;
    }
}

TEST_F(ServerBrowserTest, TheFrameShowsSeventeenRowsAroundTheSelection)
{
    listServers(browser, 40);
    for(uint32_t i = 0; i < 40; i++)
        snprintf(row(i).serverName, sizeof row(i).serverName, "row %u", i);
    browser.selectedId = row(30).localId;
    const std::vector<std::string> names = namesShown();
    ASSERT_EQ(names.size(), 17u);
    EXPECT_EQ(names.front(), "row 22");
    EXPECT_EQ(names.back(), "row 38");
    // With no selection the window is that of row 0, so rows 0 to 16 are shown.
    browser.selectedId = Browser::no_selection;
    EXPECT_EQ(namesShown().front(), "row 0") << "no selection is the first row";
}

TEST_F(ServerBrowserTest, KeysMoveTheSelectionWithinTheTable)
{
    // The table is empty, so Down has no row to select.
    browser.onSpecialKeyDown(key_down);
    EXPECT_EQ(browser.selectedId, Browser::no_selection) << "an empty table ignores the keys";
    listServers(browser, 45);
    const struct
    {
        unsigned key;
        int32_t index;
    } presses[] = {
        {key_down, 1},       {key_up, 0},         {key_up, 0},          {key_page_down, 20}, {key_page_down, 40},
        {key_page_down, 44}, {key_down, 44},      {key_page_up, 24},    {key_page_up, 4},    {key_page_up, 0},
        {key_right, 0},      {key_left, 0},
    };
    for(const auto& press : presses)
    {
        browser.onSpecialKeyDown(press.key);
        EXPECT_EQ(browser.findSelectedIndex(), press.index) << "key " << press.key;
    }
    // Six presses against five columns: the column stops at 4 and at 0.
    for(int i = 0; i < 6; i++)
        browser.onSpecialKeyDown(key_right);
    EXPECT_EQ(browser.sortColumn, 4u);
    for(int i = 0; i < 6; i++)
        browser.onSpecialKeyDown(key_left);
    EXPECT_EQ(browser.sortColumn, 0u);
}

TEST_F(ServerBrowserTest, ReturnJoinsTheSelectedServerAndEscapeLeaves)
{
    browser.onKeyDown(key_return);
    EXPECT_TRUE(link.joins.empty()) << "Return on an empty table does nothing";
    EXPECT_EQ(current(), &browser);

    listServers(browser, 3);
    // Four rows: the three master rows first, then the LAN row.
    browser.gotPingResponse(hostAt(0xC0A80009), browser.broadcastNonce, 1);
    browser.onKeyDown(key_return);
    ASSERT_EQ(link.joins.size(), 1u);
    // Return with no selection joins row 0, through the master with its id, and joining empties
    // the table.
    EXPECT_EQ(link.joins[0].server, hostAt(0x0A000001)) << "no selection: the first row";
    EXPECT_EQ(link.joins[0].masterId, 501u);
    EXPECT_TRUE(link.joins[0].throughMaster);
    EXPECT_TRUE(browser.servers.is_empty());

    browser.gotPingResponse(hostAt(0xC0A80009), browser.broadcastNonce, 1);
    // Now the LAN row is first and the master row second.
    listServers(browser, 1);
    browser.onGamepadButtonDown(GamepadButtonDPadDown);
    EXPECT_EQ(browser.findSelectedIndex(), -1) << "the d-pad does nothing here";
    browser.onSpecialKeyDown(key_down);
    // Down from no selection selects row 1, Up brings it back to row 0, the LAN row.
    browser.onSpecialKeyDown(key_up);
    browser.onGamepadButtonDown(GamepadButtonSouth);
    ASSERT_EQ(link.joins.size(), 2u);
    EXPECT_EQ(link.joins[1].server, hostAt(0xC0A80009));
    EXPECT_FALSE(link.joins[1].throughMaster) << "a LAN server is joined directly";

    // East leaves for the main menu; Escape does the same after a new activate.
    browser.onGamepadButtonDown(GamepadButtonEast);
    EXPECT_EQ(current(), &screens.mainMenu);
    browser.activate();
    browser.onKeyDown(key_escape);
    EXPECT_EQ(current(), &screens.mainMenu);
}

// ---- drawing ------------------------------------------------------------------

TEST_F(ServerBrowserTest, TheFrameDrawsTitlesHeadsRowsAndColours)
{
    link.pings.clear();
    listServers(browser, 3);
    // The three pings go out together; the answers at 50, 200 and 400 later give those pings.
    browser.idle(10);
    link.clock += 50;
    answerPing(link.pings[0]);
    link.clock += 150;
    answerPing(link.pings[1]);
    link.clock += 200;
    answerPing(link.pings[2]);
    browser.idle(10);
    ASSERT_EQ(link.queries.size(), 3u);
    browser.gotQueryResponse(link.queries[0].server, link.queries[0].nonce, "Green", 4, 8, true, true);
    browser.gotQueryResponse(link.queries[1].server, link.queries[1].nonce, "Yellow", 0, 8, false, false);
    // Green is 4 of 8, dedicated and locked; Yellow 0 of 8; Red 8 of 8 and locked.
    browser.gotQueryResponse(link.queries[2].server, link.queries[2].nonce, "Red", 8, 8, false, true);

    gl_recorder gl;
    TextSpy spy;
    browser.render();
    EXPECT_EQ(spy.find("CHOOSE A SERVER TO JOIN:").y, 15);
    EXPECT_EQ(spy.find("CHOOSE A SERVER TO JOIN:").size, 25);
    EXPECT_EQ(spy.find("UP, DOWN, PAGEUP, PAGEDOWN to select, ENTER to join.").y, 545);
    EXPECT_EQ(spy.find("LEFT, RIGHT select sort column, SPACE to sort.  ESC exits.").y, 565);
    EXPECT_EQ(spy.find("SERVER NAME"), (DrawnText{3, 60, 24, "SERVER NAME"}));
    EXPECT_EQ(spy.find("ADDRESS"), (DrawnText{550, 60, 24, "ADDRESS"}));
    EXPECT_EQ(spy.find("Green"), (DrawnText{3, 90, 21, "Green"}));
    EXPECT_EQ(spy.find("Red"), (DrawnText{3, 114, 21, "Red"}));
    // Rows are 24 units apart from y 90, and the query answers left them sorted by name: Green,
    // Red, Yellow.
    EXPECT_EQ(spy.find("Yellow"), (DrawnText{3, 138, 21, "Yellow"})) << "the answers sorted the rows by name";
    EXPECT_EQ(spy.find("4 / 8").x, 420);
    // The ping column is at x 330, the players at 420 and the address at 550.
    EXPECT_EQ(spy.find("50").x, 330);
    EXPECT_EQ(spy.find("10.0.0.1:28000"), (DrawnText{550, 90, 21, "10.0.0.1:28000"}));

    // The colour in force when each string was drawn: the glColor before its
    // first glyph's glBegin.
    auto colourOf = [&](const std::string& text) {
        // The first primitive whose first vertex lies within 15 units right of the string's x and
        // inside its height; empty when there is none.
        const DrawnText where = spy.find(text);
        std::vector<float> colour;
        for(const auto& p : gl.primitives())
            if(!p.vertices.empty() && p.vertices[0].x >= float(where.x) && p.vertices[0].x < float(where.x + 15) &&
               p.vertices[0].y >= float(where.y) && p.vertices[0].y <= float(where.y + where.size))
                return std::vector<float>(p.colour, p.colour + 3);
        return colour;
    };
    // Pings of 50, 200 and 400 come out green, yellow and red; the counts 4 of 8, 0 of 8 and 8 of
    // 8 the same.
    EXPECT_EQ(colourOf("50"), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(colourOf("200"), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(colourOf("400"), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(colourOf("4 / 8"), (std::vector<float>{0, 1, 0}));
    EXPECT_EQ(colourOf("0 / 8"), (std::vector<float>{1, 1, 0}));
    EXPECT_EQ(colourOf("8 / 8"), (std::vector<float>{1, 0, 0}));

    int bars = 0, heads = 0, icons = 0;
    for(const auto& p : gl.primitives())
    {
        const std::vector<float> colour(p.colour, p.colour + 3);
        // The dark-blue quad spans the full width of the first row, from y 90 down to 113.
        if(p.vertices.size() == 4 && colour == std::vector<float>{0, 0, 0.4f} && p.vertices[0] == vec2(0, 90) &&
           p.vertices[2] == vec2(799, 113))
            bars++;
        // The highlighted column (SERVER NAME) outlined up to STAT's x - 6.
        if(p.mode == GL_LINE_LOOP && p.vertices.size() == 4 && p.vertices[0] == vec2(1, 58) &&
           p.vertices[2] == vec2(244, 86))
            heads++;
        // Icons: the dedicated outline at (255, y + 2), the lock's at
        // (275, y + 12), both 15 by 20 and 15 by 10, green.
        if(p.mode == GL_LINE_LOOP && colour == std::vector<float>{0, 1, 0} &&
           (p.vertices[0] == vec2(255, 92) || p.vertices[0] == vec2(275, 102) || p.vertices[0] == vec2(275, 126)))
            icons++;
    }
    EXPECT_EQ(bars, 1) << "the selection bar on the first row";
    EXPECT_EQ(heads, 1);
    EXPECT_EQ(icons, 3) << "Green is dedicated with a password, Red has a password";
}

} // namespace

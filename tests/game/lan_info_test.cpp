// The info datagrams of the server browser, sent over 127.0.0.1 by a script's
// socket and by a client game to a hosted server game: pings, queries, what
// goes unanswered and why, and the log lines' budget.
#include "core/context.h"
#include "game/game_services.h"
#include "game/server_game.h"
#include "tests/game/lan_test_support.h"
#include "tests/replicator/test_connections.h"

using namespace lan_test;
using test_connections::bits_of;
using test_connections::field;

namespace
{

using Bytes = std::vector<uint8_t>;

// Writes value low byte first into count bytes: little(0x0102, 2) is {0x02, 0x01}.
Bytes little(uint64_t value, int count)
{
    Bytes bytes;
    for(int i = 0; i < count; i++)
        bytes.push_back(uint8_t(value >> (8 * i)));
    return bytes;
}

Bytes operator+(Bytes left, const Bytes& right)
{
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// A ping as a script writes it: the version's length fits one byte.
Bytes ping(uint64_t nonce, const std::string& version)
{
    // The kind byte is 32, followed by the 8-byte nonce, a length byte and then the version's
    // bytes.
    return Bytes{32} + little(nonce, 8) + Bytes{uint8_t(version.size())} + Bytes(version.begin(), version.end());
}

Bytes query(uint64_t nonce, uint32_t token)
{
    // The kind byte is 34, followed by the nonce and the 4-byte token the ping answer gave.
    return Bytes{34} + little(nonce, 8) + little(token, 4);
}

// The bits of a query response, up to its last whole byte.
std::string queryResponseBits(uint64_t nonce, const std::string& name, uint32_t players, uint32_t maxPlayers,
                              bool dedicated, bool password)
{
    // Fields are written in order: the kind in 8 bits, the nonce in 64, the name's length in 5 (so
    // at most 31), 8 bits for each character, the players and the maximum in 32 bits each, then
    // the dedicated and password flags. A 20-character name comes to 303 bits and is padded with
    // one zero bit to 38 bytes.
    std::string bits = field(35, 8) + field(nonce, 64) + field(name.size(), 5);
    for(const char c : name)
        bits += field(uint8_t(c), 8);
    bits += field(players, 32) + field(maxPlayers, 32) + (dedicated ? "1" : "0") + (password ? "1" : "0");
    return bits + std::string((8 - bits.size() % 8) % 8, '0');
}

class LanInfo : public testing::Test
{
protected:
    LanInfo() { engine.set_current_on_thread(); }
    // Either game may still be null here. Resetting gameServices keeps settings and the browser
    // from carrying into the next test.
    ~LanInfo() override
    {
        delete client;
        delete server;
        gameServices() = GameServices();
    }

    ServerGame* host(const char* name = "LAN test host")
    {
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, name);
        return server;
    }

    static notify_socket& endpointOf(Game* game) { return *game->getNetInterface()->get_socket(); }
    static uint64_t drops(Game* game, drop_reason reason) { return endpointOf(game).get_drops().get_count(reason); }
    // The token the server expects for a query depends on the sender's full address, host and
    // port, and on the nonce.
    uint32_t tokenFor(const address& sender, uint64_t nonce) const
    {
        return endpointOf(server).compute_client_identity_token(sender, nonce);
    }

    // Sends bytes to game and runs its socket until an answer comes back.
    Bytes ask(const Bytes& bytes, Game* game, const RawSocket& from)
    {
        // Only game's own socket is run, and at most one datagram may come back.
        from.send(addressOf(game), bytes);
        std::vector<Bytes> answers;
        EXPECT_TRUE(runUntil([&] { game->getNetInterface()->process_socket(); },
                             [&] {
                                 answers = from.receiveAll();
                                 return !answers.empty();
                             }));
        EXPECT_LE(answers.size(), 1u);
        return answers.empty() ? Bytes() : answers[0];
    }

    // Sends bytes to game and runs its socket until it has dropped them for
    // reason; an answer would have been sent before the drop was counted.
    std::vector<Bytes> refused(const Bytes& bytes, Game* game, drop_reason reason, const RawSocket& from)
    {
        // The drop is counted once the datagram has been handled. Anything received by then is an
        // answer that should not have been sent.
        const uint64_t before = drops(game, reason);
        from.send(addressOf(game), bytes);
        EXPECT_TRUE(runUntil([&] { game->getNetInterface()->process_socket(); },
                             [&] { return drops(game, reason) == before + 1; }))
            << drop_reason_text(reason);
        return from.receiveAll();
    }

    context engine;
    NetLog log;
    ServerGame* server = nullptr;
    ClientGameStandIn* client = nullptr;
    RawSocket script;
};

TEST_F(LanInfo, APingIsAnsweredWithTheTokenAndAQueryWithTheServersDetails)
{
    host();
    const uint64_t nonce = 0x0123456789ABCDEFull;
    const uint32_t token = tokenFor(script.getAddress(), nonce);
    // A ping answer has kind byte 33 and carries the nonce back with the token.
    EXPECT_EQ(ask(ping(nonce, "ORVANE CORE 1.5"), server, script), Bytes{33} + little(nonce, 8) + little(token, 4));

    struct Case
    {
        bool dedicated;
        const char* password;
        bool passwordRequired;
    };
    // The query reports 0 players and a maximum of 128, taken from the ServerGame constructor. A
    // password is reported as required only when one is set.
    const Case cases[] = {{false, "", false}, {true, "secret", true}};
    for(const Case& row : cases)
    {
        SCOPED_TRACE(row.password);
        gameServices().settings.dedicated = row.dedicated;
        gameServices().settings.serverPassword = row.password;
        const Bytes answer = ask(query(nonce, token), server, script);
        EXPECT_EQ(bits_of(answer), queryResponseBits(nonce, "LAN test host", 0, 128, row.dedicated,
                                                     row.passwordRequired));
    }
    EXPECT_TRUE(log.has("Got ping packet from " + std::string(script.getAddress().to_string().c_str())));
    EXPECT_TRUE(log.has("Got query from " + std::string(script.getAddress().to_string().c_str())));
}

TEST_F(LanInfo, AHostNameOfThirtyCharactersArrivesAsItsFirstTwenty)
{
    host("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    const uint32_t token = tokenFor(script.getAddress(), 5);
    // A 30-character host name goes out as its first 20 characters.
    EXPECT_EQ(bits_of(ask(query(5, token), server, script)),
              queryResponseBits(5, "ABCDEFGHIJKLMNOPQRST", 0, 128, false, false));
}

TEST_F(LanInfo, WhatIsNotAnsweredIsDroppedWithItsReason)
{
    host();
    const uint32_t token = tokenFor(script.getAddress(), 9);
    address otherHost = script.getAddress();
    otherHost.set_host(0x7F000002);
    RawSocket otherPort;
    struct Case
    {
        const char* name;
        Bytes datagram;
        drop_reason reason;
        const RawSocket* from;
    };
    // The version must match byte for byte, including letter case, length and anything after a
    // zero byte. A length byte of 15 followed by only 2 characters is truncated. The token is
    // bound to the nonce, the host and the port. A ping answer with no browser here is
    // unsolicited, and kinds 36 and 127 are unknown.
    const Case cases[] = {
        {"a character differs", ping(9, "ORVANE CORE 1.6"), drop_reason::wrong_version, &script},
        {"only letter case differs", ping(9, "Orvane Core 1.5"), drop_reason::wrong_version, &script},
        {"one character more", ping(9, "ORVANE CORE 1.5 "), drop_reason::wrong_version, &script},
        {"no version", ping(9, ""), drop_reason::wrong_version, &script},
        {"more after a zero byte", ping(9, std::string("ORVANE CORE 1.5\0x", 17)), drop_reason::wrong_version, &script},
        {"version cut short", Bytes{32} + little(9, 8) + Bytes{15, 'O', 'R'}, drop_reason::truncated, &script},
        {"ping without a nonce", Bytes{32, 1, 2}, drop_reason::truncated, &script},
        {"token of another nonce", query(10, token), drop_reason::wrong_token, &script},
        {"token of another host", query(9, tokenFor(otherHost, 9)), drop_reason::wrong_token, &script},
        {"query from another port", query(9, token), drop_reason::wrong_token, &otherPort},
        {"query cut short", Bytes{34} + little(9, 8) + Bytes{1, 2}, drop_reason::truncated, &script},
        {"a ping response with no browser here", Bytes{33} + little(9, 8) + little(token, 4),
         drop_reason::unsolicited, &script},
        {"kind 36", Bytes{36} + little(9, 8), drop_reason::unknown_type, &script},
        {"kind 127", Bytes{127}, drop_reason::unknown_type, &script},
    };
    for(const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(refused(row.datagram, server, row.reason, *row.from).empty());
    }
}

TEST_F(LanInfo, OnlyAServerAnswers)
{
    client = new(__FILE__, __LINE__) ClientGameStandIn();
    // A client game drops pings and queries as not serving, though it still logs the ping.
    EXPECT_TRUE(refused(ping(3, "ORVANE CORE 1.5"), client, drop_reason::not_serving, script).empty());
    EXPECT_TRUE(refused(query(3, 0), client, drop_reason::not_serving, script).empty());
    EXPECT_TRUE(log.has("Got ping packet from " + std::string(script.getAddress().to_string().c_str())));
}

TEST_F(LanInfo, AClientGamesPingAndQueryReachTheServerBrowser)
{
    host();
    client = new(__FILE__, __LINE__) ClientGameStandIn();
    RecordingBrowser browser;
    browser.browsingFrom = client;
    gameServices().serverBrowser = &browser;
    gameServices().settings.dedicated = true;

    // A single sendPing leads the client to query the server once the token arrives. The log shows
    // the six lines in this order.
    client->getNetInterface()->sendPing(addressOf(server), 77);
    ASSERT_TRUE(runUntil(
        [&] {
            server->getNetInterface()->process_socket();
            client->getNetInterface()->process_socket();
        },
        [&] { return !browser.queryAnswers.empty(); }));

    ASSERT_EQ(browser.pingAnswers.size(), 1u);
    EXPECT_EQ(browser.pingAnswers[0].server, addressOf(server));
    EXPECT_EQ(browser.pingAnswers[0].nonce, 77u);
    EXPECT_EQ(browser.pingAnswers[0].token, tokenFor(addressOf(client), 77));
    const QueryAnswer& answer = browser.queryAnswers[0];
    EXPECT_EQ(answer.server, addressOf(server));
    EXPECT_EQ(answer.nonce, 77u);
    EXPECT_EQ(answer.hostName, "LAN test host");
    EXPECT_EQ(answer.playerCount, 0u);
    EXPECT_EQ(answer.maxPlayers, 128u);
    EXPECT_TRUE(answer.dedicated);
    EXPECT_FALSE(answer.passwordRequired);

    const std::string serverText = addressOf(server).to_string().c_str();
    const std::string clientText = addressOf(client).to_string().c_str();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"pinging server " + serverText + "...",
                                                    "Got ping packet from " + clientText,
                                                    "Got ping response from " + serverText,
                                                    "querying server " + serverText + "...",
                                                    "Got query from " + clientText,
                                                    "Got query response from " + serverText}));
}

TEST_F(LanInfo, AMalformedQueryResponseNeverReachesTheBrowser)
{
    client = new(__FILE__, __LINE__) ClientGameStandIn();
    RecordingBrowser browser;
    gameServices().serverBrowser = &browser;
    // The name length is 31 and every bit after it is present (31 characters plus 66 bits of
    // counts and flags), yet the field is refused.
    const std::string nameTooLong = field(35, 8) + field(1, 64) + field(31, 5) + std::string(31 * 8 + 66, '0');
    EXPECT_TRUE(refused(test_connections::bytes_of(nameTooLong), client, drop_reason::bad_field, script).empty());
    // After two characters only one bit follows, where 66 are needed.
    const std::string cutShort = field(35, 8) + field(1, 64) + field(2, 5) + field('a', 8) + field('b', 8) + "1";
    EXPECT_TRUE(refused(test_connections::bytes_of(cutShort), client, drop_reason::truncated, script).empty());
    EXPECT_TRUE(browser.queryAnswers.empty());
}

// The test moves this clock by hand, so the log budget sees every ping arrive at the same instant.
int64_t lanNow = 0;
orvane::time lanClock()
{
    return orvane::time(lanNow);
}

TEST_F(LanInfo, ALineForEveryDatagramOnlyWithinTheBudget)
{
    host();
    lanNow = 500000;
    endpointOf(server).set_clock_source(&lanClock);
    const std::string line = "Got ping packet from " + std::string(script.getAddress().to_string().c_str());
    for(int i = 0; i < 20; i++)
        EXPECT_FALSE(ask(ping(i, "ORVANE CORE 1.5"), server, script).empty());
    // All 20 pings are answered, but only the burst allowance is logged. The 12 unlogged pings put
    // that allowance at 8.
    EXPECT_EQ(log.count(line), int(log_budget::default_burst));

    lanNow += log_budget::default_interval_ms;
    // Once an interval has passed, the next line is logged and reports how many lines were left
    // out.
    ask(ping(20, "ORVANE CORE 1.5"), server, script);
    EXPECT_TRUE(log.has(line + " (12 info datagrams before it not logged)"));
    endpointOf(server).set_clock_source(nullptr);
}

} // namespace

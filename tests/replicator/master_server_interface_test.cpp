/*
 * Tests the game-to-master call set of master_server_interface with two in-memory ends: a
 * test_game built with true and a test_master built with false, each bound to a fake_owner. The
 * fixture sends the game's connect request to the master and marks both ends established. Tests
 * then check each call's registered index, direction and ordered guarantee, the exact bits a call
 * puts on the wire, and delivery through flush. They also check that lists are cut to their
 * bounds, and that a call in the wrong direction or a count above its bound disconnects. Each
 * override appends a line to `ran`, so a test compares one vector of strings.
 */
#include "replicator/master_server_interface.h"

#include "core/context.h"
#include "core/hash.h"
#include "core/packet_stream.h"
#include "tests/replicator/test_connections.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orvane;
using namespace test_connections;

namespace
{

using self = master_server_interface;

// Builds the expected bits of a counted string: the length in length_width bits, then each
// character in 8 bits. For example, "hi" at width 8 gives field(2, 8) + field('h', 8) + field('i',
// 8), 24 bits in all.
std::string text_bits(const std::string& text, uint32_t length_width)
{
    std::string bits = field(text.size(), length_width);
    for(const char c : text)
        bits += field(uint8_t(c), 8);
    return bits;
}

// Joins the names with commas and no trailing comma, so an empty list gives "" and a single name
// gives just that name.
std::string join(const self::type_name_list& names)
{
    std::string joined;
    for(uint32_t i = 0; i < names.size(); i++)
        joined += std::string(i ? "," : "") + names[i].c_str();
    return joined;
}

// The game's end: records the m2g calls it receives.
class test_game : public master_server_interface
{
public:
    // The game is built with true and the master with false; the direction table in
    // TwelveCallsInTheirOrderAndDirections pairs the g2m calls with
    // rpc_direction_initiator_to_host.
    test_game() : master_server_interface(true) {}

    void m2gQueryGameTypesResponse(unsigned int query_id, type_name_list& game_types,
                                   type_name_list& mission_types) override
    {
        // The type count is recorded after delivery, so a list sent with 25 names shows up here as
        // "types 5 20 m".
        ran.push_back("types " + std::to_string(query_id) + " " + std::to_string(game_types.size()) + " " +
                      join(mission_types));
    }
    void m2gQueryServersResponse(unsigned int query_id, server_id_list& ids, server_address_list& addresses) override
    {
        // Reads the last element of both lists, so every response this end is given must carry at
        // least one id and one address. The last id and port show which entries survived the cut
        // to the bound.
        ran.push_back("servers " + std::to_string(query_id) + " " + std::to_string(ids.size()) + " " +
                      std::to_string(addresses.size()) + " last " + std::to_string(ids[ids.size() - 1]) + "@" +
                      std::to_string(addresses[addresses.size() - 1].get_port()));
    }
    void m2gClientRequestedArrangedConnection(unsigned int request_id, unsigned int client_id,
                                              arranged_address_list& addresses,
                                              ref_ptr<byte_buffer>& data) override
    {
        // Records the address count as received; five candidates sent arrive as three, giving
        // "arrange 7 8 3 16".
        ran.push_back("arrange " + std::to_string(request_id) + " " + std::to_string(client_id) + " " +
                      std::to_string(addresses.size()) + " " + std::to_string(data->get_buffer_size()));
    }
    void m2gSetMOTD(string& message) override { ran.push_back(std::string("motd ") + message.c_str()); }

    // Calls in the order they arrived, one formatted line each.
    std::vector<std::string> ran;
};

// The master's end: records the g2m calls it receives.
class test_master : public master_server_interface
{
public:
    test_master() : master_server_interface(false) {}

    void g2mQueryGameTypes(unsigned int query_id) override { ran.push_back("query types " + std::to_string(query_id)); }
    void g2mQueryServers(unsigned int query_id, unsigned int region_mask, unsigned int min_players,
                         unsigned int max_players, unsigned int info_flags, unsigned int max_bots,
                         unsigned int min_cpu_speed, indexed_string& game_type, indexed_string& mission_type) override
    {
        // The two strings are bracketed so that empty indexed strings show up as "[]" instead of
        // vanishing from the line.
        ran.push_back("query servers " + std::to_string(query_id) + " " + std::to_string(region_mask) + " " +
                      std::to_string(min_players) + " " + std::to_string(max_players) + " " +
                      std::to_string(info_flags) + " " + std::to_string(max_bots) + " " +
                      std::to_string(min_cpu_speed) + " [" + game_type.c_str() + "][" + mission_type.c_str() + "]");
    }
    void g2mUpdateServerStatus(indexed_string level_name, indexed_string& level_type, unsigned int bot_count,
                               unsigned int player_count, unsigned int max_players, unsigned int info_flags) override
    {
        ran.push_back(std::string("status ") + level_name.c_str() + " " + level_type.c_str() + " " +
                      std::to_string(bot_count) + " " + std::to_string(player_count) + " " +
                      std::to_string(max_players) + " " + std::to_string(info_flags));
    }

    // The master's received g2m calls in arrival order; tests check it stays empty when a packet
    // is refused.
    std::vector<std::string> ran;
};

// A game and a master joined in memory; every packet is delivered.
class MasterLink : public testing::Test
{
protected:
    // The engine is made current on this thread before either connection or any interned string is
    // created.
    MasterLink()
    {
        engine.set_current_on_thread();
        game = new(__FILE__, __LINE__) test_game();
        master = new(__FILE__, __LINE__) test_master();
        game->set_interface(&game_owner);
        master->set_interface(&master_owner);
        // Writes the game's connect request and keeps its bits, so the call count it opens with
        // can be checked later.
        packet_stream request(packet_stream::max_datagram_size);
        game->write_connect_request(request);
        request_bits = bits_of(request.get_buffer(), request.get_bit_position());
        // The master reads a separate stream filled from the written bytes up to the next byte
        // position, as it would after receiving a datagram.
        packet_stream reading(packet_stream::max_datagram_size);
        reading.set_from_buffer(request.get_buffer(), request.get_next_byte_position());
        packet_stream response(511);
        EXPECT_TRUE(master->read_connect_request(address(), reading, response));
        // Both ends are set to established by hand, with no further handshake packets exchanged.
        game->set_connection_state(connection_established);
        master->set_connection_state(connection_established);
    }

    // Releases both connections in the destructor body, before any member, including the owners
    // they point to, is destroyed.
    ~MasterLink() override
    {
        game = nullptr;
        master = nullptr;
    }

    // Interns the text in the engine's string table, the same table the connections use for
    // indexed_string arguments.
    indexed_string text(const char* chars) { return indexed_string(engine.get_string_table(), chars); }

    // Sends and delivers every packet the connection has to send.
    static void flush(rpc_connection& from, fake_owner& from_owner, rpc_connection& to)
    {
        // Sends at most 20 packets, so a connection that never runs out of data ends the loop. The
        // EXPECT_FALSE below then reports it instead of the test hanging. Each packet is forced
        // out at time 1000, its bytes are handed to the other end, and it is then acknowledged as
        // delivered.
        for(int packet = 0; packet < 20 && from.is_data_to_transmit(); packet++)
        {
            from.check_packet_send(true, orvane::time(1000));
            receive(to, from_owner.sent.back());
            from.on_packet_notify(0, true);
        }
        EXPECT_FALSE(from.is_data_to_transmit());
    }

    // Declared first: the strings of queued calls go before it.
    context engine;
    // Each owner keeps what its connection sent (read through sent.back()) and how often it
    // disconnected.
    fake_owner game_owner;
    fake_owner master_owner;
    ref_ptr<test_game> game;
    ref_ptr<test_master> master;
    std::string request_bits;
};

// The expected registration of one call: its name for the trace, the hash find_callable looks up,
// its index and its direction.
struct call_row
{
    const char* name;
    uint32_t hash;
    uint32_t index;
    rpc_direction direction;
};

// Hashes the member pointer with hash_method, the same key find_callable is searched by.
template <class M> call_row row(const char* name, M method, uint32_t index, rpc_direction direction)
{
    return call_row{name, hash_method(method), index, direction};
}

// One ordered call alone in its packet's block: sequence 0 and a 4-bit index.
std::string only_ordered_call(uint32_t index, const std::string& arguments)
{
    // For index 0 with a 32-bit argument this makes 1 + 2 + 7 + 4 + 32 + 1 = 47 bits.
    return "0" + std::string("10") + field(0, 7) + field(index, 4) + arguments + "0";
}

} // namespace

// Indexes follow the order the calls are declared in, 0 to 11. Every call is guaranteed-ordered
// whichever way it goes.
TEST_F(MasterLink, TwelveCallsInTheirOrderAndDirections)
{
    const rpc_direction to_master = rpc_direction_initiator_to_host;
    const rpc_direction to_game = rpc_direction_host_to_initiator;
    const call_row rows[] = {
        row("g2mQueryGameTypes", &self::g2mQueryGameTypes, 0, to_master),
        row("m2gQueryGameTypesResponse", &self::m2gQueryGameTypesResponse, 1, to_game),
        row("g2mQueryServers", &self::g2mQueryServers, 2, to_master),
        row("m2gQueryServersResponse", &self::m2gQueryServersResponse, 3, to_game),
        row("g2mRequestArrangedConnection", &self::g2mRequestArrangedConnection, 4, to_master),
        row("m2gClientRequestedArrangedConnection", &self::m2gClientRequestedArrangedConnection, 5, to_game),
        row("g2mAcceptArrangedConnection", &self::g2mAcceptArrangedConnection, 6, to_master),
        row("g2mRejectArrangedConnection", &self::g2mRejectArrangedConnection, 7, to_master),
        row("m2gArrangedConnectionAccepted", &self::m2gArrangedConnectionAccepted, 8, to_game),
        row("m2gArrangedConnectionRejected", &self::m2gArrangedConnectionRejected, 9, to_game),
        row("g2mUpdateServerStatus", &self::g2mUpdateServerStatus, 10, to_master),
        row("m2gSetMOTD", &self::m2gSetMOTD, 11, to_game),
    };
    for(const call_row& expected : rows)
    {
        SCOPED_TRACE(expected.name);
        const callable_record* const record = game->find_callable(expected.hash);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->index, expected.index);
        EXPECT_EQ(game->get_rpc_record(expected.index).direction, expected.direction);
        EXPECT_EQ(game->get_rpc_record(expected.index).guarantee, rpc_guaranteed_ordered);
    }
    // The request is exactly 32 bits, so the call count is all the connect request carries.
    EXPECT_EQ(request_bits, field(12, 32)) << "the connect request starts with the call count";
    // Twelve indexes, 0 to 11, fit in 4 bits, which hold up to 16; both ends must agree on this
    // width to read each other's blocks.
    EXPECT_EQ(game->get_rpc_index_width(), 4u);
    EXPECT_EQ(master->get_rpc_index_width(), 4u);
    EXPECT_EQ(master->get_type_record(), get_global_type_record<master_server_interface>());
}

TEST_F(MasterLink, CallsOnTheWire)
{
    // Each ordered call on the same connection takes the next sequence: this one 0, the status
    // update 1 and the accept 2. The master's first call starts again at 0.
    game->call(&self::g2mQueryGameTypes, 7u);
    EXPECT_EQ(next_block(*game), only_ordered_call(0, field(7, 32)));

    indexed_string level_type = text("Soccer");
    game->call(&self::g2mUpdateServerStatus, text("Arena"), level_type, 1u, 2u, 3u, 4u);
    // Both indexed strings go with a 7-bit length, e.g. "Arena" as field(5, 7) followed by 5 × 8
    // bits, then the four counts at 32 bits each.
    EXPECT_EQ(next_block(*game), "0" + std::string("10") + field(1, 7) + field(10, 4) + text_bits("Arena", 7) +
                                     text_bits("Soccer", 7) + field(1, 32) + field(2, 32) + field(3, 32) +
                                     field(4, 32) + "0")
        << "interned strings go as counted text of up to 127 characters";

    string message("hi");
    master->call(&self::m2gSetMOTD, message);
    // The plain string argument takes an 8-bit length, not the 7-bit one of indexed strings.
    EXPECT_EQ(next_block(*master), only_ordered_call(11, text_bits("hi", 8)));

    ref_ptr<byte_buffer> data = new(__FILE__, __LINE__) byte_buffer(reinterpret_cast<const uint8_t*>("\x01\x02"), 2);
    game->call(&self::g2mAcceptArrangedConnection, 9u, data);
    // A byte buffer goes as its size in 32 bits, then each byte in 8 bits: here 2, then 1 and 2.
    EXPECT_EQ(next_block(*game), "0" + std::string("10") + field(2, 7) + field(6, 4) + field(9, 32) + field(2, 32) +
                                     field(1, 8) + field(2, 8) + "0");
}

TEST_F(MasterLink, QueriesReachTheMasterAndAnswersAreCutToTheirBounds)
{
    indexed_string empty;
    // The all-ones region mask and the empty strings must come through unchanged, as "4294967295"
    // and "[][]".
    game->call(&self::g2mQueryServers, 5u, 0xFFFFFFFFu, 0u, 128u, 0u, 128u, 0u, empty, empty);
    indexed_string level_type = text("CTF");
    game->call(&self::g2mUpdateServerStatus, text("Arena"), level_type, 1u, 2u, 16u, 0u);
    flush(*game, game_owner, *master);
    EXPECT_EQ(master->ran, (std::vector<std::string>{"query servers 5 4294967295 0 128 0 128 0 [][]",
                                                      "status Arena CTF 1 2 16 0"}));

    self::type_name_list game_types, mission_types;
    // More entries than the bounds allow: 25 game types against 20, 31 ids and addresses against
    // 30, and 5 candidates against 3. The recorded "last 29@28029" shows the first entries are
    // kept.
    for(int n = 0; n < 25; n++)
        game_types.push_back(text(("type" + std::to_string(n)).c_str()));
    mission_types.push_back(text("m"));
    self::server_id_list ids;
    self::server_address_list addresses;
    for(uint32_t n = 0; n < 31; n++)
    {
        ids.push_back(n);
        addresses.push_back(address(named_address::localhost, uint16_t(28000 + n)));
    }
    self::arranged_address_list candidates;
    for(uint32_t n = 0; n < 5; n++)
        candidates.push_back(address(named_address::localhost, uint16_t(n)));
    ref_ptr<byte_buffer> data = new(__FILE__, __LINE__) byte_buffer(16);
    memset(data->get_buffer(), 0, 16);
    string message("welcome");

    master->call(&self::m2gQueryGameTypesResponse, 5u, game_types, mission_types);
    master->call(&self::m2gQueryServersResponse, 6u, ids, addresses);
    master->call(&self::m2gClientRequestedArrangedConnection, 7u, 8u, candidates, data);
    master->call(&self::m2gSetMOTD, message);
    flush(*master, master_owner, *game);
    EXPECT_EQ(game->ran, (std::vector<std::string>{"types 5 20 m", "servers 6 30 30 last 29@28029", "arrange 7 8 3 16",
                                                    "motd welcome"}));
    // Cutting oversized lists on the sending side ends neither connection.
    EXPECT_EQ(game_owner.disconnects + master_owner.disconnects, 0);
}

TEST_F(MasterLink, CallsInTheWrongDirectionEndTheConnection)
{
    string message("not from a game");
    // The game may not send an m2g call; the master refuses it on arrival and disconnects instead
    // of running it.
    game->call(&self::m2gSetMOTD, message);
    flush(*game, game_owner, *master);
    EXPECT_EQ(master_owner.disconnects, 1);
    EXPECT_EQ(master->get_connection_state(), connection_disconnected);

    // The reverse case: an already disconnected master still queues and flushes a g2m call, and
    // the game drops the connection on reading it.
    master->call(&self::g2mQueryGameTypes, 1u);
    flush(*master, master_owner, *game);
    EXPECT_EQ(game_owner.disconnects, 1);
    EXPECT_TRUE(game->ran.empty());
    EXPECT_TRUE(master->ran.empty());
}

TEST_F(MasterLink, CountsAboveTheirBoundEndTheConnection)
{
    struct over_bound
    {
        const char* name;
        std::string block;
    };
    // Hand-built blocks whose 5-bit counts fit the field but exceed the bounds: 21 empty
    // 7-bit-length names against 20, 31 ids of 32 bits or 31 addresses of 48 bits against 30. The
    // other list of each call has a count of 0.
    const over_bound cases[] = {
        {"21 game types", only_ordered_call(1, field(1, 32) + field(21, 5) + std::string(21 * 7, '0') + field(0, 5))},
        {"31 server ids", only_ordered_call(3, field(1, 32) + field(31, 5) + std::string(31 * 32, '0') + field(0, 5))},
        {"31 server addresses", only_ordered_call(3, field(1, 32) + field(0, 5) + field(31, 5) + std::string(31 * 48, '0'))},
    };
    for(const over_bound& row : cases)
    {
        SCOPED_TRACE(row.name);
        // A fresh game per case keeps its expected sequence at 0 and isolates it from the previous
        // case's disconnect.
        ref_ptr<test_game> fresh = new(__FILE__, __LINE__) test_game();
        fresh->set_interface(&game_owner);
        packet_stream request(packet_stream::max_datagram_size);
        fresh->write_connect_request(request);
        fresh->set_connection_state(connection_established);
        const int before = game_owner.disconnects;
        // The block follows a fixed 9-bit prefix; the reader must disconnect without passing any
        // part of the call to the override.
        receive(*fresh, bytes_of("0" + field(0, 8) + row.block));
        EXPECT_EQ(game_owner.disconnects, before + 1);
        EXPECT_TRUE(fresh->ran.empty());
    }
}

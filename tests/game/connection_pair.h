#pragma once
// Game connections without sockets: a server game whose clients' host ends
// are kept in memory, each with a manager stand-in that keeps what it sends
// and the reasons it ends connections with, and client ends that can be
// joined to them packet by packet.

#include "core/packet_stream.h"
#include "tests/game/session_world.h"
#include "tests/replicator/test_connections.h"

#include <string>
#include <vector>

namespace game_test
{

// The server's manager as a host end sees it: the game is the server game;
// packets and disconnections are kept.
class HostInterface : public GameNetInterface
{
public:
    explicit HostInterface(Game* game) : GameNetInterface(game) {}
    bool send_to_connection(uint32_t, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        sent.emplace_back(bytes, bytes + size);
        *sequence = uint32_t(sent.size());
        return true;
    }
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>& reason) override
    {
        connection->set_connection_state(connection_disconnected);
        reasons.emplace_back(reason.is_valid() ? reinterpret_cast<const char*>(reason->get_buffer()) : "");
    }
    std::vector<std::vector<uint8_t>> sent;
    std::vector<std::string> reasons;
};

// A server game on 127.0.0.1 with the session game type and two teams.
class ServerWorld : public testing::Test
{
protected:
    ServerWorld()
    {
        engine.set_current_on_thread();
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 8, "test");
        gameServices().serverGame = server;
        gameType = new(__FILE__, __LINE__) SessionGameType();
        gameType->addToGame(server);
        for(const char* name : {"Blue", "Red"})
        {
            Team team;
            team.name = intern(name);
            server->getScoreboard().addTeam(team);
        }
        hostInterface = new(__FILE__, __LINE__) HostInterface(server);
    }
    ~ServerWorld() override
    {
        recorders.clear();
        hosts.clear();
        clients.clear();
        delete server;
        hostInterface = nullptr;
        gameServices() = GameServices();
    }

    // A client's host end that keeps the calls sent to it, joined to the
    // server game as an established connection would be, on team when the
    // game type may choose it.
    RecordingConnection* addRecordingClient(const char* name, bool bot = false, int32_t team = -1)
    {
        ref_ptr<RecordingConnection> connection = new(__FILE__, __LINE__) RecordingConnection();
        connection->set_interface(hostInterface);
        connection->setClientName(name);
        connection->setTeamAffinity(team);
        if(bot)
            connection->setIsBotAI();
        connection->set_connection_state(connection_established);
        connection->on_connection_established();
        recorders.push_back(connection);
        return connection;
    }

    // The texts of the message calls kept for a client, as its screen would
    // show them.
    std::vector<std::string> messagesOf(RecordingConnection* connection)
    {
        RecordingScreens seen;
        TestGame clientGame;
        Game* const previous = gameServices().clientGame;
        gameServices().clientGame = &clientGame;
        ref_ptr<GameConnection> receiver = new(__FILE__, __LINE__) GameConnection(true);
        std::vector<ref_ptr<functor>> kept = connection->calls;
        for(ref_ptr<functor>& call : kept)
            call->dispatch(static_cast<GameConnection*>(receiver));
        std::vector<std::string> texts;
        for(const RecordingScreens::Shown& shown : seen.shown)
            texts.push_back(shown.text);
        for(const std::string& line : seen.lines)
            texts.push_back(line);
        gameServices().clientGame = previous;
        return texts;
    }

    context engine;
    type_database db{&engine};
    random_generator random;
    ServerGame* server = nullptr;
    SessionGameType* gameType = nullptr;
    ref_ptr<HostInterface> hostInterface;
    std::vector<ref_ptr<RecordingConnection>> recorders;
    std::vector<ref_ptr<GameConnection>> hosts;
    std::vector<ref_ptr<GameConnection>> clients;
};

// Writes a connect request the way a client would and returns the host
// end's answer: "" when accepted, else the refusal text ("(none)" for a
// refusal without one).
inline std::string offerConnectRequest(GameConnection& client, GameConnection& host)
{
    packet_stream request(packet_stream::max_datagram_size);
    client.write_connect_request(request);
    packet_stream reading(packet_stream::max_datagram_size);
    reading.set_from_buffer(request.get_buffer(), request.get_next_byte_position());
    packet_stream response(511);
    if(host.read_connect_request(address(named_address::localhost, 4000), reading, response))
        return "";
    if(response.get_next_byte_position() == 0)
        return "(none)";
    return std::string(reinterpret_cast<const char*>(response.get_buffer()));
}

} // namespace game_test

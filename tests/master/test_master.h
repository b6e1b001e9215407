#pragma once
// A master server for tests: what the master-server calls look like from the
// master's end, on a real endpoint bound to 127.0.0.1. It reads each game's
// registration from its connect request with a reader of its own, answers
// game-type and server queries from lists a test sets (by default: no types,
// and every registered server that is still connected, listed by its
// connection index), relays arranged-connection requests to the server named
// and its answer back, and introduces the two sides. Every g2m call is kept
// as a line of text for the tests to read.
//
// Lifetime: one per test; it owns its endpoint and connections. Main thread
// only; the test drives it with tick().

#include "core/ref_object.h"
#include "replicator/master_server_interface.h"
#include "replicator/net_interface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test_master
{

using namespace orvane;

class TestMaster;

// What a game sent in its connect request after the call count.
struct Registration
{
    std::string version;
    bool isServer = false;
    std::vector<uint32_t> values;
    std::string gameType;
    std::string missionType;
    // Bits of the connect data after the last field; only the padding of the
    // last byte may be left.
    uint32_t bitsLeft = 0;
};

// The master's end of one game's connection.
class MasterSide : public master_server_interface
{
public:
    MasterSide() : master_server_interface(false) {}
    type_record* get_type_record() const override { return get_global_type_record(this); }

    bool read_connect_request(const address& remote, bit_stream& request, bit_stream& response) override;
    void on_connection_established() override;

    void g2mQueryGameTypes(unsigned int queryId) override;
    void g2mQueryServers(unsigned int queryId, unsigned int regionMask, unsigned int minPlayers,
                         unsigned int maxPlayers, unsigned int infoFlags, unsigned int maxBots,
                         unsigned int minCpuSpeed, indexed_string& gameType, indexed_string& missionType) override;
    void g2mRequestArrangedConnection(unsigned int requestId, unsigned int serverId,
                                      ref_ptr<byte_buffer>& data) override;
    void g2mAcceptArrangedConnection(unsigned int relayId, ref_ptr<byte_buffer>& data) override;
    void g2mRejectArrangedConnection(unsigned int relayId, ref_ptr<byte_buffer>& data) override;
    void g2mUpdateServerStatus(indexed_string levelName, indexed_string& levelType, unsigned int botCount,
                               unsigned int playerCount, unsigned int maxPlayers, unsigned int infoFlags) override;

    Registration registration;

private:
    TestMaster& master() const;
    // "server: " or "client: ", then the line.
    void note(const std::string& line) const;
};

class TestMaster
{
public:
    // Binds to a free port of 127.0.0.1 and takes master connections.
    TestMaster();
    ~TestMaster();
    TestMaster(const TestMaster&) = delete;
    TestMaster& operator=(const TestMaster&) = delete;

    address getAddress() const;
    // One pass: the endpoint's events, then the packets due.
    void tick();

    // Every connection whose connect request was taken, in arrival order,
    // while it lives; null entries are connections that have gone.
    std::vector<MasterSide*> games() const;
    // The first live, established game connection of that kind, or null.
    MasterSide* firstGame(bool isServer) const;
    // A server's id in the master's lists: its connection index here.
    static uint32_t idOf(const MasterSide* game) { return game->get_notify_connection(); }

    // ---- What the master answers --------------------------------------------
    std::vector<std::string> gameTypes;
    std::vector<std::string> missionTypes;
    // When set, the server list answered instead of the registered servers;
    // the two lists may differ in length.
    bool useListedServers = false;
    std::vector<uint32_t> listedIds;
    std::vector<address> listedAddresses;
    // Sent to every game once its connection is established, when not empty.
    std::string motd;

    // Every g2m call received, in order, as text.
    std::vector<std::string> calls;

private:
    friend class MasterSide;
    struct Relay
    {
        safe_ptr<MasterSide> client;
        uint32_t clientRequestId;
    };

    void answerGameTypes(MasterSide* game, uint32_t queryId);
    void answerServers(MasterSide* game, uint32_t queryId);
    void arrange(MasterSide* client, uint32_t requestId, uint32_t serverId, ref_ptr<byte_buffer>& data);
    void relayAnswer(uint32_t relayId, bool accepted, ref_ptr<byte_buffer>& data);
    MasterSide* findServer(uint32_t id) const;

    ref_ptr<net_interface> mInterface;
    std::vector<safe_ptr<MasterSide>> mGames;
    std::map<uint32_t, Relay> mRelays;
    uint32_t mLastRelayId = 0;
};

} // namespace test_master

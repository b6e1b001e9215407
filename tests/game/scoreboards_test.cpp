// The server's scoreboards: the whole board a joining client and every
// client after a level change is sent, the regular updates with their wire
// ranges and their limit of records, the tick that sends them, and the team
// scores.
#include "core/packet_stream.h"
#include "tests/game/connection_pair.h"

using namespace game_test;

namespace
{

// Adds helpers on ServerWorld that pick out the calls a RecordingConnection kept for one rpc, and
// that add scoreboard records that have no connection.
class Scoreboards : public ServerWorld
{
protected:
    template <class M> uint32_t indexOf(GameConnection* connection, M method)
    {
        // Finds the callable by the hash of the method pointer; two calls belong to the same rpc
        // when their hashes lead to the same index.
        return connection->find_callable(hash_method(method))->index;
    }

    // The calls of method kept for connection.
    template <class M> std::vector<ref_ptr<functor>> callsOf(RecordingConnection* connection, M method)
    {
        std::vector<ref_ptr<functor>> found;
        // Keeps the recorded order. The method's index is looked up again for each call, so the
        // cost grows with the number of calls.
        for(const ref_ptr<functor>& call : connection->calls)
            if(connection->find_callable(call->_functor_hash)->index == indexOf(connection, method))
                found.push_back(call);
        return found;
    }

    // A record without a connection, as the scoreboard may hold one.
    ClientRef* addRecord(const std::string& name)
    {
        // The record joins the server's board like a connected client's, so setup and updates send
        // it too.
        ClientRef* const record = server->getScoreboard().addClient();
        record->name = intern(name.c_str());
        return record;
    }
};

// The arguments of an rpc_s2cAddClient call, as the wire carries them
// (names as text: the stream has no connection's string table).
struct AddClientArguments
{
    std::string name;
    // The fields are declared in the order decodeAddClient reads them off the wire; the defaulted
    // == lets EXPECT_EQ compare whole vectors.
    bool isReceiver;
    bool announce;
    bool isBot;
    bool operator==(const AddClientArguments&) const = default;
};

// Writes the call's arguments into a fresh stream, rewinds to bit 0, and reads them back in wire
// order: the name as a C string, then three bools. Any change to rpc_s2cAddClient's parameters has
// to be mirrored here.
AddClientArguments decodeAddClient(const ref_ptr<functor>& call)
{
    packet_stream stream(packet_stream::max_datagram_size);
    EXPECT_TRUE(call->_write(stream));
    stream.set_bit_position(0);
    // 128 bytes leave room for the 127 characters read plus the terminating zero.
    char name[128];
    stream.read_c_str(name, 127); // the most an interned name carries
    AddClientArguments arguments;
    arguments.name = name;
    arguments.isReceiver = stream.read_bool();
    arguments.announce = stream.read_bool();
    arguments.isBot = stream.read_bool();
    return arguments;
}

std::vector<AddClientArguments> addedClients(const std::vector<ref_ptr<functor>>& calls)
{
    std::vector<AddClientArguments> decoded;
    for(const ref_ptr<functor>& call : calls)
        decoded.push_back(decodeAddClient(call));
    return decoded;
}

} // namespace

TEST_F(Scoreboards, AClientIsToldWhichRecordIsItsOwnButALevelChangeTellsNobody)
{
    RecordingConnection* const first = addRecordingClient("First");
    addRecord("Gone");
    RecordingConnection* const second = addRecordingClient("Second");
    // Clears the calls made while joining so that only the setup's calls are counted.
    first->calls.clear();
    second->calls.clear();

    // Setting up one client's board sends nothing to the other. The new client gets all three
    // records in board order, and only its own has isReceiver set.
    server->setupClientScoreboard(second);
    EXPECT_TRUE(first->calls.empty());
    EXPECT_EQ(addedClients(callsOf(second, &GameConnection::rpc_s2cAddClient)),
              (std::vector<AddClientArguments>{
                  {"First", false, true, false}, {"Gone", false, true, false}, {"Second", true, true, false}}));

    second->calls.clear();
    // After a level change every client gets one reset, the level's two teams with their scores,
    // three team joins and all three records, none of them marked as the receiver's own.
    server->setupAllClientScoreboards();
    for(RecordingConnection* const client : {first, second})
    {
        EXPECT_EQ(callsOf(client, &GameConnection::rpc_s2cResetScoreboard).size(), 1u);
        EXPECT_EQ(callsOf(client, &GameConnection::rpc_s2cAddTeam).size(), 2u);
        EXPECT_EQ(callsOf(client, &GameConnection::rpc_s2cSetTeamScore).size(), 2u);
        EXPECT_EQ(callsOf(client, &GameConnection::rpc_s2cClientJoinedTeam).size(), 3u);
        EXPECT_EQ(addedClients(callsOf(client, &GameConnection::rpc_s2cAddClient)),
                  (std::vector<AddClientArguments>{
                      {"First", false, true, false}, {"Gone", false, true, false}, {"Second", false, true, false}}));
    }
}

TEST_F(Scoreboards, UpdatesAreClampedIntoTheirWireRangesAndCarryAtMost128Records)
{
    RecordingConnection* const reader = addRecordingClient("Reader");
    struct Row
    {
        uint32_t ping;
        int32_t score, flagValue, kills, deaths;
    };
    // Each row tests one bound. Ping is held at 999; the score stays within -128000..128000; flag
    // value, kills and deaths stay within 0..4096. For example 1500 becomes 999, -200000 becomes
    // -128000 and -5 kills become 0, while the third row sits exactly on the upper bounds and
    // passes unchanged.
    const Row given[] = {
        {1500, 200000, 5000, 5000, 4097},
        {999, -200000, -1, -5, 0},
        {998, 128000, 4096, 4096, 4096},
        {12, -3, 1, 2, 3},
    };
    const Row sent[] = {
        {999, 128000, 4096, 4096, 4096},
        {999, -128000, 0, 0, 0},
        {998, 128000, 4096, 4096, 4096},
        {12, -3, 1, 2, 3},
    };
    for(uint32_t i = 0; i < std::size(given); i++)
    {
        // The reader's record is index 0, so given row i lands at board index i + 1.
        ClientRef* const record = addRecord("Given " + std::to_string(i));
        record->ping = given[i].ping;
        record->score = given[i].score;
        record->flagValue = given[i].flagValue;
        record->kills = given[i].kills;
        record->deaths = given[i].deaths;
    }
    // Filler records bring the board to 200, more than the 128 one update carries.
    while(server->getScoreboard().getClientCount() < 200)
        addRecord("Filler " + std::to_string(server->getScoreboard().getClientCount()));
    reader->calls.clear();
    server->updateClientScoreboard(reader->getClientRef());
    ASSERT_EQ(reader->calls.size(), 1u);

    // Through the wire and into a client's board of 200 records.
    packet_stream stream(packet_stream::max_datagram_size);
    ASSERT_TRUE(reader->calls[0]->_write(stream));
    stream.set_bit_position(0);
    // An empty call of the same rpc, made only to read the received arguments into.
    ref_ptr<functor> received = GameConnection::call_prepare(
        &GameConnection::rpc_s2cScoreboardUpdate, array<GameConnection::PingValue>(),
        array<GameConnection::ScoreValue>(), array<GameConnection::CountValue>(), array<GameConnection::CountValue>(),
        array<GameConnection::CountValue>());
    ASSERT_TRUE(received->_read(stream));
    // This client game becomes the process's client game only for the dispatch, so the update
    // lands in its board; the pointer is cleared again before clientGame goes out of scope.
    TestGame clientGame;
    gameServices().clientGame = &clientGame;
    for(uint32_t i = 0; i < 200; i++)
        clientGame.getScoreboard().addClient()->ping = 7;
    ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
    received->dispatch(static_cast<GameConnection*>(client));
    gameServices().clientGame = nullptr;

    const Scoreboard& board = clientGame.getScoreboard();
    for(uint32_t i = 0; i < std::size(sent); i++)
    {
        SCOPED_TRACE(i);
        const ClientRef* const record = board.getClient(i + 1);
        EXPECT_EQ(record->ping, sent[i].ping);
        EXPECT_EQ(record->score, sent[i].score);
        EXPECT_EQ(record->flagValue, sent[i].flagValue);
        EXPECT_EQ(record->kills, sent[i].kills);
        EXPECT_EQ(record->deaths, sent[i].deaths);
    }
    // Index 127 is a filler whose ping was never set on the server, so reading 0 there shows the
    // update wrote it.
    EXPECT_EQ(board.getClient(127)->ping, 0u) << "the 128th record is carried";
    EXPECT_EQ(board.getClient(128)->ping, 7u) << "the 129th is not";
}

TEST_F(Scoreboards, EverySecondOnlyThoseWhoAskedGetAnUpdateAndAfterGameOverEveryone)
{
    RecordingConnection* const asking = addRecordingClient("Asking");
    RecordingConnection* const quiet = addRecordingClient("Quiet");
    // Asking sends one update at once, before any tick.
    asking->rpc_c2sRequestScoreboardUpdates(true);
    EXPECT_EQ(callsOf(asking, &GameConnection::rpc_s2cScoreboardUpdate).size(), 1u) << "at once when asked";
    asking->calls.clear();
    quiet->calls.clear();

    // 999 ms of ticks send nothing; one more millisecond reaches 1000 and sends to the asking
    // client only.
    server->idle(999);
    EXPECT_TRUE(callsOf(asking, &GameConnection::rpc_s2cScoreboardUpdate).empty());
    server->idle(1);
    EXPECT_EQ(callsOf(asking, &GameConnection::rpc_s2cScoreboardUpdate).size(), 1u);
    EXPECT_TRUE(callsOf(quiet, &GameConnection::rpc_s2cScoreboardUpdate).empty());

    // Once the game is over, a second's worth of ticks sends to every client, including one that
    // never asked.
    gameType->setGameOver(true);
    server->idle(1000);
    EXPECT_EQ(callsOf(asking, &GameConnection::rpc_s2cScoreboardUpdate).size(), 2u);
    EXPECT_EQ(callsOf(quiet, &GameConnection::rpc_s2cScoreboardUpdate).size(), 1u);
}

TEST_F(Scoreboards, ATeamScoreIsKeptAndToldOnlyForATeamTheLevelHas)
{
    RecordingConnection* const client = addRecordingClient("Client");
    client->calls.clear();
    // The level has teams 0 and 1 only, so the scores for 2 and -1 are neither kept nor sent,
    // leaving one rpc_s2cSetTeamScore call.
    server->updateTeamScore(1, 5);
    server->updateTeamScore(2, 9);
    server->updateTeamScore(-1, 9);
    EXPECT_EQ(server->getScoreboard().getTeam(1).score, 5);
    EXPECT_EQ(server->getScoreboard().getTeam(0).score, 0);
    EXPECT_EQ(callsOf(client, &GameConnection::rpc_s2cSetTeamScore).size(), 1u);
}

TEST_F(Scoreboards, ATeamOutsideTheListIsFoundEmpty)
{
    Scoreboard& board = server->getScoreboard();
    ASSERT_EQ(board.teamCount(), 2u);
    // Negative indexes, indexes past the two teams and both int32 extremes all give null.
    for(int32_t index : {-1, 2, 3, 16, INT32_MIN, INT32_MAX})
        EXPECT_EQ(board.findTeam(index), nullptr) << index;
    EXPECT_EQ(board.findTeam(1), &board.getTeam(1));
    // After clear the list is empty, so even index 0 gives null.
    board.clear();
    EXPECT_EQ(board.findTeam(0), nullptr) << "no team 0 once the teams are gone";
}

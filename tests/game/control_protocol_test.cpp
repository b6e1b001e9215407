// The control-object protocol: which moves ride in a client's packet, how
// the server replays them within the client's time credit, when the server
// sends a correction and how the client takes it, and what a client refuses.
#include "game/net_class_registry.h"
#include "tests/game/control_pair.h"
#include "tests/game/ship_world.h"

#include <random>

using namespace game_test;
using test_connections::bits_of;
using test_connections::field;

namespace
{

// Builds a move with only its time and its right input set; every other field keeps Move's
// defaults.
Move moveOf(uint32_t time, float right = 0)
{
    Move move;
    move.time = time;
    move.right = right;
    return move;
}

// The control data at the head of a packet written by connection now, and
// the packet's record.
struct Written
{
    std::string bits;
    ControlObjectConnection::GamePacketNotify* record;
};

// Writes the connection's next packet into a fresh stream and returns its bits, from 0 to the
// write position, as a string along with the notify record; the tests report each record's fate
// and delete it themselves.
Written writePacket(ControlObjectConnection& connection)
{
    packet_stream stream(packet_stream::max_datagram_size);
    auto* const record = static_cast<ControlObjectConnection::GamePacketNotify*>(connection.alloc_notify());
    connection.write_packet(stream, record);
    return {bits_of(stream.get_buffer(), 0, stream.get_bit_position()), record};
}

// Reads width bits starting at position from, least significant first: from 0 with width 4, the
// bits "1010" give 1 + 4 = 5.
uint32_t readField(const std::string& bits, uint32_t from, uint32_t width)
{
    uint32_t value = 0;
    for(uint32_t bit = 0; bit < width; bit++)
        value |= uint32_t(bits[from + bit] == '1') << bit;
    return value;
}

TEST(ControlMoves, AMoveRidesInAtMostThreePacketsAndLeavesWithItsAcknowledgement)
{
    context engine;
    engine.set_current_on_thread();
    ref_ptr<ControlObjectConnection> client = new(__FILE__, __LINE__) ControlObjectConnection(true);
    const auto addMoves = [&](int count) {
        for(int i = 0; i < count; i++)
            client->addPendingMove(moveOf(32));
    };
    // Acknowledging these four moves makes the first index 5, so the queue numbers its first move
    // 1.
    addMoves(4);
    Written first = writePacket(*client);
    client->packet_received(first.record);
    delete first.record;
    ASSERT_EQ(client->getFirstMoveIndex(), 5u);

    // Each packet's name gives the index one past the last move it carries: moves 5..7, then
    // 5..10, then 5..14.
    addMoves(3);
    Written ending8 = writePacket(*client);
    addMoves(3);
    Written ending11 = writePacket(*client);
    addMoves(4);
    Written ending15 = writePacket(*client);
    ASSERT_EQ(client->getPendingMoveCount(), 10u) << "moves 5..14";
    // Bits 32..63 hold the packet's first move index and bits 64..69 its move count; moves 5..7
    // already rode in three packets, so this one starts at 8 and carries 14 - 8 + 1 = 7 moves.
    Written next = writePacket(*client);
    EXPECT_EQ(readField(next.bits, 32, 32), 8u) << "moves 5..7 rode in three packets already";
    EXPECT_EQ(readField(next.bits, 64, 6), 7u) << "moves 8..14";

    // The acknowledgement of the later packet also covers the moves of the dropped one, so losing
    // ending8 costs nothing here.
    client->packet_dropped(ending8.record);
    client->packet_received(ending11.record);
    EXPECT_EQ(client->getFirstMoveIndex(), 11u) << "moves 5..10 acknowledged";
    EXPECT_EQ(client->getPendingMoveCount(), 4u);
    // Every record is deleted, including those whose fate was never reported.
    for(Written* written : {&ending8, &ending11, &ending15, &next})
        delete written->record;

    // Four pending moves plus 70 would make 74, but the queue stops at 63, the most the 6-bit
    // count field read above can carry.
    for(int i = 0; i < 70; i++)
        client->addPendingMove(moveOf(10));
    EXPECT_EQ(client->getPendingMoveCount(), 63u) << "a full queue keeps further moves out";
}

// Records the moves the server replays on it.
class Replayed : public GameObject
{
public:
    // Each replayed move is one idle call, so the lengths of the vectors count the moves that ran.
    void idle(IdleCallPath path) override
    {
        paths.push_back(path);
        moves.push_back(getCurrentMove());
    }
    std::vector<IdleCallPath> paths;
    std::vector<Move> moves;
};

class ServerReplay : public testing::Test
{
protected:
    // The engine context is made current before the connections are created.
    ServerReplay()
    {
        engine.set_current_on_thread();
        client = new(__FILE__, __LINE__) ControlObjectConnection(true);
        server = new(__FILE__, __LINE__) ControlObjectConnection(false);
        server->setControlObject(&object);
    }
    // Detaches the member object from the server before the members are destroyed.
    ~ServerReplay() override { server->setControlObject(nullptr); }

    // The client's next packet, read by the server, which then hears it was
    // delivered.
    void send()
    {
        packet_stream stream(packet_stream::max_datagram_size);
        auto* const record = client->alloc_notify();
        client->write_packet(stream, record);
        // The client marks the packet received before the server reads it, so the client's queue
        // advances as if the acknowledgement had come back.
        client->packet_received(record);
        delete record;
        // Rewinds to bit 0 so the server reads the packet from its start.
        stream.set_bit_position(0);
        server->read_packet(stream);
    }

    context engine;
    Replayed object;
    ref_ptr<ControlObjectConnection> client;
    ref_ptr<ControlObjectConnection> server;
};

TEST_F(ServerReplay, MovesRunOnlyWithinTheTimeCreditAndEveryMoveAdvancesTheIndex)
{
    // A credit of 40 covers one 32 ms move but not two: 40 - 32 = 8 is left, and the other two
    // moves are consumed without running.
    server->addToTimeCredit(40);
    for(int i = 0; i < 3; i++)
        client->addPendingMove(moveOf(32, 1));
    send();
    ASSERT_EQ(object.moves.size(), 1u);
    EXPECT_EQ(object.paths[0], ServerIdleControlFromClient);
    EXPECT_EQ(object.moves[0].time, 32u);
    EXPECT_EQ(server->getTimeCredit(), 8u);
    EXPECT_EQ(server->getFirstMoveIndex(), 4u) << "skipped moves are lost, not retried";

    // 8 + 1000 would be 1008, but the credit is capped at 512.
    server->addToTimeCredit(1000);
    EXPECT_EQ(server->getTimeCredit(), 512u);
    // The client has already acknowledged all its moves, so this packet carries none.
    send();
    EXPECT_EQ(object.moves.size(), 1u) << "an empty packet changes nothing but the checksum";
    EXPECT_EQ(server->getFirstMoveIndex(), 4u);
}

TEST_F(ServerReplay, MovesAreHeldToWhatAClientCanSendBeforeTheyRun)
{
    server->addToTimeCredit(512);
    // Twenty-eight moves, indices 1..28: one aimed, twenty of zero time, five just under
    // min_client_time, one with a NaN angle, and one of 127 ms with angle 20.
    Move aimed = moveOf(10);
    aimed.angle = 1.5f;
    Move broken = moveOf(10);
    broken.angle = std::nanf("");
    Move wound = moveOf(127);
    wound.angle = 20.0f;
    client->addPendingMove(aimed);
    for(int i = 0; i < 20; i++)
        client->addPendingMove(moveOf(0));
    for(int i = 0; i < 5; i++)
        client->addPendingMove(moveOf(Move::min_client_time - 1));
    client->addPendingMove(broken);
    client->addPendingMove(wound);
    send();
    ASSERT_EQ(object.moves.size(), 3u) << "moves shorter than a client's tick ran nothing";
    // The NaN angle is replaced by the previous move's angle, and that move was a short one with
    // angle 0.
    EXPECT_EQ(object.moves[1].angle, 0.0f) << "the previous move's angle (a short move's)";
    // 20 - 3 * 2 pi is about 1.15, which lies inside 0..2 pi.
    EXPECT_FLOAT_EQ(object.moves[2].angle, 20.0f - 3 * 6.2831855f) << "wrapped into 0..2 pi";
    EXPECT_EQ(server->getFirstMoveIndex(), 29u);
    // Only the three moves that ran spend credit, 512 - 10 - 10 - 127 = 365; the short moves spend
    // none.
    EXPECT_EQ(server->getTimeCredit(), 512u - 10 - 10 - 127);
}

TEST_F(ServerReplay, MovesAlreadySeenAreSkippedButKeepTheChainOfDifferences)
{
    server->addToTimeCredit(512);
    client->addPendingMove(moveOf(10, 1));
    client->addPendingMove(moveOf(10, 1));
    send();
    // The same moves again (the client did not hear the acknowledgement),
    // then one equal to its predecessor.
    ref_ptr<ControlObjectConnection> resend = new(__FILE__, __LINE__) ControlObjectConnection(true);
    // A new client connection numbers its moves from 1 again, so moves 1 and 2 repeat what the
    // server has already seen.
    for(int i = 0; i < 3; i++)
        resend->addPendingMove(moveOf(10, 1));
    client = resend;
    send();
    // Only the third move runs; its right of 1 shows that the two skipped moves were still read,
    // since the third is read against them.
    ASSERT_EQ(object.moves.size(), 3u);
    EXPECT_EQ(float(object.moves[2].right), 1.0f);
    // Index 4 follows the third move, the last one the server has seen.
    EXPECT_EQ(server->getFirstMoveIndex(), 4u);
}

// Ships replicated over the control pair.
class Corrections : public GameFixture
{
protected:
    Corrections()
    {
        // The client game is created before the pair, whose constructor stores it in the game
        // services; the ship starts at (100, 100) in the server's game and in the pair's scope, so
        // it replicates.
        register_orvane_net_classes(db);
        clientGame = new(__FILE__, __LINE__) TestGame();
        pair = new(__FILE__, __LINE__) ControlPair(db, clientGame);
        ship = new(__FILE__, __LINE__) Ship(indexed_string(), 0, 0, vec2(100, 100), 1);
        ship->addToGame(game);
        pair->scope.objects.push_back(ship);
    }
    ~Corrections() override
    {
        // The pair is deleted before the client game it points at, and the services are reset so
        // no later test sees this fixture's games.
        delete pair;
        delete clientGame;
        gameServices() = GameServices();
    }

    // Returns null until the client holds a control object, and also when that object is not a
    // Ship.
    Ship* clientShip() { return dynamic_cast<Ship*>(pair->client->getControlObject()); }

    // One tick of both ends: the client runs and queues a move, the server
    // credits the time and runs its tick; then both send, each maybe lost.
    void tick(const Move& input, bool clientLost = false, bool serverLost = false)
    {
        Move move = input;
        // The raw input is queued for sending before prepare runs on the local copy that the
        // client ship plays.
        pair->client->addPendingMove(move);
        move.prepare();
        if(Ship* const own = clientShip())
        {
            own->setCurrentMove(move);
            own->idle(ClientIdleControlMain);
        }
        pair->server->addToTimeCredit(move.time);
        // The server ship keeps its current move but runs it for the client's time, so both ends
        // advance by the same step.
        Move serverMove = ship->getCurrentMove();
        serverMove.time = move.time;
        ship->setCurrentMove(serverMove);
        ship->idle(ServerIdleMainLoop);
        pair->clientToServer(!clientLost);
        pair->serverToClient(!serverLost);
    }

    type_database db{&engine};
    TestGame* clientGame = nullptr;
    ControlPair* pair = nullptr;
    Ship* ship = nullptr;
};

TEST_F(Corrections, TheServerNamesItsControlObjectOnlyOnceTheClientHasIt)
{
    pair->server->setControlObject(ship);
    EXPECT_EQ(pair->server->getControlCRC(), 0u) << "the peer cannot name the ship yet";
    Written beforeAck = writePacket(*pair->server);
    EXPECT_EQ(beforeAck.bits.substr(0, 2), "00") << "no control object, and the client's checksum 0 agrees";
    pair->server->packet_dropped(beforeAck.record);
    delete beforeAck.record;

    // The first two rounds start replication and carry the ship's creation; the third, after the
    // acknowledgement, names the ship and brings the single correction.
    pair->round();
    pair->round();
    EXPECT_EQ(clientShip(), nullptr) << "replication started; the creation is on its way";
    pair->round();
    ASSERT_NE(clientShip(), nullptr) << "the first packet after the acknowledgement corrects";
    EXPECT_EQ(pair->client->corrections, 1u);
    EXPECT_EQ(clientShip()->getActualPos(), vec2(100, 100));
    for(int i = 0; i < 5; i++)
        pair->round();
    EXPECT_EQ(pair->client->corrections, 1u) << "the checksums agree from then on";
    EXPECT_EQ(pair->client->getControlCRC(), pair->server->getControlCRC());

    // Clearing the server's control object makes the client drop its own within one round.
    pair->server->setControlObject(nullptr);
    pair->round();
    EXPECT_EQ(clientShip(), nullptr) << "no control object on the server: the client drops its own";
}

TEST_F(Corrections, RandomLossStillEndsWithTheSameShipOnBothEnds)
{
    pair->server->setControlObject(ship);
    // Four lossless ticks let the ship reach the client before any loss starts.
    for(int i = 0; i < 4; i++)
        tick(moveOf(20));
    ASSERT_NE(clientShip(), nullptr);
    // A fixed seed makes the inputs and the loss pattern the same on every run.
    std::mt19937 random(19);
    for(float loss : {0.1f, 0.3f})
    {
        std::bernoulli_distribution lost(loss);
        for(int i = 0; i < 300; i++)
        {
            // Inputs draw a time of 10..39 ms, right and down in sixteen steps from 0 to 1, an
            // angle from 0 to 6.27, fire one time in three and module0 one time in five.
            Move input = moveOf(10 + random() % 30);
            input.right = (random() % 16) / 15.0f;
            input.down = (random() % 16) / 15.0f;
            input.angle = float(random() % 628) / 100;
            input.fire = random() % 3 == 0;
            input.module0 = random() % 5 == 0;
            // Each side's packet is lost at the current rate, first 0.1 and then 0.3, over 300
            // ticks per rate.
            tick(input, lost(random), lost(random));
        }
    }
    const uint32_t corrections = pair->client->corrections;
    // A hundred lossless ticks let both ends settle before they are compared.
    for(int i = 0; i < 100; i++)
        tick(moveOf(20));
    EXPECT_EQ(pair->client->getControlCRC(), pair->server->getControlCRC());
    EXPECT_EQ(clientShip()->getActualPos(), ship->getActualPos());
    const uint32_t settled = pair->client->corrections;
    for(int i = 0; i < 20; i++)
        tick(moveOf(20));
    EXPECT_EQ(pair->client->corrections, settled) << "no correction once the checksums agree";
    EXPECT_LT(corrections, 60u) << "moves ride in three packets, so most losses need no correction";
}

TEST_F(Corrections, TheOwnerNeverHearsItsPositionMoveOrModulesAgain)
{
    pair->server->setControlObject(ship);
    for(int i = 0; i < 3; i++)
        pair->round();
    ASSERT_NE(clientShip(), nullptr);
    // With bit 1 (value 2) clear, the controlling connection loses the position, move and
    // module-active bits; with all bits set, the mask passes whole.
    const uint32_t all = 0xFFFFFFFF;
    const uint32_t filtered = (1u << Ship::ShipPositionState) | (1u << Ship::ShipMoveState) |
                              (1u << Ship::ShipModuleActiveState);
    EXPECT_EQ(uint32_t(ship->filter_dirty_mask(pair->server, bit_set(all & ~2u))), all & ~2u & ~filtered);
    EXPECT_EQ(uint32_t(ship->filter_dirty_mask(pair->server, bit_set(all))), all) << "the first update is whole";
    // A connection that does not control the ship gets the mask unchanged.
    ref_ptr<ControlObjectConnection> other = new(__FILE__, __LINE__) ControlObjectConnection(false);
    EXPECT_EQ(uint32_t(ship->filter_dirty_mask(other, bit_set(all & ~2u))), all & ~2u);
}

// A server packet written by hand: control object, differs, index, then
// whatever follows.
void readServerPacket(ControlObjectConnection& client, const std::string& bits)
{
    // The stream's size is set to the exact bit count so reading stops at the string's end and not
    // at the padding of its last byte; the connection is set on the stream only for the read.
    const std::vector<uint8_t> bytes = test_connections::bytes_of(bits);
    packet_stream stream(packet_stream::max_datagram_size);
    stream.set_from_buffer(bytes.data(), uint32_t(bytes.size()));
    stream.set_stream_bit_size(uint32_t(bits.size()));
    stream.set_connection(&client);
    client.read_packet(stream);
    stream.set_connection(nullptr);
}

std::string floatBits(float value)
{
    // Copies the float's raw 32 bits, so NaN and infinity reach the packet exactly as written.
    uint32_t raw;
    memcpy(&raw, &value, sizeof raw);
    return field(raw, 32);
}

TEST_F(Corrections, ACorrectionThatCannotBeReadDropsTheRestOfThePacket)
{
    RepairItem* const item = new(__FILE__, __LINE__) RepairItem(vec2(5, 5));
    item->addToGame(game);
    pair->scope.objects.push_back(item);
    pair->server->setControlObject(ship);
    for(int i = 0; i < 3; i++)
        pair->round();
    ASSERT_NE(clientShip(), nullptr);
    Ship* const own = clientShip();
    const uint32_t shipIndex = pair->client->get_replicant_index(own);
    const uint32_t itemIndex = pair->server->get_replicant_index(item);
    // Position (1, 2), velocity (0, 0), then fields of 17, 1, 12 and 3 bits; this state follows
    // the "11" header and the 10-bit index.
    const std::string state = floatBits(1) + floatBits(2) + floatBits(0) + floatBits(0) + field(500, 17) + "0" +
                              field(0, 12) + field(0, 3);
    // Then an unordered call block with a call (which must not run).
    const std::string trailer = "1";
    // Each case breaks one part: state.substr(32) puts NaN in place of x, and state.substr(96)
    // keeps x and y and puts infinity in the first velocity component.
    struct Case
    {
        const char* why;
        std::string bits;
    } const cases[] = {
        {"an index that names nothing", "11" + field(1000, 10) + state + trailer},
        {"an object that is not a ship", "11" + field(itemIndex, 10) + state + trailer},
        {"a position that is not finite",
         "11" + field(shipIndex, 10) + floatBits(std::nanf("")) + state.substr(32) + trailer},
        {"an infinite velocity",
         "11" + field(shipIndex, 10) + floatBits(1) + floatBits(2) + floatBits(INFINITY) + state.substr(96) + trailer},
    };
    for(const Case& c : cases)
    {
        // After each bad packet, the ship's position, the correction count and the client's
        // control object must all be unchanged.
        const vec2 before = own->getActualPos();
        const uint32_t corrections = pair->client->corrections;
        readServerPacket(*pair->client, c.bits);
        EXPECT_EQ(own->getActualPos(), before) << c.why;
        EXPECT_EQ(pair->client->corrections, corrections) << c.why;
        EXPECT_EQ(clientShip(), own) << c.why;
    }
    // The same correction, now followed by two zero bits instead of the call block, is read and
    // moves the ship to (1, 2).
    readServerPacket(*pair->client, "11" + field(shipIndex, 10) + state + "0" "0");
    EXPECT_EQ(own->getActualPos(), vec2(1, 2)) << "a good correction is taken";
}

} // namespace

// A server with 16 clients, every ship in every client's scope, at the game's
// fixed rate (a packet each 50 ms, 2000 bytes a second each way). Each client
// flies its ship in circles and fires, predicting it as the client does; the
// connections are joined in memory, so only the game's own work is measured.
// One iteration is one 32 ms tick: the clients' packets read by the server,
// the server tick, and the server's packets written. The clients' own work is
// not timed.
//
// Counters: server→client and client→server bytes per second per client,
// and the server's time per client per tick (µs).
#include "bench/bench_support.h"
#include "core/context.h"
#include "core/memory_functions.h"
#include "core/packet_stream.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "game/ship.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace
{
using namespace orvane;

// Sizes Link::queues, so every notify index given to join must stay below it. It is also the
// divisor that turns the byte totals into per-client counters.
constexpr uint32_t client_count = 16;
// One tick is 32 ms. It advances the client game, the server, session.now and each move's time by
// the same amount.
constexpr uint32_t tick_ms = 32;

// The single client-side Game shared by all 16 client connections. Its idle only advances
// mCurrentTime, so client work happens only where clientsTick drives it.
class BenchClientGame : public Game
{
public:
    BenchClientGame() : Game(address(named_address::localhost, 0)) {}
    bool isServer() override { return false; }
    void idle(uint32_t ms) override { mCurrentTime += ms; }
};

class Arena : public GameType
{
public:
    // Makes the Arena the connection's scope object, so perform_scope_query decides what the
    // connection sees. It then gives the client a ship on a 4 x 4 grid spaced 600 apart from the
    // scoreboard's client count n: the column is n % 4 and the row is n / 4. For example, n = 5
    // gives (-300, -300) and n = 15 gives (900, 900).
    void serverAddClient(GameConnection* connection, int32_t) override
    {
        connection->set_scope_object(this);
        const uint32_t n = uint32_t(mGame->getScoreboard().getClientCount());
        const vec2 place(-900 + 600.0f * float(n % 4), -900 + 600.0f * float(n / 4));
        Ship* const ship = new(__FILE__, __LINE__) Ship(connection->getClientName(), 0, 0, place, 1);
        ship->addToGame(mGame);
        // The ship becomes both the connection's control object and its owner's, which is what
        // lets the client predict it.
        connection->setControlObject(ship);
        ship->setOwner(connection);
    }
    // Every replicable object except the Arena itself is put in scope of every connection. So each
    // client is sent all 16 ships and whatever else is in the game's object list.
    void perform_scope_query(replicant_connection* connection) override
    {
        for(GameObject* object : mGame->getGameObjectList())
            if(object != this && object->is_replicable())
                connection->object_in_scope(object);
    }
    // No object may damage another, so the firing in clientsTick never changes the ships through
    // damage.
    bool objectCanDamageObject(GameObject*, GameObject*) override { return false; }
};

// One side's manager: the packets of each connection (by its index) kept
// for the other end.
class Link : public GameNetInterface
{
public:
    explicit Link(Game* game) : GameNetInterface(game) {}
    // Stores the packet for the other end instead of sending it. The size is added to bytesSent
    // for the counters, and sequence numbers run 1, 2, 3 per queue. It always reports success.
    // index is used unchecked, so it must be below client_count.
    bool send_to_connection(uint32_t index, const uint8_t* bytes, uint32_t size, uint32_t* sequence) override
    {
        Queue& queue = queues[index];
        queue.packets.emplace_back(bytes, bytes + size);
        queue.bytesSent += size;
        *sequence = ++queue.count;
        return true;
    }
    // Only marks the connection disconnected; nothing is queued for the other end.
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>&) override
    {
        connection->set_connection_state(connection_disconnected);
    }
    struct Queue
    {
        // Packets wait here until deliver reads and clears them. bytesSent and count are never
        // reset, so the counters use differences.
        std::vector<std::vector<uint8_t>> packets;
        uint64_t bytesSent = 0;
        uint32_t count = 0;
    };
    Queue queues[client_count];

    // Sums bytesSent over all queues; the benchmark subtracts a before-value from an after-value.
    uint64_t totalBytes() const
    {
        uint64_t total = 0;
        for(const Queue& queue : queues)
            total += queue.bytesSent;
        return total;
    }
};

// Both ends of one in-memory connection: host belongs to the server and client to the client game.
// Both carry the same notify index.
struct Player
{
    ref_ptr<GameConnection> host;
    ref_ptr<GameConnection> client;
};

struct Session
{
    // Order matters here. The context is made current first, and the type database and services
    // are set before either game is created. The Arena and a team are added to the server before
    // any client joins. Each Link is built after the game it wraps.
    Session()
    {
        engine.set_current_on_thread();
        register_orvane_net_classes(db);
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 32, "bench");
        gameServices().serverGame = server;
        (new(__FILE__, __LINE__) Arena())->addToGame(server);
        Team team;
        server->getScoreboard().addTeam(team);
        clientGame = new(__FILE__, __LINE__) BenchClientGame();
        gameServices().clientGame = clientGame;
        hostLink = new(__FILE__, __LINE__) Link(server);
        clientLink = new(__FILE__, __LINE__) Link(clientGame);
        for(uint32_t i = 0; i < client_count; i++)
            players.push_back(join(i));
    }
    // Connections are released first, then the links, then both games. The services are reset to
    // defaults so a later run starts empty.
    ~Session()
    {
        players.clear();
        hostLink = nullptr;
        clientLink = nullptr;
        delete clientGame;
        delete server;
        gameServices() = GameServices();
    }

    // Connects without a network. The client's connect request is copied into a read stream up to
    // its next byte position and read by the host. The 511-byte response is discarded. Both ends
    // are then forced to established and notified. n is the index that routes their packets
    // through the Link queues.
    Player join(uint32_t n)
    {
        Player player;
        player.host = new(__FILE__, __LINE__) GameConnection(false);
        player.client = new(__FILE__, __LINE__) GameConnection(true);
        player.host->set_interface(hostLink);
        player.client->set_interface(clientLink);
        player.host->set_notify_connection(n);
        player.client->set_notify_connection(n);
        char name[16];
        snprintf(name, sizeof name, "pilot%u", n);
        player.client->setClientName(name);
        packet_stream request(packet_stream::max_datagram_size);
        player.client->write_connect_request(request);
        packet_stream reading(packet_stream::max_datagram_size);
        reading.set_from_buffer(request.get_buffer(), request.get_next_byte_position());
        packet_stream response(511);
        player.host->read_connect_request(address(), reading, response);
        player.client->set_connection_state(connection_established);
        player.host->set_connection_state(connection_established);
        player.client->on_connection_established();
        player.host->on_connection_established();
        return player;
    }

    // Hands the sender's queued packets to the receiver in order and reports each one to the
    // sender as delivered, so the link never loses a packet. Clearing afterwards keeps a packet
    // from being read twice.
    static void deliver(Link& from, GameConnection& sender, GameConnection& receiver)
    {
        Link::Queue& queue = from.queues[sender.get_notify_connection()];
        for(std::vector<uint8_t>& bytes : queue.packets)
        {
            packet_stream stream(packet_stream::max_datagram_size);
            stream.set_from_buffer(bytes.data(), uint32_t(bytes.size()));
            receiver.on_packet(0, stream);
            sender.on_packet_notify(0, true);
        }
        queue.packets.clear();
    }

    // The clients' side of a tick: each runs its ship with its move and
    // sends when its rate allows.
    void clientsTick()
    {
        clientGame->idle(tick_ms);
        for(uint32_t i = 0; i < players.size(); i++)
        {
            Player& player = players[i];
            // The phase grows 0.002 per ms and is offset by the client's index. For example, at
            // now = 1000 client 3 has phase 5, so the ships circle out of step.
            const float phase = float(now) * 0.002f + float(i);
            Move move = bench::circlingMove(phase);
            move.angle = phase;
            // Fire alternates every 500 ms: now = 1000 to 1499 fires, 1500 to 1999 does not.
            move.fire = (now / 500) % 2 == 0;
            move.time = tick_ms;
            // The move is queued for sending before prepare is called. The prepared copy is the
            // one the client's own ship runs locally, as client prediction.
            player.client->addPendingMove(move);
            move.prepare();
            // getControlObject may be null; then the move is only queued.
            if(GameObject* const own = player.client->getControlObject())
            {
                own->setCurrentMove(move);
                own->idle(ClientIdleControlMain);
            }
            // The connection's fixed rate decides whether this call actually writes a packet.
            player.client->check_packet_send(false, orvane::time(now));
        }
    }

    // The server's side: the clients' packets read, the tick, its packets.
    void serverTick()
    {
        // The clients' packets are read before the server tick so it sees this tick's moves. The
        // dirty list is collapsed after the tick and before any host connection writes.
        for(Player& player : players)
            deliver(*clientLink, *player.client, *player.host);
        server->idle(tick_ms);
        hostLink->collapse_dirty_list();
        for(Player& player : players)
            player.host->check_packet_send(false, orvane::time(now));
    }

    void clientsRead()
    {
        for(Player& player : players)
            deliver(*hostLink, *player.host, *player.client);
    }

    context engine;
    type_database db{&engine};
    random_generator random;
    ServerGame* server = nullptr;
    Game* clientGame = nullptr;
    ref_ptr<Link> hostLink;
    ref_ptr<Link> clientLink;
    std::vector<Player> players;
    // The game clock in ms, starting at 1000 and advanced by tick_ms per tick. It drives the moves
    // and the send checks.
    int64_t now = 1000;
};

void BM_ServerTickWith16Clients(benchmark::State& state)
{
    Session session;
    // 200 untimed warm-up ticks (6.4 s of game time). Byte totals are taken only afterwards, so
    // warm-up traffic is excluded.
    for(int i = 0; i < 200; i++)
    {
        session.clientsTick();
        session.serverTick();
        session.clientsRead();
        session.now += tick_ms;
    }
    const uint64_t down = session.hostLink->totalBytes();
    const uint64_t up = session.clientLink->totalBytes();
    const int64_t start = session.now;
    for(auto _ : state)
    {
        // Only serverTick is inside the timing; the clients' work and reads are paused out.
        state.PauseTiming();
        session.clientsTick();
        state.ResumeTiming();
        session.serverTick();
        state.PauseTiming();
        session.clientsRead();
        session.now += tick_ms;
        state.ResumeTiming();
    }
    const uint64_t downAfter = session.hostLink->totalBytes();
    const uint64_t upAfter = session.clientLink->totalBytes();
    // Seconds come from the game clock, not wall time. For example, 1000 iterations give 32000 ms,
    // which is 32 s.
    const double seconds = double(session.now - start) / 1000.0;
    state.counters["down_B_per_s_per_client"] = double(downAfter - down) / seconds / client_count;
    state.counters["up_B_per_s_per_client"] = double(upAfter - up) / seconds / client_count;
    state.counters["objects"] = double(session.server->getGameObjectList().size());
    // An invariant rate multiplies 16 by the iterations and divides by the time; inverting it
    // gives time per iteration / 16, the server's time per client per tick.
    state.counters["server_s_per_client_tick"] = benchmark::Counter(
        double(client_count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ServerTickWith16Clients)->Unit(benchmark::kMicrosecond);

} // namespace

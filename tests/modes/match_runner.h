#pragma once
// An in-process match runner: a server game on 127.0.0.1 with the modes' and
// the bots' classes registered, levels written into a temporary directory,
// clients joined through socketless connections that keep every call the
// server sends them, the real bot system (switched on by useBots, which notes
// what the game asks of it), a scripted random generator on a fixed seed and
// fixed 10 ms ticks: a whole match plays in milliseconds, the same on every
// run.
//
// A test writes its levels, hosts them, joins clients and ticks:
//
//   writeLevel("duel.txt", "GameType 0.05\nTeam Blue 0 0 1\nSpawn 0 0 0\n");
//   host("duel.txt");
//   MatchClient* ace = join("Ace");
//   runFor(200);                       // the first ship comes after 100 ms
//   kill(ace, nullptr);
//   EXPECT_EQ(ace->received("rpc_s2cSetGameOver"), ...);
//
// Bots join as on a real server, through the server's balancing: useBots(n)
// before hosting gives every team n bots (more to match the largest human
// team); bot(team) finds them.
//
// What a client was sent reads back as text, one call per line with its
// arguments ("rpc_s2cSetTeamScore(0, 3)"), or as the messages its screen
// would show. Replication stays off until a test asks for it
// (startReplication), so scope tests can drive it step by step.

#include "ai/ai_classes.h"
#include "ai/ai_connection.h"
#include "ai/ai_nav_graph.h"
#include "ai/ai_profile.h"
#include "ai/ai_services.h"
#include "ai/ai_ship.h"
#include "ai/ai_system.h"
#include "ai/ai_task_manager.h"
#include "core/base_type_io.h"
#include "core/net_type_io.h"
#include "core/random_generator.h"
#include "core/type_database.h"
#include "game/client_ref.h"
#include "game/client_screens.h"
#include "game/game_connection.h"
#include "game/game_net_interface.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/net_class_registry.h"
#include "game/server_game.h"
#include "game/ship.h"
#include "modes/mode_classes.h"
#include "replicator/replicant_info.h"
#include "tests/game/game_test_support.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace match_test
{

using namespace orvane;
using game_test::GameLog;

// ---- Calls as text ------------------------------------------------------------------

inline std::string describe(bool value) { return value ? "true" : "false"; }
inline std::string describe(unsigned int value) { return std::to_string(value); }
inline std::string describe(int value) { return std::to_string(value); }
inline std::string describe(float value)
{
    char text[32];
    snprintf(text, sizeof text, "%g", double(value));
    return text;
}
template <int low, int high> std::string describe(const int_ranged<low, high>& value)
{
    return std::to_string(int(value));
}
inline std::string describe(const indexed_string& value) { return "\"" + std::string(value.c_str()) + "\""; }
inline std::string describe(const string& value) { return "\"" + std::string(value.c_str()) + "\""; }
inline std::string describe(const ref_ptr<byte_buffer>& value)
{
    return std::to_string(value.is_valid() ? value->get_buffer_size() : 0) + " bytes";
}
template <class T, class P> std::string describe(const array<T, P>& values)
{
    std::string text = "[";
    for(uint32_t i = 0; i < values.size(); i++)
        text += (i ? ", " : "") + describe(values[i]);
    return text + "]";
}

// The arguments of a call to method, read back through their codecs.
template <class C, class... A> std::string describeArguments(void (C::*)(A...), functor& call)
{
    static uint8_t bytes[65536];
    bit_stream written(bytes, sizeof bytes);
    call._write(written);
    bit_stream reading(bytes, sizeof bytes);
    std::tuple<std::remove_cvref_t<A>...> values;
    std::string text;
    std::apply(
        [&](auto&... value) {
            ((read(reading, value), text += (text.empty() ? "" : ", ") + describe(value)), ...);
        },
        values);
    return text;
}

struct CallDescription
{
    const char* name;
    uint32_t hash;
    std::function<std::string(functor&)> arguments;
};

template <class M> CallDescription describedCall(const char* name, M method)
{
    return {name, hash_method(method), [method](functor& call) { return describeArguments(method, call); }};
}

#define MATCH_CALL(cls, name) describedCall(#name, &cls::name)

// Every call a server sends a client.
inline const std::vector<CallDescription>& serverCalls()
{
    static const std::vector<CallDescription> calls = {
        MATCH_CALL(replicant_connection, rpc_start_replicating),
        MATCH_CALL(replicant_connection, rpc_end_replicating),
        MATCH_CALL(GameConnection, rpc_s2cSetIsAdmin),
        MATCH_CALL(GameConnection, rpc_s2cDisplayMessageESI),
        MATCH_CALL(GameConnection, rpc_s2cDisplayMessageE),
        MATCH_CALL(GameConnection, rpc_s2cDisplayMessage),
        MATCH_CALL(GameConnection, rpc_s2cAddLevel),
        MATCH_CALL(GameConnection, rpc_s2cEnterLoadoutMenu),
        MATCH_CALL(GameConnection, rpc_s2cCancelLoadoutMenu),
        MATCH_CALL(GameConnection, rpc_s2cAddVOStaticWaypoint),
        MATCH_CALL(GameConnection, rpc_s2cAddWaypoint),
        MATCH_CALL(GameConnection, rpc_s2cVoiceChat),
        MATCH_CALL(GameConnection, rpc_s2cResetScoreboard),
        MATCH_CALL(GameConnection, rpc_s2cAddBarriers),
        MATCH_CALL(GameConnection, rpc_s2cAddVoid),
        MATCH_CALL(GameConnection, rpc_s2cAddTeam),
        MATCH_CALL(GameConnection, rpc_s2cAddClient),
        MATCH_CALL(GameConnection, rpc_s2cClientJoinedTeam),
        MATCH_CALL(GameConnection, rpc_s2cSyncMessagesComplete),
        MATCH_CALL(GameConnection, rpc_s2cSetGameOver),
        MATCH_CALL(GameConnection, rpc_s2cSetTimeRemaining),
        MATCH_CALL(GameConnection, rpc_s2cRemoveClient),
        MATCH_CALL(GameConnection, rpc_s2cSetTeamScore),
        MATCH_CALL(GameConnection, rpc_s2cScoreboardUpdate),
        MATCH_CALL(GameConnection, rpc_s2cDisplayChatMessage),
        MATCH_CALL(GameConnection, rpc_s2cDisplayChatMessageSTE),
        MATCH_CALL(GameConnection, rpc_s2cKillMessage),
        MATCH_CALL(GameConnection, rpc_s2cPlaceUpdate),
    };
    return calls;
}

#undef MATCH_CALL

// "name(arguments)" of one kept call.
inline std::string describeCall(functor& call)
{
    for(const CallDescription& known : serverCalls())
        if(known.hash == call._functor_hash)
            return std::string(known.name) + "(" + known.arguments(call) + ")";
    return "unknown call";
}

// ---- What a client is shown -----------------------------------------------------------

// Keeps the texts the client's screen would show.
class MessageScreens : public ClientScreens
{
public:
    void displayMessage(uint32_t color, uint32_t soundRow, const char* text) override { texts.push_back(text); }
    void displayColoredMessage(const Color&, const char* text) override { texts.push_back(text); }
    const char* getServerPassword(const address&) override { return ""; }
    const char* getPlayerName() override { return ""; }
    void showGameScreen() override {}
    void showMainMenu(const char*) override {}
    void showPasswordEntry(const address&) override {}
    void receivedControlUpdate(bool) override {}
    void enterLoadout(bool) override {}
    void cancelLoadout() override {}
    std::vector<std::string> texts;
};

// ---- The clients ------------------------------------------------------------------------

// A client of the match: the server's end of its connection, without a
// socket. Every call the server posts to it is kept, in order.
class MatchClient : public GameConnection
{
public:
    MatchClient() : GameConnection(false) {}

    void _call(ref_ptr<functor>& call) override { calls.push_back(call); }

    ClientRef* record() const { return getClientRef(); }
    Ship* ship() const { return dynamic_cast<Ship*>(getControlObject()); }

    // Every kept call as "name(arguments)".
    std::vector<std::string> received() const
    {
        std::vector<std::string> lines;
        for(const ref_ptr<functor>& call : calls)
            lines.push_back(describeCall(*call));
        return lines;
    }
    // Only the calls whose name is name.
    std::vector<std::string> received(const std::string& name) const
    {
        std::vector<std::string> lines;
        for(const std::string& line : received())
            if(line.compare(0, name.size() + 1, name + "(") == 0)
                lines.push_back(line);
        return lines;
    }
    // The texts the client's screen would show: messages, kills, joins.
    std::vector<std::string> messages() const
    {
        MessageScreens screens;
        ClientScreens* const previous = gameServices().screens;
        gameServices().screens = &screens;
        ref_ptr<GameConnection> viewer = new(__FILE__, __LINE__) GameConnection(true);
        for(const ref_ptr<functor>& call : calls)
        {
            const std::string line = describeCall(*call);
            if(line.rfind("rpc_s2cDisplayMessage", 0) == 0 || line.rfind("rpc_s2cKillMessage", 0) == 0)
                call->dispatch(static_cast<GameConnection*>(viewer));
        }
        gameServices().screens = previous;
        return screens.texts;
    }
    void forget() { calls.clear(); }

    std::vector<ref_ptr<functor>> calls;
};

// The real bot system, keeping what the game asks of it as text
// ("ship [BOT]x", "team 1 CTFFlag of team 0", "took Ace team 0") before it
// does it.
class RecordingBots : public AISystem
{
public:
    void quickChatKilledSomeone(GameConnection* bot) override
    {
        note("taunt kill", bot);
        AISystem::quickChatKilledSomeone(bot);
    }
    void quickChatDied(GameConnection* bot) override
    {
        note("taunt death", bot);
        AISystem::quickChatDied(bot);
    }
    Ship* makeBotShip(GameConnection* bot, int32_t team, const vec2& position) override
    {
        note("ship", bot);
        return AISystem::makeBotShip(bot, team, position);
    }
    void addBaseTasks(Ship* ship) override
    {
        asked.push_back(std::string("tasks ") + ship->getPlayerName().c_str());
        AISystem::addBaseTasks(ship);
    }
    bool sendEscort(Ship* ship) override
    {
        asked.push_back(std::string("escort ") + ship->getPlayerName().c_str());
        return AISystem::sendEscort(ship);
    }
    bool sendRepairer(Ship* ship) override
    {
        asked.push_back(std::string("repairer ") + ship->getPlayerName().c_str());
        return AISystem::sendRepairer(ship);
    }
    AITaskManager* makeTaskManager(int32_t team) override
    {
        asked.push_back("task manager " + std::to_string(team));
        return AISystem::makeTaskManager(team);
    }
    void updateRepairableTasks(AITaskManager* manager) override
    {
        asked.push_back("repairables " + std::to_string(manager ? manager->getTeam() : -1));
        AISystem::updateRepairableTasks(manager);
    }
    void addTeamTask(AITaskManager* manager, AITeamTask task, GameObject* target) override
    {
        static const char* const names[] = {"CTFFlag",     "CTFFlagReturn", "RetrieveFlag", "BustInFlag",
                                            "ZoneFlag",    "DestroyTurret", "RepairTurret", "RepairForceField"};
        asked.push_back("team " + std::to_string(manager->getTeam()) + " " + names[uint32_t(task)] + " of team " +
                        std::to_string(target->getTeam()));
        AISystem::addTeamTask(manager, task, target);
    }
    void addShipTask(Ship* ship, AIShipTask task) override
    {
        static const char* const names[] = {"EscortShip", "RepairShip", "GatherHunterFlags", "OffensiveGamePoint"};
        asked.push_back(std::string(names[uint32_t(task)]) + " " + ship->getPlayerName().c_str());
        AISystem::addShipTask(ship, task);
    }
    void shipTookFlag(AITaskManager* manager, Ship* ship) override
    {
        event("took", manager, ship);
        AISystem::shipTookFlag(manager, ship);
    }
    void shipReturnedFlag(AITaskManager* manager, Ship* ship) override
    {
        event("returned", manager, ship);
        AISystem::shipReturnedFlag(manager, ship);
    }
    void shipCapturedFlag(AITaskManager* manager, Ship* ship) override
    {
        event("captured", manager, ship);
        AISystem::shipCapturedFlag(manager, ship);
    }
    void onClientKilled(AITaskManager* manager, Ship* ship) override
    {
        event("killed", manager, ship);
        AISystem::onClientKilled(manager, ship);
    }

    std::vector<std::string> asked;

private:
    void note(const char* what, GameConnection* bot) { asked.push_back(std::string(what) + " " + bot->getClientName().c_str()); }
    void event(const char* what, AITaskManager* manager, Ship* ship)
    {
        asked.push_back(std::string(what) + " " + ship->getPlayerName().c_str() + " team " +
                        std::to_string(manager->getTeam()));
    }
};

// Random bytes a test scripts, then the real generator's.
class ScriptedRandom : public random_generator
{
public:
    void random_buffer(uint8_t* out, uint32_t size) override
    {
        for(uint32_t i = 0; i < size; i++)
        {
            if(bytes.empty())
            {
                random_generator::random_buffer(out + i, size - i);
                return;
            }
            out[i] = bytes.front();
            bytes.pop_front();
        }
    }
    // The next random_integer() calls return these, in order.
    void scriptIntegers(std::initializer_list<uint32_t> values)
    {
        for(uint32_t value : values)
            for(int shift = 24; shift >= 0; shift -= 8)
                bytes.push_back(uint8_t(value >> shift));
    }
    std::deque<uint8_t> bytes;
};

// The seed of the runner's generator: its entropy source hands out bytes
// made from it instead of the operating system's, so that every draw past a
// test's scripted bytes is the same on every run.
inline uint32_t& runnerSeed()
{
    static uint32_t seed = 0;
    return seed;
}
// ORVANE_MATCH_SEED, when set, is the seed of every match, a test's own
// choice included: a sweep over seeds needs no change to the tests. Unset,
// each match keeps the seed it was given.
inline uint32_t matchSeed(uint32_t given)
{
    const char* const text = std::getenv("ORVANE_MATCH_SEED");
    if(!text || !*text)
        return given;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if(*end != 0 || value > UINT32_MAX)
    {
        ADD_FAILURE() << "ORVANE_MATCH_SEED is no seed (a number up to " << UINT32_MAX << "): " << text;
        return given;
    }
    return uint32_t(value);
}
inline bool runnerEntropy(uint8_t* out, uint32_t size)
{
    for(uint32_t i = 0; i < size; i++)
        out[i] = uint8_t((runnerSeed() >> (8 * (i % 4))) + i);
    return true;
}

// Stands in for the server's connection manager for every runner client:
// the game is the server game; packets sent and connections ended are kept.
class RunnerInterface : public GameNetInterface
{
public:
    explicit RunnerInterface(Game* game) : GameNetInterface(game) {}
    bool send_to_connection(uint32_t, const uint8_t*, uint32_t, uint32_t* sequence) override
    {
        *sequence = ++packets;
        return true;
    }
    void disconnect(net_connection* connection, ref_ptr<byte_buffer>&) override
    {
        connection->set_connection_state(connection_disconnected);
    }
    uint32_t packets = 0;
};

// ---- The runner -----------------------------------------------------------------------------

// Members are public so that the cases of a test's table (lambdas) reach
// them too.
class MatchRunner : public testing::Test
{
public:
    static constexpr uint32_t tick_ms = 10;

    MatchRunner()
    {
        previousEntropy = random_generator::set_entropy_source(runnerEntropy);
        seedRandom(1);
        engine.set_current_on_thread();
        registerGameModeClasses();
        registerAIClasses();
        register_orvane_net_classes(db);
        gameServices() = GameServices();
        gameServices().typeDatabase = &db;
        gameServices().random = &random;
        installGameModeServices(gameServices());
        aiServices() = AIServices();
        aiServices().navGraph = &graph;
        aiServices().profiles = &profiles;
        enterLevelDirectory();
    }

    ~MatchRunner() override
    {
        clients.clear();
        delete server;
        interface = nullptr;
        graph.destroy();
        graph.getHintPaths().clear();
        aiServices() = AIServices();
        gameServices() = GameServices();
        leaveLevelDirectory();
        random_generator::set_entropy_source(previousEntropy);
    }

    // The generator starts afresh from seed (or ORVANE_MATCH_SEED). Every
    // runner starts from one fixed seed, so a match plays the same on every
    // run.
    void seedRandom(uint32_t seed)
    {
        runnerSeed() = matchSeed(seed);
        random.reseed();
    }

    // A failed match says which seed it played, and how to play it again.
    void TearDown() override
    {
        if(HasFailure())
            std::printf("The match ran on seed %u; ORVANE_MATCH_SEED=%u plays it again.\n", runnerSeed(),
                        runnerSeed());
    }

    // ---- Levels and hosting ----------------------------------------------------------------
    void writeLevel(const std::string& name, const std::string& text)
    {
        FILE* const file = fopen(("levels/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(text.data(), 1, text.size(), file);
        fclose(file);
    }

    // A server game on 127.0.0.1 that rotates through the blank-separated
    // level files, on the first of them.
    ServerGame* host(const char* levels)
    {
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "runner");
        gameServices().serverGame = server;
        interface = new(__FILE__, __LINE__) RunnerInterface(server);
        server->setLevelList(levels);
        return server;
    }

    // The bot system, switched on: before hosting, so that the level's
    // teams get their task managers and its bots. Every team gets
    // botsPerTeam bots, or as many as the largest human team has players.
    void useBots(uint32_t botsPerTeam = 0)
    {
        gameServices().bots = &bots;
        gameServices().settings.botsEnabled = true;
        gameServices().settings.defaultBotsPerTeam = botsPerTeam;
    }

    // ---- Clients -----------------------------------------------------------------------------
    // A client joins as an established connection does: its record is made
    // and the game type places it (team -1: the game type's choice).
    MatchClient* join(const char* name, int32_t team = -1)
    {
        ref_ptr<MatchClient> client = new(__FILE__, __LINE__) MatchClient();
        client->set_interface(interface);
        client->setClientName(name);
        client->setTeamAffinity(team);
        client->set_connection_state(connection_established);
        client->on_connection_established();
        clients.push_back(client);
        return client;
    }

    // The bots in the scoreboard's order, of one team or (-1) of all.
    std::vector<AIConnection*> botsOf(int32_t team = -1) const
    {
        std::vector<AIConnection*> found;
        for(uint32_t i = 0; i < scoreboard().getClientCount(); i++)
        {
            ClientRef* const record = scoreboard().getClient(i);
            AIConnection* const bot = dynamic_cast<AIConnection*>(record->clientConnection.get_pointer());
            if(bot && (team == -1 || record->team == team))
                found.push_back(bot);
        }
        return found;
    }
    // The index-th bot of the team; null when there is none.
    AIConnection* bot(int32_t team, uint32_t index = 0) const
    {
        const std::vector<AIConnection*> found = botsOf(team);
        return index < found.size() ? found[index] : nullptr;
    }
    static std::string nameOf(GameConnection* client) { return client->getClientName().c_str(); }
    // The client's or bot's ship, null when it has none.
    static Ship* shipOf(GameConnection* client) { return dynamic_cast<Ship*>(client->getControlObject()); }

    // The client's connection ends.
    void leave(MatchClient* client) { client->disconnectFromServer("bye"); }

    // ---- Time --------------------------------------------------------------------------------
    void tick(uint32_t count = 1)
    {
        for(uint32_t i = 0; i < count; i++)
            server->idle(tick_ms);
    }
    // Ticks for ms (a multiple of tick_ms).
    void runFor(uint32_t ms) { tick(ms / tick_ms); }
    // Ticks until done() or limitMs of game time; true when done.
    bool runUntil(const std::function<bool()>& done, uint32_t limitMs)
    {
        for(uint32_t elapsed = 0; elapsed < limitMs; elapsed += tick_ms)
        {
            if(done())
                return true;
            tick();
        }
        return done();
    }
    uint32_t now() const { return server->getCurrentTime(); }

    // ---- Events --------------------------------------------------------------------------------
    // The victim's ship is destroyed by damage from killer's ship (no killer:
    // by nothing), as a lethal hit reports it; nothing when it has no ship.
    void kill(GameConnection* victim, GameConnection* killer)
    {
        killBy(victim, killer ? static_cast<GameObject*>(shipOf(killer)) : nullptr);
    }
    // The same, by any object (its owner is the killer).
    void killBy(GameConnection* victim, GameObject* killerObject)
    {
        Ship* const ship = shipOf(victim);
        if(!ship || ship->isDestroyed())
            return;
        DamageInfo damage{};
        damage.damageAmount = 1;
        damage.damagingObject = killerObject;
        ship->kill(&damage);
    }

    // The client's ship runs ms of moves (10 ms each) as the server replays
    // a client's moves: a controlled ship advances only so, and its spawn
    // protection runs out only so.
    void fly(MatchClient* client, uint32_t ms, Move move = Move())
    {
        move.time = tick_ms;
        for(uint32_t elapsed = 0; elapsed < ms && client->ship(); elapsed += tick_ms)
        {
            client->ship()->setCurrentMove(move);
            client->ship()->idle(ServerIdleControlFromClient);
        }
    }

    // ---- Replication ---------------------------------------------------------------------------
    // The client's end confirms replication and acknowledges what the server
    // wrote so far: the game type reaches it (on_replicant_available runs)
    // and, when ready, it reports the level's first messages complete.
    void startReplication(MatchClient* client, bool ready = true)
    {
        client->rpc_ready_for_normal_replicants(client->get_replicating_sequence());
        deliverPacket(client);
        if(ready)
            client->rpc_c2sSyncMessagesComplete(client->get_replicating_sequence());
    }
    // One packet from the server to the client, written and acknowledged.
    void deliverPacket(MatchClient* client)
    {
        client->check_packet_send(true, orvane::time(1000 + packetTime++));
        client->on_packet_notify(interface->packets, true);
    }
    // Runs the client's scope query as a packet would.
    void scope(MatchClient* client) { client->prepare_write_packet(); }
    static bool inScope(MatchClient* client, net_object* object)
    {
        const replicant_info* const info = client->find_replicant_info(object);
        return info && (info->flags & replicant_info::in_scope);
    }

    GameType* gameType() const { return server->getGameType(); }
    Scoreboard& scoreboard() const { return server->getScoreboard(); }

    context engine;
    type_database db{&engine};
    ScriptedRandom random;
    RecordingBots bots;
    AIProfileManager profiles;
    AINavGraph graph;
    GameLog log;
    ServerGame* server = nullptr;
    ref_ptr<RunnerInterface> interface;
    std::vector<ref_ptr<MatchClient>> clients;

private:
    random_generator::entropy_source previousEntropy = nullptr;

    void enterLevelDirectory()
    {
        char cwd[4096];
        previousDirectory = getcwd(cwd, sizeof cwd) ? cwd : "/";
        char pattern[] = "/tmp/orvane_match_XXXXXX";
        directory = mkdtemp(pattern);
        mkdir((directory + "/levels").c_str(), 0700);
        if(chdir(directory.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << directory;
    }
    void leaveLevelDirectory()
    {
        if(chdir(previousDirectory.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << previousDirectory;
        system(("rm -rf " + directory).c_str());
    }

    std::string previousDirectory;
    std::string directory;
    uint32_t packetTime = 0;
};

} // namespace match_test

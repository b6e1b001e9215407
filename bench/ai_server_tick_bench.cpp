// What bots cost the server: whole server ticks with real bots balanced in
// on shipped levels, as a dedicated server hosts them.
//
// BM_ServerTick/<bots a team>/<shots>: the tick of a capture-the-flag level
// of 24 x 24 cells (ctf3) with the bots and as many live projectiles, topped
// up before every tick; counters are per tick (mean, p99), the bots' share
// (the time of their thinks in the tick) and user-space instructions (from
// the processor's counter; 0 where the kernel refuses it).
// BM_Replans/<game type>: route searches per bot per second of game time in
// a match of three bots a team on the game type's shipped level.
// BM_WallHeavyBots: two bots on the wall-heavy level; core_share is the time
// of the server's ticks over the game time they cover (1.0: a whole core).
#include "ai/ai_connection.h"
#include "ai/ai_profile.h"
#include "ai/ai_ship.h"
#include "ai/ai_system.h"
#include "bench/ai_bench_world.h"
#include "game/projectile.h"
#include "tests/ai/wall_heavy_level.h"
#include "tests/support/shipped_levels.h"

#include <benchmark/benchmark.h>
#include <linux/perf_event.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr uint32_t tick_ms = 10;

// User-space instructions of this thread, from the processor's counter.
class InstructionCounter
{
public:
    InstructionCounter()
    {
        perf_event_attr attr{};
        attr.type = PERF_TYPE_HARDWARE;
        attr.size = sizeof attr;
        attr.config = PERF_COUNT_HW_INSTRUCTIONS;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        mFd = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
        if(mFd >= 0)
            ioctl(mFd, PERF_EVENT_IOC_ENABLE, 0);
    }
    ~InstructionCounter()
    {
        if(mFd >= 0)
            close(mFd);
    }
    // The count so far; 0 without a counter.
    uint64_t read() const
    {
        uint64_t count = 0;
        if(mFd < 0 || ::read(mFd, &count, sizeof count) != sizeof count)
            return 0;
        return count;
    }

private:
    int mFd = -1;
};

// The time bot ships spend thinking, summed over all of them.
double gThinkMicroseconds = 0;

// A bot ship whose thinks are timed; otherwise the bot system's own.
class TimedBotShip : public AIShip
{
public:
    using AIShip::AIShip;
    void idle(IdleCallPath path) override
    {
        if(!gameServices().serverGame || path != ServerIdleMainLoop)
            return AIShip::idle(path);
        if(!isDestroyed() && getProfile())
        {
            const Clock::time_point start = Clock::now();
            aiThink();
            gThinkMicroseconds += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        }
        Ship::idle(ServerIdleControlFromClient);
    }
};

class TimedBots : public AISystem
{
public:
    Ship* makeBotShip(GameConnection* bot, int32_t team, const vec2& position) override
    {
        AIConnection* const connection = dynamic_cast<AIConnection*>(bot);
        if(!connection)
            return nullptr;
        AIShip* const ship = new(__FILE__, __LINE__)
            TimedBotShip(connection->getProfile(), team, connection->getClientShipColor(), position);
        ship->setIsAIShip();
        addShip(ship);
        return ship;
    }
};

// A server hosting one level file, written into a folder of its own, with
// the bot system on and the level's bots balanced in.
struct BotMatch : bench::BenchServices
{
    explicit BotMatch(const std::string& levelText)
    {
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : "/";
        char pattern[] = "/tmp/orvane_bench_XXXXXX";
        folder = mkdtemp(pattern);
        mkdir((folder + "/levels").c_str(), 0700);
        FILE* const file = fopen((folder + "/levels/bench.txt").c_str(), "wb");
        if(!file || chdir(folder.c_str()) != 0)
            abort();
        fwrite(levelText.data(), 1, levelText.size(), file);
        fclose(file);

        gameServices().bots = &bots;
        gameServices().settings.botsEnabled = true;
        aiServices().navGraph = &graph;
        aiServices().profiles = &profiles;
        server = new(__FILE__, __LINE__) ServerGame(address(named_address::localhost, 0), 128, "bench");
        gameServices().serverGame = server;
        server->setLevelList("bench.txt");
    }
    ~BotMatch()
    {
        delete server;
        graph.destroy();
        graph.getHintPaths().clear();
        (void)chdir(previous.c_str());
        (void)system(("rm -rf " + folder).c_str());
    }

    std::string previous;
    std::string folder;
    TimedBots bots;
    AIProfileManager profiles;
    AINavGraph graph;
    ServerGame* server = nullptr;
};

double percentile(std::vector<double> values, double p)
{
    if(values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

// Fills the game up to count live shots, each at a random open place of the
// graph, flying a random way.
void topUpShots(BotMatch& match, std::vector<safe_ptr<Projectile>>& shots, uint32_t count)
{
    shots.erase(std::remove_if(shots.begin(), shots.end(),
                               [](const safe_ptr<Projectile>& shot) { return !shot || shot->isDeleted(); }),
                shots.end());
    random_generator& random = match.random;
    while(shots.size() < count)
    {
        AIPathNode* const node = match.graph.getRandomNode();
        if(!node)
            return;
        const float angle = random.random_unit_float() * 6.2831853f;
        const vec2 velocity(std::cos(angle) * 500, std::sin(angle) * 500);
        Projectile* const shot = new(__FILE__, __LINE__) Projectile(ProjectilePhaser, node->mPos, velocity, 5000, nullptr);
        shot->addToGame(match.server);
        shots.emplace_back(shot);
    }
}

// The bot count and the ticks' mean and 99th percentile as counters; the
// ticks' total time in microseconds.
double reportTicks(benchmark::State& state, BotMatch& match, const std::vector<double>& ticks)
{
    double total = 0;
    for(double t : ticks)
        total += t;
    state.counters["bots"] = double(match.server->getBotCount());
    state.counters["tick_mean_us"] = total / double(std::max<size_t>(1, ticks.size()));
    state.counters["tick_p99_us"] = percentile(ticks, 0.99);
    return total;
}

void BM_ServerTick(benchmark::State& state)
{
    const int botsPerTeam = int(state.range(0));
    const uint32_t shotCount = uint32_t(state.range(1));
    BotMatch match(test::shipped_level_copy("ctf3.txt", "100", botsPerTeam));
    // Past the spawn pauses, into the fight.
    for(uint32_t i = 0; i < 300; i++)
        match.server->idle(tick_ms);
    std::vector<safe_ptr<Projectile>> shots;
    InstructionCounter instructions;
    std::vector<double> ticks;
    double thinks = 0;
    uint64_t instructionTotal = 0;
    for(auto _ : state)
    {
        state.PauseTiming();
        topUpShots(match, shots, shotCount);
        gThinkMicroseconds = 0;
        state.ResumeTiming();
        const uint64_t before = instructions.read();
        const Clock::time_point start = Clock::now();
        match.server->idle(tick_ms);
        ticks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        instructionTotal += instructions.read() - before;
        thinks += gThinkMicroseconds;
    }
    const double total = reportTicks(state, match, ticks);
    const double count = double(std::max<size_t>(1, ticks.size()));
    state.counters["bots_share"] = total > 0 ? thinks / total : 0;
    state.counters["instructions_per_tick"] = double(instructionTotal) / count;
}
BENCHMARK(BM_ServerTick)->Args({16, 500})->Args({6, 0})->Iterations(1000)->Unit(benchmark::kMicrosecond);

void BM_Replans(benchmark::State& state)
{
    const test::game_type_level& level = test::game_type_levels()[size_t(state.range(0))];
    state.SetLabel(level.name);
    constexpr uint32_t seconds = 60;
    for(auto _ : state)
    {
        BotMatch match(test::shipped_level_copy(level.file, "100", 3));
        const uint64_t before = match.graph.getSearchCount();
        for(uint32_t i = 0; i < seconds * 1000 / tick_ms; i++)
            match.server->idle(tick_ms);
        const double bots = double(std::max(1, int(match.server->getBotCount())));
        state.counters["replans_per_bot_second"] = double(match.graph.getSearchCount() - before) / bots / seconds;
    }
}
BENCHMARK(BM_Replans)->DenseRange(0, 7)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_WallHeavyBots(benchmark::State& state)
{
    BotMatch match(nav_test::wallHeavyLevel() + "BotsPerTeam 2\n");
    // The level start (and its graph) and the bots' spawn pauses first.
    for(uint32_t i = 0; i < 300; i++)
        match.server->idle(tick_ms);
    std::vector<double> ticks;
    double thinks = 0;
    for(auto _ : state)
    {
        gThinkMicroseconds = 0;
        const Clock::time_point start = Clock::now();
        match.server->idle(tick_ms);
        ticks.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        thinks += gThinkMicroseconds;
    }
    const double total = reportTicks(state, match, ticks);
    const double count = double(std::max<size_t>(1, ticks.size()));
    state.counters["core_share"] = total / (count * tick_ms * 1000.0);
    state.counters["bots_core_share"] = thinks / (count * tick_ms * 1000.0);
}
BENCHMARK(BM_WallHeavyBots)->Iterations(3000)->Unit(benchmark::kMicrosecond);

} // namespace

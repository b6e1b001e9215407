// Whole matches of bots on the shipped levels, one per game type: each
// level is copied with a three-minute match and three bots a team, and
// played from its start through game over to the next level. Every bot keeps
// flying (1000 units a minute, never parked for 10 s outside a pause unless
// it carries a flag its team has nowhere to put), the guarded heap stays
// whole, the plain match has kills, the flag modes without handed-out flag
// tasks show no flag play of the bots' own choosing, and the next level
// comes 5 s after game over. Pickups, captures and scores are reported as
// figures (RecordProperty), not asserted.
#include "core/memory_functions.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/retrieve_game_type.h"
#include "modes/zone_control_game_type.h"
#include "tests/modes/match_runner.h"
#include "tests/support/shipped_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace
{

using namespace match_test;

constexpr uint32_t match_minutes = 3;
constexpr uint32_t bots_per_team = 3;
// A ship that moves less than this from where it was...
constexpr float parked_radius = 2;
// ...for longer than this is parked.
constexpr uint32_t parked_limit_ms = 10000;
constexpr uint32_t heap_check_period_ms = 10000;

// A fixed seed for the runner's generator: the entropy source hands out the
// case's bytes.
uint32_t entropySeed = 0;
bool seededEntropy(uint8_t* out, uint32_t size)
{
    for(uint32_t i = 0; i < size; i++)
        out[i] = uint8_t((entropySeed >> (8 * (i % 4))) + i);
    return true;
}

struct Case
{
    const char* name;
    const char* level;
    uint32_t seed;
};

// The flag the ship carries, or null.
FlagItem* carriedFlag(Ship* ship)
{
    for(const safe_ptr<Item>& item : ship->getMountedItems())
        if(FlagItem* const flag = dynamic_cast<FlagItem*>(item.get_pointer()))
            return flag;
    return nullptr;
}

// A carrier whose team has no zone to put its flag in holds still on
// purpose: retrieve and bust-in with every own zone full, zone control with
// every zone the team's own.
bool carrierWithNowhereToGo(GameType* mode, Ship* ship)
{
    if(!carriedFlag(ship))
        return false;
    if(RetrieveGameType* const retrieve = dynamic_cast<RetrieveGameType*>(mode))
    {
        for(GoalZone* zone : retrieve->getZones())
            if(zone && zone->getTeam() == ship->getTeam() && !retrieve->isAFlagAttachedToThisZone(zone))
                return false;
        return true;
    }
    if(ZoneControlGameType* const zoneControl = dynamic_cast<ZoneControlGameType*>(mode))
    {
        for(GoalZone* zone : zoneControl->getZones())
            if(zone && zone->getTeam() != ship->getTeam())
                return false;
        return true;
    }
    return false;
}

// What the match keeps of one bot (by name: a bot that dies flies a new
// ship).
struct BotTrack
{
    float flown = 0;
    bool placed = false;
    vec2 last;
    vec2 anchor;
    uint32_t anchorTime = 0;
    uint32_t longestParkedMs = 0;
    vec2 parkedAt;
    uint32_t parkedUntil = 0;
};

class BotFullMatch : public MatchRunner, public testing::WithParamInterface<Case>
{
public:
    BotFullMatch()
    {
        entropySeed = GetParam().seed;
        previousEntropy = random_generator::set_entropy_source(seededEntropy);
        random.reseed();
    }
    ~BotFullMatch() override { random_generator::set_entropy_source(previousEntropy); }

    // One tick of bookkeeping for every bot with a ship.
    void track()
    {
        for(AIConnection* robo : botsOf())
        {
            Ship* const ship = shipOf(robo);
            BotTrack& t = tracks[nameOf(robo)];
            if(!ship || ship->isDestroyed())
            {
                t.placed = false;
                continue;
            }
            const vec2 at = ship->getActualPos();
            ASSERT_TRUE(at.isFinite()) << nameOf(robo);
            AIShip* const pilot = dynamic_cast<AIShip*>(ship);
            const bool paused = pilot && pilot->isTeleportPaused();
            if(!t.placed || paused || carrierWithNowhereToGo(gameType(), ship) ||
               (at - t.anchor).len() > parked_radius)
            {
                t.anchor = at;
                t.anchorTime = now();
            }
            // A jump (a teleporter, a new ship) is no flight.
            if(t.placed && (at - t.last).len() < 100)
                t.flown += (at - t.last).len();
            t.last = at;
            t.placed = true;
            if(now() - t.anchorTime > t.longestParkedMs)
            {
                t.longestParkedMs = now() - t.anchorTime;
                t.parkedAt = at;
                t.parkedUntil = now();
            }
            if(pilot && flagTasksStayHome)
            {
                EXPECT_EQ(pilot->assignedTeamTask(), nullptr) << nameOf(robo) << " was handed a flag task";
            }
        }
    }

    std::map<std::string, BotTrack> tracks;
    bool flagTasksStayHome = false;
    random_generator::entropy_source previousEntropy = nullptr;
};

uint32_t countAsked(const std::vector<std::string>& asked, const std::string& prefix)
{
    return uint32_t(std::count_if(asked.begin(), asked.end(),
                                  [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
}

TEST_P(BotFullMatch, PlaysFromStartToTheNextLevel)
{
    const std::string level = GetParam().level;
    const std::string text = orvane::test::shipped_level_copy(level, std::to_string(match_minutes), bots_per_team);
    ASSERT_FALSE(text.empty()) << level << " cannot be read or has no game-type line";
    writeLevel(level, text);
    useBots(0);
    host(level.c_str());
    ASSERT_NE(gameType(), nullptr);
    const std::string type = gameType()->getGameTypeString().c_str();
    flagTasksStayHome = type == "Capture the Flag" || type == "Zone Control";
    const size_t botCount = size_t(scoreboard().teamCount()) * bots_per_team;
    ASSERT_EQ(botsOf().size(), botCount);

    const uint32_t start = now();
    const uint32_t limit = match_minutes * 60000 + 1000;
    uint32_t nextHeapCheck = heap_check_period_ms;
    while(!gameType()->isGameOver() && now() - start < limit)
    {
        tick();
        track();
        if(HasFatalFailure())
            return;
        if(now() - start >= nextHeapCheck)
        {
            mem_check_heap();
            nextHeapCheck += heap_check_period_ms;
        }
    }
    ASSERT_TRUE(gameType()->isGameOver()) << "no game over after " << limit << " ms";
    const uint32_t played = now() - start;
    const uint32_t over = now();

    // Figures of the match just ended.
    int kills = 0;
    int score = 0;
    for(AIConnection* robo : botsOf())
    {
        kills += robo->getClientRef()->kills;
        score += robo->getClientRef()->score;
    }
    const uint32_t pickups = countAsked(bots.asked, "took ");
    const uint32_t captures = countAsked(bots.asked, "captured ");

    // The next level: the same file again, with its bots.
    ASSERT_TRUE(runUntil([&] { return !gameType()->isGameOver(); }, ServerGame::level_change_delay + 1000));
    // Within a tick of the delay: game over falls inside a tick.
    EXPECT_NEAR(double(now() - over), double(ServerGame::level_change_delay), double(tick_ms));
    runFor(200);
    EXPECT_EQ(botsOf().size(), botCount);
    mem_check_heap();

    for(const auto& [name, t] : tracks)
    {
        EXPECT_GE(t.flown, 1000.0f * float(played) / 60000.0f) << name << " flew too little";
        EXPECT_LE(t.longestParkedMs, parked_limit_ms) << name << " stayed at (" << t.parkedAt.x << ", " << t.parkedAt.y << ") until "
                                                  << t.parkedUntil << " ms";
    }
    if(std::string(GetParam().name) == "plain")
    {
        EXPECT_GT(kills, 0) << "nobody was killed in the plain match";
    }
    float leastFlown = tracks.empty() ? 0 : tracks.begin()->second.flown;
    uint32_t longestParked = 0;
    for(const auto& [name, t] : tracks)
    {
        leastFlown = std::min(leastFlown, t.flown);
        longestParked = std::max(longestParked, t.longestParkedMs);
    }
    RecordProperty("played_ms", int(played));
    RecordProperty("kills", kills);
    RecordProperty("score", score);
    RecordProperty("pickups", int(pickups));
    RecordProperty("captures", int(captures));
    RecordProperty("least_flown", int(leastFlown));
    RecordProperty("longest_parked_ms", int(longestParked));
    printf("%s: %u ms, %d kills, score %d, %u pickups, %u captures, least flown %.0f, longest parked %u ms\n",
           type.c_str(), played, kills, score, pickups, captures, double(leastFlown), longestParked);
}

// Two seeds each in the optimised build, one under the sanitizers.
std::vector<Case> cases()
{
#if defined(__SANITIZE_ADDRESS__)
    const uint32_t seeds[] = {1};
#else
    const uint32_t seeds[] = {1, 2};
#endif
    std::vector<Case> all;
    for(const orvane::test::game_type_level& level : orvane::test::game_type_levels())
        for(uint32_t seed : seeds)
            all.push_back({level.name, level.file, seed});
    return all;
}

INSTANTIATE_TEST_SUITE_P(GameTypes, BotFullMatch, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name) + "_seed" + std::to_string(info.param.seed);
                         });

} // namespace

// Whole matches of bots on the shipped levels: each level is copied with a
// three-minute match and three bots a team, and played from its start through
// game over to the next level, once for each seed. Every match keeps its bots
// flying (1000 units a minute, never parked for 10 s outside a pause unless a
// bot carries a flag its team has nowhere to put), the guarded heap whole and
// the next level 5 s after game over. On top, per game type:
// - the plain match has kills, and a bot seldom kills itself (a tenth of the
//   deaths at most);
// - every capture-the-flag level has kills and a flag taken by a bot over
//   the seeds, and the first a capture;
// - in rabbit the bots kill and someone carries the carrot a third of the
//   match;
// - in zone control, over every shipped level and six seeds, neither team
//   wins more than two thirds of the matches decided, and no carrier stays
//   inside a zone it could take for more than 2 s.
// Every match's figures are printed and kept (RecordProperty).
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
#include <sstream>
#include <numeric>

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
    // Since when the bot has carried a flag inside a zone its team could
    // take with it (zone control); 0 while it does not.
    uint32_t inTakeableZoneSince = 0;
    bool placed = false;
    bool carrying = false;
    vec2 last;
    vec2 anchor;
    uint32_t anchorTime = 0;
    uint32_t longestParkedMs = 0;
    vec2 parkedAt;
    uint32_t parkedUntil = 0;
};

// The figures of one match.
struct MatchFigures
{
    std::string type;
    uint32_t playedMs = 0;
    int kills = 0;
    int deaths = 0;
    // Bots killed by their own shots.
    int suicides = 0;
    int score = 0;
    // Flags a bot took (picked up, not handed over).
    uint32_t pickups = 0;
    uint32_t captures = 0;
    // Game time in which some bot carried a flag.
    uint32_t carriedMs = 0;
    float leastFlown = 0;
    uint32_t longestParkedMs = 0;
    // Each team's score at game over.
    std::vector<int32_t> teamScores;
    // The longest a carrier stayed inside a zone it could take (zone
    // control).
    uint32_t longestTakeableStandMs = 0;
};

// Whether the point lies inside the polygon, whichever way it is wound.
bool insidePolygon(const GoalZone::PolyBounds& polygon, const vec2& point)
{
    bool inside = false;
    for(uint32_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        if((polygon[i].y > point.y) != (polygon[j].y > point.y) &&
           point.x < polygon[i].x + (polygon[j].x - polygon[i].x) * (point.y - polygon[i].y) /
                                        (polygon[j].y - polygon[i].y))
            inside = !inside;
    return inside;
}

// A carrier in zone control inside a zone its team does not own: flying in
// would have taken it.
bool carrierInTakeableZone(GameType* mode, Ship* ship)
{
    ZoneControlGameType* const zoneControl = dynamic_cast<ZoneControlGameType*>(mode);
    if(!zoneControl || !carriedFlag(ship))
        return false;
    for(GoalZone* zone : zoneControl->getZones())
        if(zone && zone->getTeam() != ship->getTeam() && insidePolygon(zone->getPolyBounds(), ship->getActualPos()))
            return true;
    return false;
}

// One match of a level, from its start through game over to the next level,
// with the runner's generator seeded by seed. Not a test of its own: a test
// plays several, one after another.
class WholeMatch : public MatchRunner
{
public:
    explicit WholeMatch(uint32_t seed) { seedRandom(seed); }
    void TestBody() override {}

    // Plays the level of that name and text, checks what holds for every
    // match (with nextLevel, up to the next level's start) and returns its
    // figures (those of a match cut short by a failure are partial).
    MatchFigures play(const std::string& level, const std::string& text, bool nextLevel)
    {
        MatchFigures figures;
        playInto(level, text, nextLevel, figures);
        return figures;
    }

private:
    void playInto(const std::string& level, const std::string& text, bool nextLevel, MatchFigures& figures)
    {
        writeLevel(level, text);
        useBots(0);
        // Bots taunt after a kill: a taunt for a kill followed by one for a
        // death of the same bot is a bot that killed itself.
        gameServices().settings.botChat = true;
        host(level.c_str());
        ASSERT_NE(gameType(), nullptr);
        figures.type = gameType()->getGameTypeString().c_str();
        const size_t botCount = size_t(scoreboard().teamCount()) * bots_per_team;
        ASSERT_EQ(botsOf().size(), botCount);

        const uint32_t start = now();
        const uint32_t limit = match_minutes * 60000 + 1000;
        uint32_t nextHeapCheck = heap_check_period_ms;
        while(!gameType()->isGameOver() && now() - start < limit)
        {
            tick();
            track(figures);
            if(testing::Test::HasFatalFailure())
                return;
            if(now() - start >= nextHeapCheck)
            {
                mem_check_heap();
                nextHeapCheck += heap_check_period_ms;
            }
        }
        ASSERT_TRUE(gameType()->isGameOver()) << level << ": no game over after " << limit << " ms";
        figures.playedMs = now() - start;
        const uint32_t over = now();
        sumUp(figures);

        // The next level: the same file again, with its bots.
        if(nextLevel)
        {
            ASSERT_TRUE(runUntil([&] { return !gameType()->isGameOver(); }, ServerGame::level_change_delay + 1000));
            // Within a tick of the delay: game over falls inside a tick.
            EXPECT_NEAR(double(now() - over), double(ServerGame::level_change_delay), double(tick_ms));
            runFor(200);
            EXPECT_EQ(botsOf().size(), botCount);
        }
        mem_check_heap();

        for(const auto& [name, t] : tracks)
        {
            EXPECT_GE(t.flown, 1000.0f * float(figures.playedMs) / 60000.0f)
                << level << ": " << name << " flew too little";
            EXPECT_LE(t.longestParkedMs, parked_limit_ms) << level << ": " << name << " stayed at (" << t.parkedAt.x
                                                          << ", " << t.parkedAt.y << ") until " << t.parkedUntil
                                                          << " ms";
        }
    }

    // One tick of bookkeeping for every bot with a ship.
    void track(MatchFigures& figures)
    {
        bool someoneCarries = false;
        for(AIConnection* robo : botsOf())
        {
            Ship* const ship = shipOf(robo);
            BotTrack& t = tracks[nameOf(robo)];
            if(!ship || ship->isDestroyed())
            {
                t.placed = false;
                t.carrying = false;
                t.inTakeableZoneSince = 0;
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
            if(!carrierInTakeableZone(gameType(), ship))
                t.inTakeableZoneSince = 0;
            else if(!t.inTakeableZoneSince)
                t.inTakeableZoneSince = now();
            else
                figures.longestTakeableStandMs =
                    std::max(figures.longestTakeableStandMs, now() - t.inTakeableZoneSince);
            const bool carrying = carriedFlag(ship) != nullptr;
            if(carrying && !t.carrying)
                figures.pickups++;
            t.carrying = carrying;
            someoneCarries = someoneCarries || carrying;
        }
        if(someoneCarries)
            figures.carriedMs += tick_ms;
    }

    void sumUp(MatchFigures& figures)
    {
        for(uint32_t team = 0; team < scoreboard().teamCount(); team++)
            figures.teamScores.push_back(scoreboard().getTeam(team).score);
        for(AIConnection* robo : botsOf())
        {
            figures.kills += robo->getClientRef()->kills;
            figures.deaths += robo->getClientRef()->deaths;
            figures.score += robo->getClientRef()->score;
        }
        const std::vector<std::string>& asked = bots.asked;
        for(size_t i = 0; i + 1 < asked.size(); i++)
            if(asked[i].rfind("taunt kill ", 0) == 0 && asked[i + 1] == "taunt death " + asked[i].substr(11))
                figures.suicides++;
        figures.captures = uint32_t(std::count_if(asked.begin(), asked.end(), [](const std::string& line) {
            return line.rfind("captured ", 0) == 0;
        }));
        figures.leastFlown = tracks.empty() ? 0 : tracks.begin()->second.flown;
        for(const auto& [name, t] : tracks)
        {
            figures.leastFlown = std::min(figures.leastFlown, t.flown);
            figures.longestParkedMs = std::max(figures.longestParkedMs, t.longestParkedMs);
        }
    }

    std::map<std::string, BotTrack> tracks;
};

void report(const std::string& level, uint32_t seed, const MatchFigures& f)
{
    const std::string key = level.substr(0, level.find('.')) + "_seed" + std::to_string(seed) + "_";
    testing::Test::RecordProperty(key + "kills", f.kills);
    testing::Test::RecordProperty(key + "deaths", f.deaths);
    testing::Test::RecordProperty(key + "suicides", f.suicides);
    testing::Test::RecordProperty(key + "pickups", int(f.pickups));
    testing::Test::RecordProperty(key + "captures", int(f.captures));
    testing::Test::RecordProperty(key + "carried_ms", int(f.carriedMs));
    testing::Test::RecordProperty(key + "longest_parked_ms", int(f.longestParkedMs));
    testing::Test::RecordProperty(key + "longest_takeable_stand_ms", int(f.longestTakeableStandMs));
    std::string scores;
    for(size_t team = 0; team < f.teamScores.size(); team++)
    {
        testing::Test::RecordProperty(key + "team" + std::to_string(team) + "_score", f.teamScores[team]);
        scores += (team ? ":" : "") + std::to_string(f.teamScores[team]);
    }
    printf("%s seed %u (%s): %u ms, %d kills, %d deaths, %d suicides, score %d, team scores %s, %u pickups, "
           "%u captures, carried %u ms, least flown %.0f, longest parked %u ms, longest carrier stand in a "
           "takeable zone %u ms\n",
           level.c_str(), seed, f.type.c_str(), f.playedMs, f.kills, f.deaths, f.suicides, f.score, scores.c_str(),
           f.pickups, f.captures, f.carriedMs, double(f.leastFlown), f.longestParkedMs, f.longestTakeableStandMs);
}

// The team with the highest score, -1 for a draw.
int32_t winner(const MatchFigures& f)
{
    int32_t best = -1;
    bool drawn = false;
    for(size_t team = 0; team < f.teamScores.size(); team++)
        if(best < 0 || f.teamScores[team] > f.teamScores[size_t(best)])
        {
            best = int32_t(team);
            drawn = false;
        }
        else if(f.teamScores[team] == f.teamScores[size_t(best)])
            drawn = true;
    return drawn ? -1 : best;
}

// The level of two teams with the teams' spawn points traded: each team
// starts where the other did. The zone-control levels hold nothing else of
// a team.
std::string withSidesSwapped(const std::string& text)
{
    std::istringstream lines(text);
    std::string swapped;
    for(std::string line; std::getline(lines, line);)
    {
        if(line.rfind("Spawn 0 ", 0) == 0)
            line[6] = '1';
        else if(line.rfind("Spawn 1 ", 0) == 0)
            line[6] = '0';
        swapped += line + "\n";
    }
    return swapped;
}

// How playSeeds plays its matches.
struct Rounds
{
    // The matches of the even seeds with the teams' sides swapped.
    bool alternateSides = false;
    // Each match on to the next level's start.
    bool nextLevel = true;
};

// The matches of one level, one per seed.
std::vector<MatchFigures> playSeeds(const std::string& level, const std::vector<uint32_t>& seeds,
                                    const Rounds& rounds = Rounds())
{
    // Read before a runner moves into its own folder.
    const std::string text = orvane::test::shipped_level_copy(level, std::to_string(match_minutes), bots_per_team);
    EXPECT_FALSE(text.empty()) << level << " cannot be read or has no game-type line";
    std::vector<MatchFigures> all;
    for(uint32_t seed : seeds)
    {
        WholeMatch match(seed);
        const bool swapped = rounds.alternateSides && seed % 2 == 0;
        all.push_back(text.empty() ? MatchFigures()
                                   : match.play(level, swapped ? withSidesSwapped(text) : text, rounds.nextLevel));
        report(level + (swapped ? " (sides swapped)" : ""), seed, all.back());
    }
    return all;
}

template <class F> int total(const std::vector<MatchFigures>& matches, F field)
{
    return std::accumulate(matches.begin(), matches.end(), 0,
                           [&](int sum, const MatchFigures& f) { return sum + int(field(f)); });
}

const std::vector<uint32_t> both_seeds = {1, 2};

TEST(BotWholeMatch, PlainMatchHasKillsAndFewSuicides)
{
    for(const MatchFigures& f : playSeeds("zm1.txt", both_seeds))
    {
        EXPECT_GT(f.kills, 0) << "nobody was killed in the plain match";
        EXPECT_LE(f.suicides * 10, f.deaths) << f.suicides << " of " << f.deaths << " deaths were suicides";
    }
}

// Over the seeds each level has kills and a flag taken by a bot; the first
// also a capture. One test a level keeps each within its time under the
// sanitizers.
struct CTFLevel
{
    const char* file;
    bool capture;
};

void PrintTo(const CTFLevel& level, std::ostream* out)
{
    *out << level.file;
}

class BotWholeMatchCTF : public testing::TestWithParam<CTFLevel>
{
};

TEST_P(BotWholeMatchCTF, BotsFightAndTakeFlags)
{
    const std::string level = GetParam().file;
    const std::vector<MatchFigures> matches = playSeeds(level, both_seeds);
    EXPECT_GT(total(matches, [](const MatchFigures& f) { return f.kills; }), 0) << level << ": no kills";
    EXPECT_GT(total(matches, [](const MatchFigures& f) { return f.pickups; }), 0) << level << ": no flag taken";
    if(GetParam().capture)
    {
        EXPECT_GT(total(matches, [](const MatchFigures& f) { return f.captures; }), 0) << level << ": no capture";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, BotWholeMatchCTF,
                         testing::Values(CTFLevel{"ctf1.txt", true}, CTFLevel{"ctf2.txt", false},
                                         CTFLevel{"ctf3.txt", false}, CTFLevel{"ctf4.txt", false}),
                         [](const testing::TestParamInfo<CTFLevel>& info) {
                             const std::string file = info.param.file;
                             return file.substr(0, file.find('.'));
                         });

// Nobody can hurt anybody while the carrot lies loose: the bots go for it,
// then hunt its carrier.
TEST(BotWholeMatch, RabbitBotsChaseTheCarrotAndItsCarrier)
{
    for(const MatchFigures& f : playSeeds("rabbit1.txt", both_seeds))
    {
        EXPECT_GT(f.kills, 0) << "nobody was killed in rabbit";
        EXPECT_GE(f.carriedMs * 3, f.playedMs) << "the carrot was carried " << f.carriedMs << " of " << f.playedMs
                                               << " ms";
    }
}

// Nothing of a team's number decides a zone-control match: over the shipped
// levels and six seeds neither team wins more than two thirds of the matches
// decided. Some levels favour a side (their flag lies nearer one side's
// spawns, a wall makes one side's way round longer), so the teams trade
// sides every other seed. The matches end at game over (the other tests
// play on into the next level). A carrier that finds itself inside a zone it could
// take (it picked the flag up there) takes the zone by leaving it and flying
// back in. Thirty matches: a suite of its own, with its own time budget.
TEST(BotWholeMatchZoneControl, FavoursNoTeamAndCarriersTakeTheZonesTheyAreIn)
{
    std::map<int32_t, int> wins;
    int decided = 0;
    for(const char* level : {"football1.txt", "football2.txt", "football3.txt", "football4.txt", "football5.txt"})
        for(const MatchFigures& f : playSeeds(level, {1, 2, 3, 4, 5, 6}, {.alternateSides = true, .nextLevel = false}))
        {
            EXPECT_LE(f.longestTakeableStandMs, 2000u) << level << ": a carrier stayed in a zone it could take";
            const int32_t team = winner(f);
            wins[team]++;
            decided += team >= 0 ? 1 : 0;
        }
    printf("zone control: team 0 won %d, team 1 won %d, %d drawn\n", wins[0], wins[1], wins[-1]);
    RecordProperty("zone_control_team0_wins", wins[0]);
    RecordProperty("zone_control_team1_wins", wins[1]);
    RecordProperty("zone_control_draws", wins[-1]);
    EXPECT_GT(decided, 0);
    for(int32_t team : {0, 1})
        EXPECT_LE(wins[team] * 3, decided * 2) << "team " << team << " won " << wins[team] << " of " << decided;
}

// The other game types keep flying; their flag play is reported, not
// asserted. One seed under the sanitizers.
class BotWholeMatchOtherModes : public testing::TestWithParam<const char*>
{
};

TEST_P(BotWholeMatchOtherModes, PlaysFromStartToTheNextLevel)
{
#if defined(__SANITIZE_ADDRESS__)
    playSeeds(GetParam(), {1});
#else
    playSeeds(GetParam(), both_seeds);
#endif
}

INSTANTIATE_TEST_SUITE_P(GameTypes, BotWholeMatchOtherModes,
                         testing::Values("retrieve1.txt", "bustin1.txt", "football1.txt", "soccer1.txt",
                                         "hunters1.txt"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             const std::string file = info.param;
                             return file.substr(0, file.find('.'));
                         });

} // namespace

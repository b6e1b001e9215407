// Whole matches of bots with their own tasks, one per game type that gives
// them: two bots a team on an open field for half a minute of game time. Every
// bot keeps moving (its patrol, its fights, its flags) and every move stays
// finite; kills, deaths and scores are reported as figures
// (RecordProperty), not asserted.
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace
{

using namespace pilot_test;

// An open field ±1600 by ±600 for two teams; mode is the game type's line.
std::string field(const std::string& mode, const std::string& extra = "")
{
    return "GridSize 1\n" + mode +
           "\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 -1300 -300\nSpawn 0 -1300 300\n"
           "Spawn 1 1300 -300\nSpawn 1 1300 300\nAttackPoint -1600 -600\nAttackPoint 1600 600\n" +
           extra;
}

struct Mode
{
    const char* name;
    std::string level;
};

class BotModeMatch : public PilotRunner, public testing::WithParamInterface<Mode>
{
public:
    BotModeMatch() { useBots(2); }
};

bool finite(const Move& move)
{
    return std::isfinite(move.angle) && std::isfinite(float(move.left)) && std::isfinite(float(move.right)) &&
           std::isfinite(float(move.up)) && std::isfinite(float(move.down));
}

TEST_P(BotModeMatch, EveryBotKeepsMoving)
{
    build(GetParam().level);
    runFor(200);
    ASSERT_EQ(botsOf().size(), 4u);
    // Distance flown by each bot (by name: a bot that dies flies a new ship).
    std::map<std::string, float> flown;
    std::map<std::string, vec2> last;
    for(uint32_t elapsed = 0; elapsed < 30000; elapsed += tick_ms)
    {
        tick();
        for(AIConnection* robo : botsOf())
        {
            Ship* const ship = shipOf(robo);
            if(!ship || ship->isDestroyed())
                continue;
            ASSERT_TRUE(finite(ship->getCurrentMove()));
            const std::string name = nameOf(robo);
            const vec2 at = ship->getActualPos();
            ASSERT_TRUE(at.isFinite());
            if(last.count(name) && (at - last[name]).len() < 100)
                flown[name] += (at - last[name]).len();
            last[name] = at;
        }
    }
    int kills = 0;
    int score = 0;
    for(AIConnection* robo : botsOf())
    {
        // At least 1000 units a minute.
        EXPECT_GT(flown[nameOf(robo)], 500.0f) << nameOf(robo) << " hardly moved";
        kills += robo->getClientRef()->kills;
        score += robo->getClientRef()->score;
    }
    RecordProperty("kills", kills);
    RecordProperty("score", score);
}

INSTANTIATE_TEST_SUITE_P(
    GameTypes, BotModeMatch,
    testing::Values(Mode{"plain", field("GameType 10 8")},
                    Mode{"ctf", field("CTFGameType 10 3", "FlagItem 0 -1400 0\nFlagItem 1 1400 0\n")},
                    Mode{"zone_control", field("ZoneControlGameType 10 8",
                                               "GoalZone -1 -700 -50 -600 -50 -600 50 -700 50\n"
                                               "GoalZone -1 600 -50 700 -50 700 50 600 50\nFlagItem -1 0 0\n")},
                    Mode{"hunters", field("HuntersGameType 10 1 30", "HuntersNexusObject 0 0 60 60\n")}),
    [](const testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

} // namespace

// The bots' objectives in real matches on the match runner: a bot that
// picks up a loose flag in retrieve or bust-in carries it into a zone of its
// team within a minute of game time; a hunters bot with 26 flags hands them
// in while the nexus is open. Short matches of bots print their pickups,
// captures and hand-ins as figures (the whole-match tests check the flag
// play that counts).
#include "ai/ai_task.h"
#include "modes/flag_item.h"
#include "modes/hunters_flag_item.h"
#include "modes/hunters_game_type.h"
#include "modes/hunters_nexus_object.h"
#include "modes/retrieve_game_type.h"
#include "tests/modes/match_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace
{

using namespace match_test;

// One team in a walled square of world units (inner faces at ±990), split
// by a wall along x = 0 from y = -400 to 400: its zone at the left, a loose
// flag and the spawn at the right.
std::string carryLevel(const std::string& mode)
{
    return mode +
           "\nGridSize 1\nTeam Blue 0 0 1\nSpawn 0 400 0\n"
           "BarrierMaker 20 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n"
           "BarrierMaker 40 0 -400 0 400\n"
           "GoalZone 0 -750 -50 -650 -50 -650 50 -750 50\n"
           "FlagItem -1 600 0\n";
}

class TeamTaskMatch : public MatchRunner
{
public:
    AIShip* onlyBot()
    {
        AIConnection* const robo = bot(0);
        if(!robo)
            return nullptr;
        return dynamic_cast<AIShip*>(shipOf(robo));
    }
    // How often the bots were told of an event ("took", "captured", ...).
    size_t count(const std::string& event) const
    {
        return std::count_if(bots.asked.begin(), bots.asked.end(),
                             [&](const std::string& line) { return line.rfind(event + " ", 0) == 0; });
    }

    // A bot takes the loose flag and must place it within 60 s of game time.
    void carryTheFlagIn(const char* mode)
    {
        useBots(1);
        writeLevel("carry.txt", carryLevel(mode));
        host("carry.txt");
        runFor(200);
        AIShip* const carrier = onlyBot();
        ASSERT_NE(carrier, nullptr);
        RetrieveGameType* const retrieve = dynamic_cast<RetrieveGameType*>(gameType());
        ASSERT_NE(retrieve, nullptr);
        FlagItem* const flag = retrieve->getFlags()[0];
        ASSERT_TRUE(runUntil([&] { return !carrier->isTeleportPaused(); }, 5000));

        // The flag comes to the bot, as if it had flown over it.
        flag->setActualPos(carrier->getActualPos());
        flag->collide(carrier);
        ASSERT_EQ(flag->getMount(), carrier);
        ASSERT_NE(carrier->assignedTeamTask(), nullptr) << "the pickup hands it the flag's task";
        const uint32_t start = now();
        EXPECT_TRUE(runUntil([&] { return count("captured") > 0; }, 60000)) << "no capture within 60 s";
        printf("[ figures ] %s: the carrier placed the flag after %u ms of game time\n", mode, now() - start);
        EXPECT_GT(scoreboard().getTeam(0).score, 0);
        EXPECT_EQ(carrier->assignedTeamTask(), nullptr) << "the capture completes the task";
    }
};

TEST_F(TeamTaskMatch, ARetrieveBotCarriesAPickedUpFlagIntoItsZone)
{
    carryTheFlagIn("RetrieveGameType 10 8");
}

TEST_F(TeamTaskMatch, ABustInBotCarriesAPickedUpFlagIntoItsZone)
{
    carryTheFlagIn("BustInGameType 10 8");
}

TEST_F(TeamTaskMatch, AHuntersBotWith26FlagsHandsThemInWhileTheNexusIsOpen)
{
    useBots(1);
    writeLevel("hunt.txt", "HuntersGameType 10 1 60\nGridSize 1\nTeam Hunters 1 0.5 0\nSpawn 0 -600 0\n"
                           "BarrierMaker 20 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n"
                           "BarrierMaker 40 0 -400 0 400\n"
                           "HuntersNexusObject 600 0 60 60\n");
    host("hunt.txt");
    runFor(200);
    AIShip* const hunter = onlyBot();
    ASSERT_NE(hunter, nullptr);
    const bool handsIn = std::any_of(hunter->getTasks().begin(), hunter->getTasks().end(), [](AITask* task) {
        return std::string(task->getTaskString()) == "Game - Offensive";
    });
    ASSERT_TRUE(handsIn) << "the bot has no offensive game point task";
    HuntersGameType* const hunters = dynamic_cast<HuntersGameType*>(gameType());
    ASSERT_NE(hunters, nullptr);
    // The closed time is in whole minutes: the nexus opens a minute in.
    ASSERT_TRUE(runUntil([&] { return hunters->isNexusOpen(); }, 61000));
    HuntersFlagItem* const counter = findFlagCounter(hunter);
    ASSERT_NE(counter, nullptr);
    counter->changeFlagCount(26);
    const uint32_t start = now();
    EXPECT_TRUE(runUntil([&] { return counter->getFlagCount() == 0; }, 55000)) << "the nexus closes after 60 s";
    printf("[ figures ] hunters: 26 flags handed in after %u ms of game time\n", now() - start);
    EXPECT_GT(bot(0)->getClientRef()->score, 0);
}

// A minute of two bots a team in each flag mode and in hunters, for the
// figures.
TEST_F(TeamTaskMatch, WholeMatchFigures)
{
    const char* const modes[] = {"RetrieveGameType 10 8", "BustInGameType 10 8", "CTFGameType 10 8",
                                 "ZoneControlGameType 10 8", "HuntersGameType 10 0.5 60"};
    for(const char* mode : modes)
    {
        delete server;
        server = nullptr;
        bots.asked.clear();
        useBots(2);
        const bool hunters = std::string(mode).rfind("Hunters", 0) == 0;
        writeLevel("match.txt", std::string(mode) + "\nGridSize 1\n" +
                                    (hunters ? "Team Hunters 1 0.5 0\nSpawn 0 -600 0\nSpawn 0 600 0\n"
                                             : "Team Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 -600 0\nSpawn 1 600 0\n") +
                                    "BarrierMaker 20 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n"
                                    "BarrierMaker 40 0 -400 0 400\n" +
                                    std::string(hunters ? "HuntersNexusObject 0 700 60 60\n"
                                             : "GoalZone 0 -750 -50 -650 -50 -650 50 -750 50\n"
                                               "GoalZone 1 650 -50 750 -50 750 50 650 50\n"
                                               "FlagItem 0 -500 500\nFlagItem 1 500 -500\nFlagItem -1 0 700\n"));
        host("match.txt");
        runFor(60000);
        int32_t score = 0;
        for(uint32_t team = 0; team < scoreboard().teamCount(); team++)
            score += scoreboard().getTeam(team).score;
        printf("[ figures ] %s, 2 bots a team, 60 s: %zu pickups, %zu captures, %zu returns, %zu deaths, "
               "team scores %d\n",
               mode, count("took"), count("captured"), count("returned"), count("killed"), score);
    }
}

} // namespace

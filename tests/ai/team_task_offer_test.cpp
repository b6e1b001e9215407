// Who the team task managers hand a flag's task to, with real bots balanced
// into real matches: the bot with the shortest route to the flag (not the
// nearest as the crow flies, and not whichever the sort leaves first when
// every bot has just spawned), a tie going the same way on both teams of a
// mirrored level; and a task whose holder dies goes to another bot at the
// next offer, in every mode that offers it, while the wreck still lies there.
#include "ai/ai_team_tasks.h"
#include "modes/ctf_game_type.h"
#include "modes/flag_item.h"
#include "modes/retrieve_game_type.h"
#include "modes/zone_control_game_type.h"
#include "tests/modes/match_runner.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using namespace match_test;

// The bot ship of the connection.
AIShip* pilotOf(GameConnection* bot)
{
    return bot ? dynamic_cast<AIShip*>(MatchRunner::shipOf(bot)) : nullptr;
}

// The flag task a team's manager holds, or null.
AITask* flagTaskOf(GameType* gameType, int32_t team)
{
    AITaskManager* const manager = gameType->getAITaskManager(team);
    for(uint32_t i = 0; manager && i < manager->getTaskCount(); i++)
        if(manager->getTask(i)->getType() & AIFlagTaskBit)
            return manager->getTask(i);
    return nullptr;
}

// A walled square (inner faces at ±990) of world units, mirrored across
// x = 0, the flag's home at the origin. Each team has a pocket on its side,
// walled above, below and towards the flag (x = ±150, y = ±500) and open
// away from it: a bot inside is near the flag as the crow flies, but its
// route runs out of the pocket and round its corner.
std::string mirroredField(const std::string& mode, const std::string& flags)
{
    return mode + "\nGridSize 1\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 -850 -850\nSpawn 1 850 -850\n"
                  "BarrierMaker 20 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n"
                  "BarrierMaker 20 -700 500 -150 500 -150 -500 -700 -500\n"
                  "BarrierMaker 20 700 500 150 500 150 -500 700 -500\n" +
           flags;
}

const std::string zone_control = "ZoneControlGameType 10 8";
const std::string zone_control_objects = "GoalZone -1 -50 750 50 750 50 850 -50 850\nFlagItem -1 0 0\n";

class TeamTaskOffers : public MatchRunner
{
public:
    // Hosts the level with two bots a team and waits for their ships.
    void hostWithTwoBotsATeam(const std::string& level)
    {
        useBots(2);
        writeLevel("offers.txt", level);
        host("offers.txt");
        ASSERT_TRUE(runUntil([&] { return pilotOf(bot(0, 1)) && pilotOf(bot(1, 1)); }, 1000));
    }
    // Both managers offer their open tasks, as the bot system does on its
    // period, with the bot system's list of bots as it is or reversed.
    void offerRound(bool reversed)
    {
        array<AIShip*> list;
        for(uint32_t i = 0; i < bots.getShips().size(); i++)
            list.push_back(bots.getShips()[reversed ? bots.getShips().size() - 1 - i : i]);
        for(int32_t team : {0, 1})
            gameType()->getAITaskManager(team)->offerOpenTasks(list);
    }
    // The roster rank (0, 1) of the team's bot holding task; -1 for none.
    int holderRank(int32_t team, AITask* task) const
    {
        for(uint32_t rank = 0; rank < 2; rank++)
            if(task && task->getOwner() == pilotOf(bot(team, rank)))
                return int(rank);
        return -1;
    }
};

// Each case places the two bots of team 0 (by their rank in the team's
// roster) and the mirror images of those places for team 1; every ship is
// fresh from its spawn, so each counts as just teleported. The order of the
// bot system's list changes nothing.
TEST_F(TeamTaskOffers, TheFlagTaskGoesToTheBotWithTheShortestRouteTheSameWayOnBothTeams)
{
    hostWithTwoBotsATeam(mirroredField(zone_control, zone_control_objects));
    struct Case
    {
        const char* what;
        vec2 first;
        vec2 second;
        int holder;
    };
    const Case cases[] = {
        {"the second is nearer", vec2(-900, 0), vec2(-400, 800), 1},
        {"the first is nearer", vec2(-300, 800), vec2(-900, 0), 0},
        {"equally near: the first to join", vec2(-400, 800), vec2(-400, -800), 0},
        {"the first is nearer as the crow flies, but walled in", vec2(-300, 0), vec2(-600, 800), 1},
    };
    for(const Case& c : cases)
        for(bool reversed : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (reversed ? ", the list reversed" : ""));
            for(int32_t team : {0, 1})
            {
                const float side = team == 0 ? 1.0f : -1.0f;
                AIShip* const first = pilotOf(bot(team, 0));
                AIShip* const second = pilotOf(bot(team, 1));
                ASSERT_TRUE(first && second);
                ASSERT_TRUE(first->justTeleported() && second->justTeleported());
                first->cantCompleteAssignment();
                second->cantCompleteAssignment();
                first->setActualPos(vec2(c.first.x * side, c.first.y), false);
                second->setActualPos(vec2(c.second.x * side, c.second.y), false);
            }
            offerRound(reversed);
            EXPECT_EQ(holderRank(0, flagTaskOf(gameType(), 0)), c.holder) << "blue";
            EXPECT_EQ(holderRank(1, flagTaskOf(gameType(), 1)), c.holder) << "red";
        }
}

// The task's holder is killed: at the next offer (the bot system's own, on
// its period) the task is another bot's, while the wreck still lies there.
// Retrieve hands its flag's task only to the bot that picks the flag up:
// there the task is free again.
TEST_F(TeamTaskOffers, ADeadHoldersTaskGoesBackToItsTeamInEveryMode)
{
    struct Case
    {
        const char* what;
        std::string level;
        bool offered;
    };
    const Case cases[] = {
        {"zone control", mirroredField(zone_control, zone_control_objects), true},
        {"capture the flag", mirroredField("CTFGameType 10 8", "FlagItem 0 -850 850\nFlagItem 1 850 850\n"), true},
        {"retrieve",
         mirroredField("RetrieveGameType 10 8",
                       "GoalZone 0 -950 750 -850 750 -850 850 -950 850\nFlagItem -1 0 0\n"),
         false},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        delete server;
        server = nullptr;
        hostWithTwoBotsATeam(c.level);
        AITask* const task = flagTaskOf(gameType(), 0);
        ASSERT_NE(task, nullptr);
        if(c.offered)
            ASSERT_TRUE(runUntil([&] { return task->getOwner() != nullptr; }, 2 * AISystem::task_offer_period_ms));
        else
        {
            // The flag comes to a bot, as if it had flown over it.
            FlagItem* const flag = dynamic_cast<FlagItem*>(task->getObjective());
            AIShip* const taker = pilotOf(bot(0, 0));
            ASSERT_TRUE(runUntil([&] { return !taker->isTeleportPaused(); }, 5000));
            flag->setActualPos(taker->getActualPos());
            flag->collide(taker);
            ASSERT_EQ(task->getOwner(), taker);
        }
        AIShip* const holder = task->getOwner();
        const uint32_t killedAt = now();
        kill(holder->getControllingClient(), nullptr);
        ASSERT_TRUE(holder->isDestroyed());
        runFor(AISystem::task_offer_period_ms);
        ASSERT_LT(now() - killedAt, Ship::wreck_ms) << "the wreck is still there";
        EXPECT_EQ(holder->assignedTeamTask(), nullptr);
        if(c.offered)
        {
            ASSERT_NE(task->getOwner(), nullptr);
            EXPECT_NE(task->getOwner(), holder);
            EXPECT_FALSE(task->getOwner()->isDestroyed());
        }
        else
            EXPECT_EQ(task->getOwner(), nullptr);
    }
}

} // namespace

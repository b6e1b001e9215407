// Bots in a match: the real bot system balances two bots into a walled
// arena, each is given a stand-in task with a fixed goal behind the wall,
// flies its route around the wall, and then fires at an enemy in range; no
// move ever holds a value that is not finite.
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace pilot_test;

// An open square ±779 (held open by two markers) split by a wall along x = 0 from y = -500 to 500;
// spawns left of it, goals right of it.
const std::string split_box = "GridSize 1\nGameType 10\nTeam Blue 0 0 1\nSpawn 0 -400 -300\nSpawn 0 -400 300\n"
                              "AttackPoint -768 -768\nAttackPoint 768 768\nBarrierMaker 40 0 -500 0 500\n";

bool finite(const Move& move)
{
    return std::isfinite(move.angle) && std::isfinite(float(move.left)) && std::isfinite(float(move.right)) &&
           std::isfinite(float(move.up)) && std::isfinite(float(move.down));
}

class BotMatch : public nav_test::NavRunner
{
public:
    // Ticks until done(), checking every bot's move and place on each tick.
    bool runChecked(const std::function<bool()>& done, uint32_t limitMs)
    {
        return runUntil(
            [&] {
                for(AIShip* ship : bots.getShips())
                {
                    EXPECT_TRUE(finite(ship->getCurrentMove()));
                    EXPECT_TRUE(ship->getActualPos().isFinite() && ship->getActualVel().isFinite());
                }
                return done();
            },
            limitMs);
    }
};

TEST_F(BotMatch, FlyToTheirGoalsAroundWallsAndFireAtEnemiesInRange)
{
    useBots(2);
    build(split_box);
    runFor(100);
    ASSERT_EQ(bots.getShips().size(), 2u);
    std::vector<AIShip*> pilots(bots.getShips().begin(), bots.getShips().end());
    std::vector<vec2> goals;
    for(AIShip* pilot : pilots)
    {
        // Timid and unskilled: no fighting on the way.
        pilot->getProfile()->mAggression = 0;
        pilot->getProfile()->mAimSkill = 0.2f;
        ASSERT_LT(pilot->getActualPos().x, -100.0f);
        goals.push_back(vec2(400, goals.empty() ? -300 : 300));
        // Above the bot's own tasks (a patrol, an attack, a repair item).
        pilot->addTask(new GoalTask(goals.back(), 150));
    }
    uint32_t crossings = 0;
    const auto arrived = [&] {
        bool all = true;
        for(uint32_t i = 0; i < pilots.size(); i++)
        {
            const vec2 at = pilots[i]->getActualPos();
            // Past the wall's line only beyond its ends.
            if(std::fabs(at.x) < 20)
            {
                crossings++;
                EXPECT_GT(std::fabs(at.y), 500.0f);
            }
            all = all && (at - goals[i]).len() <= AIPath::reach_distance;
        }
        return all;
    };
    EXPECT_TRUE(runChecked(arrived, 20000)) << "both reach their goals behind the wall";
    EXPECT_GT(crossings, 0u);

    // An enemy in range of a skilled, aggressive pilot is fired on.
    AIShip* const pilot = pilots[0];
    pilot->getProfile()->mAggression = 1.0f;
    pilot->getProfile()->mAimSkill = 0.8f;
    Ship* const enemy = map_test::addShip(server, 0, pilot->getActualPos() + vec2(0, 300));
    const auto firedOn = [&] {
        for(GameObject* object : server->getGameObjectList())
            if(Projectile* const shot = dynamic_cast<Projectile*>(object); shot && shot->getShooter() == pilot)
                return true;
        return false;
    };
    EXPECT_TRUE(runChecked(firedOn, 2000));
    EXPECT_EQ(pilot->getTargetedShip(), enemy);
}

} // namespace

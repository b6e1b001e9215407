// Rabbit bots: nobody can hurt anybody while the carrot lies loose, so the
// bots see no enemy then and make for the carrot; once someone carries it,
// the others see only the carrier and the carrier sees them all.
#include "ai/ai_system.h"
#include "modes/flag_item.h"
#include "modes/rabbit_game_type.h"
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{

using namespace pilot_test;

// Three bots round the carrot in a walled square.
const std::string warren = "GridSize 1\nRabbitGameType 10 100 30 2\nTeam Hunters 0.2 0.8 0.2\n"
                           "Spawn 0 -300 0\nSpawn 0 300 0\nSpawn 0 0 300\n"
                           "BarrierMaker 20 -1000 -1000 1000 -1000 1000 1000 -1000 1000 -1000 -1000\n"
                           "FlagItem -1 0 0\n";

class RabbitBots : public PilotRunner
{
public:
    RabbitBots() { useBots(3); }

    std::vector<AIShip*> pilots() const
    {
        std::vector<AIShip*> found;
        for(AIConnection* robo : botsOf())
            if(AIShip* const ship = dynamic_cast<AIShip*>(shipOf(robo)))
                found.push_back(ship);
        return found;
    }
    // What the bot perceives now.
    const AIFrameData& look(AIShip* bot)
    {
        bot->collectFrameData();
        return frame();
    }
};

TEST_F(RabbitBots, SeeNoEnemyBesideALooseCarrotAndOnlyTheRabbitOnceItIsCarried)
{
    build(warren);
    runFor(200);
    const std::vector<AIShip*> ships = pilots();
    ASSERT_EQ(ships.size(), 3u);
    RabbitGameType* const mode = dynamic_cast<RabbitGameType*>(gameType());
    ASSERT_NE(mode, nullptr);
    FlagItem* const carrot = mode->getFlag();
    ASSERT_NE(carrot, nullptr);
    for(AIShip* ship : ships)
        EXPECT_EQ(std::count(bots.asked.begin(), bots.asked.end(),
                             "OffensiveGamePoint " + std::string(ship->getPlayerName().c_str())),
                  1);

    for(AIShip* ship : ships)
    {
        const AIFrameData& seen = look(ship);
        EXPECT_TRUE(seen.mEnemyShips.is_empty()) << "nobody can hurt anybody";
        ASSERT_EQ(seen.mGoalPoints.size(), 1u);
        EXPECT_EQ(seen.mGoalPoints[0], carrot->getActualPos());
    }

    AIShip* const rabbit = ships[0];
    carrot->mountToShip(rabbit);
    EXPECT_EQ(look(rabbit).mEnemyShips.size(), 2u);
    EXPECT_TRUE(look(rabbit).mGoalPoints.is_empty()) << "nothing to fetch while the carrot is carried";
    for(AIShip* hunter : {ships[1], ships[2]})
    {
        const AIFrameData& seen = look(hunter);
        ASSERT_EQ(seen.mEnemyShips.size(), 1u);
        EXPECT_EQ(seen.mEnemyShips[0], rabbit);
        EXPECT_EQ(hunter->getTargetedShip(), rabbit);
    }
}

} // namespace

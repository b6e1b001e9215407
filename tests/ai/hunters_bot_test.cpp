// A hunters bot with its own tasks: loaded with more flags than it is worth
// carrying, it makes for the nexus once it opens and hands them in.
#include "modes/hunters_flag_item.h"
#include "modes/hunters_game_type.h"
#include "modes/hunters_nexus_object.h"
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

namespace
{

using namespace pilot_test;

// The bot spawns 1200 units from the nexus, which opens a minute into the
// match, for a minute.
const std::string hunting_ground = "GridSize 1\nHuntersGameType 10 1 60\nTeam Hunters 1 0.5 0\nSpawn 0 -600 0\n"
                                   "AttackPoint -1000 -500\nAttackPoint 1000 500\n"
                                   "HuntersNexusObject 600 0 60 60\n";

class HuntersBot : public PilotRunner
{
public:
    HuntersBot() { useBots(1); }
};

TEST_F(HuntersBot, HandsInItsFlagsAtTheOpenNexus)
{
    build(hunting_ground);
    runFor(200);
    AIConnection* const hunter = bot(0);
    ASSERT_NE(hunter, nullptr);
    Ship* const ship = shipOf(hunter);
    HuntersFlagItem* const counter = ship ? findFlagCounter(ship) : nullptr;
    ASSERT_NE(counter, nullptr);
    counter->changeFlagCount(HuntersGameType::bot_hand_in_flags + 1);
    HuntersGameType* const mode = dynamic_cast<HuntersGameType*>(gameType());
    ASSERT_TRUE(runUntil([&] { return mode->isNexusOpen(); }, 61000));
    ASSERT_EQ(counter->getFlagCount(), HuntersGameType::bot_hand_in_flags + 1) << "kept while it was closed";

    const uint32_t opened = now();
    EXPECT_TRUE(runUntil([&] { return counter->getFlagCount() == 0; }, 30000))
        << "still " << counter->getFlagCount() << " flags at " << ship->getActualPos().x;
    EXPECT_EQ(hunter->getClientRef()->score, 26 * 27 / 2);
    RecordProperty("hand_in_ms", int(now() - opened));
}

} // namespace

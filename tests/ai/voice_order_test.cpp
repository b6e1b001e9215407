// "Help!" and "Repair me." in a capture-the-flag match: a scripted player
// asks, and the nearest bot of its team answers with its own tasks: the
// escort closes in and stays, the repairer changes into medic gear, hovers
// with its repair on and mends the player whenever it is in reach. Only the
// player's team has bots, so nothing draws them away.
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{

using namespace pilot_test;
using match_test::MatchClient;

// Each team's flag near its end of an open field ±1600 by ±600; the
// player spawns in the middle.
const std::string ctf_field = "GridSize 1\nCTFGameType 10 3\nTeam Blue 0 0 1\nTeam Red 1 0 0\n"
                              "Spawn 0 0 0\nSpawn 1 1500 0\n"
                              "AttackPoint -1600 -600\nAttackPoint 1600 600\n"
                              "FlagItem 0 -1400 0\nFlagItem 1 1400 0\n";

constexpr uint32_t help_clip = 30;
constexpr uint32_t repair_clip = 50;

class VoiceOrders : public PilotRunner
{
public:
    VoiceOrders() { gameServices().settings.botsFillToLargestTeam = false; }

    // The player at the field's middle and two bots of its team with their
    // own tasks, one nearer than the other.
    void SetUp() override
    {
        build(ctf_field);
        player = join("Player", 0);
        ASSERT_TRUE(runUntil([&] { return player->ship() != nullptr; }, 1000));
        ASSERT_LT(player->ship()->getActualPos().len(), 50.0f);
        near = teamBot(vec2(-500, 0));
        far = teamBot(vec2(-1300, 400));
        passPause(near);
        passPause(far);
    }
    AIShip* teamBot(const vec2& position)
    {
        AIShip* const bot = addBot(0, position);
        bots.addShip(bot);
        gameType()->registerGameTasks(bot);
        return bot;
    }
    // One tick of the match, the player's client sending an idle move as a
    // real client does every tick: its ship drifts and is pushed as physics
    // says, and what others see of it follows.
    void play()
    {
        tick();
        fly(player, tick_ms);
    }
    // Plays until done() or limitMs of game time; true when done.
    bool playUntil(const std::function<bool()>& done, uint32_t limitMs)
    {
        for(uint32_t elapsed = 0; elapsed < limitMs && !done(); elapsed += tick_ms)
            play();
        return done();
    }
    float distance(AIShip* bot) const { return (bot->getActualPos() - player->ship()->getActualPos()).len(); }
    // The one of the two bots nearer the player now.
    AIShip* nearer() const { return distance(near) <= distance(far) ? near : far; }

    MatchClient* player = nullptr;
    AIShip* near = nullptr;
    AIShip* far = nullptr;
};

// "Help!": the nearest bot comes within about 200 units and stays there
// for 30 s of game time; the other keeps to its own tasks.
TEST_F(VoiceOrders, HelpBringsTheNearestBotToStayClose)
{
    AIShip* const escort = nearer();
    AIShip* const other = escort == near ? far : near;
    gameType()->processVOCommand(player, help_clip);
    ASSERT_EQ(escort->getShipEscort(), player->ship());
    EXPECT_EQ(other->getShipEscort(), nullptr);

    ASSERT_TRUE(playUntil([&] { return distance(escort) <= 200; }, 15000)) << distance(escort);
    float furthest = 0;
    for(uint32_t elapsed = 0; elapsed < 30000; elapsed += tick_ms)
    {
        play();
        furthest = std::max(furthest, distance(escort));
    }
    EXPECT_LE(furthest, 200.0f);
    EXPECT_EQ(escort->getShipEscort(), player->ship());
    EXPECT_EQ(escort->getLastTask()->getTaskString(), std::string("EscortShip"));
}

// "Repair me." from a damaged player: the nearest bot turns medic, comes
// within 130 units with its repair on, and the player's health rises on
// every tick the bot is within the beam's 89 units, until it is whole and
// the bot lets it go. One match per seed of the generator: with seeds 29,
// 761 and 1813 the medic, bumped off the player, came to rest about 100
// units away, where its beam does not reach.
class RepairOrder : public VoiceOrders, public testing::WithParamInterface<uint32_t>
{
public:
    void SetUp() override
    {
        seedRandom(GetParam());
        VoiceOrders::SetUp();
    }
};

INSTANTIATE_TEST_SUITE_P(Seeds, RepairOrder, testing::Values(1u, 29u, 761u, 1813u));

TEST_P(RepairOrder, RepairMeBringsAMedicThatMendsThePlayer)
{
    // Past its spawn protection first, which turns damage away.
    fly(player, 2000);
    DamageInfo hit{};
    hit.damageAmount = 0.6f;
    player->ship()->damageObject(&hit);
    ASSERT_LT(player->ship()->getHealth(), 0.5f);
    AIShip* const medic = nearer();
    gameType()->processVOCommand(player, repair_clip);
    ASSERT_EQ(medic->getRepairShip(), player->ship());

    ASSERT_TRUE(playUntil([&] { return distance(medic) < 130 && medic->repairRequested(); }, 15000))
        << distance(medic);
    EXPECT_TRUE(medic->isMedic());
    uint32_t mendingTicks = 0;
    Ship* const patient = player->ship();
    for(uint32_t elapsed = 0; elapsed < 60000 && patient->getHealth() < 1; elapsed += tick_ms)
    {
        const float before = patient->getHealth();
        // Well inside the beam's reach: a tick moves either ship a few units.
        const bool inReach = (medic->getRenderPos() - patient->getRenderPos()).len() <= Ship::repair_reach - 5;
        EXPECT_LT(distance(medic), 130.0f);
        play();
        if(inReach)
        {
            mendingTicks++;
            EXPECT_GT(patient->getHealth(), before) << "in reach at " << distance(medic);
        }
    }
    const bool whole = patient->getHealth() >= 1;
    EXPECT_TRUE(whole) << player->ship()->getHealth();
    EXPECT_GT(mendingTicks, 0u);
    play();
    EXPECT_EQ(medic->getRepairShip(), nullptr) << "a whole ship needs no repairer";
}

} // namespace

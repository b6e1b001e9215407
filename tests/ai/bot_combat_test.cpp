// The bot's combat on scripted worlds: the lead-aim solution, the attack on
// its target by aim and aggression with scripted draws, dodging and the
// shield, the attack on a force field, the medic's, capper's and assault
// bot's modules, and the distance comparators.
#include "ai/ai_sort.h"
#include "modes/flag_item.h"
#include "modes/hunters_flag_item.h"
#include "sim_objects/force_field_projector.h"
#include "tests/ai/pilot_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace pilot_test;
using map_test::addShip;
using map_test::expectNear;

const std::string free_for_all = "GridSize 1\nGameType 10 8\nTeam Blue 0 0 1\nSpawn 0 0 0\n";

// ---- The lead-aim solution ------------------------------------------------------------

TEST(CalculateAim, MeetsTheTargetOrFailsCleanly)
{
    struct Case
    {
        const char* name;
        vec2 targetPos, targetVel, shooterVel;
        float speed;
        bool solved;
        vec2 direction;
        float time;
    };
    const Case cases[] = {
        {"head-on", vec2(1000, 0), vec2(-100, 0), vec2(), 900, true, vec2(1, 0), 1.0f},
        {"crossing", vec2(1000, 0), vec2(0, 300), vec2(), 500, true, vec2(0.8f, 0.6f), 2.5f},
        {"own motion", vec2(1000, 0), vec2(0, 300), vec2(0, 300), 1000, true, vec2(1, 0), 1.0f},
        // Faster than the shot and coming: both times positive, the
        // earlier (t2) is taken.
        {"both times positive", vec2(1000, 0), vec2(-1000, 0), vec2(), 500, true, vec2(1, 0), 2.0f / 3.0f},
        {"receding faster than the shot", vec2(1000, 0), vec2(1000, 0), vec2(), 500, false, vec2(), -1},
        {"A = 0", vec2(1000, 0), vec2(0, 500), vec2(), 500, false, vec2(), -1},
        {"A = 0, closing", vec2(1000, 0), vec2(-500, 0), vec2(), 500, false, vec2(), -1},
        {"D = 0", vec2(), vec2(0, 100), vec2(), 500, false, vec2(), -1},
        {"no shot speed", vec2(1000, 0), vec2(), vec2(), 0, false, vec2(), -1},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vec2 dir1(9, 9), dir2(9, 9);
        float time1 = 9, time2 = 9;
        EXPECT_EQ(calculateAim(c.targetPos, c.targetVel, vec2(), c.shooterVel, c.speed, dir1, time1, dir2, time2),
                  c.solved);
        expectNear(dir1, c.direction, 1e-4f);
        EXPECT_EQ(dir1, dir2);
        EXPECT_NEAR(time1, c.time, 1e-4f);
        EXPECT_EQ(time1, time2);
        EXPECT_TRUE(dir1.isFinite() && std::isfinite(time1));
    }
}

// ---- Fixtures ------------------------------------------------------------------------------

class BotCombat : public PilotRunner
{
public:
    AIShip* start(const Tuning& tuning, const std::string& text = free_for_all)
    {
        build(text);
        bot = addBot(0, vec2(0, 0), tuning);
        passPause(bot);
        return bot;
    }
    // The bot is placed at position, its extent with it.
    void moveBot(const vec2& position)
    {
        bot->setActualPos(position, false);
        map_test::step(bot, 0, ServerIdleControlFromClient);
    }
    // One attack on the target with the draws scripted (side, then trigger).
    Move attack(std::initializer_list<uint32_t> draws)
    {
        random.bytes.clear();
        random.scriptIntegers(draws);
        bot->collectFrameData();
        Move move;
        bot->aiUpdateShipAttack(move);
        EXPECT_TRUE(random.bytes.empty()) << "every scripted draw is taken";
        return move;
    }
    // The aim point's offset across the line of fire to a target at place.
    static float sideways(const Move& move, const vec2& place)
    {
        return place.len() * std::sin(move.angle - std::atan2(place.y, place.x));
    }

    AIShip* bot = nullptr;
};

// The error's offset across the line of fire: positive to the left of the
// line as seen on screen (y down), for distance d, aim and scale 60 (d /
// 1400)^2 (1 - aim).
float error(float distance, float aim)
{
    return 60.0f * (distance * distance) / (1400.0f * 1400.0f) * (1.0f - aim);
}

// Fire range R x aim and an error growing with the square of the distance,
// four times in five to one side; then the trigger draw n =
// trunc((1 - aggression) x 20), fired on r = n, within 150 units or above
// aim 0.5. The view reaches 1000 units on the diagonal.
TEST_F(BotCombat, FireByAimAndAggression)
{
    struct Case
    {
        const char* name;
        float aim, aggression;
        vec2 place;
        std::initializer_list<uint32_t> draws;
        bool fires;
        float offset;
    };
    const Case cases[] = {
        {"full skill at 1000", 1.0f, 1.0f, vec2(800, 600), {0, 0}, true, 0},
        {"skill 0.7: range 980", 0.7f, 1.0f, vec2(800, 600), {0}, false, error(1000, 0.7f)},
        {"half skill at 690", 0.5f, 1.0f, vec2(690, 0), {0, 0}, true, error(690, 0.5f)},
        {"half skill at 700: error 7.5", 0.5f, 1.0f, vec2(700, 0), {0, 0}, true, 7.5f},
        {"the error's other side", 0.5f, 1.0f, vec2(700, 0), {4, 0}, true, -7.5f},
        {"half skill beyond 700", 0.5f, 1.0f, vec2(710, 0), {1}, false, error(710, 0.5f)},
        {"timid, draw short of n", 0.5f, 0.0f, vec2(0, 400), {3, 19}, false, error(400, 0.5f)},
        {"timid, draw n", 0.5f, 0.0f, vec2(0, 400), {2, 20}, true, error(400, 0.5f)},
        {"timid within 150", 0.5f, 0.0f, vec2(140, 0), {0, 3}, true, error(140, 0.5f)},
        {"timid but skilled", 0.6f, 0.0f, vec2(400, 0), {0, 0}, true, error(400, 0.6f)},
        {"middling: n = 10", 0.4f, 0.5f, vec2(300, 0), {1, 10}, true, error(300, 0.4f)},
        {"middling, draw short of n", 0.4f, 0.5f, vec2(300, 0), {1, 9}, false, error(300, 0.4f)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        delete server;
        server = nullptr;
        start({.aim = c.aim, .aggression = c.aggression});
        addShip(server, 0, c.place);
        const Move move = attack(c.draws);
        EXPECT_EQ(move.fire, c.fires);
        EXPECT_NEAR(sideways(move, c.place), c.offset, 0.02f);
    }
}

// A target followed through a teleporter may be beyond the view: full
// skill fires up to 1400 units.
TEST_F(BotCombat, ReachTheFullFireRangeOnATrackedTarget)
{
    start({.aim = 1.0f, .aggression = 1.0f});
    Ship* const target = addShip(server, 0, vec2(300, 0));
    bot->collectFrameData();
    for(const float distance : {1390.0f, 1410.0f})
    {
        target->setActualPos(vec2(distance, 0), true);
        const Move move = distance < 1400 ? attack({0, 0}) : attack({0});
        EXPECT_EQ(bot->getTargetedShip(), target);
        EXPECT_EQ(move.fire, distance < 1400) << distance;
    }
}

// Close in with energy to spare the third weapon; the Phaser otherwise, and
// whenever the third is a grenade, whose burst would reach the bot. Nothing
// fires through a wall, and the aim stays on the error point.
TEST_F(BotCombat, ChooseTheWeaponAndHoldFireBehindWalls)
{
    start({.aim = 1.0f, .aggression = 1.0f}, free_for_all + "BarrierMaker 10 200 -100 200 100\n");
    Ship* const near = addShip(server, 0, vec2(0, 140));
    EXPECT_TRUE(attack({0, 0}).fire);
    EXPECT_EQ(bot->getActiveWeaponSlot(), 0u) << "the default third weapon is the grenade";
    bot->setLoadout(ModuleShield, ModuleBoost, WeaponPhaser, WeaponMine, WeaponTriple);
    EXPECT_TRUE(attack({0, 0}).fire);
    EXPECT_EQ(bot->getActiveWeaponSlot(), 2u);
    near->setActualPos(vec2(0, 160), false);
    EXPECT_TRUE(attack({0, 0}).fire);
    EXPECT_EQ(bot->getActiveWeaponSlot(), 0u);

    near->setActualPos(vec2(400, 0), false);
    const Move blocked = attack({0});
    EXPECT_FALSE(blocked.fire);
    EXPECT_NEAR(sideways(blocked, vec2(400, 0)), 0.0f, 1e-3f) << "aimed all the same";
}

// A grenade as the first weapon goes only at a target beyond its burst.
TEST_F(BotCombat, ThrowAGrenadeOnlyFromOutsideItsBurst)
{
    start({.aim = 1.0f, .aggression = 1.0f});
    bot->setLoadout(ModuleShield, ModuleBoost, WeaponBurst, WeaponMine, WeaponBurst);
    Ship* const target = addShip(server, 0, vec2(0, 100));
    for(const float distance : {100.0f, 240.0f, 250.0f})
    {
        target->setActualPos(vec2(0, distance), false);
        EXPECT_FALSE(attack({0}).fire) << distance;
        EXPECT_EQ(bot->getActiveWeaponSlot(), 0u) << distance;
    }
    target->setActualPos(vec2(0, 260), false);
    EXPECT_TRUE(attack({0, 0}).fire);
}

// A target the lead cannot catch (receding faster than the shot) is not
// fired on, and the aim stays where the error put it: no NaN anywhere.
TEST_F(BotCombat, HoldFireWithoutALeadSolution)
{
    start({.aim = 1.0f, .aggression = 1.0f});
    addShip(server, 0, vec2(0, 500), vec2(0, 5000));
    const Move move = attack({0});
    EXPECT_FALSE(move.fire);
    EXPECT_NEAR(move.angle, float(M_PI / 2), 1e-5f);
}

// Shots closer than 80 units raise the shield (held (1 - defense) x 1200
// ms, by the move's own 32 ms) and, with aggression 0.5 or more, a dodge
// sideways; between 80 and 100 units they are threats that raise neither.
TEST_F(BotCombat, ShieldAndDodgeOnlyBelow80Units)
{
    start({.aggression = 0.5f, .defense = 1.0f});
    addShot(vec2(90, 0), nullptr);
    bot->collectFrameData();
    ASSERT_EQ(frame().mThreatProjectiles.size(), 1u);
    Move move;
    bot->aiUpdateSheilds(move);
    vec2 evasion;
    EXPECT_FALSE(move.module1);
    EXPECT_FALSE(bot->avoidProjectileThreat(evasion));

    // Away from the first shot, next to another.
    moveBot(vec2(0, 1000));
    addShot(vec2(70, 1000), nullptr);
    bot->collectFrameData();
    bot->aiUpdateSheilds(move);
    EXPECT_TRUE(move.module1);
    EXPECT_EQ(bot->getShieldTimer().getCurrent(), 0u) << "defense 1 holds it for 0 ms";
    ASSERT_TRUE(bot->avoidProjectileThreat(evasion));
    expectNear(evasion, vec2(0, 70 / 1.01f));
}

TEST_F(BotCombat, HoldTheShieldByDefense)
{
    start({.aggression = 0.0f, .defense = 0.5f});
    addShot(vec2(50, 0), nullptr);
    bot->collectFrameData();
    Move move;
    bot->aiUpdateSheilds(move);
    EXPECT_TRUE(move.module1);
    EXPECT_EQ(bot->getShieldTimer().getCurrent(), 600u);
    vec2 evasion;
    EXPECT_FALSE(bot->avoidProjectileThreat(evasion)) << "too timid to dodge";
    moveBot(vec2(0, 1000));
    bot->collectFrameData();
    ASSERT_TRUE(frame().mThreatProjectiles.is_empty());
    uint32_t held = 0;
    for(;;)
    {
        Move next;
        bot->aiUpdateSheilds(next);
        if(!next.module1)
            break;
        ASSERT_LT(++held, 100u);
    }
    EXPECT_EQ(held, 600u / 32u) << "held on by 32 ms a think, then let go without a threat";
}

// The attack on a blocking force field flies the route to the projector's
// attack point firing at the projector; once the field is down the next
// think ends it and resets the route, without firing.
TEST_F(BotCombat, EndTheForceFieldAttackWhenTheFieldDrops)
{
    start({}, "GridSize 1\nGameType 10 8\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 -600 -300\nSpawn 1 -600 300\n"
              "BarrierMaker 20 -1000 -400 -1000 400\nBarrierMaker 20 -200 -400 -200 400\n"
              "ForceFieldProjector 1 -970 0\nAttackPoint -850 -100\n");
    ForceFieldProjector* const projector = map_test::onlyObjectOf<ForceFieldProjector>(server);
    ASSERT_NE(projector, nullptr);
    ASSERT_EQ(projector->getAttackPoints().size(), 1u);
    bot->setActualPos(vec2(-600, -40), false);
    bot->setVelocity(vec2(0, 300));
    tick();
    ASSERT_TRUE(bot->isAttackingForceField());
    const Move attacking = bot->getCurrentMove();
    EXPECT_TRUE(attacking.fire);
    EXPECT_FALSE(bot->getPath().stopped()) << "a route to the attack point";
    EXPECT_EQ(bot->getActiveWeaponSlot(), 0u);

    DamageInfo damage{};
    damage.damageAmount = 3.1f;
    projector->damageObject(&damage);
    ASSERT_FALSE(projector->projectingField());
    bot->setVelocity(vec2());
    tick();
    EXPECT_FALSE(bot->isAttackingForceField());
    EXPECT_TRUE(bot->getPath().stopped());
    EXPECT_TRUE(bot->getPath().getSteps().is_empty());
    EXPECT_FALSE(bot->getCurrentMove().fire);
}

// A medic repairs what a task asks, else itself when damaged with energy
// to spare and no target; a capper cloaks and an assault bot boosts as
// their tasks ask (boost only after a flag carrier in the flag modes).
TEST_F(BotCombat, UseTheGearsModule)
{
    start({.reaction = 0});
    Move move;
    bot->setMedicGear();
    bot->collectFrameData();
    EXPECT_FALSE(bot->aiUpdateRepair(move));
    EXPECT_FALSE(move.module0) << "unhurt";
    DamageInfo damage{};
    damage.damageAmount = 0.3f;
    bot->damageObject(&damage);
    bot->aiUpdateRepair(move);
    EXPECT_TRUE(move.module0) << "repairs itself";
    addShip(server, 0, vec2(300, 0));
    bot->collectFrameData();
    bot->aiUpdateRepair(move);
    EXPECT_FALSE(move.module0) << "not while it has a target";
    bot->repair(true);
    EXPECT_TRUE(bot->aiUpdateRepair(move));
    EXPECT_TRUE(move.module0);

    bot->setFlagRunGear();
    bot->aiUpdateStealth(move);
    EXPECT_FALSE(move.module0);
    bot->stealth(true);
    bot->aiUpdateStealth(move);
    EXPECT_TRUE(move.module0);

    bot->setAssaultGear();
    bot->boost(true);
    bot->aiUpdateBoost(move);
    EXPECT_FALSE(move.module0) << "no boost in the plain match";
}

TEST_F(BotCombat, BoostAfterAFlagCarrier)
{
    start({}, "GridSize 1\nCTFGameType 10 3\nTeam Blue 0 0 1\nTeam Red 1 0 0\nSpawn 0 0 0\nSpawn 1 0 0\n"
              "FlagItem 0 -600 0\nFlagItem 1 600 0\n");
    Ship* const enemy = addShip(server, 1, vec2(300, 0));
    bot->boost(true);
    bot->collectFrameData();
    Move move;
    bot->aiUpdateBoost(move);
    EXPECT_FALSE(move.module0);
    map_test::objectsOf<FlagItem>(server)[1]->mountToShip(enemy);
    bot->collectFrameData();
    bot->aiUpdateBoost(move);
    EXPECT_TRUE(move.module0);
    bot->boost(false);
    bot->aiUpdateBoost(move);
    EXPECT_FALSE(move.module0);
}

// ---- Comparators -------------------------------------------------------------------------------

TEST_F(BotCombat, CompareFromTheSortPosition)
{
    start({});
    gSortPosition() = vec2(10, 0);
    const vec2 a(10.3f, 0), b(10.6f, 0);
    EXPECT_LT(cmpPointDistFromGlobalSortPositionSort(&a, &b), 0) << "a sign, not a truncated difference";
    EXPECT_GT(cmpPointDistFromGlobalSortPositionSort(&b, &a), 0);
    EXPECT_EQ(cmpPointDistFromGlobalSortPositionSort(&a, &a), 0);

    runFor(4000);
    Ship* const far = addShip(server, 0, vec2(50000, 0));
    Ship* const near = addShip(server, 0, vec2(1000, 0));
    Ship* const farther = addShip(server, 0, vec2(0, 60000));
    gSortPosition() = vec2();
    EXPECT_LT(cmpCTFPlayerFlagSort<Ship>(&near, &far), 0);
    EXPECT_GT(cmpCTFPlayerFlagSort<Ship>(&far, &near), 0) << "50,000 units away orders after 1,000";
    EXPECT_GT(cmpCTFPlayerFlagSort<Ship>(&farther, &near), 0);
    far->setActualPos(vec2(50000, 10), true);
    EXPECT_LT(cmpCTFPlayerFlagSort<Ship>(&far, &near), 0) << "just teleported: first";

    Ship* const poor = addShip(server, 0, vec2(0, 0));
    EXPECT_EQ(cmpHunterPlayerFlagCountSort<Ship>(&poor, &near), 0) << "no flags: a tie";
    HuntersFlagItem* const counters[] = {new HuntersFlagItem(), new HuntersFlagItem()};
    counters[0]->addToGame(server);
    counters[0]->mountToShip(near);
    counters[1]->addToGame(server);
    counters[1]->mountToShip(far);
    EXPECT_LT(cmpHunterPlayerFlagCountSort<Ship>(&poor, &near), 0) << "without a flag first";
    EXPECT_GT(cmpHunterPlayerFlagCountSort<Ship>(&near, &poor), 0);
    counters[0]->changeFlagCount(3);
    counters[1]->changeFlagCount(2);
    EXPECT_LT(cmpHunterPlayerFlagCountSort<Ship>(&far, &near), 0) << "fewer flags first";
    counters[1]->changeFlagCount(3);
    EXPECT_EQ(cmpHunterPlayerFlagCountSort<Ship>(&far, &near), 0);
}

} // namespace

// Turrets in a match: the first shot and the reload cadence, the barrel's
// turning rate and its short way round, which targets a turret picks or
// passes over, and a disabled turret standing still.
//
// The turret of team 0 stands on the arena's left wall: anchor (-989, 0),
// normal (1, 0), muzzle (-974, 0), barrel at angle 0.
#include "sim_objects/barrier.h"
#include "sim_objects/test_item.h"
#include "sim_objects/turret.h"
#include "tests/modes/map_object_support.h"

#include <cmath>
#include <functional>

using namespace match_test;
using namespace map_test;

namespace
{

// Offsets in the tests are measured from here, 15 units out from the anchor along the wall normal,
// so muzzle + (400, 0) lies 400 units down the barrel's starting line.
const vec2 muzzle(-974, 0);

// A ship whose cloak a test switches on.
class CloakedShip : public Ship
{
public:
    CloakedShip(int32_t team, const vec2& position) : Ship(indexed_string(), team, 0, position, 1.0f)
    {
        // Set in the constructor, so the ship is already cloaked when addToGame puts it in the
        // match, before the turret first sees it.
        mModuleActive[ModuleCloak] = true;
    }
};

class Turrets : public MatchRunner
{
public:
    // Hosts the arena with the turret line plus any extra lines and returns the single Turret on
    // the server; callers assert it is not null before using it.
    Turret* hostTurret(const std::string& lines = "")
    {
        writeLevel("t.txt", arena("Turret 0 -930 0\n" + lines));
        host("t.txt");
        return onlyObjectOf<Turret>(server);
    }

    // Each call builds a new list of this turret's projectiles, so a test compares sizes taken
    // before and after a tick to spot a new shot.
    std::vector<Projectile*> shotsOf(Turret* turret)
    {
        std::vector<Projectile*> shots;
        for(Projectile* shot : objectsOf<Projectile>(server))
            if(shot->getShooter() == turret)
                shots.push_back(shot);
        return shots;
    }

    // Frees what a case added, so that the next case starts from the level.
    void removeAll(const std::vector<GameObject*>& objects)
    {
        for(GameObject* object : objects)
            object->deleteObject(0);
        // Every projectile is removed, not only the turret's, so no shot still in flight can reach
        // what the next case places.
        for(Projectile* shot : objectsOf<Projectile>(server))
            shot->deleteObject(0);
        server->processDeleteList(0xFFFFFFFF);
    }
};

TEST_F(Turrets, FireAtAShipAtRestOnTheFirstTickThenEvery150Ms)
{
    Turret* const turret = hostTurret();
    ASSERT_NE(turret, nullptr);
    expectNear(turret->getAnchorPoint(), vec2(-989, 0));
    EXPECT_EQ(turret->getCurrentAngle(), 0.0f) << "the barrel starts along the wall normal";
    // 400 units straight out: the lead time is 0.5 s and the aim the ship.
    addShip(server, 1, muzzle + vec2(400, 0));

    // The expected times imply 10 ms per tick: a shot on the first tick (10), then one per 150 ms
    // reload (160, 310); 40 ticks span 400 ms, so the next one, at 460, falls outside.
    std::vector<uint32_t> shotTimes;
    const uint32_t start = now();
    for(int i = 0; i < 40; i++)
    {
        const size_t before = shotsOf(turret).size();
        tick();
        if(shotsOf(turret).size() > before)
            shotTimes.push_back(now() - start);
    }
    EXPECT_EQ(shotTimes, (std::vector<uint32_t>{10, 160, 310}));
    Projectile* const first = shotsOf(turret)[0];
    // Speed 800 along the normal: the 400 units take the 0.5 s lead time, and a ship at rest needs
    // no lead offset.
    expectNear(first->getActualVel(), vec2(800, 0));
    EXPECT_EQ(first->getType(), uint32_t(ProjectileTurret));
    EXPECT_EQ(first->getTeam(), 0);
}

TEST_F(Turrets, TurnFourRadiansASecondAndFireOnLandingOnTarget)
{
    Turret* const turret = hostTurret();
    ASSERT_NE(turret, nullptr);
    // Straight along the wall from the muzzle: a quarter turn.
    addShip(server, 1, muzzle + vec2(0, 400));
    // At 4 rad/s each 30 ms step turns 0.12 rad; 13 steps reach 1.56, just short of pi/2 (about
    // 1.5708), and no shot comes while the barrel is still turning.
    for(int i = 1; i <= 13; i++)
    {
        step(turret, 30);
        EXPECT_NEAR(turret->getCurrentAngle(), 0.12f * float(i), 1e-4f) << "tick " << i;
        EXPECT_TRUE(shotsOf(turret).empty()) << "tick " << i;
    }
    // 0.0108 rad remain: the barrel lands and fires.
    step(turret, 30);
    // The 14th step could turn 0.12 rad but stops on the target angle instead of overshooting it.
    EXPECT_NEAR(turret->getCurrentAngle(), float_pi / 2, 1e-5f);
    ASSERT_EQ(shotsOf(turret).size(), 1u);
    expectNear(shotsOf(turret)[0]->getActualVel(), vec2(0, 800), 1e-2f);
}

TEST_F(Turrets, TurnTheShortWayAcrossTheHalfTurn)
{
    writeLevel("t.txt", arena("Turret 0 930 0\n"));
    host("t.txt");
    Turret* const turret = onlyObjectOf<Turret>(server);
    ASSERT_NE(turret, nullptr);
    const vec2 right_muzzle(974, 0);
    Ship* const ship = addShip(server, 1, right_muzzle + vec2(std::cos(-3.0f), std::sin(-3.0f)) * 400);
    // Steps until the barrel points at -3.0 rad, the direction in which the ship was placed.
    while(std::fabs(turret->getCurrentAngle() + 3.0f) > 1e-5f)
        step(turret, 30);
    // From -3.0 to 3.0 is 6.0 one way and 0.283 the other.
    ship->setActualPos(right_muzzle + vec2(std::cos(3.0f), std::sin(3.0f)) * 400, false);
    // Going down past -pi, two steps give -3.12 and -3.24; 0.043 rad remain, under a step's 0.12,
    // so the third step lands, and the angle reads 3.0 after wrapping.
    step(turret, 30);
    EXPECT_NEAR(turret->getCurrentAngle(), -3.12f, 1e-4f);
    step(turret, 30);
    EXPECT_NEAR(turret->getCurrentAngle(), -3.24f, 1e-4f);
    step(turret, 30);
    EXPECT_NEAR(turret->getCurrentAngle(), 3.0f, 1e-4f) << "landed after 0.283 rad";
}

TEST_F(Turrets, PickTheNearestTargetTheyCanHit)
{
    Turret* const turret = hostTurret();
    ASSERT_NE(turret, nullptr);
    // Each case places its objects and returns them for removeAll, then says whether the turret
    // fires and in which direction.
    struct Case
    {
        const char* name;
        std::function<std::vector<GameObject*>()> place;
        // Where the shot flies; none when the turret holds its fire.
        bool fires;
        vec2 direction;
    };
    const auto ship = [this](int32_t team, vec2 offset, vec2 velocity = vec2()) -> GameObject* {
        return addShip(server, team, muzzle + offset, velocity);
    };
    // One turret serves all cases, so each case starts with the barrel angle and reload timer the
    // last one left. Of the two enemies, (500, 0) is 500 away and (300, 300) about 424, so the
    // diagonal one wins; 700 is past the 640 reach.
    const Case cases[] = {
        {"an enemy at rest", [&] { return std::vector<GameObject*>{ship(1, vec2(400, 0))}; }, true, vec2(1, 0)},
        {"a ship of its own team", [&] { return std::vector<GameObject*>{ship(0, vec2(400, 0))}; }, false, vec2()},
        {"the nearer of two enemies",
         [&] { return std::vector<GameObject*>{ship(1, vec2(500, 0)), ship(1, vec2(300, 300))}; }, true,
         vec2(0.70710677f, 0.70710677f)},
        {"an enemy beyond the shot's reach (640)",
         [&] { return std::vector<GameObject*>{ship(1, vec2(700, 0))}; }, false, vec2()},
        {"a cloaked enemy",
         [&] {
             GameObject* const cloaked = new(__FILE__, __LINE__) CloakedShip(1, muzzle + vec2(400, 0));
             cloaked->addToGame(server);
             return std::vector<GameObject*>{cloaked};
         },
         false, vec2()},
        {"a cloaked enemy carrying an item",
         [&] {
             CloakedShip* const cloaked = new(__FILE__, __LINE__) CloakedShip(1, muzzle + vec2(400, 0));
             cloaked->addToGame(server);
             Item* const item = new(__FILE__, __LINE__) Item(muzzle + vec2(400, 0));
             item->addToGame(server);
             item->mountToShip(cloaked);
             return std::vector<GameObject*>{cloaked, item};
         },
         true, vec2(1, 0)},
        {"a wreck",
         [&] {
             Ship* const wreck = addShip(server, 1, muzzle + vec2(400, 0));
             wreck->kill();
             return std::vector<GameObject*>{wreck};
         },
         false, vec2()},
        {"a test item, of no team",
         [&] {
             TestItem* const item = new(__FILE__, __LINE__) TestItem();
             item->addToGame(server);
             item->setActualPos(muzzle + vec2(300, 0));
             step(item, 10);
             return std::vector<GameObject*>{item};
         },
         true, vec2(1, 0)},
        {"an enemy behind a wall",
         [&] {
             // The barrier at x -700 crosses the line from the muzzle (-974) to the ship at -574.
             Barrier* const wall = new(__FILE__, __LINE__) Barrier(vec2(-700, -100), vec2(-700, 100), 20);
             wall->addToGame(server);
             return std::vector<GameObject*>{wall, ship(1, vec2(400, 0))};
         },
         false, vec2()},
        // Its course meets the shot only behind the wall the turret stands on.
        {"an enemy whose intercept lies behind the wall",
         [&] { return std::vector<GameObject*>{ship(1, vec2(74, 400), vec2(-700, 0))}; }, false, vec2()},
        {"an enemy behind a friend within 600",
         [&] { return std::vector<GameObject*>{ship(0, vec2(200, 0)), ship(1, vec2(400, 0))}; }, false, vec2()},
        {"an enemy in front of a friend",
         [&] { return std::vector<GameObject*>{ship(1, vec2(200, 0)), ship(0, vec2(400, 0))}; }, true,
         vec2(1, 0)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<GameObject*> placed = c.place();
        // Long enough to turn anywhere and reload: whatever it can hit, it
        // fires at.
        step(turret, 1000);
        const std::vector<Projectile*> shots = shotsOf(turret);
        // The assert expects one update to fire at most once; turning up to 4 rad within it covers
        // any target inside the half turn of pi.
        ASSERT_EQ(shots.size(), c.fires ? 1u : 0u);
        if(c.fires)
        {
            vec2 direction = shots[0]->getActualVel();
            direction.normalize();
            expectNear(direction, c.direction, 1e-3f);
        }
        removeAll(placed);
    }
}

TEST_F(Turrets, ADisabledTurretNeitherTurnsNorReloads)
{
    Turret* const turret = hostTurret();
    ASSERT_NE(turret, nullptr);
    addShip(server, 1, muzzle + vec2(400, 0));
    // One 10 ms update fires the first shot and starts the fire timer at the full 150 ms.
    step(turret, 10);
    ASSERT_EQ(shotsOf(turret).size(), 1u);
    EXPECT_EQ(turret->getFireTimer().getCurrent(), 150u);
    const float angle = turret->getCurrentAngle();
    // Four hits of 1 damage each are enough here to disable the turret.
    for(int i = 0; i < 4; i++)
    {
        DamageInfo damage{};
        damage.damageAmount = 1;
        turret->damageObject(&damage);
    }
    ASSERT_FALSE(turret->isEnabled());
    // A quarter turn away, which an enabled turret would reach in 14 steps of 30 ms and then fire
    // at.
    addShip(server, 1, muzzle + vec2(0, 400));
    for(int i = 0; i < 20; i++)
        step(turret, 30);
    EXPECT_EQ(turret->getCurrentAngle(), angle);
    EXPECT_EQ(shotsOf(turret).size(), 1u);
    EXPECT_EQ(turret->getFireTimer().getCurrent(), 150u) << "the reload waits while disabled";
}

} // namespace

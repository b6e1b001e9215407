// Force fields in a match: a field from its projector to the opposite wall,
// an own-team ship dropping it for 250 ms and the field rising on the first
// clear check, enemies, items and every shot stopped, and a field deleted
// when its projector is disabled and made anew when it is repaired.
//
// The projector of team 0 stands on the arena's left wall (anchor (-989, 0),
// normal (1, 0)); a pillar faces it 800 units from the field's start.
#include "sim_objects/force_field.h"
#include "sim_objects/force_field_projector.h"
#include "tests/modes/map_object_support.h"

using namespace match_test;
using namespace map_test;

namespace
{

class ForceFields : public MatchRunner
{
public:
    ForceFields()
    {
        writeLevel("f.txt", arena("BarrierMaker 20 -164 -300 -164 300\nForceFieldProjector 0 -930 0\n"));
        host("f.txt");
        projector = onlyObjectOf<ForceFieldProjector>(server);
        field = projector ? projector->getField() : nullptr;
    }

    // A ship no client flies that keeps thrusting down the screen at full
    // speed, starting above the field.
    Ship* shipFlyingDown(int32_t team, float x = -500)
    {
        Ship* const ship = addShip(server, team, vec2(x, -40), vec2(0, Ship::max_speed));
        Move move;
        move.down = 1.0f;
        ship->setCurrentMove(move);
        return ship;
    }

    void damage(float amount)
    {
        DamageInfo info{};
        info.damageAmount = amount;
        projector->damageObject(&info);
    }

    ForceFieldProjector* projector = nullptr;
    ForceField* field = nullptr;
};

TEST_F(ForceFields, ReachFromTheProjectorToTheOppositeWall)
{
    ASSERT_NE(field, nullptr);
    expectNear(field->getStart(), vec2(-974, 0));
    expectNear(field->getEnd(), vec2(-174, 0));
    EXPECT_EQ(field->getTeam(), 0);
    EXPECT_TRUE(field->isFieldUp());
    EXPECT_EQ(field->getProjector(), projector);
    array<vec2> strip;
    ASSERT_TRUE(field->getCollisionPoly(strip));
    ASSERT_EQ(strip.size(), 4u);
    expectNear(strip[0], vec2(-974, -2.5f));
    expectNear(strip[2], vec2(-174, 2.5f));
    expectNear(field->getExtent().min, vec2(-979, -5));
    expectNear(field->getExtent().max, vec2(-169, 5));
}

TEST_F(ForceFields, AnOwnShipDropsTheFieldFor250MsAndPassesThrough)
{
    ASSERT_NE(field, nullptr);
    Ship* const ship = shipFlyingDown(0);
    ASSERT_TRUE(runUntil([&] { return !field->isFieldUp(); }, 200));
    const uint32_t dropped = now();
    // The ship is off the line long before the 250 ms are out.
    ASSERT_TRUE(runUntil([&] { return field->isFieldUp(); }, 500));
    EXPECT_EQ(now() - dropped, 250u);
    EXPECT_GT(ship->getActualPos().y, 24.0f) << "the ship went through";
}

TEST_F(ForceFields, ADroppedFieldWaitsForItsLineToClear)
{
    ASSERT_NE(field, nullptr);
    Ship* const ship = shipFlyingDown(0);
    ASSERT_TRUE(runUntil([&] { return !field->isFieldUp(); }, 200));
    // The ship stops on the line and stays there well past 250 ms.
    ship->setCurrentMove(Move());
    ship->setActualPos(vec2(-500, 0), false);
    ship->setVelocity(vec2());
    runFor(600);
    EXPECT_FALSE(field->isFieldUp());
    // A ship 23 units off the line still touches it; one 25 units off does not.
    ship->setActualPos(vec2(-500, 23), false);
    tick();
    EXPECT_FALSE(field->isFieldUp());
    ship->setActualPos(vec2(-500, 25), false);
    tick();
    EXPECT_TRUE(field->isFieldUp()) << "the field rises on the first 10 ms check with a clear line";
}

TEST_F(ForceFields, StopEnemiesItemsAndEveryShot)
{
    ASSERT_NE(field, nullptr);
    Ship* const enemy = shipFlyingDown(1, -700);
    Item* const item = new(__FILE__, __LINE__) Item(vec2(-300, -60), true, 10, 1);
    item->addToGame(server);
    item->setActualVel(vec2(0, 400));
    Ship* const shooter = addShip(server, 0, vec2(-600, -300));
    createWeaponProjectiles(WeaponPhaser, vec2(0, 1), vec2(-600, -100), vec2(), 0, shooter);
    Ship* const enemy_shooter = addShip(server, 1, vec2(-400, 300));
    createWeaponProjectiles(WeaponPhaser, vec2(0, -1), vec2(-400, 100), vec2(), 0, enemy_shooter);
    const std::vector<Projectile*> shots = objectsOf<Projectile>(server);
    ASSERT_EQ(shots.size(), 2u);

    runFor(500);
    EXPECT_TRUE(field->isFieldUp());
    EXPECT_LT(enemy->getActualPos().y, -26.0f) << "an enemy ship stays on its side";
    EXPECT_LT(item->getActualPos().y, -12.0f) << "an item bounces off";
    for(Projectile* shot : shots)
        EXPECT_TRUE(shot->hasCollided()) << "a shot of either team ends at the field";
    EXPECT_EQ(shooter->getHealth(), 1.0f);
    EXPECT_EQ(enemy_shooter->getHealth(), 1.0f);
}

TEST_F(ForceFields, ADisabledProjectorDeletesItsFieldAndARepairedOneMakesANewOne)
{
    ASSERT_NE(field, nullptr);
    damage(3.1f);
    EXPECT_FALSE(projector->projectingField());
    EXPECT_TRUE(field->isDeleted());
    tick();
    EXPECT_TRUE(objectsOf<ForceField>(server).empty());
    damage(-0.25f);
    ForceField* const renewed = projector->getField();
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(objectsOf<ForceField>(server), std::vector<ForceField*>{renewed});
    EXPECT_TRUE(renewed->isFieldUp());
    expectNear(renewed->getEnd(), vec2(-174, 0));
}

} // namespace

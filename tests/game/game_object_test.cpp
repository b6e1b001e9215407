/*
 * Tests of game objects inside a fresh TestGame that the fixture creates on a current engine
 * context. They cover radius damage: its falloff between the inner and outer radius, blocking by
 * walls, the game type's veto, and chains of blasts. They also cover bounds, type masks and
 * defaults, and deletion through the game's delete list, which frees an entry only once more time
 * has passed than its delay. Further tests cover counted collision disables, adding and removing,
 * copies, the scope-always list, world extents, and teardown of a game that still holds objects.
 * TestBall records each damage it takes, which most checks read.
 */
#include "game/game_object.h"

#include "game/game_connection.h"
#include "game/game_type.h"
#include "game/grid_database.h"
#include "tests/game/game_test_support.h"

#include <cmath>

using namespace game_test;

namespace
{

using Objects = GameFixture;

// A ball that sets off a blast of its own the first time it is damaged.
class TestGrenade : public TestBall
{
public:
    using TestBall::TestBall;
    // The base call records the damage first, so a grenade caught in a blast, including its own,
    // counts it like any ball. The flag is set before radiusDamage, so the grenade's own blast
    // reaching it does not set off a second one.
    void damageObject(DamageInfo* damage) override
    {
        TestBall::damageObject(damage);
        if(exploded)
            return;
        exploded = true;
        DamageInfo blast;
        blast.damageAmount = 0.5f;
        blast.damageType = DamageInfo::ImpulseDamage;
        blast.damagingObject = this;
        // Full damage within 100 units, falling to nothing at 250, reaching only moveable objects,
        // with an impulse strength of 2000.
        radiusDamage(pos(), 100, 250, MoveableType, blast, 2000);
    }
    bool exploded = false;
};

// Half a point of impulse damage with no damaging object. Its (3, 4) impulse only shows up as the
// offset of the collision point.
DamageInfo grenade_blast()
{
    DamageInfo blast;
    blast.damageAmount = 0.5f;
    blast.damageType = DamageInfo::ImpulseDamage;
    blast.damagingObject = nullptr;
    blast.impulseVector = vec2(3, 4);
    return blast;
}

// Worked falloff: at 175 the victim is 75 of the 150 units between the radii from the outer edge,
// giving 0.5 × 0.5 = 0.25. At 250 the amount is 0 but the victim still counts as hit, while at 251
// it is not hit at all.
TEST_F(Objects, RadiusDamageFallsOffFromInnerToOuterRadius)
{
    struct Case
    {
        float distance;
        bool hit;
        float amount;
    } const cases[] = {{80, true, 0.5f}, {175, true, 0.25f}, {250, true, 0.0f}, {251, false, 0}};
    for(const Case& c : cases)
    {
        TestBall* const victim = makeBall(game, vec2(0, c.distance), 24);
        // The source sits far from the blast point at the origin, so it is never among its own
        // victims. Both balls are deleted after each case so that earlier victims do not count
        // later.
        TestBall* const source = makeBall(game, vec2(5000, 5000), 1);
        source->radiusDamage(vec2(0, 0), 100, 250, ShipType, grenade_blast(), 2000);
        ASSERT_EQ(victim->damages.size(), c.hit ? 1u : 0u) << c.distance;
        if(c.hit)
        {
            const DamageInfo& got = victim->damages[0];
            EXPECT_FLOAT_EQ(got.damageAmount, c.amount) << c.distance;
            const float falloff = c.amount / 0.5f;
            EXPECT_NEAR(got.impulseVector.x, 0, 1e-3f);
            // The blast's impulse replaces the one passed in. It points from the blast toward the
            // victim, along +y here, and is scaled by the same falloff as the damage.
            EXPECT_NEAR(got.impulseVector.y, 2000 * falloff, 1e-2f);
            EXPECT_EQ(got.collisionPoint, vec2(0, c.distance) - vec2(3, 4)) << "minus the impulse passed in";
            EXPECT_EQ(got.damageType, uint32_t(DamageInfo::ImpulseDamage));
        }
        delete victim;
        delete source;
    }
}

TEST_F(Objects, RadiusDamageDoesNotReachBehindAWall)
{
    TestBall* const hidden = makeBall(game, vec2(150, 0), 24);
    TestBall* const open = makeBall(game, vec2(-150, 0), 24);
    // A wall spanning x 50..70 stands between the origin and the hidden ball at x 150, while the
    // ball at x -150 has a clear line.
    makeBox(game, vec2(50, -100), vec2(70, 100));
    open->radiusDamage(vec2(0, 0), 100, 250, ShipType, grenade_blast(), 2000);
    EXPECT_TRUE(hidden->damages.empty());
    EXPECT_EQ(open->damages.size(), 1u);
}

// Both balls share team 0. The friend, owned by another connection, is spared, while the enemy and
// the shooter's own ship are hit.
TEST_F(Objects, RadiusDamageAsksTheGameType)
{
    GameType* const game_type = new(__FILE__, __LINE__) GameType();
    game_type->addToGame(game);
    ASSERT_EQ(game->getGameType(), game_type);
    Team team;
    game->getScoreboard().addTeam(team);
    game->getScoreboard().addTeam(team);

    ref_ptr<GameConnection> mine = new(__FILE__, __LINE__) GameConnection();
    ref_ptr<GameConnection> theirs = new(__FILE__, __LINE__) GameConnection();
    TestBall* const shooter = makeBall(game, vec2(1000, 1000), 5);
    shooter->setOwner(mine);
    shooter->setTeam(0);
    TestBall* const friend_ship = makeBall(game, vec2(0, 50), 10);
    friend_ship->setOwner(theirs);
    friend_ship->setTeam(0);
    TestBall* const enemy = makeBall(game, vec2(0, -50), 10);
    enemy->setOwner(theirs);
    enemy->setTeam(1);
    TestBall* const self = makeBall(game, vec2(50, 0), 10);
    self->setOwner(mine);
    self->setTeam(0);

    DamageInfo blast = grenade_blast();
    blast.damagingObject = shooter;
    shooter->radiusDamage(vec2(0, 0), 100, 250, ShipType, blast, 2000);
    EXPECT_TRUE(friend_ship->damages.empty()) << "same team, another owner";
    EXPECT_EQ(enemy->damages.size(), 1u);
    EXPECT_EQ(self->damages.size(), 1u) << "a player's own blast";

    // With no damaging object, the game type allows the damage.
    EXPECT_TRUE(game_type->objectCanDamageObject(nullptr, friend_ship));
    // Deleting the game type also clears the game's pointer to it.
    delete game_type;
    EXPECT_EQ(game->getGameType(), nullptr);
}

// Grenades stand at x 0, 200 and 400, and each blast reaches 250 units. The first reaches the
// second and the near ship about 104 away. The second reaches the third and the near ship again.
// The third reaches the far ship 200 away and itself.
TEST_F(Objects, ChainedBlastsEachReachEveryVictimOnce)
{
    TestGrenade* grenades[3];
    for(int i = 0; i < 3; i++)
    {
        grenades[i] = new(__FILE__, __LINE__) TestGrenade(vec2(200.0f * float(i), 0), 7);
        grenades[i]->addToGame(game);
    }
    TestBall* const far_ship = makeBall(game, vec2(600, 0), 24);
    TestBall* const near_ship = makeBall(game, vec2(100, 30), 24);
    DamageInfo first_hit = grenade_blast();
    grenades[0]->damageObject(&first_hit);
    for(TestGrenade* grenade : grenades)
        EXPECT_TRUE(grenade->exploded);
    EXPECT_EQ(far_ship->damages.size(), 1u) << "only the third blast reaches it";
    EXPECT_EQ(near_ship->damages.size(), 2u) << "the first and the second blast";
    EXPECT_EQ(grenades[2]->damages.size(), 2u) << "the second blast and its own";
}

TEST_F(Objects, BoundsFromCircleOrPolygon)
{
    TestBall* const ball = makeBall(game, vec2(100, 100), 24);
    const Rect bounds = ball->getBounds(0);
    // A circle's bounds are its centre plus or minus its radius: 100 ± 24 gives 76..124.
    EXPECT_EQ(bounds.min, vec2(76, 76));
    EXPECT_EQ(bounds.max, vec2(124, 124));
    TestPolygon* const wall = makeBox(game, vec2(-5, 3), vec2(7, 9));
    EXPECT_EQ(wall->getBounds(0).min, vec2(-5, 3));
    EXPECT_EQ(wall->getBounds(0).max, vec2(7, 9));
    GameObject plain;
    EXPECT_EQ(plain.getBounds(0).max, vec2());
    EXPECT_TRUE(wall->contains(makeBall(game, vec2(0, 5))));
    EXPECT_FALSE(wall->contains(ball));
}

TEST_F(Objects, TypeMasksAndDefaults)
{
    GameObject plain;
    EXPECT_EQ(plain.getObjectTypeMask(), 0x1u);
    EXPECT_EQ(plain.getTeam(), -1);
    EXPECT_EQ(plain.getGame(), nullptr);
    EXPECT_TRUE(plain.isCollisionEnabled());
    // A plain object reports no game, team -1, mask 0x1, collision on, and a current move time of
    // 32.
    EXPECT_EQ(plain.getCurrentMove().time, 32u);
    MoveObject mover;
    EXPECT_EQ(mover.getObjectTypeMask(), 0x1u);
    GameType game_type;
    EXPECT_EQ(game_type.getObjectTypeMask(), 0x4000000u);
}

TEST_F(Objects, DeleteObjectInNoGameFreesAtOnce)
{
    GameObject* const loose = new(__FILE__, __LINE__) GameObject();
    safe_ptr<GameObject> watch = loose;
    // With no game there is no delete list, so the delay is ignored and the object is freed at
    // once.
    loose->deleteObject(1000);
    EXPECT_TRUE(watch.is_null());
}

TEST_F(Objects, DeleteObjectInAGameWaitsForItsDelay)
{
    TestBall* const ball = makeBall(game, vec2(), 5);
    safe_ptr<GameObject> watch = ball;
    // The object is marked deleted at once but stays listed. After 10 and then 20 ms, 30 ms have
    // passed, which is not more than the delay of 30. The next millisecond frees it and takes it
    // out of the list and the grid.
    ball->deleteObject(30);
    EXPECT_TRUE(ball->isDeleted());
    EXPECT_EQ(game->getGameObjectList().size(), 1u) << "still listed";
    game->processDeleteList(10);
    game->processDeleteList(20);
    EXPECT_TRUE(watch.is_valid()) << "delay 30 is not below 30 - 10 = 20 ms left... nor 20";
    game->processDeleteList(1);
    EXPECT_TRUE(watch.is_null());
    EXPECT_TRUE(game->getGameObjectList().is_empty());
    EXPECT_EQ(game->getGridDatabase()->getNodeCount(), 0u);
}

TEST_F(Objects, DeleteListEntriesFreedTogetherAndAlreadyGone)
{
    TestBall* const first = makeBall(game, vec2(), 5);
    TestBall* const second = makeBall(game, vec2(), 5);
    TestBall* const third = makeBall(game, vec2(), 5);
    first->deleteObject(0);
    second->deleteObject(0);
    third->deleteObject(500);
    // The entry for an object freed directly is skipped without harm. The processDeleteList(0)
    // call frees nothing, since no time has passed beyond delay 0, and after 10 ms only the third
    // object, with delay 500, remains.
    delete second; // gone before its entry runs out
    game->processDeleteList(0);
    EXPECT_EQ(game->getGameObjectList().size(), 2u) << "delay 0 needs a tick of some time";
    game->processDeleteList(10);
    EXPECT_EQ(game->getGameObjectList().size(), 1u);
    EXPECT_EQ(game->getGameObjectList()[0], third);
}

TEST_F(Objects, CollisionDisablesAreCounted)
{
    GameObject plain;
    // Disables are counted, so collision returns only after as many enables as disables.
    plain.disableCollision();
    plain.disableCollision();
    plain.enableCollision();
    EXPECT_FALSE(plain.isCollisionEnabled());
    plain.enableCollision();
    EXPECT_TRUE(plain.isCollisionEnabled());
}

TEST_F(Objects, AddingStampsTimeAndRemovingLeavesGridAndList)
{
    // TestGame's idle only advances the game's current time, which addToGame stamps as the
    // creation time.
    game->idle(1234);
    TestBall* const ball = makeBall(game, vec2(10, 10), 5);
    EXPECT_EQ(ball->getCreationTime(), 1234u);
    EXPECT_TRUE(ball->isInDatabase());
    // Removing takes the object out of the game, the grid and the object list but does not free
    // it, so the test deletes it itself.
    ball->removeFromGame();
    EXPECT_EQ(ball->getGame(), nullptr);
    EXPECT_FALSE(ball->isInDatabase());
    EXPECT_EQ(game->getGridDatabase()->getNodeCount(), 0u);
    EXPECT_TRUE(game->getGameObjectList().is_empty());
    delete ball;
}

TEST_F(Objects, CopyStartsInNoGame)
{
    TestBall* const ball = makeBall(game, vec2(10, 10), 5);
    GameObject copy(*ball);
    EXPECT_EQ(copy.getGame(), nullptr);
    EXPECT_FALSE(copy.isInDatabase());
    EXPECT_EQ(copy.getExtent().min, ball->getExtent().min);
}

TEST_F(Objects, ScopeAlwaysAndWorldExtents)
{
    EXPECT_EQ(game->computeWorldObjectExtents().max, vec2());
    TestBall* const a = makeBall(game, vec2(0, 0), 5);
    makeBall(game, vec2(100, -50), 5);
    const Rect world = game->computeWorldObjectExtents();
    // The balls' circles span x -5..105 and y -55..5. The computed world extents are 10 units
    // wider on every side.
    EXPECT_EQ(world.min, vec2(-15, -65));
    EXPECT_EQ(world.max, vec2(115, 15));
    a->setScopeAlways();
    ASSERT_EQ(game->getScopeAlwaysList().size(), 1u);
    // Deleting an object leaves its scope-always entry in place as a null pointer.
    delete a;
    EXPECT_TRUE(game->getScopeAlwaysList()[0].is_null());
}

TEST_F(Objects, GameFreesWhatIsLeftBeforeItsGrid)
{
    TestBall* const ball = makeBall(game, vec2(), 5);
    safe_ptr<GameObject> listed = ball;
    TestBall* const waiting = makeBall(game, vec2(), 5);
    safe_ptr<GameObject> queued = waiting;
    // Even an entry whose delay would never run out is freed when the game is deleted. Setting
    // game to nullptr afterwards keeps the fixture's destructor from deleting it a second time.
    waiting->deleteObject(0xFFFFFFFF);
    delete game;
    game = nullptr;
    EXPECT_TRUE(listed.is_null());
    EXPECT_TRUE(queued.is_null());
}

TEST_F(Objects, DeleteObjectsByMask)
{
    makeBox(game, vec2(0, 0), vec2(1, 1));
    makeBall(game, vec2(), 5);
    // Only barriers are queued. One tick of 1 ms frees them and leaves the ball.
    game->deleteObjects(BarrierType);
    game->processDeleteList(1);
    ASSERT_EQ(game->getGameObjectList().size(), 1u);
    EXPECT_EQ(game->getGameObjectList()[0]->getObjectTypeMask() & BarrierType, 0u);
}

TEST(ObjectsDeathTest, AddingToASecondGameIsAProgrammingError)
{
    // A death test outside the fixture, so it sets up its own context and two games on the stack.
    context engine;
    engine.set_current_on_thread();
    TestGame first;
    TestGame second;
    GameObject* const object = new(__FILE__, __LINE__) GameObject();
    object->addToGame(&first);
    EXPECT_DEATH(object->addToGame(&second), "");
}

} // namespace

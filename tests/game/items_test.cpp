// Items on the server: carrying and dropping, pickups and their return,
// repair items, and the level-file place.
#include "tests/game/ship_world.h"

using namespace game_test;

namespace
{

using Items = ShipWorld;

// Places a repair item on the server.
RepairItem* placeRepairItem(Game* game, vec2 at)
{
    RepairItem* const item = new(__FILE__, __LINE__) RepairItem(at);
    item->addToGame(game);
    return item;
}

TEST_F(Items, RepairItemHealsHalfAndIsCappedAtFull)
{
    // Healing adds 0.5 and is capped at 1.0, so 0.3 becomes 0.8 and 0.7 becomes 1.0. A full ship
    // leaves the item in place.
    struct Case
    {
        float health;
        bool spawnProtected;
        float healthAfter;
        bool taken;
    } const cases[] = {
        {0.7f, false, 1.0f, true},
        {0.3f, false, 0.8f, true},
        {1.0f, false, 1.0f, false},
        {0.3f, true, 0.3f, true}, // used up, but protection blocks healing
    };
    float x = 0;
    for(const Case& c : cases)
    {
        // Each ship and its item sit 1000 apart from the previous pair, so no item touches another
        // case's ship.
        TestShip* const ship = makeShip(vec2(x += 1000, 0));
        ship->setHealth(c.health);
        if(c.spawnProtected)
            ship->setSpawnFreeBee();
        RepairItem* const item = placeRepairItem(game, vec2(x, 0));
        EXPECT_FALSE(item->collide(ship)) << "a pickup never blocks";
        EXPECT_NEAR(ship->getHealth(), c.healthAfter, 1e-6f) << c.health;
        EXPECT_EQ(item->isVisible(), !c.taken) << c.health;
    }
}

TEST_F(Items, AShipFlyingOverARepairItemTakesIt)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    ship->setHealth(0.4f);
    // The item lies in the ship's path. Taking it raises the ship's health from 0.4 to 0.9.
    RepairItem* const item = placeRepairItem(game, vec2(100, 0));
    ship->setVelocity(vec2(450, 0));
    fly(ship, thrust(0, 1, 0, 0), 30);
    EXPECT_FALSE(item->isVisible());
    EXPECT_NEAR(ship->getHealth(), 0.9f, 1e-6f);
    EXPECT_EQ(ship->pos().x, 135.0f) << "450 units a second for 300 ms: the pickup did not stop the ship";
}

TEST_F(Items, ATakenPickupReturnsOnTheTickItsDelayRunsOut)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    ship->setHealth(0.5f);
    RepairItem* const item = placeRepairItem(game, vec2(0, 0));
    item->collide(ship);
    ASSERT_FALSE(item->isVisible());
    // After 199 ticks of 100 ms, 19900 ms have passed and the item is still hidden. The 200th tick
    // reaches the 20000 ms delay.
    for(int i = 0; i < 199; i++)
        tick(100);
    EXPECT_FALSE(item->isVisible());
    tick(100);
    EXPECT_TRUE(item->isVisible()) << "20000 ms";
    EXPECT_EQ(RepairItem().getRepopDelay(), 20000u);
    EXPECT_EQ(PickupItem().getRepopDelay(), 30000u);
}

TEST_F(Items, ACarriedItemFollowsItsCarrierAndDropsWhenTheCarrierIsGone)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    Item* const item = new(__FILE__, __LINE__) Item(vec2(500, 500), true, 10, 1);
    item->addToGame(game);
    item->mountToShip(ship);
    EXPECT_EQ(item->getMount(), ship);
    EXPECT_TRUE(ship->areItemsMounted());
    fly(ship, thrust(0, 1, 0, 0), 10);
    // A zero-length tick moves the carried item onto its carrier.
    tick(0);
    EXPECT_EQ(item->getActualPos(), ship->pos());
    EXPECT_FALSE(item->collide(ship)) << "a carried item collides with nothing";

    ship->removeFromGame();
    delete ship;
    EXPECT_TRUE(item->isMounted()) << "until the server's next tick";
    tick(10);
    EXPECT_FALSE(item->isMounted());
    EXPECT_EQ(item->getMount(), nullptr);
}

TEST_F(Items, MountingAgainMovesTheItemToTheNewCarrier)
{
    TestShip* const first = makeShip(vec2(0, 0));
    TestShip* const second = makeShip(vec2(500, 0));
    Item* const item = new(__FILE__, __LINE__) Item(vec2(0, 0), true, 10, 1);
    item->addToGame(game);
    // Mounting on a second ship takes the item off the first ship's list.
    item->mountToShip(first);
    item->mountToShip(second);
    EXPECT_FALSE(first->areItemsMounted());
    ASSERT_EQ(second->getMountedItems().size(), 1u);
    item->removeFromGame();
    delete item;
    EXPECT_FALSE(second->areItemsMounted()) << "a freed item leaves its carrier's list";
}

TEST_F(Items, LevelLinePlacesAnItemWithTwoNumbers)
{
    struct Case
    {
        std::vector<const char*> words;
        vec2 place;
    } const cases[] = {
        {{"3"}, vec2(0, 0)},
        {{"3", "-2"}, vec2(768, -512)},
        {{"3", "-2", "extra"}, vec2(768, -512)},
        {{"inf", "1"}, vec2(0, 0)},
    };
    for(const Case& c : cases)
    {
        RepairItem* const item = placeRepairItem(game, vec2(0, 0));
        std::vector<const char*> words = c.words;
        item->processArguments(int32_t(words.size()), words.data());
        EXPECT_EQ(item->getActualPos(), c.place) << c.words.size() << " words";
        EXPECT_EQ(item->getRenderPos(), c.place);
        // Each case's item is removed before the next one is placed at the same spot.
        item->deleteObject();
    }
}

} // namespace

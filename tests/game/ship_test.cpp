// The ship's simulation: thrust and turning, energy and modules, firing,
// damage and death, loadouts and the repair beam.
#include "tests/game/ship_world.h"

#include <cmath>
#include <random>

using namespace game_test;

namespace
{

using Ships = ShipWorld;

// Takes the move by value and returns the changed copy, so the caller's move keeps its own module
// flags.
Move withModules(Move move, bool module0, bool module1)
{
    move.module0 = module0;
    move.module1 = module1;
    return move;
}

TEST_F(Ships, ThrustReachesTopSpeedAtTheShipsAcceleration)
{
    // Each case checks one speed limit three ways: still below it one tick early, exactly at it on
    // the expected tick, and unchanged after ten more ticks.
    struct Case
    {
        const char* name;
        Move move;
        uint32_t warmUp;   // ticks before the counted ones (boost starts a tick late)
        uint32_t ticks;    // 10-ms ticks to top speed
        float speed;
    } const cases[] = {
        {"up at 2500", thrust(0, 0, 1, 0), 0, 18, 450},
        {"up with boost at 5000", withModules(thrust(0, 0, 1, 0), true, false), 1, 14, 700},
        {"right at 2500", thrust(0, 1, 0, 0), 0, 18, 450},
    };
    float x = 0;
    for(const Case& c : cases)
    {
        // Each case gets a new ship, at x = 2000, 4000 and 6000.
        TestShip* const ship = makeShip(vec2(x += 2000, 0));
        fly(ship, c.move, c.warmUp + c.ticks - 1);
        EXPECT_LT(ship->vel().len(), c.speed) << c.name << ": one tick short";
        fly(ship, c.move, 1);
        // Exact float equality passes only if the speed is clamped to the limit, not just near it.
        EXPECT_EQ(ship->vel().len(), c.speed) << c.name;
        fly(ship, c.move, 10);
        EXPECT_EQ(ship->vel().len(), c.speed) << c.name << ": never above";
        // Removes this case's ship before the next case makes its own.
        ship->deleteObject();
    }
}

TEST_F(Ships, DiagonalThrustIsCappedAtTopSpeed)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    // Right and up together for 60 ticks, far more than the 18 one axis needs, so the cap on the
    // combined length is what is measured.
    fly(ship, thrust(0, 1, 1, 0), 60);
    EXPECT_NEAR(ship->vel().len(), 450, 0.01f);
    // Equal size with opposite sign means both axes got the same share of the capped speed.
    EXPECT_NEAR(ship->vel().x, -ship->vel().y, 0.01f);
}

TEST_F(Ships, HeadingTurnsAtMostTheTurnRateAndStaysWrapped)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    fly(ship, thrust(0, 0, 0, 1, 32), 1);
    // A single 32-ms move turns the heading by the first factor times 0.032 s and no further.
    EXPECT_NEAR(ship->getMoveState(MoveObject::ActualState).heading, 13.823009f * 0.032f, 1e-5f);

    // Circling one way for a long time keeps the heading within one turn.
    for(uint32_t lap = 0; lap < 2000; lap++)
    {
        // The angle grows by 0.4 rad each lap, 800 rad over 2000 laps, about 127 full turns, so
        // any heading that is not wrapped would drift far past pi.
        const float angle = lap * 0.4f;
        Move move = thrust(0, 0, 0, 0, 32);
        // Each cosine or sine is split into two non-negative components, one per opposing
        // direction, and the other one stays zero.
        move.right = std::cos(angle) > 0 ? std::cos(angle) : 0;
        move.left = std::cos(angle) < 0 ? -std::cos(angle) : 0;
        move.down = std::sin(angle) > 0 ? std::sin(angle) : 0;
        move.up = std::sin(angle) < 0 ? -std::sin(angle) : 0;
        fly(ship, move, 1);
    }
    const float heading = ship->getMoveState(MoveObject::ActualState).heading;
    EXPECT_GE(heading, -float_pi);
    EXPECT_LE(heading, float_pi);
}

TEST_F(Ships, ServerAndClientReplaysOfTheSameMovesAgreeExactly)
{
    // A second, separate game, so the client ship runs in its own world and clock.
    TestGame other;
    TestShip* const server = makeShip(vec2(100, 100));
    // Built directly rather than through makeShip, which would add it to the fixture's game
    // instead of the other one.
    TestShip* const client = new(__FILE__, __LINE__) TestShip(intern("pilot"), 0, 0, vec2(100, 100), 1.0f);
    client->addToGame(&other);
    // A fixed seed gives the same 300 moves on every run.
    std::mt19937 random(18);
    for(int i = 0; i < 300; i++)
    {
        // Each direction is one of 16 steps from 0 to 1, and each move lasts 10 to 49 ms.
        Move move = thrust((random() % 16) / 15.0f, (random() % 16) / 15.0f, (random() % 16) / 15.0f,
                           (random() % 16) / 15.0f, 10 + random() % 40);
        move.angle = (random() % 6000) / 1000.0f;
        move.module0 = random() % 4 == 0;
        // Prepared once, and the same prepared move goes to both ships, so any difference comes
        // from the two idle paths.
        move.prepare();
        // Both clocks advance by the same time before either ship runs.
        game->idle(move.time);
        other.idle(move.time);
        server->setCurrentMove(move);
        server->idle(ServerIdleControlFromClient);
        client->setCurrentMove(move);
        client->idle(ClientIdleControlMain);
        // Exact equality on position, velocity and energy; ASSERT stops at the first move where
        // the two ships diverge and names it.
        ASSERT_EQ(server->pos(), client->pos()) << "move " << i;
        ASSERT_EQ(server->vel(), client->vel()) << "move " << i;
        ASSERT_EQ(server->getEnergy(), client->getEnergy()) << "move " << i;
    }
}

TEST_F(Ships, ShieldFromFullEnergyLastsAboutThreePointSevenSeconds)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    const Move shield = withModules(thrust(0, 0, 0, 0), false, true);
    fly(ship, shield, 370);
    EXPECT_TRUE(ship->isShieldActive());
    // 370 ticks at 270 each cost 99900, leaving 100, which is less than one more tick's cost.
    EXPECT_EQ(ship->getEnergy(), 100000 - 370 * 270);
    fly(ship, shield, 1);
    // The 371st tick cannot pay 270 from the 100 left, so the shield drops, energy reaches 0 and
    // the ship cools down.
    EXPECT_FALSE(ship->isShieldActive()) << "energy ran out at 3.71 s";
    EXPECT_EQ(ship->getEnergy(), 0);
    EXPECT_TRUE(ship->isCoolingDown());
}

TEST_F(Ships, ReleasingBelowTheCooldownLocksModulesUntilEnergyRecovers)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    // 10000 is below the cooldown level, so one idle tick locks the modules.
    ship->setEnergy(10000);
    fly(ship, thrust(0, 0, 0, 0), 1);
    EXPECT_TRUE(ship->isCoolingDown());
    const Move shield = withModules(thrust(0, 0, 0, 0), false, true);
    // 60 energy per 10 ms: above 15000 after 84 ticks, usable on the next.
    fly(ship, shield, 83);
    EXPECT_FALSE(ship->isShieldActive());
    // The tick before the shield move plus these 83 make 84 ticks of regain: 10000 + 84 × 60 =
    // 15040.
    EXPECT_EQ(ship->getEnergy(), 10000 + 84 * 60);
    fly(ship, shield, 1);
    EXPECT_TRUE(ship->isShieldActive()) << "about 0.85 s after the release";
}

TEST_F(Ships, AModuleHeldRunsOnBelowTheCooldownUntilEnergyIsGone)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    // Starts just above the cooldown level; after 150 ticks at 80 each, 4000 is left, well below
    // that level, yet the held sensor stays on.
    ship->setEnergy(16000);
    const Move sensor = withModules(thrust(0, 0, 0, 0), false, true);
    // Puts the sensor in module slot 1, the slot the move's module1 flag switches on.
    ship->setLoadout(ModuleBoost, ModuleSensor, WeaponPhaser, WeaponMine, WeaponBurst);
    fly(ship, sensor, 150);
    EXPECT_TRUE(ship->isSensorActive());
    EXPECT_EQ(ship->getEnergy(), 16000 - 150 * 80);
    // The last 4000 pays for exactly 50 more ticks at 80, so the sensor goes off with energy at 0.
    fly(ship, sensor, 50);
    EXPECT_FALSE(ship->isSensorActive());
    EXPECT_EQ(ship->getEnergy(), 0);
}

TEST_F(Ships, BoostNeedsThrust)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    fly(ship, withModules(thrust(0, 0, 0, 0), true, false), 5);
    EXPECT_FALSE(ship->isBoostActive());
    // No thrust means the boost never runs, and energy stays at full.
    EXPECT_EQ(ship->getEnergy(), 100000);
}

TEST_F(Ships, RepairWithNothingToRepairSwitchesOffAndDrainsNothing)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    ship->setLoadout(ModuleRepair, ModuleShield, WeaponPhaser, WeaponMine, WeaponBurst);
    ship->setEnergy(50000);
    fly(ship, withModules(thrust(0, 0, 0, 0), true, false), 1);
    EXPECT_FALSE(ship->isRepairActive());
    // With no damaged friend the repair turns itself off, and the tick gains the same 60 that a
    // ship with no module gains.
    EXPECT_EQ(ship->getEnergy(), 50060) << "regained as with no module";
}

TEST_F(Ships, RepairBeamHealsDamagedFriendsInReach)
{
    // Medic and friendly share team 1; enemy is on team 2; far is 90 units away; walled is 60
    // units away but behind the box placed between y −40 and −30.
    TestShip* const medic = makeShip(vec2(0, 0), 1);
    medic->setLoadout(ModuleRepair, ModuleShield, WeaponPhaser, WeaponMine, WeaponBurst);
    TestShip* const friendly = makeShip(vec2(60, 0), 1);
    TestShip* const enemy = makeShip(vec2(0, 60), 2);
    TestShip* const far = makeShip(vec2(-90, 0), 1);
    TestShip* const walled = makeShip(vec2(0, -60), 1);
    makeBox(game, vec2(-50, -40), vec2(50, -30));
    for(TestShip* ship : {friendly, enemy, far, walled})
        ship->setHealth(0.5f);
    // Ten 100-ms moves make one second of repair.
    fly(medic, withModules(thrust(0, 0, 0, 0, 100), true, false), 10);
    EXPECT_TRUE(medic->isRepairActive());
    EXPECT_NEAR(friendly->getHealth(), 0.5f + 0.16f, 1e-4f) << "0.16 a second";
    EXPECT_EQ(enemy->getHealth(), 0.5f) << "another team";
    EXPECT_EQ(far->getHealth(), 0.5f) << "90 units away, beyond the 89-unit reach";
    EXPECT_EQ(walled->getHealth(), 0.5f) << "behind a wall";
    // Only the friendly ship counts as a target; the other three are each excluded for a different
    // reason.
    EXPECT_EQ(medic->getRepairTargets().size(), 1u);
}

TEST_F(Ships, EnemySensorOrFiringUncloaks)
{
    TestShip* const ship = makeShip(vec2(0, 0), 1);
    ship->setLoadout(ModuleCloak, ModuleShield, WeaponPhaser, WeaponMine, WeaponBurst);
    Move cloak = withModules(thrust(0, 0, 0, 0), true, false);
    // The cloak needs a second tick before it reports active.
    fly(ship, cloak, 2);
    EXPECT_TRUE(ship->isCloakActive());

    Move firing = cloak;
    firing.fire = true;
    fly(ship, firing, 1);
    EXPECT_FALSE(ship->isCloakActive()) << "a shot shows the ship";
    // 34 ticks are 340 ms, still inside the 350-ms reveal, and the 35th tick ends it.
    fly(ship, cloak, 34);
    EXPECT_FALSE(ship->isCloakActive()) << "for 350 ms";
    fly(ship, cloak, 1);
    EXPECT_TRUE(ship->isCloakActive());

    // 190 on each axis lies inside the 200-unit box, even though the straight-line distance is
    // about 269.
    TestShip* const spotter = makeShip(vec2(190, -190), 2);
    spotter->setLoadout(ModuleSensor, ModuleShield, WeaponPhaser, WeaponMine, WeaponBurst);
    // The spotter's sensor is switched on first, and the cloaked ship then runs one tick with it
    // active.
    fly(spotter, withModules(thrust(0, 0, 0, 0), true, false), 1);
    fly(ship, cloak, 1);
    EXPECT_FALSE(ship->isCloakActive()) << "an enemy sensor in the 200-unit box";
}

TEST_F(Ships, FiringSpendsEnergyAndWaitsForTheWeaponsDelay)
{
    struct Case
    {
        uint32_t weapon;
        int32_t energyPerShot;
        uint32_t delay;
        size_t objectsPerShot;
    } const cases[] = {
        {WeaponPhaser, 500, 100, 1}, {WeaponBouncer, 1800, 100, 1}, {WeaponTriple, 2100, 200, 3},
        {WeaponBurst, 5000, 700, 1}, {WeaponMine, 65000, 900, 1},
    };
    float x = 0;
    for(const Case& c : cases)
    {
        // Each case gets a new ship, 5000 units apart along x.
        TestShip* const ship = makeShip(vec2(x += 5000, 0));
        // Puts the weapon under test in slot 0 and selects it.
        ship->setLoadout(ModuleBoost, ModuleShield, c.weapon, WeaponPhaser, WeaponPhaser);
        ship->selectWeapon(0);
        const size_t before = game->getGameObjectList().size();
        Move fire = thrust(0, 0, 0, 0, 10);
        fire.fire = true;
        fly(ship, fire, 1);
        // For the phaser: 100000 − 500 + 60 = 99560.
        EXPECT_EQ(ship->getEnergy(), 100000 - c.energyPerShot + 60) << c.weapon << ": the shot, then 10 ms of regain";
        EXPECT_EQ(game->getGameObjectList().size(), before + c.objectsPerShot) << c.weapon;
        // Refills energy so that cost cannot block the second shot; the mine alone costs 65000.
        ship->setEnergy(100000);
        // For a 100-ms delay, 9 more ticks pass with no shot and the next one fires, ten ticks
        // after the first shot.
        fly(ship, fire, c.delay / 10 - 1);
        EXPECT_EQ(game->getGameObjectList().size(), before + c.objectsPerShot) << c.weapon << " waits";
        fly(ship, fire, 1);
        EXPECT_EQ(game->getGameObjectList().size(), before + 2 * c.objectsPerShot)
            << c.weapon << " fires again after " << c.delay << " ms";
    }
}

TEST_F(Ships, FireWithoutEnoughEnergyOnlyEndsSpawnProtection)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    ship->setLoadout(ModuleBoost, ModuleShield, WeaponMine, WeaponPhaser, WeaponBurst);
    ship->selectWeapon(0);
    // One short of the mine's 65000 cost.
    ship->setEnergy(64999);
    ship->setSpawnFreeBee();
    Move fire = thrust(0, 0, 0, 0);
    fire.fire = true;
    const size_t before = game->getGameObjectList().size();
    fly(ship, fire, 1);
    // The attempt to fire still ends spawn protection, though no mine appears.
    EXPECT_FALSE(ship->isInvul());
    EXPECT_EQ(game->getGameObjectList().size(), before);
    // No shot was paid for, only the tick's 60 of regain.
    EXPECT_EQ(ship->getEnergy(), 64999 + 60);
}

TEST_F(Ships, DamageTable)
{
    struct Case
    {
        const char* name;
        float health;
        float amount;
        uint32_t type;
        bool shield, protectedBySpawn, gameOver;
        float healthAfter;
        bool dead;
        bool pushed;
    } const cases[] = {
        {"phaser on 0.1 kills", 0.1f, 0.21f, 0, false, false, false, 0, true, false},
        {"shot impulse never moves a ship", 1, 0.21f, 0, false, false, false, 0.79f, false, false},
        {"burst pushes", 1, 0.3f, DamageInfo::ImpulseDamage, false, false, false, 0.7f, false, true},
        {"burst pushes the ship it kills", 0.2f, 0.3f, DamageInfo::ImpulseDamage, false, false, false, 0, true, true},
        {"shield blocks damage", 1, 0.5f, 0, true, false, false, 1, false, false},
        {"healing passes the shield, capped at 1", 0.8f, -0.5f, 0, true, false, false, 1, false, false},
        {"spawn protection blocks damage", 1, 0.5f, 0, false, true, false, 1, false, false},
        {"spawn protection blocks healing", 0.3f, -0.5f, 0, false, true, false, 0.3f, false, false},
        {"game over blocks everything", 0.3f, 0.5f, DamageInfo::ImpulseDamage, false, false, true, 0.3f, false,
         false},
    };
    for(const Case& c : cases)
    {
        // Set before the ship is made and cleared at the end, so each case runs on its own
        // game-over setting.
        gameType->setGameOver(c.gameOver);
        TestShip* const ship = makeShip(vec2(0, 0));
        ship->setHealth(c.health);
        if(c.shield)
            fly(ship, withModules(thrust(0, 0, 0, 0), false, true), 1);
        if(c.protectedBySpawn)
            ship->setSpawnFreeBee();
        // The second vector is the push of 300 along y; the type decides whether it is applied.
        DamageInfo damage{vec2(), vec2(0, 300), c.amount, c.type, nullptr};
        ship->damageObject(&damage);
        EXPECT_NEAR(ship->getHealth(), c.healthAfter, 1e-6f) << c.name;
        EXPECT_EQ(ship->isDestroyed(), c.dead) << c.name;
        // The ship starts at rest, so a push shows up as a y velocity of exactly 300.
        EXPECT_EQ(ship->vel().y, c.pushed ? 300.0f : 0.0f) << c.name;
        ship->deleteObject();
        gameType->setGameOver(false);
    }
}

TEST_F(Ships, FivePhaserHitsDestroyAFullShip)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    // The damage comes from the phaser's row in the projectile table, so the test follows whatever
    // amount that row holds.
    DamageInfo hit{vec2(), vec2(), gProjInfo()[ProjectilePhaser].damageAmount, 0, nullptr};
    for(int i = 0; i < 4; i++)
        ship->damageObject(&hit);
    EXPECT_FALSE(ship->isDestroyed());
    ship->damageObject(&hit);
    EXPECT_TRUE(ship->isDestroyed());
}

TEST_F(Ships, AWreckIsNotKilledAgain)
{
    ref_ptr<RecordingConnection> pilot = new(__FILE__, __LINE__) RecordingConnection();
    TestShip* const ship = makeShip(vec2(0, 0));
    ship->setControllingClient(pilot);
    DamageInfo burst{vec2(), vec2(), 2.0f, DamageInfo::ImpulseDamage, nullptr};
    // 2.0 is more than a full ship's health, so the first hit kills; the second hit and the
    // explicit kill land on the wreck.
    ship->damageObject(&burst);
    ship->damageObject(&burst);
    ship->kill(&burst);
    // Three lethal calls yield one recorded kill, credited to the controlling connection.
    ASSERT_EQ(gameType->kills.size(), 1u);
    EXPECT_EQ(gameType->kills[0].client, pilot.get_pointer());
    EXPECT_EQ(gameType->kills[0].victim, ship);
    EXPECT_TRUE(ship->isDeleted());
    EXPECT_FALSE(ship->isCollisionEnabled());
}

TEST_F(Ships, WreckIsFreedAfterFifteenHundredMilliseconds)
{
    TestShip* const ship = makeShip(vec2(0, 0));
    // A safe_ptr that becomes invalid once the wreck is freed.
    safe_ptr<Ship> watch = ship;
    ship->kill();
    // After exactly 1500 ms the wreck is still alive; the next 1 ms frees it.
    game->processDeleteList(1500);
    EXPECT_TRUE(watch.is_valid());
    game->processDeleteList(1);
    EXPECT_FALSE(watch.is_valid());
}

TEST_F(Ships, LoadoutTable)
{
    RecordingScreens screens;
    GameLog log;
    struct Case
    {
        const char* name;
        uint32_t loadout[5];
        bool accepted;
        std::vector<std::string> messages;
        uint32_t slotAfter;
    } const cases[] = {
        {"same loadout: nothing", {1, 0, 0, 4, 3}, true, {}, 1},
        {"active weapon kept in its new slot", {1, 0, 0, 2, 4}, true, {"Ship loadout configuration updated."}, 2},
        {"active weapon gone: slot 0",
         {3, 2, 2, 2, 3},
         true,
         {"Ship loadout configuration updated.", "Triple selected."},
         0},
        {"turret weapon refused whole", {1, 0, 0, 5, 3}, false, {}, 1},
        {"module 6 refused whole", {6, 0, 0, 4, 3}, false, {}, 1},
    };
    for(const Case& c : cases)
    {
        ref_ptr<RecordingConnection> pilot = new(__FILE__, __LINE__) RecordingConnection();
        ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
        TestShip* const ship = makeShip(vec2(0, 0));
        ship->setControllingClient(pilot);
        ship->selectWeapon(1); // the Mine
        // Clears the setup's calls, messages and logs, so only the effects of setLoadout are
        // counted.
        pilot->calls.clear();
        screens.shown.clear();
        log.lines.clear();
        ship->setLoadout(c.loadout[0], c.loadout[1], c.loadout[2], c.loadout[3], c.loadout[4]);
        // The server's calls reach the screens only once they run on a client connection.
        pilot->deliverTo(client);
        std::vector<std::string> texts;
        for(const RecordingScreens::Shown& shown : screens.shown)
        {
            texts.push_back(shown.text);
            // Every loadout message uses cyan and the same sound.
            EXPECT_EQ(shown.color, uint32_t(MessageCyan));
            EXPECT_EQ(shown.sound, uint32_t(SFXUIBoop));
        }
        EXPECT_EQ(texts, c.messages) << c.name;
        EXPECT_EQ(ship->getActiveWeaponSlot(), c.slotAfter) << c.name;
        // A refused loadout leaves the starting one, 1 0 0 4 3, unchanged.
        const uint32_t expected[5] = {c.accepted ? c.loadout[0] : 1, c.accepted ? c.loadout[1] : 0,
                                      c.accepted ? c.loadout[2] : 0, c.accepted ? c.loadout[3] : 4,
                                      c.accepted ? c.loadout[4] : 3};
        EXPECT_EQ(ship->getModule(0), expected[0]) << c.name;
        EXPECT_EQ(ship->getModule(1), expected[1]) << c.name;
        for(uint32_t slot = 0; slot < 3; slot++)
            EXPECT_EQ(ship->getWeapon(slot), expected[2 + slot]) << c.name;
        // Each refusal writes exactly one log line, and an accepted loadout writes none.
        EXPECT_EQ(log.lines.size(), c.accepted ? 0u : 1u) << c.name;
        ship->deleteObject();
    }
    // The log is cleared each case, so this line comes from the last case, the one with module 6.
    EXPECT_TRUE(log.has("Loadout 6 0 0 4 3 refused for pilot: a module or weapon has no row"));
}

TEST_F(Ships, SelectingAWeaponTellsThePilotItsName)
{
    RecordingScreens screens;
    ref_ptr<RecordingConnection> pilot = new(__FILE__, __LINE__) RecordingConnection();
    ref_ptr<GameConnection> client = new(__FILE__, __LINE__) GameConnection(true);
    TestShip* const ship = makeShip(vec2(0, 0));
    ship->setControllingClient(pilot);
    // With no argument the selection lands on slot 1, the Mine, as the first message shows.
    ship->selectWeapon();
    // 5 mod 3 gives slot 2, which holds the Burst.
    ship->selectWeapon(5);
    pilot->deliverTo(client);
    ASSERT_EQ(screens.shown.size(), 2u);
    EXPECT_EQ(screens.shown[0].text, "Mine selected.");
    EXPECT_EQ(screens.shown[1].text, "Burst selected.") << "slot 5 mod 3";
    EXPECT_EQ(ship->getActiveWeapon(), uint32_t(WeaponBurst));
}

TEST_F(Ships, KillDropsCarriedItemsLastFirstWhereTheShipWas)
{
    TestShip* const ship = makeShip(vec2(300, 300));
    std::vector<Item*> items;
    for(int i = 0; i < 3; i++)
    {
        // The items start at the origin, away from the ship's spot.
        Item* const item = new(__FILE__, __LINE__) Item(vec2(0, 0), true, 10, 1);
        item->addToGame(game);
        item->mountToShip(ship);
        items.push_back(item);
    }
    // Moves the ship away from its starting point; tick(0) then runs every object for zero time.
    fly(ship, thrust(0, 1, 0, 0), 5);
    tick(0);
    // Recorded just before the kill, so it is the place every dropped item must land.
    const vec2 last = ship->pos();
    ship->kill();
    EXPECT_FALSE(ship->areItemsMounted());
    for(Item* item : items)
    {
        EXPECT_FALSE(item->isMounted());
        EXPECT_EQ(item->getActualPos(), last);
    }
}

TEST_F(Ships, LevelLinePlacesTheShipOnlyWithFiveWords)
{
    struct Case
    {
        std::vector<const char*> words;
        vec2 place;
    } const cases[] = {
        {{"2", "3", "0", "0", "0"}, vec2(512, 768)},
        {{"2", "3"}, vec2(0, 0)},
        {{"2", "3", "0", "0", "0", "0"}, vec2(0, 0)},
        {{"nan", "3", "0", "0", "0"}, vec2(0, 0)},
        {{"1e39", "3", "0", "0", "0"}, vec2(0, 0)},
    };
    for(const Case& c : cases)
    {
        TestShip* const ship = makeShip(vec2(0, 0));
        // A non-const copy, because c is const and processArguments needs a pointer to non-const
        // strings.
        std::vector<const char*> words = c.words;
        ship->processArguments(int32_t(words.size()), words.data());
        EXPECT_EQ(ship->pos(), c.place) << c.words.size() << " words, " << c.words[0];
        // The render position must move along with the actual one.
        EXPECT_EQ(ship->getRenderPos(), c.place);
        ship->deleteObject();
    }
}

} // namespace

// Loadout zones, space anomalies, test items and attack points in a match:
// zone polygons from their level lines (winding, unpaired numbers, refused
// lines), the loadout fitted to own-team ships only, the anomaly's type and
// extent, the test item's spin and push, and which of them every client
// always sees.
#include "sim_objects/attack_point.h"
#include "sim_objects/loadout_zone.h"
#include "sim_objects/space_anomaly.h"
#include "sim_objects/speed_zone.h"
#include "sim_objects/teleporter.h"
#include "sim_objects/test_item.h"
#include "sim_objects/turret.h"
#include "tests/modes/map_object_support.h"

#include <algorithm>

using namespace match_test;
using namespace map_test;

namespace
{

// Copies the zone's polygon into a plain vector so that a whole list of corners can be compared
// with EXPECT_EQ in one step.
std::vector<vec2> corners(LoadoutZone* zone)
{
    return std::vector<vec2>(zone->getPolygon().begin(), zone->getPolygon().end());
}

// Levels pass through arena, so coordinates are world units inside the walled square, and teams 0
// and 1 with their spawn points already exist.
class SmallObjects : public MatchRunner
{
public:
    // Writes the level under one fixed file name and hosts it; each test calls this once.
    void hostLevel(const std::string& lines)
    {
        writeLevel("s.txt", arena(lines));
        host("s.txt");
    }
};

TEST_F(SmallObjects, LoadoutZonePolygonsFromTheirLevelLines)
{
    // Each line gives a team and then x y pairs. The first two are the same unit square, and the
    // second, listed clockwise, is stored reversed so that both wind the same way. The third is
    // kept with only a warning. The next four are refused: the corners are collinear, team 16 is
    // out of range, a coordinate is nan, or there are too few corners. GridSize 256 scales only
    // the lines after it.
    hostLevel("LoadoutZone 0 0 0 1 0 1 1 0 1\n"
              // Listed the other way round: turned around.
              "LoadoutZone 1 0 0 0 1 1 1 1 0\n"
              "LoadoutZone 0 0 0 2 0 2 2 1 1 0 2\n"
              "LoadoutZone 0 0 0 1 0 2 0\n"
              "LoadoutZone 16 0 0 1 0 1 1\n"
              "LoadoutZone 1 0 0 1 0 nan 1\n"
              "LoadoutZone 1 0 0 1 0\n"
              "GridSize 256\n"
              // The unpaired 5 is ignored.
              "LoadoutZone 1 0 0 4 0 4 4 5\n"
              "LoadoutZone 0 0 0 1 0 2 0 3 0 4 0 5 1 5 2 4 3 3 3 2 3 1 2 0 1\n");
    const std::vector<LoadoutZone*> zones = objectsOf<LoadoutZone>(server);
    // Refused lines still create zone objects, so all nine lines count.
    ASSERT_EQ(zones.size(), 9u);
    using P = std::vector<vec2>;
    EXPECT_EQ(corners(zones[0]), (P{vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)}));
    EXPECT_EQ(corners(zones[1]), (P{vec2(1, 0), vec2(1, 1), vec2(0, 1), vec2(0, 0)}));
    EXPECT_EQ(zones[1]->getTeam(), 1);
    EXPECT_TRUE(log.has("LoadoutZone 0 0 0 2 0 2 2 1 1 0 2: the zone is not convex; ships touch it as if it were"));
    EXPECT_TRUE(log.has("LoadoutZone 0 0 0 1 0 2 0: the corners enclose no area; the zone has no polygon"));
    // Refused lines leave a zone of team 0 without a polygon.
    for(size_t i = 3; i < 7; i++)
    {
        EXPECT_EQ(zones[i]->getTeam(), 0);
        EXPECT_TRUE(zones[i]->getPolygon().is_empty());
    }
    EXPECT_TRUE(log.has("LoadoutZone 16 0 0 1 0 1 1: the team lies outside -1..15; the zone has no polygon"));
    EXPECT_TRUE(log.has("LoadoutZone 1 0 0 1 0 nan 1: a coordinate is not a finite number; the zone has no polygon"));
    EXPECT_TRUE(log.has("LoadoutZone 1 0 0 1 0: a zone needs a team and three corners; the zone has no polygon"));
    // The corners (0,0), (4,0) and (4,4) are scaled by 256, so 4 becomes 1024 and the extent
    // follows the scaled corners.
    EXPECT_EQ(corners(zones[7]), (P{vec2(0, 0), vec2(1024, 0), vec2(1024, 1024)}));
    expectNear(zones[7]->getExtent().max, vec2(1024, 1024));
    // Twelve pairs stay as twelve corners, with none merged or dropped.
    EXPECT_EQ(zones[8]->getPolygon().size(), 12u) << "the server keeps every corner";
}

TEST_F(SmallObjects, ALoadoutZoneFitsOwnTeamShipsOnly)
{
    // A team 1 zone spanning x 100..300 and y -100..100, straight to the right of where both ships
    // are placed below.
    hostLevel("LoadoutZone 1 100 -100 300 -100 300 100 100 100\n");
    array<uint32_t> asked;
    for(uint32_t value : {uint32_t(ModuleRepair), uint32_t(ModuleSensor), uint32_t(WeaponTriple),
                          uint32_t(WeaponBouncer), uint32_t(WeaponPhaser)})
        asked.push_back(value);
    MatchClient* const red = join("Red", 1);
    MatchClient* const blue = join("Blue", 0);
    // 200 ms is past the 100 ms spawn wait, so both clients own a ship before they ask.
    runFor(200);
    for(MatchClient* client : {red, blue})
    {
        // The request is taken, but outside a zone nothing is fitted, so module slot 0 keeps its
        // default.
        client->rpc_c2sRequestLoadout(asked);
        ASSERT_NE(client->ship(), nullptr);
        EXPECT_EQ(client->ship()->getModule(0), uint32_t(ModuleBoost)) << "not applied away from a zone";
    }
    Move right;
    right.right = 1.0f;
    // Both ships start at x 40, 40 units off the axis, and fly right for 400 ms, so each one
    // crosses the zone; only red, on the zone's team 1, takes the asked loadout.
    red->ship()->setActualPos(vec2(40, -40), false);
    blue->ship()->setActualPos(vec2(40, 40), false);
    fly(red, 400, right);
    fly(blue, 400, right);
    ASSERT_GT(red->ship()->getActualPos().x, 150.0f);
    ASSERT_GT(blue->ship()->getActualPos().x, 150.0f) << "ships fly through the zone";
    EXPECT_EQ(red->ship()->getModule(0), uint32_t(ModuleRepair));
    EXPECT_EQ(red->ship()->getWeapon(0), uint32_t(WeaponTriple));
    EXPECT_EQ(blue->ship()->getModule(0), uint32_t(ModuleBoost));
}

TEST_F(SmallObjects, ASpaceAnomalysTypeIsItsNumberAndThree)
{
    // The first number's low two bits give the type: 6 & 3 = 2 and -1 & 3 = 3. The third line is
    // too short, so it is skipped and its type stays 0.
    hostLevel("SpaceAnomaly 6 100 200\nSpaceAnomaly -1 0 0\nSpaceAnomaly 1 2\n");
    const std::vector<SpaceAnomaly*> anomalies = objectsOf<SpaceAnomaly>(server);
    ASSERT_EQ(anomalies.size(), 3u);
    EXPECT_EQ(anomalies[0]->getType(), 2u);
    expectNear(anomalies[0]->getCenterPoint(), vec2(100, 200));
    // With grid size 1 the extent reaches 1700 each way from the centre: 100 - 1700 = -1600 and
    // 200 + 1700 = 1900.
    expectNear(anomalies[0]->getExtent().min, vec2(-1600, -1500));
    expectNear(anomalies[0]->getExtent().max, vec2(1800, 1900));
    EXPECT_EQ(anomalies[1]->getType(), 3u);
    EXPECT_EQ(anomalies[2]->getType(), 0u);
    EXPECT_TRUE(log.has("SpaceAnomaly 1 2: the line needs exactly three words after the name; it is ignored"));
}

TEST_F(SmallObjects, ATestItemSpinsBetween10And30DegreesASecondEitherWay)
{
    hostLevel("");
    struct Case
    {
        uint32_t speed;
        uint32_t sense;
        float spin;
    };
    // The first draw scales the rate across 10..30: 0 gives 10, the top value gives 30 and half
    // the range gives 20. The second draw picks the sense: 0 and 0x7FFFFFFF keep it positive,
    // while 0xFFFFFFFF makes it negative.
    const Case cases[] = {{0, 0, 10}, {0xFFFFFFFF, 0, 30}, {0x80000000, 0xFFFFFFFF, -20}, {0, 0x7FFFFFFF, 10}};
    for(const Case& c : cases)
    {
        // Each TestItem takes its two draws when it is built, so the script must be set before
        // construction.
        random.scriptIntegers({c.speed, c.sense});
        TestItem item;
        EXPECT_NEAR(item.getSpin(), c.spin, 1e-3f);
    }
}

TEST_F(SmallObjects, AHitPushesATestItemAwayFromIt)
{
    hostLevel("TestItem 0 0\n");
    TestItem* const item = onlyObjectOf<TestItem>(server);
    ASSERT_NE(item, nullptr);
    // The item counts as a turret target as well as a test item.
    EXPECT_EQ(item->getObjectTypeMask() & (TurretTargetType | TestItemType), uint32_t(TurretTargetType | TestItemType));
    struct Case
    {
        const char* name;
        vec2 velocity;
        vec2 point;
        vec2 impulse;
        vec2 after;
    };
    // The push runs along the line from the hit point through the item's centre, here +x. An item
    // at rest gains 30 from a 100 impulse along that line, and the impulse's 50 across the line is
    // dropped. A speed of 40 across the line is kept. A speed of 50 along the line leaves a gain
    // of only 15. A hit at the centre gives no line and leaves the velocity alone.
    const Case cases[] = {
        {"a blast beside an item at rest", vec2(), vec2(-10, 0), vec2(100, 50), vec2(30, 0)},
        {"a moving item keeps its speed across the line", vec2(0, 40), vec2(-10, 0), vec2(100, 0),
         vec2(30, 40)},
        {"its speed along the line counts against the push", vec2(50, 0), vec2(-10, 0), vec2(100, 0),
         vec2(65, 0)},
        {"a hit at its centre pushes nowhere", vec2(5, 5), vec2(0, 0), vec2(100, 0), vec2(5, 5)},
    };
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case resets position and velocity so that pushes from earlier cases do not carry
        // over.
        item->setActualPos(vec2());
        item->setActualVel(c.velocity);
        DamageInfo damage{};
        damage.collisionPoint = c.point;
        damage.impulseVector = c.impulse;
        damage.damageAmount = 1;
        item->damageObject(&damage);
        expectNear(item->getActualVel(), c.after);
    }
}

TEST_F(SmallObjects, EveryClientAlwaysSeesTheZonesPadsAndAnomalies)
{
    hostLevel("LoadoutZone 0 0 0 1 0 1 1 0 1\nTeleporter 0 0 1 1\nSpeedZone 0 0 1 0\nSpaceAnomaly 0 0 0\n"
              "TestItem 0 0\nAttackPoint 5 6\nTurret 0 -930 0\n");
    // Objects on the scope-always list go to every client wherever its ship is.
    const array<safe_ptr<GameObject>>& always = server->getScopeAlwaysList();
    // Compares raw pointers, so an object counts as listed only if that same instance is on the
    // list.
    const auto listed = [&](GameObject* object) {
        return std::any_of(always.begin(), always.end(),
                           [object](const safe_ptr<GameObject>& entry) { return entry.get_pointer() == object; });
    };
    EXPECT_TRUE(listed(onlyObjectOf<LoadoutZone>(server)));
    EXPECT_TRUE(listed(onlyObjectOf<Teleporter>(server)));
    EXPECT_TRUE(listed(onlyObjectOf<SpeedZone>(server)));
    EXPECT_TRUE(listed(onlyObjectOf<SpaceAnomaly>(server)));
    EXPECT_FALSE(listed(onlyObjectOf<TestItem>(server)));
    EXPECT_FALSE(listed(onlyObjectOf<Turret>(server)));
    AttackPoint* const point = onlyObjectOf<AttackPoint>(server);
    ASSERT_NE(point, nullptr);
    EXPECT_FALSE(listed(point));
    // The point is not replicable at all, which is why it is also absent from the list.
    EXPECT_FALSE(point->is_replicable()) << "attack points stay on the server";
    EXPECT_EQ(point->getObjectTypeMask(), uint32_t(AttackPointType));
    expectNear(point->getActualPos(), vec2(5, 6));
}

} // namespace

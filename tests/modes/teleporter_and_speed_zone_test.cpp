// Teleporters and speed zones in a match: the trigger and carry radii, the
// 1500 ms rest, a chain of two pads, the speed zone's triangle and drawn
// angle for each direction, and the launch at 2800.
#include "sim_objects/speed_zone.h"
#include "sim_objects/teleporter.h"
#include "tests/modes/map_object_support.h"


using namespace match_test;
using namespace map_test;

namespace
{

class Pads : public MatchRunner
{
public:
    void hostLevel(const std::string& lines)
    {
        // arena wraps the given lines into a full level before it is written.
        writeLevel("p.txt", arena(lines));
        host("p.txt");
    }
};

// A pad at (0, 0) leading to (500, 500).
TEST_F(Pads, ATriggerMovesEveryShipNearThePadAndKeepsItsVelocity)
{
    hostLevel("Teleporter 0 0 500 500\n");
    Teleporter* const pad = onlyObjectOf<Teleporter>(server);
    ASSERT_NE(pad, nullptr);
    // The extent min of −75 gives the pad a reach of 75 around its place.
    expectNear(pad->getExtent().min, vec2(-75, -75));
    Ship* const onPad = addShip(server, 0, vec2(40, 0), vec2(30, -20));
    // 90 < 75 + the ship's radius 24.
    Ship* const near = addShip(server, 1, vec2(-90, 0));
    Ship* const far = addShip(server, 1, vec2(0, 110));
    step(pad, 10);
    // The ship keeps its offset from the pad: (40, 0) lands at (500, 500) + (40, 0).
    expectNear(onPad->getActualPos(), vec2(540, 500));
    expectNear(onPad->getActualVel(), vec2(30, -20));
    EXPECT_TRUE(onPad->justTeleported());
    // The near ship lies outside the 50-unit trigger but inside the carry reach, so it is carried
    // along with the same offset.
    expectNear(near->getActualPos(), vec2(410, 500));
    expectNear(far->getActualPos(), vec2(0, 110));
    // Carrying ships starts a 1500 ms rest.
    EXPECT_EQ(pad->getRest(), 1500u);
}

TEST_F(Pads, NoShipWithin50LeavesThePadReady)
{
    hostLevel("Teleporter 0 0 500 500\n");
    Teleporter* const pad = onlyObjectOf<Teleporter>(server);
    ASSERT_NE(pad, nullptr);
    Ship* const ship = addShip(server, 0, vec2(60, 0));
    step(pad, 10);
    // At 60 units the ship is past the 50-unit trigger, so nothing moves; the animation clock
    // still advances by the step.
    expectNear(ship->getActualPos(), vec2(60, 0));
    EXPECT_EQ(pad->getRest(), 0u);
    EXPECT_EQ(pad->getAnimationClock(), 10u);
}

TEST_F(Pads, AResting1500MsPadTeleportsNothingUntilItsRestIsOver)
{
    hostLevel("Teleporter 0 0 500 500\n");
    Teleporter* const pad = onlyObjectOf<Teleporter>(server);
    ASSERT_NE(pad, nullptr);
    Ship* const ship = addShip(server, 0, vec2(0, 0));
    step(pad, 10);
    ship->setActualPos(vec2(10, 0), false);
    step(pad, 1490);
    expectNear(ship->getActualPos(), vec2(10, 0));
    // 1500 − 1490 leaves 10 ms of rest.
    EXPECT_EQ(pad->getRest(), 10u);
    // The rest runs out on this step, and the pad acts at once.
    step(pad, 10);
    expectNear(ship->getActualPos(), vec2(510, 500));
    // Only the server tick acts; other paths count the rest down.
    ship->setActualPos(vec2(0, 0), false);
    // A client-side remote idle counts the full 1500 down to 0 but moves nothing.
    step(pad, 1500, ClientIdleMainRemote);
    EXPECT_EQ(pad->getRest(), 0u);
    expectNear(ship->getActualPos(), vec2(0, 0));
}

TEST_F(Pads, AShipLandingOnAnotherPadGoesOnAtThatPadsNextTick)
{
    hostLevel("Teleporter 0 0 500 500\nTeleporter 500 500 -500 -500\n");
    Ship* const ship = addShip(server, 0, vec2(10, 0));
    tick();
    // The ship lands 10 units from the second pad, inside its trigger, so that pad sends it on
    // while keeping the offset.
    expectNear(ship->getActualPos(), vec2(510, 500));
    tick();
    expectNear(ship->getActualPos(), vec2(-490, -500));
}

TEST_F(Pads, ATeleporterLineNeedsFourFiniteNumbers)
{
    hostLevel("Teleporter 1 2 3\nTeleporter 0 0 inf 5\n");
    // Whatever Teleporter objects exist sit at the origin with an origin destination, so neither
    // bad line placed a pad.
    for(Teleporter* pad : objectsOf<Teleporter>(server))
    {
        expectNear(pad->getPos(), vec2());
        expectNear(pad->getDest(), vec2());
    }
    EXPECT_TRUE(log.has("Teleporter 1 2 3: the line needs exactly four words after the name; it is ignored"));
    EXPECT_TRUE(log.has("Teleporter 0 0 inf 5: a coordinate is not a finite number; the line is ignored"));
}

TEST_F(Pads, ASpeedZonePointsAlongItsDirection)
{
    struct Case
    {
        const char* line;
        vec2 direction;
        int32_t angle;
    };
    // y points down the screen: "up" is 270.
    const Case cases[] = {
        {"SpeedZone 0 0 1 0", vec2(1, 0), 0},      {"SpeedZone 0 0 0 7", vec2(0, 1), 90},
        {"SpeedZone 0 0 -2 0", vec2(-1, 0), 180},  {"SpeedZone 0 0 0 -1", vec2(0, -1), 270},
        {"SpeedZone 0 0 3 4 9 9", vec2(0.6f, 0.8f), 53}, {"SpeedZone 0 0 0 0", vec2(1, 0), 0},
    };
    std::string lines;
    for(const Case& c : cases)
        lines += std::string(c.line) + "\n";
    hostLevel(lines);
    const std::vector<SpeedZone*> zones = objectsOf<SpeedZone>(server);
    ASSERT_EQ(zones.size(), std::size(cases));
    for(size_t i = 0; i < zones.size(); i++)
    {
        SCOPED_TRACE(cases[i].line);
        expectNear(zones[i]->getDirection(), cases[i].direction);
        EXPECT_EQ(zones[i]->getAngle(), cases[i].angle);
    }
    array<vec2> triangle;
    ASSERT_TRUE(zones[0]->getCollisionPoly(triangle));
    ASSERT_EQ(triangle.size(), 3u);
    // For direction +x the triangle has a 50-wide base across the zone's point and its tip 65
    // along the direction.
    expectNear(triangle[0], vec2(0, 25));
    expectNear(triangle[1], vec2(0, -25));
    expectNear(triangle[2], vec2(65, 0));
    expectNear(zones[0]->getExtent().min, vec2(0, -25));
    expectNear(zones[0]->getExtent().max, vec2(65, 25));
    // The zone of zero length says so; the others say nothing.
    EXPECT_TRUE(log.has("SpeedZone 0 0 0 0: the zone's two points are one; it launches along +x"));
    // Only the zero-length line logs anything; the six-number line logs nothing.
    EXPECT_EQ(log.count_starting_with("SpeedZone"), log.count_starting_with("SpeedZone 0 0 0 0:"));
}

TEST_F(Pads, AShipTouchingASpeedZoneLeavesAt2800AndNothingElseIsMoved)
{
    hostLevel("SpeedZone 0 0 3 4\n");
    Item* const item = new(__FILE__, __LINE__) Item(vec2(10, -100), true, 10, 1);
    item->addToGame(server);
    item->setActualVel(vec2(0, 300));
    runFor(600);
    // At 300 per second for 600 ms the item moves about 180 units from −100, through the zone,
    // with its speed unchanged.
    EXPECT_GT(item->getActualPos().y, 60.0f) << "an item flies through the zone";
    expectNear(item->getActualVel(), vec2(0, 300));

    Ship* const ship = addShip(server, 0, vec2(-100, 0), vec2(Ship::max_speed, 0));
    Move thrust;
    thrust.right = 1.0f;
    ship->setCurrentMove(thrust);
    ASSERT_TRUE(runUntil([&] { return ship->getActualVel().len() > Ship::max_speed; }, 500));
    // The ship leaves at 2800 along (0.6, 0.8): 2800 × 0.6 = 1680 and 2800 × 0.8 = 2240.
    expectNear(ship->getActualVel(), vec2(1680, 2240));
}

TEST_F(Pads, ASpeedZoneLineNeedsFourFiniteNumbersAndAFiniteDirection)
{
    // The last two lines have finite coordinates yet still fail, on the direction, which is
    // checked apart from each coordinate.
    hostLevel("SpeedZone 1 2 3\nSpeedZone 0 nan 1 1\nSpeedZone 1e36 0 -1e36 0\nSpeedZone 0 0 1e20 0\n");
    for(SpeedZone* zone : objectsOf<SpeedZone>(server))
        expectNear(zone->getCenter(), vec2());
    EXPECT_TRUE(log.has("SpeedZone 1 2 3: the line needs four words after the name; it is ignored"));
    EXPECT_TRUE(log.has("SpeedZone 0 nan 1 1: a coordinate is not a finite number; the line is ignored"));
    EXPECT_TRUE(log.has("SpeedZone 1e36 0 -1e36 0: the zone's direction overflows; the line is ignored"));
    EXPECT_TRUE(log.has("SpeedZone 0 0 1e20 0: the zone's direction overflows; the line is ignored"));
}

} // namespace

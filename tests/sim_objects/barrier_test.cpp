// Walls: the segment ends of a wall line with their joint extensions, the
// collision quads and extents, voids, building walls into server and client
// games, the drawn outline clipped by crossing walls, and the client's
// refusal of walls it cannot build.
#include "sim_objects/barrier.h"

#include "game/game_connection.h"
#include "game/grid_database.h"
#include "sim_objects/sim_object_classes.h"
#include "tests/game/game_test_support.h"
#include "tests/lumarc/path_support.h"

#include <cmath>
#include <random>

using namespace game_test;
using orvane::test::path;

namespace
{

array<float> numbers(std::initializer_list<float> values)
{
    array<float> out;
    for(float value : values)
        out.push_back(value);
    return out;
}

// Runs Barrier::constructBarrierPoints on a line and copies the result into a std::vector so it
// can be compared with expectNear; the cases below show it gives two points per segment, a start
// and an end, each moved at a joint.
std::vector<vec2> ends(const array<vec2>& points, float width)
{
    array<vec2> out;
    Barrier::constructBarrierPoints(points, width, out);
    return std::vector<vec2>(out.begin(), out.end());
}

// The EXPECT_TRUE reports a failure when getCollisionPoly returns false, but the corners are still
// returned, so the caller's comparison also runs.
std::vector<vec2> quad(Barrier& barrier)
{
    array<vec2> corners;
    EXPECT_TRUE(barrier.getCollisionPoly(corners));
    return std::vector<vec2>(corners.begin(), corners.end());
}

// ASSERT_EQ returns only from this helper, not from the calling test; each coordinate may be off
// by up to 1e-3, and the message gives the index of the point that fails.
void expectNear(const std::vector<vec2>& actual, const std::vector<vec2>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for(size_t i = 0; i < actual.size(); i++)
    {
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-3f) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-3f) << "point " << i;
    }
}

// A game that keeps the outlines a client game would draw.
class OutlineGame : public Game
{
public:
    // The flag alone sets isServer; the tests expect a server game to keep no outlines and a
    // client game to record one per line built.
    explicit OutlineGame(bool server) : Game(address(named_address::localhost, 0)), server(server) {}
    bool isServer() override { return server; }
    void idle(uint32_t) override {}
    // Records each outline with the width it was passed; a void's outline arrives with -1 in place
    // of its width.
    void addWallOutline(const array<vec2>& points, float width) override
    {
        outlines.emplace_back(std::vector<vec2>(points.begin(), points.end()), width);
    }
    // Counts calls, so a test can check that an empty void list clears the meshes once.
    void clearWallMeshes() override { cleared++; }
    bool server;
    std::vector<std::pair<std::vector<vec2>, float>> outlines;
    int cleared = 0;
};

class Walls : public testing::Test
{
protected:
    // Makes the engine this thread's current context before any test body builds a game.
    Walls() { engine.set_current_on_thread(); }

    // Follows the game's object list order, so tests that take element 0 expect the first wall
    // they built.
    std::vector<Barrier*> barriersOf(Game& game)
    {
        std::vector<Barrier*> found;
        for(GameObject* object : game.getGameObjectList())
            if(Barrier* const barrier = dynamic_cast<Barrier*>(object))
                found.push_back(barrier);
        return found;
    }

    context engine;
    // Tests read this through log.has, and clear log.lines when one fixture checks several cases.
    GameLog log;
};

// ---- Segment ends ---------------------------------------------------------------------

TEST_F(Walls, SegmentsReachPastTheirJointsByHalfTheWidthTimesTheTangentOfHalfTheTurn)
{
    // For the open L, the first segment's end moves from x = 100 to 119.99 and the second
    // segment's start from y = 0 to -19.99.
    const float e = 19.99f; // 40 / 2 * tan(45 degrees) - 0.01
    struct Case
    {
        const char* name;
        array<vec2> points;
        float width;
        std::vector<vec2> expected;
    };
    // Each expected list holds a start and an end per segment; in the closed square the joint
    // where the line closes is extended too, so the first start becomes (-e, 0) and the last end
    // becomes (0, -e).
    const Case cases[] = {
        {"one straight segment", path({vec2(0, 0), vec2(2560, 0)}), 40, {vec2(0, 0), vec2(2560, 0)}},
        {"an open L: the joint only",
         path({vec2(0, 0), vec2(100, 0), vec2(100, 100)}),
         40,
         {vec2(0, 0), vec2(100 + e, 0), vec2(100, -e), vec2(100, 100)}},
        {"a closed square: every joint",
         path({vec2(0, 0), vec2(100, 0), vec2(100, 100), vec2(0, 100), vec2(0, 0)}),
         40,
         {vec2(-e, 0), vec2(100 + e, 0), vec2(100, -e), vec2(100, 100 + e), vec2(100 + e, 100), vec2(-e, 100),
          vec2(0, 100 + e), vec2(0, -e)}},
        {"a turn back past 90.6 degrees: no extension",
         path({vec2(0, 0), vec2(100, 0), vec2(0, 10)}),
         40,
         {vec2(0, 0), vec2(100, 0), vec2(100, 0), vec2(0, 10)}},
        {"a void stops short of its joints",
         path({vec2(0, 0), vec2(100, 0), vec2(100, 100), vec2(0, 100), vec2(0, 0)}),
         Barrier::void_width,
         {vec2(0.5f, 0), vec2(99.5f, 0), vec2(100, 0.5f), vec2(100, 99.5f), vec2(99.5f, 100), vec2(0.5f, 100),
          vec2(0, 99.5f), vec2(0, 0.5f)}},
        {"a zero-length step runs along x",
         path({vec2(5, 5), vec2(5, 5)}),
         40,
         {vec2(5, 5), vec2(5, 5)}},
    };
    for(const Case& c : cases)
    {
        // Puts the case's name on any failure reported inside this loop.
        SCOPED_TRACE(c.name);
        expectNear(ends(c.points, c.width), c.expected);
    }
}

TEST_F(Walls, CollinearJointsGiveFiniteEnds)
{
    // Directions of a straight line can dot to just above 1; acos of that is
    // no number.
    std::mt19937 draw(7);
    std::uniform_real_distribution<float> coordinate(-5000, 5000);
    int above_one = 0;
    // The fixed seed makes the 2000 collinear triples the same on every run; b and c lie on the
    // line through a by equal steps.
    for(int i = 0; i < 2000; i++)
    {
        const vec2 a(coordinate(draw), coordinate(draw));
        const vec2 step(coordinate(draw) / 7, coordinate(draw) / 7);
        const vec2 b = a + step;
        const vec2 c = b + step;
        vec2 first = b - a;
        vec2 second = c - b;
        first.normalize();
        second.normalize();
        // A bool adds 0 or 1, so this counts the triples whose unit directions dot to more than 1
        // after rounding.
        above_one += first.dot(second) > 1.0f;
        for(const vec2& end : ends(path({a, b, c}), 40))
            ASSERT_TRUE(end.isFinite()) << i;
    }
    // Without this check a seed that never produced a dot above 1 would pass without testing
    // anything.
    EXPECT_GT(above_one, 0) << "the draw must meet the case it is here for";
}

// ---- Quads and extents ---------------------------------------------------------------------

TEST_F(Walls, TheCollisionQuadAndExtent)
{
    Barrier wall(vec2(0, 0), vec2(2560, 0), 40);
    expectNear(quad(wall), {vec2(0, -20), vec2(2560, -20), vec2(2560, 20), vec2(0, 20)});
    // For the 40-wide wall the quad sits 20 to each side of the line, while the extent reaches 40
    // past both ends and 40 to each side.
    EXPECT_EQ(wall.getExtent().min, vec2(-40, -40));
    EXPECT_EQ(wall.getExtent().max, vec2(2600, 40));
    EXPECT_EQ(wall.getObjectTypeMask(), uint32_t(BarrierType | CommandMapVisType));
    EXPECT_EQ(wall.getRenderSortValue(), -1);
    EXPECT_TRUE(wall.collide(nullptr));

    Barrier hole(vec2(0, 0), vec2(2560, 0), Barrier::void_width);
    // The void's quad lies 0.5 to each side and lists its +y edge first, and its extent reaches 1
    // past both ends and to each side.
    expectNear(quad(hole), {vec2(0, 0.5f), vec2(2560, 0.5f), vec2(2560, -0.5f), vec2(0, -0.5f)});
    EXPECT_EQ(hole.getExtent().min, vec2(-1, -1));
    EXPECT_EQ(hole.getExtent().max, vec2(2561, 1));

    Barrier point(vec2(5, 5), vec2(5, 5), 40);
    // A zero-length segment gives a quad lying along x, 20 to each side of the point and flat in
    // y.
    expectNear(quad(point), {vec2(25, 5), vec2(25, 5), vec2(-15, 5), vec2(-15, 5)});
}

TEST_F(Walls, WindingTestAndReversal)
{
    // The sum of (x[i+1] - x[i]) * (y[i] + y[i+1]) is 200 here.
    const array<vec2> clockwise = path({vec2(0, 0), vec2(0, 10), vec2(10, 10), vec2(10, 0), vec2(0, 0)});
    EXPECT_TRUE(Barrier::is_clockwise(clockwise));
    array<vec2> reversed = clockwise;
    Barrier::reverse_winding(reversed);
    EXPECT_FALSE(Barrier::is_clockwise(reversed));
    // The order now runs (0,0), (10,0), (10,10), so the walk goes the other way round the square.
    EXPECT_EQ(reversed[1], vec2(10, 0));
    EXPECT_EQ(reversed[2], vec2(10, 10));
    EXPECT_TRUE(Barrier::is_clockwise(path({vec2(1, 1), vec2(1, 1)}))) << "a sum of 0 counts as clockwise";
}

// ---- Building walls ----------------------------------------------------------------------------

TEST_F(Walls, ALineBuildsItsSegmentsAndAClientGameItsOutline)
{
    OutlineGame server(true);
    // Six numbers give three points and two segments; the seventh has no partner.
    Barrier::constructBarriers(&server, numbers({0, 0, 100, 0, 100, 100, 7}), 40);
    EXPECT_EQ(barriersOf(server).size(), 2u) << "an unpaired last number is ignored";
    EXPECT_TRUE(server.outlines.empty());

    OutlineGame client(false);
    Barrier::constructBarriers(&client, numbers({0, 0, 100, 0, 100, 100, 7}), 40);
    ASSERT_EQ(client.outlines.size(), 1u);
    EXPECT_EQ(client.outlines[0].first, (std::vector<vec2>{vec2(0, 0), vec2(100, 0), vec2(100, 100)}));
    EXPECT_EQ(client.outlines[0].second, 40.0f);
    // Four equal points still build an outline, and the void's outline carries -1 instead of its
    // width.
    Barrier::constructBarriers(&client, numbers({0, 0, 0, 0, 0, 0, 0, 0}), Barrier::void_width);
    EXPECT_EQ(client.outlines.back().second, -1.0f);

    const size_t before = barriersOf(client).size();
    // {0, 0, 1} holds only one point, and the empty list holds none; neither adds a barrier or an
    // outline.
    Barrier::constructBarriers(&client, numbers({0, 0, 1}), 40);
    Barrier::constructBarriers(&client, numbers({}), 40);
    EXPECT_EQ(barriersOf(client).size(), before) << "fewer than two points build nothing";
    EXPECT_EQ(client.outlines.size(), 2u);
}

TEST_F(Walls, ANumberThatIsNotFiniteRefusesTheWholeLine)
{
    OutlineGame client(false);
    // A NaN point, an infinite point in a void and a NaN width are each refused, and one log line
    // covers all three.
    Barrier::constructBarriers(&client, numbers({0, 0, NAN, 0}), 40);
    Barrier::constructBarriers(&client, numbers({0, 0, 10, INFINITY}), Barrier::void_width);
    Barrier::constructBarriers(&client, numbers({0, 0, 10, 0}), NAN);
    EXPECT_TRUE(barriersOf(client).empty());
    EXPECT_TRUE(client.outlines.empty());
    EXPECT_TRUE(log.has("Walls with a number that is not finite refused"));
}

// Finite numbers whose segment lengths, joints or widths overflow.
TEST_F(Walls, NumbersThatOverflowInTheWallsRefuseTheWholeLine)
{
    struct Case
    {
        std::vector<float> points;
        float width;
        const char* line;
    } const cases[] = {
        {{-3e38f, 0, 3e38f, 0}, 40, "Walls from (-3e+38, 0) whose joints, lengths or widths overflow refused"},
        {{0, 0, 1e20f, 1e20f}, 40, "Walls from (0, 0) whose joints, lengths or widths overflow refused"},
        {{0, 0, 10, 0, 10, 10, 0, 10, 0, 0}, 3e38f,
         "Walls from (0, 0) whose joints, lengths or widths overflow refused"},
        {{3e38f, 0, 3e38f, 10}, -3e38f, "Walls from (3e+38, 0) whose joints, lengths or widths overflow refused"},
    };
    for(const Case& c : cases)
    {
        OutlineGame client(false);
        // Clearing the log means has can only match the line written by this case.
        log.lines.clear();
        array<float> points;
        for(float value : c.points)
            points.push_back(value);
        EXPECT_FALSE(Barrier::constructBarriers(&client, points, c.width)) << c.line;
        EXPECT_TRUE(barriersOf(client).empty()) << c.line;
        EXPECT_TRUE(client.outlines.empty()) << c.line;
        EXPECT_TRUE(log.has(c.line)) << c.line;
    }
    OutlineGame client(false);
    // A 2e15 span with a 1e15 width stays within float range, so the line is built and the call
    // returns true.
    EXPECT_TRUE(Barrier::constructBarriers(&client, numbers({-1e15f, 0, 1e15f, 0}), 1e15f)) << "huge but whole";
}

TEST_F(Walls, AVoidSegmentIsFoundByTheGridAndStopsAShip)
{
    OutlineGame game(true);
    Barrier::constructBarriers(&game, numbers({-1000, 512, 1000, 512}), Barrier::void_width);
    array<GameObject*> found;
    // The small rect around y = 512 must find the void, because moving objects find walls through
    // the grid database.
    game.getGridDatabase()->findObjects(BarrierType, found, Rect(vec2(-5, 510), vec2(5, 514)));
    EXPECT_EQ(found.size(), 1u);
    // The ship starts below the void and moves in +y, so after one move it must still be below y =
    // 512 and moving in -y.
    TestBall* const ship = makeBall(&game, vec2(0, 400), 24, vec2(0, 500));
    ship->move(1.0f, MoveObject::ActualState, false);
    EXPECT_LT(ship->pos().y, 512) << "it never crosses the void's edge";
    EXPECT_LT(ship->vel().y, 0) << "it bounces off";
}

// ---- The drawn outline -----------------------------------------------------------------------

TEST_F(Walls, EachOfTwoCrossingWallsDrawsItsOutlineOnlyOutsideTheOther)
{
    OutlineGame game(false);
    Barrier::constructBarriers(&game, numbers({-100, 0, 100, 0}), 20);
    Barrier::constructBarriers(&game, numbers({0, -100, 0, 100}), 20);
    // With both 20-wide walls crossing at the origin, the square within 10 of the origin lies
    // inside both, so no outline end may fall strictly inside it.
    for(Barrier* wall : barriersOf(game))
    {
        wall->updateRenderLines();
        const array<vec2>& lines = wall->getRenderLines();
        float length = 0;
        // Render lines come in pairs of points, one pair for each drawn line.
        for(uint32_t i = 0; i + 1 < lines.size(); i += 2)
        {
            length += (lines[i + 1] - lines[i]).len();
            for(const vec2& end : {lines[i], lines[i + 1]})
                EXPECT_FALSE(std::fabs(end.x) < 9.999f && std::fabs(end.y) < 9.999f) << "inside the crossing";
        }
        // 2 × 200 long sides less 20 each where the other wall covers them,
        // and the two 20-wide ends.
        EXPECT_NEAR(length, 2 * 180 + 2 * 20, 1e-3f);
    }
}

TEST_F(Walls, ALineOnTheOtherQuadsEdgeIsDroppedAndAVoidOnlySplitsLines)
{
    OutlineGame game(false);
    Barrier::constructBarriers(&game, numbers({0, 0, 100, 0}), 20);
    // The lower wall's top edge at y = 10 is also the upper wall's bottom edge, so one of the
    // lower wall's four lines (8 points) is dropped, leaving 6.
    Barrier::constructBarriers(&game, numbers({0, 20, 100, 20}), 20);
    Barrier* const lower = barriersOf(game)[0];
    lower->updateRenderLines();
    EXPECT_EQ(lower->getRenderLines().size(), 6u) << "the edge at y = 10 lies on the other quad";

    OutlineGame withVoid(false);
    Barrier::constructBarriers(&withVoid, numbers({0, 0, 100, 0}), 20);
    // A void crossing at x = 50 leaves the total length at the full 2 × 100 + 2 × 20 perimeter; it
    // may split lines but cuts no length away.
    Barrier::constructBarriers(&withVoid, numbers({50, -100, 50, 100}), Barrier::void_width);
    Barrier* const crossed = barriersOf(withVoid)[0];
    crossed->updateRenderLines();
    float length = 0;
    for(uint32_t i = 0; i + 1 < crossed->getRenderLines().size(); i += 2)
        length += (crossed->getRenderLines()[i + 1] - crossed->getRenderLines()[i]).len();
    EXPECT_NEAR(length, 2 * 100 + 2 * 20, 1e-3f);
}

TEST_F(Walls, TheOutlineIsBuiltOnceUntilTheChangeIndexMoves)
{
    OutlineGame game(false);
    Barrier::constructBarriers(&game, numbers({-100, 0, 100, 0}), 20);
    Barrier* const wall = barriersOf(game)[0];
    wall->updateRenderLines();
    // Eight points are the four edges of a wall that nothing crosses.
    EXPECT_EQ(wall->getRenderLines().size(), 8u);
    Barrier::constructBarriers(&game, numbers({0, -100, 0, 100}), 20);
    wall->updateRenderLines();
    EXPECT_EQ(wall->getRenderLines().size(), 8u) << "cached";
    // Building the crossing wall did not move the change index, so only this increment makes
    // updateRenderLines rebuild the outline.
    Barrier::GetBarrierChangeIndex()++;
    wall->updateRenderLines();
    EXPECT_GT(wall->getRenderLines().size(), 8u) << "rebuilt, now cut by the crossing wall";
}

// ---- What a client builds from the server's calls -------------------------------------------

class ClientWalls : public Walls
{
protected:
    ClientWalls()
    {
        // The server's rpc calls build into whatever game is stored as clientGame, so the walls
        // land in this fixture's client.
        installSimObjectServices(gameServices());
        gameServices().clientGame = &client;
        connection = new(__FILE__, __LINE__) GameConnection(true);
    }
    // The services are reset in the body, which runs before the client member is destroyed, so no
    // later test sees a pointer to a game that is gone.
    ~ClientWalls() override { gameServices() = GameServices(); }

    OutlineGame client{false};
    ref_ptr<GameConnection> connection;
};

TEST_F(ClientWalls, WallsOfNegativeOrNoWidthAreRefusedAndAnEmptyVoidListClearsTheWalls)
{
    // A negative width, a NaN width and a NaN void point are each refused before any barrier is
    // built.
    connection->rpc_s2cAddBarriers(numbers({0, 0, 100, 0}), -5);
    connection->rpc_s2cAddBarriers(numbers({0, 0, 100, 0}), NAN);
    connection->rpc_s2cAddVoid(numbers({0, 0, NAN, 0}));
    EXPECT_TRUE(barriersOf(client).empty());
    connection->rpc_s2cAddBarriers(numbers({0, 0, 100, 0}), 40);
    connection->rpc_s2cAddVoid(numbers({0, 0, 100, 0, 100, 100, 0, 0}));
    // One wall segment plus three void segments from four points give four barriers and two
    // outlines.
    EXPECT_EQ(barriersOf(client).size(), 4u);
    EXPECT_EQ(client.outlines.size(), 2u);
    connection->rpc_s2cAddVoid(numbers({}));
    // An empty void list clears the walls; the barriers leave the object list only once the delete
    // list is processed.
    client.processDeleteList(10);
    EXPECT_TRUE(barriersOf(client).empty());
    EXPECT_EQ(client.cleared, 1);
}

} // namespace

/*
 * These tests check the spatial grid. Coordinates map to cells 256 units wide, truncated toward
 * zero and saturated at 2^28. An object gets one node per cell its extent covers, with at most 16
 * bucket columns a row, so cells 16 apart share a bucket and queries must filter by extent.
 * Queries report each object once and match any mask bit. Line-of-sight queries return the nearest
 * hit, a fraction along the segment and a unit normal. Nested queries borrow separate scratch
 * lists. A seeded random run checks both query kinds against a walk over every object.
 */
#include "game/grid_database.h"

#include "game/collision_geometry.h"

#include "tests/game/game_test_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

using namespace game_test;

namespace
{

// A plain object with a settable extent and mask.
class Marker : public GameObject
{
public:
    Marker(const Rect& extent, uint32_t mask)
    {
        mObjectTypeMask = mask;
        setExtent(extent);
    }
};

class Grid : public GameFixture
{
protected:
    Marker* mark(const Rect& extent, uint32_t mask = GameObjectType)
    {
        Marker* const marker = new(__FILE__, __LINE__) Marker(extent, mask);
        marker->addToGame(game);
        return marker;
    }

    // Checks for duplicates before the set hides them, then returns the distinct objects found.
    std::set<GameObject*> find(const Rect& area, uint32_t mask = AllObjectTypes)
    {
        array<GameObject*> found;
        grid()->findObjects(mask, found, area);
        EXPECT_EQ(std::set<GameObject*>(found.begin(), found.end()).size(), found.size()) << "reported twice";
        return std::set<GameObject*>(found.begin(), found.end());
    }

    GridDatabase* grid() { return game->getGridDatabase(); }
};

TEST_F(Grid, CellsTruncateTowardZeroAndSaturate)
{
    // NaN maps to cell 0 and infinities saturate. So 1e30 lands in the same cell, 2^28, as
    // infinity.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float coordinate;
        int32_t cell;
    } const cases[] = {{-10, 0}, {10, 0}, {255.9f, 0}, {-255.9f, 0}, {256, 1}, {260, 1}, {-256, -1}, {4096, 16},
                       {nan, 0}, {inf, 1 << 28}, {-inf, -(1 << 28)}, {1e30f, 1 << 28}};
    for(const Case& c : cases)
        EXPECT_EQ(GridDatabase::cellOf(c.coordinate), c.cell) << c.coordinate;
}

TEST_F(Grid, ObjectsAreListedOncePerCellOfTheirExtent)
{
    // The extent −10..10 truncates to cell 0 on both axes, giving one node. 250..260 spans x cells
    // 0 and 1, giving two more. −300..300 spans cells −1, 0 and 1 on both axes, giving 9 more, for
    // a total of 12.
    mark(Rect(-10, -10, 10, 10));
    EXPECT_EQ(grid()->getNodeCount(), 1u);
    mark(Rect(250, 0, 260, 5));
    EXPECT_EQ(grid()->getNodeCount(), 3u);
    mark(Rect(-300, -300, 300, 300));
    EXPECT_EQ(grid()->getNodeCount(), 12u);
}

TEST_F(Grid, SharedBucketIsFilteredByExtent)
{
    Marker* const near = mark(Rect(-5, -5, 5, 5));
    // This marker spans x cells 15 and 16. Cell 16 shares a bucket with cell 0, so the query must
    // drop it by its extent.
    mark(Rect(4091, -5, 4101, 5));
    EXPECT_EQ(find(Rect(-20, -20, 20, 20)), std::set<GameObject*>{near});
}

TEST_F(Grid, TouchingExtentsDoNotOverlap)
{
    mark(Rect(0, 0, 10, 10));
    // Extents that only share the edge x = 10 do not intersect.
    EXPECT_TRUE(find(Rect(10, 0, 20, 10)).empty());
    EXPECT_EQ(find(Rect(9.9f, 0, 20, 10)).size(), 1u);
}

TEST_F(Grid, MaskSelects)
{
    Marker* const wall = mark(Rect(0, 0, 10, 10), BarrierType);
    Marker* const ship = mark(Rect(0, 0, 10, 10), ShipType | MoveableType);
    EXPECT_EQ(find(Rect(-1, -1, 11, 11), BarrierType), std::set<GameObject*>{wall});
    // A mask matches an object that has any of its bits. The ship carries MoveableType besides
    // ShipType.
    EXPECT_EQ(find(Rect(-1, -1, 11, 11), MoveableType), std::set<GameObject*>{ship});
    EXPECT_TRUE(find(Rect(-1, -1, 11, 11), ItemType).empty());
}

TEST_F(Grid, WideObjectIsReportedOnce)
{
    // The extent spans x cells 0 through 20, which is 21 cells, but only 16 nodes are made, one
    // per bucket column. The far end at cell 19 must still be found.
    Marker* const wide = mark(Rect(0, 0, 20 * 256, 10));
    EXPECT_EQ(grid()->getNodeCount(), 16u) << "one cell of each bucket column";
    EXPECT_EQ(find(Rect(-100, -100, 30 * 256, 100)), std::set<GameObject*>{wide});
    EXPECT_EQ(find(Rect(19 * 256 + 10, 0, 19 * 256 + 20, 5)), std::set<GameObject*>{wide}) << "far end";
}

TEST_F(Grid, HugeAndNonFiniteExtentsCostAtMostOneBucketSweep)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Marker* const huge = mark(Rect(-1e7f, -1e7f, 1e7f, 1e7f));
    // 256 nodes is 16 × 16, a full sweep of the buckets. The infinite extent costs the same, and
    // the NaN extent falls into cell 0 as one node, giving 513.
    EXPECT_EQ(grid()->getNodeCount(), 256u);
    Marker* const infinite = mark(Rect(-inf, -inf, inf, inf));
    Marker* const not_a_number = mark(Rect(nan, nan, nan, nan));
    EXPECT_EQ(grid()->getNodeCount(), 513u);
    EXPECT_EQ(find(Rect(5000, 5000, 5001, 5001)), (std::set<GameObject*>{huge, infinite}));
    EXPECT_TRUE(find(Rect(-1e30f, -1e30f, 1e30f, 1e30f)).count(huge));
    // A NaN query only has to finish, so nothing is asserted about its result.
    find(Rect(nan, nan, inf, inf));
    // Deleting the objects directly takes all their nodes out of the grid.
    delete huge;
    delete infinite;
    delete not_a_number;
    EXPECT_EQ(grid()->getNodeCount(), 0u);
}

TEST_F(Grid, SetExtentMovesTheObject)
{
    Marker* const marker = mark(Rect(0, 0, 10, 10));
    // Moving the extent replaces the old node instead of adding one.
    marker->setExtent(Rect(1000, 1000, 1010, 1010));
    EXPECT_TRUE(find(Rect(-5, -5, 15, 15)).empty());
    EXPECT_EQ(find(Rect(995, 995, 1015, 1015)).size(), 1u);
    EXPECT_EQ(grid()->getNodeCount(), 1u);
}

TEST_F(Grid, LineOfSightStartingInsideACircleHitsAtZero)
{
    TestBall* const ship = makeBall(game, vec2(100, 100), 24);
    float t;
    vec2 normal;
    // The segment starts inside the ball of radius 24, so the hit is at t = 0.
    EXPECT_EQ(grid()->findObjectLOS(ShipType, 0, vec2(110, 100), vec2(300, 100), t, normal), ship);
    EXPECT_EQ(t, 0.0f);
}

TEST_F(Grid, LineOfSightTakesTheNearestShapeAndNormalises)
{
    makeBox(game, vec2(100, -50), vec2(120, 50));
    TestBall* const near = makeBall(game, vec2(60, 0), 10);
    float t;
    vec2 normal;
    // The ball's near edge is at x = 50, giving t = 50/200. The box's face at 100 gives 0.5. Both
    // normals face the start.
    EXPECT_EQ(grid()->findObjectLOS(AllObjectTypes, 0, vec2(0, 0), vec2(200, 0), t, normal), near);
    EXPECT_FLOAT_EQ(t, 0.25f);
    EXPECT_EQ(normal, vec2(-1, 0));
    // Once the ball's collision is disabled, the query skips it and finds the wall behind it.
    near->disableCollision();
    GameObject* const wall = grid()->findObjectLOS(AllObjectTypes, 0, vec2(0, 0), vec2(200, 0), t, normal);
    ASSERT_NE(wall, nullptr);
    EXPECT_NE(wall, near);
    EXPECT_FLOAT_EQ(t, 0.5f);
    EXPECT_EQ(normal, vec2(-1, 0));
    // At y = 100 the segment passes above the box, whose top is at 50.
    EXPECT_EQ(grid()->findObjectLOS(AllObjectTypes, 0, vec2(0, 100), vec2(200, 100), t, normal), nullptr);
}

TEST_F(Grid, SegmentAlongAWallEdgeMisses)
{
    makeBox(game, vec2(0, 0), vec2(100, 100));
    float t;
    vec2 normal;
    // The segment lies on the line of the box's bottom edge but starts past its end at 100, so it
    // must not hit.
    EXPECT_EQ(grid()->findObjectLOS(BarrierType, 0, vec2(150, 0), vec2(300, 0), t, normal), nullptr);
}

TEST_F(Grid, ScratchListsAreLentOnePerNestedQuery)
{
    Marker* const a = mark(Rect(0, 0, 10, 10));
    Marker* const b = mark(Rect(1000, 0, 1010, 10));
    // Each ScratchList borrows its own array from the grid. The inner query therefore leaves the
    // outer results intact, and both lists hold one object.
    GridDatabase::ScratchList outer(grid());
    grid()->findObjects(AllObjectTypes, outer.objects(), Rect(-1, -1, 11, 11));
    {
        GridDatabase::ScratchList inner(grid());
        grid()->findObjects(AllObjectTypes, inner.objects(), Rect(999, -1, 1011, 11));
        ASSERT_EQ(inner.objects().size(), 1u);
        EXPECT_EQ(inner.objects()[0], b);
    }
    ASSERT_EQ(outer.objects().size(), 1u);
    EXPECT_EQ(outer.objects()[0], a);
}

// Random objects and queries: the grid finds exactly what a walk over every
// object finds.
class GridAgainstBruteForce : public Grid
{
protected:
    // The corner is uniform in ±spread and each side is between 0.5 and max_size, so a rectangle
    // is never empty.
    Rect random_rect(float spread, float max_size)
    {
        std::uniform_real_distribution<float> at(-spread, spread);
        std::uniform_real_distribution<float> size(0.5f, max_size);
        const vec2 min(at(random), at(random));
        return Rect(min, min + vec2(size(random), size(random)));
    }

    // The fixed seed makes every run draw the same objects and queries.
    std::mt19937 random{16};
    std::vector<GameObject*> all;
};

// Walls (bit 4) are listed apart from the other objects; some objects of
// either kind also carry the commander-map bit, which queries ask for alone
// too.
TEST_F(GridAgainstBruteForce, RectangleQueries)
{
    // Bits 0 to 4 pick one object type. Every 50th object is up to 9000 wide and so spans many
    // buckets, and every 5th also gets the commander-map bit.
    std::uniform_int_distribution<int> bit(0, 4);
    for(int i = 0; i < 600; i++)
        all.push_back(mark(random_rect(6000, i % 50 == 0 ? 9000 : 400),
                           (1u << bit(random)) | (i % 5 == 0 ? uint32_t(CommandMapVisType) : 0u)));
    for(int query = 0; query < 3000; query++)
    {
        const Rect area = random_rect(7000, query % 10 == 0 ? 8000 : 1500);
        // Every 11th query asks for the commander-map bit alone, and every third of the others
        // asks for two type bits.
        const uint32_t mask = query % 11 == 0 ? uint32_t(CommandMapVisType)
                                              : (1u << bit(random)) | (query % 3 == 0 ? 1u << bit(random) : 0);
        std::set<GameObject*> expected;
        for(GameObject* object : all)
            if(object->getExtent().intersects(area) && (object->getObjectTypeMask() & mask))
                expected.insert(object);
        ASSERT_EQ(find(area, mask), expected) << "query " << query;
    }
}

TEST_F(GridAgainstBruteForce, LineOfSightQueries)
{
    std::uniform_real_distribution<float> at(-3000, 3000);
    std::uniform_real_distribution<float> radius(5, 60);
    for(int i = 0; i < 300; i++)
    {
        const Rect box = random_rect(3000, 300);
        all.push_back(makeBox(game, box.min, box.max));
        all.push_back(makeBall(game, vec2(at(random), at(random)), radius(random)));
    }
    array<vec2> polygon;
    for(int query = 0; query < 3000; query++)
    {
        const vec2 start(at(random), at(random));
        const vec2 end = start + vec2(at(random), at(random)) * 0.3f;
        // Hits fall in t = 0 to 1, so 100 means nothing was hit.
        float expected = 100;
        for(GameObject* object : all)
        {
            if(!object->getExtent().intersects(Rect(start, end)))
                continue;
            float t;
            vec2 normal;
            polygon.clear();
            vec2 center;
            float r;
            // A box is tested as a polygon and a ball as a circle, with the same routines the grid
            // uses. This is why the test compares t exactly.
            if(object->getCollisionPoly(polygon))
            {
                if(PolygonLineIntersect(polygon.begin(), polygon.size(), start, end, t, normal))
                    expected = std::min(expected, t);
            }
            else if(object->getCollisionCircle(0, center, r) && CircleLineIntersect(center, r, start, end, t))
                expected = std::min(expected, t);
        }
        float t;
        vec2 normal;
        GameObject* const hit = grid()->findObjectLOS(AllObjectTypes, 0, start, end, t, normal);
        if(expected == 100)
        {
            EXPECT_EQ(hit, nullptr) << "query " << query;
            continue;
        }
        ASSERT_NE(hit, nullptr) << "query " << query;
        EXPECT_EQ(t, expected) << "query " << query;
        EXPECT_NEAR(normal.len(), 1.0f, 1e-5f);
    }
}

} // namespace

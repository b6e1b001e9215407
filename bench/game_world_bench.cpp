// The spatial grid and swept collision at game sizes: a 1200 x 900 view
// queried among 5000 objects, and one 32 ms collision step of 200 moving
// objects among 500 wall segments. One iteration is one query or one step.
#include "core/context.h"
#include "core/memory_functions.h"
#include "game/game.h"
#include "game/grid_database.h"
#include "game/move_object.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using namespace orvane;

// A server game whose idle does nothing, so only the grid and collision code run.
class BenchGame : public Game
{
public:
    BenchGame() : Game(address(named_address::localhost, 0)) {}
    bool isServer() override { return true; }
    void idle(uint32_t) override {}
};

// A ship-sized moving object.
class Mover : public MoveObject
{
public:
    // Typed as a moveable ship with its velocity on the actual state. The extent is updated before
    // addToGame so the grid places it from the start.
    Mover(vec2 position, vec2 velocity) : MoveObject(position, 24, 1)
    {
        mObjectTypeMask = ShipType | MoveableType;
        mMoveState[ActualState].vel = velocity;
        updateExtent();
    }
};

// A wall segment: a thin convex quad in the game's winding.
class Segment : public GameObject
{
public:
    // across is the direction scaled to length 10 and turned a quarter, so the quad is 20 wide.
    // For example, from (0,0) to (100,0) gives corners (0,-10), (100,-10), (100,10), (0,10). The
    // cross product there is -2000, so nothing is swapped; a positive value swaps corners 1 and 3
    // to reverse the winding.
    Segment(vec2 from, vec2 to)
    {
        mObjectTypeMask = BarrierType;
        vec2 across = to - from;
        across.normalize(10);
        across.set(-across.y, across.x);
        corners[0] = from - across;
        corners[1] = to - across;
        corners[2] = to + across;
        corners[3] = from + across;
        if((corners[0] - corners[1]).cross(corners[2] - corners[1]) > 0)
            std::swap(corners[1], corners[3]);
        // The extent starts at corner 0 and grows to cover all four corners.
        Rect extent(corners[0], corners[0]);
        for(const vec2& corner : corners)
            extent.unionPoint(corner);
        setExtent(extent);
    }
    bool getCollisionPoly(array<vec2>& polygon) override
    {
        for(const vec2& corner : corners)
            polygon.push_back(corner);
        return true;
    }
    bool collide(GameObject*) override { return true; }

    vec2 corners[4];
};

// The world is a square 8000 on a side; the objects are scattered uniformly in it.
constexpr float world_size = 8000;

struct World
{
    World()
    {
        engine.set_current_on_thread();
        game = new(__FILE__, __LINE__) BenchGame();
    }
    ~World() { delete game; }

    context engine;
    BenchGame* game;
    // A fixed seed, so every run places the same objects and queries.
    std::mt19937 random{16};
};

void BM_find_objects_in_view(benchmark::State& state)
{
    World world;
    // View corners are drawn from 0 to 6800 so a 1200-wide view stays in the world. The 1024 views
    // are made beforehand so random generation is not timed.
    std::uniform_real_distribution<float> at(0, world_size);
    for(int i = 0; i < 5000; i++)
        (new(__FILE__, __LINE__) Mover(vec2(at(world.random), at(world.random)), vec2()))->addToGame(world.game);
    std::vector<vec2> corners;
    std::uniform_real_distribution<float> corner_at(0, world_size - 1200);
    for(int i = 0; i < 1024; i++)
        corners.emplace_back(corner_at(world.random), corner_at(world.random));
    array<GameObject*> found;
    size_t query = 0;
    uint64_t reported = 0;
    for(auto _ : state)
    {
        const vec2 corner = corners[query++ % corners.size()];
        found.clear();
        world.game->getGridDatabase()->findObjects(AllObjectTypes, found, Rect(corner, corner + vec2(1200, 900)));
        reported += found.size();
        benchmark::DoNotOptimize(found.begin());
    }
    // The average number of objects found per query over the whole run.
    state.counters["objects_per_query"] = double(reported) / double(state.iterations());
    state.counters["grid_nodes"] = world.game->getGridDatabase()->getNodeCount();
}
BENCHMARK(BM_find_objects_in_view);

void BM_swept_collision_step(benchmark::State& state)
{
    World world;
    std::uniform_real_distribution<float> at(0, world_size);
    std::uniform_real_distribution<float> reach(-300, 300);
    std::uniform_real_distribution<float> speed(-600, 600);
    for(int i = 0; i < 500; i++)
    {
        const vec2 from(at(world.random), at(world.random));
        (new(__FILE__, __LINE__) Segment(from, from + vec2(reach(world.random), reach(world.random))))
            ->addToGame(world.game);
    }
    // Bounding walls keep the movers in the world.
    (new(__FILE__, __LINE__) Segment(vec2(0, 0), vec2(world_size, 0)))->addToGame(world.game);
    (new(__FILE__, __LINE__) Segment(vec2(world_size, 0), vec2(world_size, world_size)))->addToGame(world.game);
    (new(__FILE__, __LINE__) Segment(vec2(world_size, world_size), vec2(0, world_size)))->addToGame(world.game);
    (new(__FILE__, __LINE__) Segment(vec2(0, world_size), vec2(0, 0)))->addToGame(world.game);
    std::vector<Mover*> movers;
    for(int i = 0; i < 200; i++)
    {
        Mover* const mover = new(__FILE__, __LINE__)
            Mover(vec2(at(world.random), at(world.random)), vec2(speed(world.random), speed(world.random)));
        mover->addToGame(world.game);
        movers.push_back(mover);
    }
    // Each iteration moves all 200 movers by 32 ms. The render state is kept equal to the actual
    // state, and the extent is refreshed so the grid follows each mover.
    for(auto _ : state)
        for(Mover* mover : movers)
        {
            mover->move(0.032f, MoveObject::ActualState, false);
            mover->getMoveState(MoveObject::RenderState) = mover->getMoveState(MoveObject::ActualState);
            mover->updateExtent();
        }
    state.counters["movers"] = double(movers.size());
}
BENCHMARK(BM_swept_collision_step);

} // namespace

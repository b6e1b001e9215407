/*
 * Drives MoveObject::move on balls and boxes built in a GameFixture, checking contact times,
 * bounce velocities and end positions by hand-worked numbers. Only the object that is moved
 * changes position; anything it hits gets a new velocity or is pushed out of the way. Further
 * cases cover non-solid and disabled objects, objects placed inside one another, non-finite
 * velocities and the extent used by the grid. The Interpolation fixture then steps the render
 * state toward the actual state with ticks of 32.
 */
#include "game/move_object.h"

#include "game/grid_database.h"
#include "tests/game/game_test_support.h"

#include <cmath>
#include <limits>

using namespace game_test;

namespace
{

using Moving = GameFixture;

// Both radii are 10, so contact comes at a gap of 20. With equal masses the results fit a
// restitution of 0.9: an impulse of 1.9 × 200 / 2 = 190 turns 100 into -90 and -100 into 90.
TEST_F(Moving, HeadOnMeetingTradesMomentumWithRestitution)
{
    TestBall* const a = makeBall(game, vec2(-50, 0), 10, vec2(100, 0));
    TestBall* const b = makeBall(game, vec2(50, 0), 10, vec2(-100, 0));
    a->move(1.0f, MoveObject::ActualState, false);
    EXPECT_FLOAT_EQ(a->vel().x, -90);
    EXPECT_FLOAT_EQ(b->vel().x, 90);
    // Contact after 0.8 s at x = 30, then 0.2 s back at 90 units/s.
    EXPECT_NEAR(a->pos().x, 30 - 18, 1e-3f);
    EXPECT_EQ(b->pos().x, 50.0f) << "the other object is not moved by the contact";
}

TEST_F(Moving, WallBounceKeepsSeventyPercent)
{
    // The wall fills x from 0 to 20. The ball of radius 10 touches it at x = -10, after 90 / 500 =
    // 0.18 s, and leaves at 0.7 × 500 = 350.
    makeBox(game, vec2(0, -100), vec2(20, 100));
    TestBall* const ball = makeBall(game, vec2(-100, 5), 10, vec2(500, 0));
    ball->move(1.0f, MoveObject::ActualState, false);
    EXPECT_FLOAT_EQ(ball->vel().x, -350);
    EXPECT_NEAR(ball->vel().y, 0, 1e-2f);
    // Contact at x = -10 after 0.18 s, then 0.82 s back.
    EXPECT_NEAR(ball->pos().x, -10 - 350 * 0.82f, 1e-2f);
}

TEST_F(Moving, ServerBouncesPlayNoSound)
{
    RecordingSounds sounds;
    makeBox(game, vec2(0, -100), vec2(20, 100));
    TestBall* const ball = makeBall(game, vec2(-100, 5), 10, vec2(500, 0));
    ball->move(1.0f, MoveObject::ActualState, false);
    // On its way back from the wall the ball starts near x = -297 at -350 and meets this ball when
    // the gap is 20, at x = -380. This gives a second contact, against a ball this time.
    makeBall(game, vec2(-400, 0), 10, vec2(0, 0));
    ball->move(1.0f, MoveObject::ActualState, false);
    // Neither contact records a sound.
    EXPECT_TRUE(sounds.played.empty());
}

TEST_F(Moving, AlmostStillObjectDoesNotQueryTheGrid)
{
    // The ball moves 1e-6 in the whole second, so the grid query count and the exact position must
    // both stay unchanged.
    TestBall* const ball = makeBall(game, vec2(), 10, vec2(1e-6f, 0));
    const uint32_t queries = game->getGridDatabase()->getQueryCount();
    ball->move(1.0f, MoveObject::ActualState, false);
    EXPECT_EQ(game->getGridDatabase()->getQueryCount(), queries);
    EXPECT_EQ(ball->pos(), vec2());
}

TEST_F(Moving, FreeFlightMovesTheWholeStep)
{
    TestBall* const ball = makeBall(game, vec2(5, 5), 10, vec2(30, -40));
    ball->move(0.5f, MoveObject::ActualState, false);
    // (5, 5) plus (30, -40) × 0.5 gives (20, -15).
    EXPECT_EQ(ball->pos(), vec2(20, -15));
}

TEST_F(Moving, HookThatRefusesLetsTheSweepPass)
{
    TestBall* const mover = makeBall(game, vec2(-50, 0), 10, vec2(100, 0));
    TestBall* const ghost = makeBall(game, vec2(0, 0), 10);
    // Not solid, so the sweep goes through it, but both objects' touch hooks are still called once
    // each.
    ghost->solid = false;
    mover->move(1.0f, MoveObject::ActualState, false);
    // The mover reaches its full end point, -50 + 100, with its speed unchanged.
    EXPECT_FLOAT_EQ(mover->pos().x, 50);
    EXPECT_FLOAT_EQ(mover->vel().x, 100);
    ASSERT_EQ(ghost->touched.size(), 1u) << "both hooks are asked";
    EXPECT_EQ(ghost->touched[0], mover);
    ASSERT_EQ(mover->touched.size(), 1u);
    EXPECT_EQ(mover->touched[0], ghost);
}

TEST_F(Moving, DisabledObjectsAreNotHit)
{
    TestBall* const mover = makeBall(game, vec2(-50, 0), 10, vec2(100, 0));
    TestPolygon* const wall = makeBox(game, vec2(0, -50), vec2(10, 50));
    // With collision disabled, the box is not hit and the mover goes to x = 50 as if it were empty
    // space.
    wall->disableCollision();
    mover->move(1.0f, MoveObject::ActualState, false);
    EXPECT_FLOAT_EQ(mover->pos().x, 50);
}

TEST_F(Moving, TouchingObjectMovingAwayIsPushedAlong)
{
    TestBall* const mover = makeBall(game, vec2(0, 0), 10, vec2(100, 0));
    // It starts overlapping the mover by 1, since 19 is less than 10 + 10, and it is already
    // moving away faster.
    TestBall* const leader = makeBall(game, vec2(19, 0), 10, vec2(200, 0));
    mover->move(0.1f, MoveObject::ActualState, false);
    // The leader needs 0.055 s to clear the mover's end point, plus 0.002 s.
    EXPECT_NEAR(leader->pos().x, 19 + 200 * 0.057f, 1e-3f);
    // The mover still reaches its end point, 0 + 100 × 0.1, and the leader keeps its own velocity.
    EXPECT_NEAR(mover->pos().x, 10, 1e-4f);
    EXPECT_FLOAT_EQ(leader->vel().x, 200);
}

TEST_F(Moving, RestingObjectCannotBePushed)
{
    TestBall* const mover = makeBall(game, vec2(0, 0), 10, vec2(100, 0));
    TestBall* const resting = makeBall(game, vec2(19, 0), 10);
    // A resting object can never get 20 clear of the end point, so the time is 0. The leaving one
    // needs (10 + 20 - 19) / 200 = 0.055 s.
    EXPECT_EQ(mover->computeMinSeperationTime(MoveObject::ActualState, resting, vec2(10, 0)), 0.0f);
    TestBall* const leaving = makeBall(game, vec2(19, 0), 10, vec2(200, 0));
    EXPECT_NEAR(mover->computeMinSeperationTime(MoveObject::ActualState, leaving, vec2(10, 0)), 0.055f, 1e-6f);
}

// Three put on one point, as ships spawned there: each flies straight across
// the others, where a touch would have stopped it.
TEST_F(Moving, ObjectsPutInsideOneAnotherPartWhicheverWayTheyFly)
{
    // Radius 24 with centres at most 10 apart puts each ball deep inside the others.
    TestBall* const balls[] = {makeBall(game, vec2(0, 0), 24, vec2(100, 0)),
                               makeBall(game, vec2(8, 0), 24, vec2(-100, 0)),
                               makeBall(game, vec2(4, 6), 24, vec2(0, -100))};
    const vec2 starts[] = {balls[0]->pos(), balls[1]->pos(), balls[2]->pos()};
    for(int i = 0; i < 3; i++)
    {
        balls[i]->move(0.1f, MoveObject::ActualState, false);
        // Each moves 100 × 0.1 = 10 whatever direction it flies.
        EXPECT_NEAR((balls[i]->pos() - starts[i]).len(), 10.0f, 1e-4f) << "ball " << i;
    }
    // A shallow overlap, as float rounding leaves at a contact, is a touch:
    // the mover hands on its momentum.
    TestBall* const mover = makeBall(game, vec2(0, 100), 10, vec2(100, 0));
    // The gap is 19.5 against the 20 of touching radii, an overlap of 0.5.
    TestBall* const resting = makeBall(game, vec2(19.5f, 100), 10);
    mover->move(0.1f, MoveObject::ActualState, false);
    // The same 0.9 restitution as the head-on case: an impulse of 95 leaves the mover 5 and gives
    // the resting ball 95.
    EXPECT_NEAR(mover->vel().x, 5, 1e-3f);
    EXPECT_NEAR(resting->vel().x, 95, 1e-3f);
}

TEST_F(Moving, NonFiniteVelocityDoesNotStopTheGame)
{
    makeBox(game, vec2(0, -100), vec2(20, 100));
    TestBall* const ball = makeBall(game, vec2(-100, 5), 10, vec2(std::numeric_limits<float>::quiet_NaN(), 0));
    ball->move(1.0f, MoveObject::ActualState, false);
    ball->setVel(vec2(std::numeric_limits<float>::infinity(), 0));
    ball->move(1.0f, MoveObject::ActualState, false);
    ball->updateExtent();
    // After NaN and then infinite velocities, the grid's node count stays within a fixed bound.
    EXPECT_LE(game->getGridDatabase()->getNodeCount(), 256u + 4u);
}

TEST_F(Moving, ExtentCoversBothPositionsWithAMargin)
{
    TestBall* const ball = makeBall(game, vec2(0, 0), 10);
    // The actual position stays at the origin, so the extent must hold the circles at both (0, 0)
    // and (-100, 50).
    ball->getMoveState(MoveObject::RenderState).pos = vec2(-100, 50);
    ball->updateExtent();
    // The two circles span -110 to 10 in x and -10 to 60 in y; the extent reaches 10 further on
    // each side.
    EXPECT_EQ(ball->getExtent().min, vec2(-120, -20));
    EXPECT_EQ(ball->getExtent().max, vec2(20, 70));
}

// Interpolation of the render state toward the actual state.
class Interpolation : public Moving
{
protected:
    void SetUp() override
    {
        // Each test here moves only the render and actual states of this one ball at the origin.
        ball = makeBall(game, vec2(), 10);
        Move move;
        // Every interpolation step in these tests uses this 32 as its tick.
        move.time = 32;
        ball->setCurrentMove(move);
    }
    MoveObject::MoveState& actual() { return ball->getMoveState(MoveObject::ActualState); }
    MoveObject::MoveState& render() { return ball->getMoveState(MoveObject::RenderState); }

    TestBall* ball = nullptr;
};

TEST_F(Interpolation, ReachesANearStateInOneTick)
{
    actual().pos = vec2(10, 0);
    actual().angle = 1.5f;
    // 312.5 × 0.032 = 10 covers the whole gap in one tick, so the render state lands on the actual
    // one, takes its angle, and interpolation ends.
    render().vel = vec2(312.5f, 0);
    ball->setInterpolating(true);
    ball->updateInterpolation();
    EXPECT_FALSE(ball->isInterpolating());
    EXPECT_EQ(render().pos, vec2(10, 0));
    EXPECT_EQ(render().angle, 1.5f);
}

TEST_F(Interpolation, FarStateIsApproachedWithCappedSpeedAndAcceleration)
{
    actual().pos = vec2(2000, 0);
    actual().vel = vec2(0, 100); // below 900 and across the way: the cap stays 900
    ball->setInterpolating(true);
    float previous_speed = 0;
    // The speed grows by 57.6 per tick, reaching the cap of 900 after about 16 ticks. Forty ticks
    // cover about 925 units, less than 2000, so interpolation is still on at the end.
    for(int tick = 0; tick < 40; tick++)
    {
        const float before = render().pos.x;
        ball->updateInterpolation();
        ASSERT_TRUE(ball->isInterpolating());
        const float speed = render().vel.x;
        EXPECT_LE(speed, 900.0f);
        EXPECT_NEAR(speed - previous_speed, std::min(57.6f, 900.0f - previous_speed), 1e-3f) << tick;
        // Each step moves by the new speed times the 0.032 s tick.
        EXPECT_NEAR(render().pos.x - before, speed * 0.032f, 1e-3f);
        previous_speed = speed;
    }
}

TEST_F(Interpolation, NotInterpolatingSnaps)
{
    actual().pos = vec2(500, 0);
    actual().vel = vec2(7, 0);
    // Without interpolation, position and velocity are copied from the actual state at once.
    ball->updateInterpolation();
    EXPECT_EQ(render().pos, vec2(500, 0));
    EXPECT_EQ(render().vel, vec2(7, 0));
}

TEST_F(Interpolation, TickOfNoTimeMovesNothing)
{
    Move move;
    move.time = 0;
    ball->setCurrentMove(move);
    actual().pos = vec2(500, 0);
    ball->setInterpolating(true);
    // A tick of length 0 moves nothing, and interpolation stays on.
    ball->updateInterpolation();
    EXPECT_TRUE(ball->isInterpolating());
    EXPECT_EQ(render().pos, vec2());
    EXPECT_EQ(render().vel, vec2());
}

} // namespace

// The effects engine without drawing: the spark pool and its replacement
// cursor, speeds, trails, wall bounces (and sparks that stop short of a
// wall), the emitters' counts and bands, debris, teleport effects, and the
// same seed giving the same effects.
#include "client/fx_manager.h"

#include "core/random_generator.h"
#include "game/game_services.h"
#include "game/grid_database.h"
#include "lumarc/surface_deformer.h"
#include "tests/game/game_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

using namespace orvane;
using game_test::GameFixture;
using game_test::TestPolygon;

namespace
{

// The effects of a client whose game holds the walls a test adds.
class Effects : public GameFixture
{
protected:
    // Points the shared game services at this fixture's generator and game, and gives the manager
    // this fixture's deformer, whose effect list the emitter test counts.
    Effects()
    {
        gameServices().random = &random;
        gameServices().clientGame = game;
        fx->setSurfaceDeformer(&deformer);
    }
    // Resets every service to a default-constructed value, so no later test reaches the pointers
    // set above once this fixture is gone.
    ~Effects() override { gameServices() = GameServices(); }

    // A wall filling x0..x1 across y -100..100.
    void wall(float x0, float x1)
    {
        // The polygon is handed to the game with addToGame; the test keeps no pointer to it and
        // never deletes it.
        TestPolygon* const polygon =
            new(__FILE__, __LINE__) TestPolygon({vec2(x0, -100), vec2(x1, -100), vec2(x1, 100), vec2(x0, 100)});
        polygon->addToGame(game);
    }

    // Default tweaks with collisions turned off, for sparks whose motion the tests expect to be
    // free of bounces.
    static SparkTweaks plain()
    {
        SparkTweaks tweaks;
        tweaks.collides = false;
        return tweaks;
    }

    // Stops half a step early so that float drift in t cannot add an extra tick: run(0.1f) ticks
    // ten times even if ten additions of 0.01 land just below 0.1.
    void run(float seconds, float step = 0.01f)
    {
        for(float t = 0; t < seconds - step / 2; t += step)
            fx->tick(step);
    }

    random_generator random;
    // Declared last, so it is destroyed before the deformer that the constructor handed to it.
    SurfaceDeformer deformer;
    std::unique_ptr<FXManager> fx = std::make_unique<FXManager>();
};

const Color white(1, 1, 1);
const Color colors[4] = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 0)};

TEST_F(Effects, AFullPoolOverwritesFromTheMiddleOneHundredSlotsApart)
{
    // Fills every slot in order, each with a 10 s lifetime so that none expires during the test.
    for(uint32_t i = 0; i < FXManager::max_sparks; i++)
        fx->emitSpark(vec2(float(i), 0), vec2(), 0, white, plain(), 10, nullptr);
    ASSERT_EQ(fx->getSparkCount(), FXManager::max_sparks);
    // Once the pool is full, the cursor sits at slot 3596, and the next spark replaces the one
    // stored there.
    EXPECT_EQ(fx->getReplacementCursor(), 3596u);

    SparkTweaks trailing = plain();
    trailing.trailLength = 17;
    // Speed 100 is at least 75 and trailLength is set, so this replacement takes a trail from the
    // pool; the counts below show that the trail stays with the spark in that slot.
    fx->emitSpark(vec2(-1, -1), vec2(100, 0), 100, white, trailing, 10, nullptr);
    EXPECT_EQ(fx->getSpark(3596).pos, vec2(-1, -1));
    EXPECT_EQ(fx->getActiveTrailCount(), 1u);
    fx->emitSpark(vec2(-2, -2), vec2(), 0, white, plain(), 10, nullptr);
    // The cursor advanced by 100 after the last replacement, so this one lands at 3696; the count
    // stays at max_sparks because replacing never grows the pool.
    EXPECT_EQ(fx->getSpark(3696).pos, vec2(-2, -2));
    EXPECT_EQ(fx->getSparkCount(), FXManager::max_sparks);
    EXPECT_EQ(fx->getReplacementCursor(), 3796u);

    // The cursor comes back to slot 3596 after 1798 steps of 100; overwriting
    // the spark there gives its trail back.
    uint32_t emitted = 0;
    // The emitted++ bound ends the loop after max_sparks emissions if the cursor never comes back;
    // the 1796 emissions here plus the two replacements above make the 1798 steps.
    while(fx->getReplacementCursor() != 3596 && emitted++ < FXManager::max_sparks)
        fx->emitSpark(vec2(), vec2(), 0, white, plain(), 10, nullptr);
    EXPECT_EQ(emitted, 1796u);
    EXPECT_EQ(fx->getActiveTrailCount(), 1u);
    // This emission overwrites slot 3596, the spark that held the trail, so the trail goes back to
    // the pool.
    fx->emitSpark(vec2(), vec2(), 0, white, plain(), 10, nullptr);
    EXPECT_EQ(fx->getActiveTrailCount(), 0u);
}

TEST_F(Effects, ExpiredSparksLeaveTheLastOneInTheirPlace)
{
    // The first spark lives 0.05 s and the others 1 s, so after 0.1 s of ticks only the first has
    // expired.
    fx->emitSpark(vec2(1, 0), vec2(), 0, white, plain(), 0.05f, nullptr);
    fx->emitSpark(vec2(2, 0), vec2(), 0, white, plain(), 1, nullptr);
    fx->emitSpark(vec2(3, 0), vec2(), 0, white, plain(), 1, nullptr);
    run(0.1f);
    ASSERT_EQ(fx->getSparkCount(), 2u);
    // The last spark, at x = 3, was moved into the expired spark's slot 0 while slot 1 kept its
    // spark, so removal does not keep the order.
    EXPECT_EQ(fx->getSpark(0).pos, vec2(3, 0));
    EXPECT_EQ(fx->getSpark(1).pos, vec2(2, 0));
    // After 1.1 s in total, both remaining lifetimes of 1 s have run out.
    run(1);
    EXPECT_EQ(fx->getSparkCount(), 0u);
}

TEST_F(Effects, SpeedsDecideSlowingTrailsAndWallTests)
{
    // The wall spans x 5..50 and y −100..100, beside the origin but not touching it.
    wall(5, 50);
    SparkTweaks tweaks;
    tweaks.trailLength = 17;
    // Comparing the query count before and after the emission shows whether emitting a spark
    // searched the walls.
    const uint32_t queries = game->getGridDatabase()->getQueryCount();
    // The default tweaks collide, yet a spark with zero velocity and zero speed gets no trail and
    // makes no wall query.
    fx->emitSpark(vec2(0, 0), vec2(), 0, white, tweaks, 10, nullptr);
    const FXManager::Spark& still = fx->getSpark(0);
    EXPECT_EQ(still.trail, nullptr);
    EXPECT_EQ(game->getGridDatabase()->getQueryCount(), queries) << "a spark at rest tests no wall";

    // At y = 500 this spark is above the wall's span; with speed 0 its velocity of 10 is never
    // slowed, so one second carries it exactly 10 units.
    fx->emitSpark(vec2(0, 500), vec2(10, 0), 0, white, plain(), 2, nullptr);
    run(1);
    EXPECT_EQ(fx->getSpark(0).pos, vec2(0, 0));
    EXPECT_NEAR(fx->getSpark(1).pos.x, 10, 1e-3f) << "speed 0 with a velocity: constant velocity";

    fx->emitSpark(vec2(), vec2(60, 0), 60, white, tweaks, 1, nullptr);
    EXPECT_EQ(fx->getSpark(2).trail, nullptr) << "slower than 75: no trail";
    fx->emitSpark(vec2(), vec2(75, 0), 75, white, tweaks, 1, nullptr);
    // Speed 75 does get a trail, so the threshold includes 75 itself.
    EXPECT_NE(fx->getSpark(3).trail, nullptr);

    // Speed 100 over a lifetime of 1 at stop fraction 0.5: at rest after 0.5 s.
    tweaks.stopFraction = 0.5f;
    // Slowing evenly from 100 to 0 over 0.5 s covers the average speed of 50 times 0.5 = 25 units,
    // taking the spark from y = 1000 to 1025; the 0.6 tolerance absorbs the stepping of 10 ms
    // ticks.
    fx->emitSpark(vec2(0, 1000), vec2(0, 100), 100, white, tweaks, 1, nullptr);
    run(0.5f);
    EXPECT_NEAR(fx->getSpark(4).vel.y, 0, 1e-3f);
    EXPECT_NEAR(fx->getSpark(4).pos.y, 1025, 0.6f);
}

TEST_F(Effects, ASparkBouncesOffAWallItReachesAndNeverOffOneItCannot)
{
    // The bounce time below assumes the spark slows at 100 per second squared, reaching rest at
    // the end of its 1 s lifetime.
    wall(20, 30);
    SparkTweaks tweaks; // collides
    // Reaches x = 20 after (sqrt(100² − 2·100·20) − 100) / −100 s = 0.2254 s.
    fx->emitSpark(vec2(0, 0), vec2(100, 0), 100, white, tweaks, 1, nullptr);
    const FXManager::Spark& spark = fx->getSpark(0);
    // The bounce is worked out at emission: its time, position and reflected velocity are all
    // stored before any tick.
    EXPECT_NEAR(spark.timeToNextBounce, 0.2254f, 1e-3f);
    EXPECT_NEAR(spark.nextBouncePos.x, 20, 1e-3f);
    EXPECT_LT(spark.nextBounceVel.x, 0);
    // 0.22 s is just short of 0.2254 s, so the spark is still moving toward the wall.
    run(0.22f);
    EXPECT_GT(spark.vel.x, 0);
    run(0.01f);
    EXPECT_NEAR(spark.pos.x, 20, 1e-3f);
    // At the wall the speed is 100 − 100 × 0.2254 = 77.46, now pointing back along −x.
    EXPECT_NEAR(spark.vel.x, -77.46f, 0.1f);
    EXPECT_GT(spark.acc.x, 0) << "the slowing turns with the velocity";

    // At stop fraction 0.5 it rests at x = 25, short of a wall at 40 inside
    // its search: it never bounces, and nothing becomes NaN.
    wall(-50, -40);
    tweaks.stopFraction = 0.5f;
    // Coming to rest over half of its 1 s lifetime, the spark covers 100 × 0.5 / 2 = 25 units and
    // stops at x = −25, 15 units short of the wall.
    fx->emitSpark(vec2(0, 50), vec2(-100, 0), 100, white, tweaks, 1, nullptr);
    const FXManager::Spark& shortOne = fx->getSpark(1);
    // No bounce is scheduled, since the time to the next bounce equals the remaining lifetime.
    EXPECT_FLOAT_EQ(shortOne.timeToNextBounce, shortOne.timeLeft);
    // 99 ticks of 10 ms stay within the 1 s lifetime, so the reference still names this spark on
    // each pass.
    for(int i = 0; i < 99; i++)
    {
        fx->tick(0.01f);
        ASSERT_TRUE(std::isfinite(shortOne.pos.x) && std::isfinite(shortOne.vel.x) &&
                    std::isfinite(shortOne.timeToNextBounce));
        // The 0.01 of slack allows for stepping error around the resting point at −25.
        EXPECT_GE(shortOne.pos.x, -25.01f);
    }
}

TEST_F(Effects, TheEmittersMakeTheirCountsAndBands)
{
    // In this test and the next, each explosion or implosion makes 100 sparks per unit of its
    // strength: 0.5 gives 50 and 1.25 gives 125.
    fx->emitExplosion(vec2(), 0.5f, colors, 4);
    EXPECT_EQ(fx->getSparkCount(), 50u);
    fx->emitImplosion(vec2(), 1.25f, colors, 4);
    EXPECT_EQ(fx->getSparkCount(), 175u);
    // A burst and a burst implosion add 100 sparks each.
    fx->emitBurst(vec2(), vec2(1, 0.5f), colors[0], colors[1]);
    EXPECT_EQ(fx->getSparkCount(), 275u);
    fx->emitBurstImplosion(vec2(), vec2(1, 0.5f), colors[0], colors[1]);
    EXPECT_EQ(fx->getSparkCount(), 375u);
    EXPECT_EQ(deformer.getEffects().size(), 1u) << "the burst implosion pushes the screen";

    const uint32_t first = fx->getSparkCount();
    // A ripple explosion of strength 1 adds 750 sparks and one more deformer effect.
    fx->emitRippleExplosion(vec2(), 1, colors, 4, false);
    ASSERT_EQ(fx->getSparkCount(), first + 750);
    EXPECT_EQ(deformer.getEffects().size(), 2u);
    struct Band
    {
        uint32_t index;
        float lifetime;
        uint32_t color;
    };
    // The bands are contiguous blocks of the 750 sparks, at indices 0..89, 90..224, 225..337 and
    // 338..749, each with its own lifetime and its own entry of colors; every case checks a band's
    // first or last index.
    for(const Band& band : {Band{0, 0.24f, 0}, Band{89, 0.24f, 0}, Band{90, 0.60f, 1}, Band{224, 0.60f, 1},
                            Band{225, 0.90f, 2}, Band{337, 0.90f, 2}, Band{338, 1.28f, 3}, Band{749, 1.28f, 3}})
    {
        const FXManager::Spark& spark = fx->getSpark(first + band.index);
        EXPECT_FLOAT_EQ(spark.timeLeft, band.lifetime) << band.index;
        EXPECT_EQ(spark.color.b, colors[band.color].b) << band.index;
        EXPECT_EQ(spark.color.g, colors[band.color].g) << band.index;
    }
}

TEST_F(Effects, ExplosionSparksFromAFaceAllLeaveOnItsSide)
{
    // This overload takes a face direction of (0, −1), and every one of its 100 sparks has a
    // velocity with no component along +y.
    fx->emitExplosion(nullptr, vec2(), vec2(0, -1), 1, colors, 4);
    ASSERT_EQ(fx->getSparkCount(), 100u);
    for(uint32_t i = 0; i < 100; i++)
        EXPECT_LE(fx->getSpark(i).vel.y, 0) << i;
}

TEST_F(Effects, DebrisComesInThreesSpinsAndGoes)
{
    const vec2 two[2] = {vec2(0, 0), vec2(10, 0)};
    // Two points are too few, and nothing is made.
    fx->createDebris(white, two, 2, 1, 80, false, vec2());
    EXPECT_EQ(fx->getDebris().size(), 0u);
    const vec2 three[3] = {vec2(0, 0), vec2(10, 0), vec2(10, 10)};
    // Three points make one fragment that starts at the first point; split plus rest equals 10,
    // the length of each edge here, with split between 2 and 10.
    fx->createDebris(white, three, 3, 1, 80, false, vec2());
    ASSERT_EQ(fx->getDebris().size(), 1u);
    const FXManager::Debris& piece = *fx->getDebris()[0];
    EXPECT_EQ(piece.p0, vec2(0, 0));
    EXPECT_NEAR(piece.split + piece.rest, 10, 1e-4f);
    EXPECT_GE(piece.split, 2);
    EXPECT_LE(piece.split, 10);
    EXPECT_GE(piece.timeLeft, 0.25f);
    EXPECT_LE(piece.timeLeft, 1.25f);

    // The fragment keeps its shape while it turns and drifts.
    fx->tick(0.1f);
    // p0 and p1 still lie 10 apart after a tick, so turning and drifting move both ends together.
    EXPECT_NEAR((piece.p0 - piece.p1).len(), 10, 1e-3f);
    const vec2 outward(1, 0);
    const vec2 outline[14] = {vec2(0, -15), vec2(7.5f, -7.5f), vec2(7.5f, 0), vec2(15, 15), vec2(11, 18),
                              vec2(11, 15), vec2(3, 18), vec2(0, 15), vec2(-7, 18), vec2(-15, 15),
                              vec2(-11, 7), vec2(-7, 0), vec2(-3, -7), vec2(0, -15)};
    // 14 outline points with an outward direction add 12 fragments, and none of them moves against
    // (1, 0).
    fx->createDebris(white, outline, 14, 4.3f, 80, true, outward);
    ASSERT_EQ(fx->getDebris().size(), 13u);
    for(uint32_t i = 1; i < 13; i++)
        EXPECT_GE(fx->getDebris()[i]->vel.dot(outward), 0) << i;
    // 55 ticks of 0.1 s are enough for every fragment to expire and be removed.
    run(5.5f, 0.1f);
    EXPECT_EQ(fx->getDebris().size(), 0u);
}

TEST_F(Effects, ATeleportEffectLastsSevenHundredFiftyMillisecondsFadingOverItsSecondHalf)
{
    fx->emitTeleportInEffect(vec2(5, 5), 1);
    ASSERT_NE(fx->getTeleporterEffects(), nullptr);
    EXPECT_EQ(fx->getTeleporterEffects()->kind, 1u);
    // 75 ticks of 10 ms age the effect to exactly 750 ms, and it still exists; the next tick
    // removes it.
    for(int i = 0; i < 75; i++)
        fx->tick(0.01f);
    ASSERT_NE(fx->getTeleporterEffects(), nullptr);
    EXPECT_EQ(fx->getTeleporterEffects()->age, 750);
    fx->tick(0.01f);
    EXPECT_EQ(fx->getTeleporterEffects(), nullptr);

    // The fade stays at 1 through the first half, up to 375 ms, then falls linearly: 562 ms gives
    // 2 − 2 × 562 / 750 ≈ 0.501, and 750 ms gives 0.
    EXPECT_FLOAT_EQ(FXManager::teleportEffectFade(0), 1);
    EXPECT_FLOAT_EQ(FXManager::teleportEffectFade(375), 1);
    EXPECT_FLOAT_EQ(FXManager::teleportEffectFade(562), 2 - 2 * 562.0f / 750);
    EXPECT_FLOAT_EQ(FXManager::teleportEffectFade(750), 0);
}

TEST_F(Effects, TrailsKeepTheirRecentPointsAndFadeFromTheSpark)
{
    // For a velocity of (1, 0) the cross vector is (0, −3), perpendicular to the motion.
    FXManager::Trail* const trail = fx->getNewTrail(ColorI(255, 0, 0, 255), 1, 17, vec2(1, 0));
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->crossVec, vec2(0, -3));
    // Twenty updates at x = 0..19 leave the 17 most recent points, at x = 3..19.
    for(int i = 0; i < 20; i++)
        trail->update(vec2(float(i), 0), false, false);
    EXPECT_EQ(trail->getTrailLength(), 17u);

    RenderVertex2CT quad[6];
    trail->outputTriangles(quad, 0);
    // Alpha 255 × 17 × (1/17 − 0.01) at the newest point, 0 at the oldest.
    EXPECT_EQ(quad[0].color.a, 211);
    EXPECT_EQ(quad[2].color.a, 0);
    // The newest point, x = 19, is offset by the cross vector, and the oldest, x = 3, is offset
    // the other way.
    EXPECT_EQ(quad[0].pos, vec2(19, -3));
    EXPECT_EQ(quad[4].pos, vec2(3, 3)) << "the oldest point kept";
    trail->timeLeft = 0.05f; // faded past the alpha: collapsed on the newest point
    trail->outputTriangles(quad, 0);
    EXPECT_EQ(quad[0].color.a, 0);
    // Both sides of the quad now sit on the newest point, at x = 19.
    EXPECT_EQ(quad[4].pos, vec2(19, 3));

    // A new cross velocity drops all kept points and recomputes the cross vector, here (1, 0) for
    // (0, 10).
    trail->setNewCrossVelVec(vec2(0, 10));
    EXPECT_EQ(trail->getTrailLength(), 0u);
    EXPECT_EQ(trail->crossVec, vec2(1, 0));

    // The pool: every trail handed out once, then none.
    uint32_t handed = 1;
    while(fx->getNewTrail(ColorI(255, 255, 255, 255), 1, 8, vec2(1, 0)))
        handed++;
    EXPECT_EQ(handed, FXManager::max_trails);
    // The freed trail is the one that allocTrail hands out next.
    fx->freeTrail(trail);
    EXPECT_EQ(fx->getActiveTrailCount(), FXManager::max_trails - 1);
    EXPECT_EQ(fx->allocTrail(), trail);
}

TEST_F(Effects, BlendingSparksTurnFromTheStartColourToTheEnd)
{
    SparkTweaks tweaks = plain();
    // With blending on, the colour passed to emitSpark is not the one shown: at 0.1 s green is
    // already 1, taken from blendStart.
    tweaks.blends = true;
    tweaks.blendStart = Color(1, 1, 0);
    tweaks.blendEnd = Color(1, 0, 0);
    tweaks.blendFraction = 0.5f;
    fx->emitSpark(vec2(), vec2(), 0, Color(0, 0, 1), tweaks, 1, nullptr);
    fx->tick(0.1f);
    EXPECT_FLOAT_EQ(fx->getSpark(0).color.g, 1);
    EXPECT_FLOAT_EQ(fx->getSpark(0).alpha, 1);
    // At 0.75 s in all, green is about halfway from blendStart's 1 to blendEnd's 0, and alpha is
    // about 0.357.
    run(0.65f);
    EXPECT_NEAR(fx->getSpark(0).color.g, 0.5f, 0.02f);
    EXPECT_NEAR(fx->getSpark(0).alpha, 0.25f / 0.7f, 0.02f);
}

// Seeds every generator made while it lives with the same 32 bytes.
class FixedSeed
{
public:
    // Installs seed as the entropy source and keeps the previous one to put back on destruction,
    // so only generators made while it lives are affected.
    FixedSeed() { previous = random_generator::set_entropy_source(&seed); }
    ~FixedSeed() { random_generator::set_entropy_source(previous); }

private:
    static bool seed(uint8_t* out, uint32_t size)
    {
        // Fills every requested byte with the same value, so each generator seeded here starts in
        // the same state.
        memset(out, 7, size);
        return true;
    }
    random_generator::entropy_source previous;
};

TEST_F(Effects, TheSameSeedGivesTheSameSparks)
{
    // Two runs, each with its own fixed seed, generator and fresh manager; their final spark
    // positions must match element by element.
    std::vector<vec2> positions[2];
    for(std::vector<vec2>& run : positions)
    {
        FixedSeed fixed;
        random_generator seeded;
        // The manager draws from this generator through the services, so the fixture's generator
        // takes no part in either run.
        gameServices().random = &seeded;
        FXManager* const effects = new FXManager();
        effects->emitExplosion(vec2(), 1, colors, 4);
        effects->emitSpark(vec2(), vec2(10, 0), 10, white, plain(), 0, nullptr);
        for(int i = 0; i < 10; i++)
            effects->tick(0.02f);
        for(uint32_t i = 0; i < effects->getSparkCount(); i++)
            run.push_back(effects->getSpark(i).pos);
        delete effects;
    }
    // The strength-1 explosion makes 100 sparks, so at least that many positions must be compared
    // for the check to mean anything.
    ASSERT_GE(positions[0].size(), 100u);
    EXPECT_EQ(positions[0], positions[1]);
}

} // namespace

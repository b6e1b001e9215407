// The numbers of the heads-up overlay: where objective arrows go and how
// strongly they show, the fades of waypoints and level texts, the clock.
#include "game/overlay_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace orvane;

namespace
{

const vec2 centre(400, 300);

TEST(ObjectiveArrows, FadeNearTheCentreAndUnderTheCommanderMap)
{
    EXPECT_FALSE(placeObjectiveArrow(centre, 0, 1).visible) << "a target at the centre draws nothing";

    // 40 units right: r = 1600 / 122500, so the centre fade is 2r, then the
    // length factor 40 x 0.02 = 0.8.
    const float r = 1600.0f / 122500.0f;
    const ObjectiveArrowPlacement near = placeObjectiveArrow(centre + vec2(40, 0), 0, 1);
    ASSERT_TRUE(near.visible);
    EXPECT_NEAR(near.alpha, 0.8f * (2 * r) * 0.8f, 1e-6f);
    EXPECT_FLOAT_EQ(near.tip.x, 440);
    EXPECT_FLOAT_EQ(near.direction.x, 1);

    // Half way to the ellipse and beyond: no centre fade, no length factor.
    EXPECT_NEAR(placeObjectiveArrow(centre + vec2(0, 200), 0, 1).alpha, 0.8f, 1e-6f);
    EXPECT_NEAR(placeObjectiveArrow(centre + vec2(0, 200), 0.5f, 0.5f).alpha, 0.2f, 1e-6f);

    EXPECT_FALSE(placeObjectiveArrow(centre + vec2(1000, 0), 1, 1).visible)
        << "with the commander map fully open nothing is drawn";
}

TEST(ObjectiveArrows, TargetsOutsideTheEllipseLandOnIt)
{
    const vec2 targets[] = {vec2(5000, 300), vec2(400, -900), vec2(-700, 1400), vec2(1150, 550)};
    for(const vec2& target : targets)
    {
        const ObjectiveArrowPlacement arrow = placeObjectiveArrow(target, 0, 1);
        ASSERT_TRUE(arrow.visible);
        const vec2 d = arrow.tip - centre;
        EXPECT_NEAR(d.x * d.x / 122500 + d.y * d.y / 62500, 1, 1e-4f) << target.x << ", " << target.y;
        // Still in the target's direction.
        const vec2 toward = target - centre;
        EXPECT_NEAR(d.x * toward.y - d.y * toward.x, 0, 1e-2f * toward.len());
    }
    // Inside the ellipse the tip is the target itself.
    EXPECT_FLOAT_EQ(placeObjectiveArrow(vec2(600, 400), 0, 1).tip.x, 600);
}

TEST(OverlayFades, WaypointsAndLevelTextsFadeLinearly)
{
    EXPECT_FLOAT_EQ(waypointAlpha(4000, 8000), 0.5f);
    EXPECT_FLOAT_EQ(waypointAlpha(8000, 8000), 1);
    EXPECT_FLOAT_EQ(waypointAlpha(0, 0), 0) << "a waypoint without a duration is not shown";

    EXPECT_FLOAT_EQ(infoDisplayAlpha(6000), 1);
    EXPECT_FLOAT_EQ(infoDisplayAlpha(1000), 1);
    EXPECT_FLOAT_EQ(infoDisplayAlpha(999), 0.999f);
    EXPECT_FLOAT_EQ(infoDisplayAlpha(500), 0.5f);
    EXPECT_FLOAT_EQ(infoDisplayAlpha(0), 0);
}

TEST(OverlayClock, ShowsWholeMinutesAndSeconds)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {61000, "01:01"}, {999, "00:00"}, {0, "00:00"}, {600000, "10:00"}, {59999, "00:59"}, {6000000, "100:00"},
    };
    for(const auto& [ms, text] : cases)
    {
        char shown[time_left_text_size];
        formatTimeLeft(ms, shown);
        EXPECT_EQ(std::string(shown), text) << ms;
    }
}

} // namespace

// A player on a capture-the-flag level, as the program shows it: the
// objective arrow at the edge of the view toward the far flag, in its team's
// colour, and the team list with flags and scores at the lower right.
#include "tests/harness/program_harness.h"
#include "tests/support/taken_port.h"

#include <cstdlib>
#include <string>

using namespace orvane;
using namespace orvane::test;

namespace
{

// The window is 1600 x 1200: two pixels per canvas unit.
constexpr int pixels_per_unit = 2;

// A port nothing holds: one the system hands out, let go again.
uint16_t freePort()
{
    const test_support::taken_port probe;
    return probe.port();
}

// Pixels of a canvas rectangle whose colour leans to one channel: red (0),
// green (1) or blue (2) above 150 with the other two below 90; white (3) with
// all three above 200.
int pixelsOf(const rgba_image& frame, int channel, int x, int y, int width, int height)
{
    int count = 0;
    for(int j = y * pixels_per_unit; j < (y + height) * pixels_per_unit; j++)
        for(int i = x * pixels_per_unit; i < (x + width) * pixels_per_unit; i++)
        {
            const uint8_t* const p = frame.at(i, j);
            if(channel == 3)
                count += p[0] > 200 && p[1] > 200 && p[2] > 200;
            else
                count += p[channel] > 150 && p[(channel + 1) % 3] < 90 && p[(channel + 2) % 3] < 90;
        }
    return count;
}

class CtfOverlayWindow : public window_test
{
protected:
    void TearDown() override
    {
        if(bob.window())
        {
            EXPECT_EQ(bob.stop(patience_ms), 0);
        }
        EXPECT_EQ(server.stop(patience_ms), 0);
        window_test::TearDown();
    }

    test_support::taken_port silentMaster;
    program_run server;
    program_run bob;
};

TEST_F(CtfOverlayWindow, TheFarFlagHasAnArrowAtTheEdgeAndTheTeamsAreListedAtTheLowerRight)
{
    std::string error;
    const uint16_t port = freePort();
    const std::string master = "IP:127.0.0.1:" + std::to_string(silentMaster.port());
    ASSERT_TRUE(server.start({"-master", master, "-levels", "ctf1.txt", "-hostname", "ctf", "-dedicated",
                              "IP:127.0.0.1:" + std::to_string(port)},
                             error))
        << error;
    ASSERT_TRUE(server.wait_for_log("Dedicated server", patience_ms));
    ASSERT_TRUE(
        bob.start({"-name", "Bob", "-master", master, "-connect", "IP:127.0.0.1:" + std::to_string(port)}, error))
        << error;
    ASSERT_TRUE(bob.wait_for_window(patience_ms));

    // Bob joins Blue, the first team, at its spawn on the left; the red flag
    // lies far to the right, its arrow on the ellipse's right end. The team
    // list: Blue's flag and score at canvas (730, 543) and (750, 525), Red's
    // 38 higher.
    const bool shown = wait_for_frame(bob.window(), patience_ms, [](const rgba_image& frame) {
        return pixelsOf(frame, 0, 700, 200, 100, 200) > 30 && pixelsOf(frame, 3, 745, 485, 40, 75) > 30 &&
               pixelsOf(frame, 2, 710, 525, 30, 30) > 10 && pixelsOf(frame, 0, 710, 487, 30, 30) > 10;
    });
    if(const char* keep = std::getenv("ORVANE_CTF_OVERLAY_PNG"))
    {
        std::string written;
        write_png(frame(), keep, written);
    }
    EXPECT_TRUE(shown) << "red arrow " << pixelsOf(frame(), 0, 700, 200, 100, 200) << ", scores "
                       << pixelsOf(frame(), 3, 745, 485, 40, 75) << ", blue flag "
                       << pixelsOf(frame(), 2, 710, 525, 30, 30) << ", red flag "
                       << pixelsOf(frame(), 0, 710, 487, 30, 30);
}

} // namespace

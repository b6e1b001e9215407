/*
 * Pixel checks, a bounded polling wait and the window-test fixture's frame capture. pixel_is and
 * region_has_colour compare a captured RGBA image's colour channels within a tolerance. wait_until
 * polls a condition against a steady-clock deadline, and wait_for_frame runs it with a fresh
 * window capture on each poll. SetUp requires the private X screen, capture keeps each frame, and
 * TearDown writes the last one as a picture when the test failed or ORVANE_KEEP_FRAMES is set.
 */
#include "tests/harness/program_harness.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace orvane::test
{

namespace
{

bool near(uint8_t value, uint8_t wanted, int tolerance)
{
    // Converting to int before subtracting keeps 3 - 10 at -7 instead of wrapping; 250 against 255
    // with tolerance 8 passes.
    return std::abs(int(value) - int(wanted)) <= tolerance;
}

} // namespace

bool pixel_is(const rgba_image& image, int x, int y, rgb colour, int tolerance)
{
    // A point outside the image never matches, rather than reading beyond it.
    if(!image.contains(x, y))
        return false;
    // The first three bytes are red, green and blue; alpha is not compared.
    const uint8_t* p = image.at(x, y);
    return near(p[0], colour.r, tolerance) && near(p[1], colour.g, tolerance) && near(p[2], colour.b, tolerance);
}

::testing::AssertionResult region_has_colour(const rgba_image& image, int x, int y, int width, int height,
                                             rgb colour, int tolerance)
{
    // For a positive size, checking the top-left and bottom-right corners puts the whole rectangle
    // inside the image.
    if(!image.contains(x, y) || !image.contains(x + width - 1, y + height - 1))
        return ::testing::AssertionFailure() << "the region " << x << ", " << y << " (" << width << " x " << height
                                             << ") is not inside the " << image.width << " x " << image.height
                                             << " image";
    int wrong = 0, first_x = -1, first_y = -1;
    for(int row = y; row < y + height; row++)
        for(int column = x; column < x + width; column++)
            if(!pixel_is(image, column, row, colour, tolerance) && wrong++ == 0)
            {
                first_x = column;
                first_y = row;
            }
    if(wrong == 0)
        return ::testing::AssertionSuccess();
    // first_x and first_y are set, since at least one pixel differed.
    const uint8_t* p = image.at(first_x, first_y);
    return ::testing::AssertionFailure() << wrong << " pixels of the region differ from (" << int(colour.r) << ", "
                                         << int(colour.g) << ", " << int(colour.b) << "); the first at "
                                         << first_x << ", " << first_y << " is (" << int(p[0]) << ", " << int(p[1])
                                         << ", " << int(p[2]) << ")";
}

bool wait_until(const std::function<bool()>& condition, int timeout_ms, const std::function<void()>& step)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for(;;)
    {
        // The condition is tried before the deadline is checked, so even a zero timeout gets one
        // try.
        if(condition())
            return true;
        if(std::chrono::steady_clock::now() >= deadline)
            return false;
        // A given step runs in place of the sleep, so it also sets the polling pace.
        if(step)
            step();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void window_test::SetUp()
{
    screen = x_screen::get();
    ASSERT_NE(screen, nullptr) << "no private X server: " << x_screen::start_error();
}

void window_test::TearDown()
{
    // captured is true only after a capture that returned pixels, so a test with no capture writes
    // nothing.
    if(captured && (HasFailure() || std::getenv("ORVANE_KEEP_FRAMES")))
        write_test_picture(last_frame);
}

const rgba_image& window_test::capture(unsigned long window)
{
    last_frame = screen->capture_window(window);
    // A zero width marks a capture that got no frame.
    captured = last_frame.width > 0;
    return last_frame;
}

bool window_test::wait_for_frame(unsigned long window, int timeout_ms,
                                 const std::function<bool(const rgba_image&)>& accept,
                                 const std::function<void()>& step)
{
    // Each poll replaces last_frame, so on a timeout the failure picture shows the last frame that
    // accept refused.
    return wait_until([&] { return accept(capture(window)); }, timeout_ms, step);
}

} // namespace orvane::test

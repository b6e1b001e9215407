#pragma once
// The test process's own X server: an Xvfb started once per process, never a
// display the machine already has. Xvfb picks a free display number itself
// and reports it through -displayfd once it accepts clients; DISPLAY then
// names it, for this process and every program it starts. Drawing is Mesa's
// software renderer (LIBGL_ALWAYS_SOFTWARE=1, llvmpipe), set in the
// environment as well.
//
// The screen is 1600 x 1200 at 24 bits unless the test program chose another
// size: room for the program's window at its largest opening size. Xvfb is stopped when the process ends, and dies with it when
// the process is killed. Main thread only.

#include <string>

namespace orvane::test
{

constexpr int xvfb_screen_width = 1600;
constexpr int xvfb_screen_height = 1200;

// A test program whose tests need another screen size says so before the
// server starts (a static initialiser of its own does); later calls change
// nothing.
void set_private_xvfb_screen(int width, int height);

// Starts the server on the first call (waiting at most 20 s for it) and
// answers the same afterwards; false, with the reason in error, when it
// could not start.
bool start_private_xvfb(std::string& error);

// Mesa unloads its DRI driver when the display closes at exit, before
// LeakSanitizer looks: the driver's allocations would then come from an
// unknown module that no suppression can name. Call this once a GL context
// exists: it marks every loaded DRI driver "never unload", which keeps its
// name on those stacks.
void keep_gl_drivers_loaded();

} // namespace orvane::test

#pragma once
// The test process's own X server: an Xvfb started once per process, never a
// display the machine already has. Xvfb picks a free display number itself
// and reports it through -displayfd once it accepts clients; DISPLAY then
// names it, for this process and every program it starts. Drawing is Mesa's
// software renderer (LIBGL_ALWAYS_SOFTWARE=1, llvmpipe), set in the
// environment as well.
//
// The screen is 1600 x 1200 at 24 bits unless the test program chose another
// size: room for the program's window at its largest opening size. Xvfb is
// stopped when the process ends, and dies with it when the process is
// killed. Main thread only.

#include <string>

#include <sys/types.h>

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

// An X server of a test's own beside the private one, for a test that takes
// the display away from a program it started: stop() ends the server while
// the program still draws on it. Same screen as the private server's; the
// destructor stops it too, and it dies with the test process.
class own_xvfb
{
public:
    own_xvfb() = default;
    ~own_xvfb() { stop(); }
    own_xvfb(const own_xvfb&) = delete;
    own_xvfb& operator=(const own_xvfb&) = delete;

    // Starts the server, waiting at most 20 s for it to take clients; false,
    // with the reason in error, when it could not start. DISPLAY is left as
    // it is.
    bool start(std::string& error);
    // ":N" once started.
    const std::string& display() const { return display_name; }
    // SIGTERM, then SIGKILL when it has not ended within a second; waits for
    // the end. Nothing when it is not running.
    void stop();

private:
    bool read_display(int fd, std::string& error);

    pid_t pid = -1;
    std::string display_name;
    std::string log_path;
};

// Mesa unloads its DRI driver when the display closes at exit, before
// LeakSanitizer looks: the driver's allocations would then come from an
// unknown module that no suppression can name. Call this once a GL context
// exists: it marks every loaded DRI driver "never unload", which keeps its
// name on those stacks.
void keep_gl_drivers_loaded();

} // namespace orvane::test

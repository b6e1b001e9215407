#include "tests/harness/program_run.h"

#include "tests/harness/x_input.h"
#include "tests/harness/x_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

namespace orvane::test
{

namespace
{

// Drains the program's output for at most wait_ms, so a chatty program
// never blocks on a full pipe.
void drain(e2e::child_process& child, int wait_ms)
{
    std::string line;
    child.read_line(line, e2e::now_ms() + wait_ms);
}

} // namespace

const std::string& program_run::program_path()
{
    static const std::string path = ORVANE_PROGRAM_PATH;
    return path;
}

program_run::program_run(std::string program) : program(std::move(program)), child("orvane") {}

program_run::~program_run()
{
    if(child.pid() > 0)
        child.wait_exit(e2e::now_ms()); // kills it at once
    // A failed test shows what the program logged, which its scratch folder
    // takes with it.
    if(::testing::Test::HasFailure() && !scratch.empty())
    {
        const std::vector<std::string> lines = log_lines();
        const size_t shown = std::min<size_t>(lines.size(), 200);
        printf("[orvane] the last %zu lines of the orvane.log of %s:\n", shown, started_as.c_str());
        for(size_t i = lines.size() - shown; i < lines.size(); i++)
            printf("  %s\n", lines[i].c_str());
        fflush(stdout);
    }
    std::error_code ignored;
    if(!scratch.empty())
        std::filesystem::remove_all(scratch, ignored);
}

namespace
{

// Under LeakSanitizer the program runs with Mesa's software driver preloaded,
// so the driver stays mapped until the leak check at exit. SDL's GL library
// unloads it with the context, and what the driver keeps until then would be
// reported from an address of no library, which no suppression can name.
void add_leak_check_preload(std::vector<std::string>& changes)
{
#if defined(__SANITIZE_ADDRESS__)
    for(const char* driver : {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
                              "/usr/lib/dri/swrast_dri.so"})
        if(std::filesystem::exists(driver))
        {
            const char* const options = std::getenv("ASAN_OPTIONS");
            changes.push_back(std::string("LD_PRELOAD=") + driver);
            // The runtime then no longer comes first among the loaded libraries.
            changes.push_back(std::string("ASAN_OPTIONS=") + (options ? std::string(options) + ":" : "") +
                              "verify_asan_link_order=0");
            return;
        }
#else
    (void)changes;
#endif
}

} // namespace

bool program_run::start(const std::vector<std::string>& arguments, std::string& error,
                        const std::vector<std::string>& environment, const std::vector<std::string>& launcher)
{
    std::vector<std::string> command = launcher;
    command.push_back(program);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run(command, error, environment);
}

namespace
{
// Brings the namespace's loopback up, then becomes the program ($0) with its
// arguments, keeping the process id the window is found by.
constexpr const char* own_network_shell = "PATH=$PATH:/usr/sbin:/sbin; ip link set lo up && exec \"$0\" \"$@\"";
} // namespace

bool program_run::start_in_own_network(const std::vector<std::string>& arguments, std::string& error)
{
    std::vector<std::string> command = {"/usr/bin/unshare", "-rn", "/bin/sh", "-c", own_network_shell, program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run(command, error, {});
}

bool program_run::own_network_available()
{
    return system("/usr/bin/unshare -rn /bin/sh -c 'PATH=$PATH:/usr/sbin:/sbin; ip link set lo up' >/dev/null 2>&1") ==
           0;
}

bool program_run::run(std::vector<std::string> command, std::string& error,
                      const std::vector<std::string>& environment)
{
    if(!x_screen::get())
    {
        error = "no private X server: " + x_screen::start_error();
        return false;
    }
    std::string pattern = ::testing::TempDir() + "orvane_run_XXXXXX";
    if(!mkdtemp(pattern.data()))
    {
        error = "cannot make a scratch folder under " + ::testing::TempDir();
        return false;
    }
    scratch = pattern;
    started_as.clear();
    for(const std::string& word : command)
        started_as += (started_as.empty() ? "" : " ") + word;
    // SDL drops a click that comes within 10 ms of the window's focus; a
    // harness clicks on purpose, whenever the program reads it.
    std::vector<std::string> changes = {"ALSOFT_DRIVERS=null", "SDL_MOUSE_FOCUS_CLICKTHROUGH=1"};
    add_leak_check_preload(changes);
    changes.insert(changes.end(), environment.begin(), environment.end());
    if(!child.start(command, changes, scratch))
    {
        error = "cannot start " + command[0];
        return false;
    }
    return true;
}

std::vector<std::string> program_run::log_lines() const
{
    std::ifstream in(scratch + "/orvane.log");
    std::vector<std::string> lines;
    for(std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool program_run::wait_for_log(const std::string& text, int timeout_ms, std::string* found)
{
    const int64_t deadline = e2e::now_ms() + timeout_ms;
    do
    {
        for(const std::string& line : log_lines())
            if(line.find(text) != std::string::npos)
            {
                if(found)
                    *found = line;
                return true;
            }
        drain(child, 10);
    } while(e2e::now_ms() < deadline);
    return false;
}

bool program_run::wait_for_window(int timeout_ms)
{
    x_screen* const screen = x_screen::get();
    const int64_t deadline = e2e::now_ms() + timeout_ms;
    while(screen && child.pid() > 0 && e2e::now_ms() < deadline)
    {
        window_geometry where;
        const unsigned long window = screen->find_window("Orvane Core", child.pid());
        if(window && screen->geometry(window, where) && where.viewable)
        {
            the_window = window;
            return x_input::focus(window);
        }
        drain(child, 20);
    }
    return false;
}

int program_run::stop(int timeout_ms)
{
    child.send_signal(SIGTERM);
    return wait_exit(timeout_ms);
}

int program_run::wait_exit(int timeout_ms)
{
    return child.wait_exit(e2e::now_ms() + timeout_ms);
}

} // namespace orvane::test

#pragma once
// program_run: the program of this build tree (build/orvane) running on the
// private X server, as a player would start it. It runs in a scratch folder
// of its own, where it writes orvane.log (its data it reads from its own
// folder), with OpenAL's null output (no sound device is needed), every
// click counted (SDL would drop one that comes within 10 ms of the window's
// focus, SDL_MOUSE_FOCUS_CLICKTHROUGH) and standard output on a pipe; every line it prints is echoed to the test's
// output. Every wait has a bound. The destructor kills (SIGKILL) the program
// if it still runs and removes the scratch folder: a test never leaves its
// program behind, and never touches a process it did not start.

#include "tests/e2e/child_process.h"

#include <string>
#include <vector>

namespace orvane::test
{

// The bound on a wait for the program's own signal (a window, a frame, a log
// line, its exit): a wait ends as soon as the signal comes, so the bound only
// has to leave room for a loaded two-core machine, many times slower than a
// quiet one.
constexpr int patience_ms = 60000;

class program_run
{
public:
    // The path of build/orvane (or the sanitizer tree's) this test was built
    // with.
    static const std::string& program_path();

    // program: the program to run, build/orvane unless given.
    explicit program_run(std::string program = program_path());
    ~program_run();
    program_run(const program_run&) = delete;
    program_run& operator=(const program_run&) = delete;

    // Starts the program with the arguments; false with the reason.
    // environment changes the program's environment further: "NAME=value"
    // sets a variable, a bare "NAME" removes it ("DISPLAY": no display).
    // launcher, when given, is a command the program is started through,
    // with its arguments, before the program's path ({"/usr/bin/unshare",
    // "--net", "--"}: the program in a network namespace of its own); it
    // must exec the program in its own process.
    bool start(const std::vector<std::string>& arguments, std::string& error,
               const std::vector<std::string>& environment = {}, const std::vector<std::string>& launcher = {});

    // As start, with the program in a network namespace of its own (unshare
    // -rn, its loopback up): whatever it binds or sends stays there. For a
    // program that hosts a game on the fixed port, or broadcasts.
    bool start_in_own_network(const std::vector<std::string>& arguments, std::string& error);
    // Whether this machine lets a test make a network namespace.
    static bool own_network_available();

    // Waits until orvane.log has a line containing text; the line in found
    // when given.
    bool wait_for_log(const std::string& text, int timeout_ms, std::string* found = nullptr);
    // Every line of orvane.log so far.
    std::vector<std::string> log_lines() const;

    // Waits until the program's window ("Orvane Core", of this process) is
    // on the screen, then gives it the keyboard focus.
    bool wait_for_window(int timeout_ms);
    // The window wait_for_window found; 0 before.
    unsigned long window() const { return the_window; }

    // SIGTERM (which the program takes as a quit), then waits for the exit.
    int stop(int timeout_ms);
    // The exit status once the program ends by itself; -1 when it did not
    // exit normally, or was killed at the deadline.
    int wait_exit(int timeout_ms);

    // The program's process id while it runs; -1 before and after.
    pid_t pid() const { return child.pid(); }

    // The scratch folder the program runs in.
    const std::string& folder() const { return scratch; }

private:
    bool run(std::vector<std::string> command, std::string& error, const std::vector<std::string>& environment);

    const std::string program;
    e2e::child_process child;
    std::string scratch;
    // The command it was started with, for the failure report.
    std::string started_as;
    unsigned long the_window = 0;
};

} // namespace orvane::test

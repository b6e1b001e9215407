/*
 * Injects keyboard and mouse input by running xdotool once per request. Each public call builds an
 * argument list and hands it to xdotool(), which puts the executable found on PATH first, starts
 * it as a child process and waits for it to exit before a deadline. Success means exit status 0;
 * any other status prints the subcommand and the status and returns false.
 */
#include "tests/harness/x_input.h"

#include "tests/e2e/child_process.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace orvane::test::x_input
{

namespace
{

// xdotool is a process of its own, which a loaded machine may take seconds
// to start; a run ends as soon as the X server has its events.
constexpr int64_t xdotool_time_limit_ms = e2e::patience_ms;

// xdotool's path, looked up in PATH once.
const std::string& xdotool_path()
{
    // Runs once, and the result, found or empty, is kept for every later call; with PATH unset
    // only /usr/bin is searched.
    static const std::string path = [] {
        const char* const search = std::getenv("PATH");
        std::string folders = search ? search : "/usr/bin";
        size_t start = 0;
        // The bound is <= so the entry after a trailing colon is tried too; for "/a:/b" the
        // candidates are /a/xdotool and /b/xdotool, then start becomes 6, past the size 5, and the
        // loop ends.
        while(start <= folders.size())
        {
            // find gives npos on the last entry, and min turns that into the string's end.
            const size_t end = std::min(folders.find(':', start), folders.size());
            const std::string candidate = folders.substr(start, end - start) + "/xdotool";
            if(access(candidate.c_str(), X_OK) == 0)
                return candidate;
            start = end + 1;
        }
        return std::string();
    }();
    return path;
}

std::string number(long value)
{
    return std::to_string(value);
}

} // namespace

bool xdotool(const std::vector<std::string>& arguments)
{
    if(xdotool_path().empty())
    {
        std::printf("xdotool is not installed (scripts/install-deps.sh installs it)\n");
        return false;
    }
    // The executable is the child's first argument, and the caller's arguments follow in order.
    std::vector<std::string> command = {xdotool_path()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    e2e::child_process run("xdotool");
    if(!run.start(command))
        return false;
    // wait_exit takes an absolute time, so the limit is added to now.
    const int status = run.wait_exit(e2e::now_ms() + xdotool_time_limit_ms);
    if(status != 0)
        std::printf("xdotool %s failed (status %d)\n", arguments.empty() ? "" : arguments[0].c_str(), status);
    return status == 0;
}

bool key(const std::string& keys)
{
    // "--delay 0" drops xdotool's pause between keystrokes.
    return xdotool({"key", "--delay", "0", keys});
}

bool keys(const std::vector<std::string>& sequence)
{
    std::vector<std::string> arguments = {"key", "--delay", "0"};
    arguments.insert(arguments.end(), sequence.begin(), sequence.end());
    return xdotool(arguments);
}

bool key_down(const std::string& keys)
{
    return xdotool({"keydown", keys});
}

bool key_up(const std::string& keys)
{
    return xdotool({"keyup", keys});
}

bool type(const std::string& text)
{
    // "--" ends the options, so text that starts with "-" is typed rather than parsed.
    return xdotool({"type", "--delay", "0", "--", text});
}

bool mouse_move(int x, int y)
{
    return xdotool({"mousemove", number(x), number(y)});
}

bool mouse_move_relative(int dx, int dy)
{
    // Here "--" lets a negative offset such as -5 pass as a number instead of an option.
    return xdotool({"mousemove_relative", "--", number(dx), number(dy)});
}

bool mouse_down(int button)
{
    return xdotool({"mousedown", number(button)});
}

bool mouse_up(int button)
{
    return xdotool({"mouseup", number(button)});
}

bool click(int button)
{
    return xdotool({"click", number(button)});
}

bool focus(unsigned long window)
{
    return xdotool({"windowfocus", "--sync", number(long(window))});
}

bool resize(unsigned long window, int width, int height)
{
    return xdotool({"windowsize", "--sync", number(long(window)), number(width), number(height)});
}

} // namespace orvane::test::x_input

#pragma once
// What the end-to-end drivers of the program as a dedicated server share:
// free ports on 127.0.0.1, the server started and waited for through its
// orvane.log (written in the driver's working folder), and the test client
// ticked in real time beside it.

#include "tests/e2e/child_process.h"
#include "tests/e2e/test_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace e2e
{

inline std::vector<std::string> read_lines(const std::string& path)
{
    std::ifstream in(path);
    std::vector<std::string> lines;
    for(std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline bool has_line_with(const std::vector<std::string>& lines, const std::string& text)
{
    for(const std::string& line : lines)
        if(line.find(text) != std::string::npos)
            return true;
    return false;
}

// A UDP socket bound to 127.0.0.1 on port (0: any free one); -1 on failure.
inline int bind_loopback(uint16_t port)
{
    const int handle = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    where.sin_port = htons(port);
    if(handle < 0 || bind(handle, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0)
    {
        if(handle >= 0)
            close(handle);
        return -1;
    }
    return handle;
}

inline uint16_t free_port()
{
    const int handle = bind_loopback(0);
    sockaddr_in where{};
    socklen_t size = sizeof where;
    getsockname(handle, reinterpret_cast<sockaddr*>(&where), &size);
    close(handle);
    return ntohs(where.sin_port);
}

// Waits (draining the child's output) until the log holds a line with text.
inline bool wait_for_log(child_process& child, const std::string& text, int64_t deadline_ms)
{
    std::string line;
    while(now_ms() < deadline_ms)
    {
        if(has_line_with(read_lines("orvane.log"), text))
            return true;
        child.read_line(line, now_ms() + 10);
    }
    return false;
}

// Lets a running server tick for ms while draining its output.
inline void let_run(child_process& child, int64_t ms)
{
    std::string line;
    const int64_t until = now_ms() + ms;
    while(now_ms() < until)
        child.read_line(line, until);
}

// A dedicated server on 127.0.0.1:port playing levels (names separated by
// blanks), registering with a master at master_port, with more options.
inline std::vector<std::string> server_arguments(const std::string& program, uint16_t port, uint16_t master_port,
                                                 const std::string& levels,
                                                 const std::vector<std::string>& more = {})
{
    std::vector<std::string> arguments = {program, "-master", "IP:127.0.0.1:" + std::to_string(master_port),
                                          "-levels", levels, "-hostname", "e2e"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    arguments.insert(arguments.end(), {"-dedicated", "IP:127.0.0.1:" + std::to_string(port)});
    return arguments;
}

// Starts the server on port and waits until it says it runs.
inline bool start_server(child_process& server, const std::string& program, uint16_t port, const std::string& levels)
{
    return server.start(server_arguments(program, port, free_port(), levels)) &&
           wait_for_log(server, "Dedicated server", now_ms() + patience_ms);
}

// Ticks the test client by the real time that passed (ticks at least 10 ms
// apart, as the program's main loop makes them) while draining the server's
// output, until done holds or the deadline passes. tick, when given, runs
// first in each tick with its milliseconds (as the current screen's idle
// runs before the client game's).
inline bool run_client(TestClient& client, child_process& server, const std::function<bool()>& done,
                       int64_t deadline_ms, const std::function<void(uint32_t)>& tick = nullptr)
{
    std::string line;
    int64_t last = now_ms();
    while(now_ms() < deadline_ms)
    {
        // Waits up to 10 ms for output; once the server is gone, not at all.
        if(!server.read_line(line, now_ms() + 10))
            std::this_thread::yield();
        const int64_t now = now_ms();
        if(now - last >= 10)
        {
            if(tick)
                tick(uint32_t(now - last));
            client.game->idle(uint32_t(now - last));
            last = now;
        }
        if(done())
            return true;
    }
    return false;
}

} // namespace e2e

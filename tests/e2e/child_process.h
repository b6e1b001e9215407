#pragma once
// A program started by an end-to-end driver, with its standard output on a
// pipe that the driver reads line by line under a deadline. Every line read is
// echoed to the driver's own output with the child's name in front, so a
// failing run shows the whole conversation; the type table's registration
// lines, the same in every run, are left out so that the conversation and the
// failure come first. The destructor kills (SIGKILL) and
// reaps a child that is still running, and a child is killed when its driver
// dies (a driver stopped by its time-out may leave a stopped child behind
// otherwise): a driver never leaves a process behind.

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

namespace e2e
{

// The bound on a wait for a program's own signal (a log line, an answer, its
// exit): a wait ends as soon as the signal comes, so the bound only has to
// leave room for a loaded two-core machine, many times slower than a quiet one.
constexpr int64_t patience_ms = 60000;

inline int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// What the type table prints as classes and fields are registered at start-up.
inline bool is_registration_line(const std::string& line)
{
    return line.rfind("beginning class ", 0) == 0 || line.rfind("  -adding field ", 0) == 0;
}

class child_process
{
public:
    explicit child_process(std::string name) : _name(std::move(name)) {}
    ~child_process()
    {
        if(_pid > 0)
        {
            kill(_pid, SIGKILL);
            waitpid(_pid, nullptr, 0);
        }
        if(_fd >= 0)
            close(_fd);
    }
    child_process(const child_process&) = delete;
    child_process& operator=(const child_process&) = delete;

    // Runs arguments[0] with the arguments, in directory when one is given,
    // with this process's environment changed by the entries of environment:
    // "NAME=value" sets a variable, a bare "NAME" removes it.
    bool start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
               const std::string& directory = "")
    {
        int pipe_fds[2];
        if(pipe(pipe_fds) != 0)
            return false;
        fflush(stdout);
        const pid_t parent = getpid();
        _pid = fork();
        if(_pid < 0)
            return false;
        if(_pid == 0)
        {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if(getppid() != parent)
                _exit(127);
            dup2(pipe_fds[1], STDOUT_FILENO);
            close(pipe_fds[0]);
            close(pipe_fds[1]);
            if(!directory.empty() && chdir(directory.c_str()) != 0)
                _exit(127);
            for(const std::string& entry : environment)
                putenv(const_cast<char*>(entry.c_str()));
            std::vector<char*> argv;
            for(const std::string& argument : arguments)
                argv.push_back(const_cast<char*>(argument.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(pipe_fds[1]);
        _fd = pipe_fds[0];
        return true;
    }

    // The next whole line, waiting at most until deadline_ms (now_ms scale).
    // False at end of output or at the deadline.
    bool read_line(std::string& line, int64_t deadline_ms)
    {
        for(;;)
        {
            const size_t end = _buffer.find('\n');
            if(end != std::string::npos)
            {
                line = _buffer.substr(0, end);
                _buffer.erase(0, end + 1);
                if(!is_registration_line(line))
                {
                    printf("[%s] %s\n", _name.c_str(), line.c_str());
                    fflush(stdout);
                }
                return true;
            }
            const int64_t left = deadline_ms - now_ms();
            if(_fd < 0 || left <= 0)
                return false;
            pollfd waiting{_fd, POLLIN, 0};
            const int ready = poll(&waiting, 1, int(left));
            if(ready < 0 && errno == EINTR)
                continue;
            if(ready <= 0)
                return false;
            char chunk[4096];
            const ssize_t got = read(_fd, chunk, sizeof chunk);
            if(got <= 0)
            {
                close(_fd);
                _fd = -1;
                continue;
            }
            _buffer.append(chunk, size_t(got));
        }
    }

    // Reads lines until one starts with prefix (kept in line); false at end
    // of output or at the deadline.
    bool wait_for(const std::string& prefix, std::string& line, int64_t deadline_ms)
    {
        while(read_line(line, deadline_ms))
            if(line.compare(0, prefix.size(), prefix) == 0)
                return true;
        return false;
    }

    // Reads the rest of the output, keeping the lines that start with prefix,
    // until the child closes it or the deadline passes.
    std::vector<std::string> collect(const std::string& prefix, int64_t deadline_ms)
    {
        std::vector<std::string> kept;
        std::string line;
        while(read_line(line, deadline_ms))
            if(line.compare(0, prefix.size(), prefix) == 0)
                kept.push_back(line);
        return kept;
    }

    // The child's process id until wait_exit reaps it; -1 before start and
    // after.
    pid_t pid() const { return _pid; }

    void send_signal(int signal_number)
    {
        if(_pid > 0)
            kill(_pid, signal_number);
    }

    // The exit status once the child ends; it is killed at the deadline.
    // -1 when it did not exit normally.
    int wait_exit(int64_t deadline_ms)
    {
        if(_pid <= 0)
            return -1;
        int status = 0;
        while(waitpid(_pid, &status, WNOHANG) == 0)
        {
            if(now_ms() >= deadline_ms)
            {
                printf("[%s] still running at its deadline: killed\n", _name.c_str());
                kill(_pid, SIGKILL);
                waitpid(_pid, &status, 0);
                _pid = -1;
                return -1;
            }
            // Drain the output meanwhile, so a chatty child never blocks;
            // once it is closed, look again for the exit every 10 ms.
            std::string line;
            if(_fd >= 0)
                read_line(line, deadline_ms);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        _pid = -1;
        if(WIFSIGNALED(status))
            printf("[%s] ended by signal %d\n", _name.c_str(), WTERMSIG(status));
        else if(WEXITSTATUS(status) != 0)
            printf("[%s] ended with status %d\n", _name.c_str(), WEXITSTATUS(status));
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    std::string _name;
    pid_t _pid = -1;
    int _fd = -1;
    std::string _buffer;
};

// The number after "key=" in a line, or fallback.
inline long long field_of(const std::string& line, const std::string& key, long long fallback = -1)
{
    const size_t at = line.find(key + "=");
    if(at == std::string::npos)
        return fallback;
    return std::atoll(line.c_str() + at + key.size() + 1);
}

} // namespace e2e

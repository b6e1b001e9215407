#include "tests/lumarc/private_xvfb.h"

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test
{

namespace
{

int screen_width = xvfb_screen_width;
int screen_height = xvfb_screen_height;
// Set once the private server was asked for: the screen size is fixed then.
bool private_server_tried = false;

} // namespace

// Xvfb picks a free display number itself and reports it through -displayfd
// once it accepts clients.
bool own_xvfb::start(std::string& error)
{
    int report[2];
    if(pipe(report) != 0)
    {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    char log_template[] = "/tmp/orvane-xvfb-XXXXXX";
    const int log_fd = mkstemp(log_template);
    log_path = log_fd >= 0 ? log_template : "";
    char fd_text[16];
    std::snprintf(fd_text, sizeof fd_text, "%d", report[1]);
    char screen_geometry[32];
    std::snprintf(screen_geometry, sizeof screen_geometry, "%dx%dx24", screen_width, screen_height);

    pid = fork();
    if(pid == 0)
    {
        // Only async-signal-safe calls until exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(report[0]);
        const int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, 0);
        dup2(null_fd, 1);
        dup2(log_fd >= 0 ? log_fd : null_fd, 2);
        // Tests press and release every key themselves. Key repeat starts
        // 60 s after a press: a server starved on a loaded machine, reading
        // a release late, must not invent presses of its own. A test that
        // needs a held key to repeat sets that for the hold alone
        // (key_repeat, tests/harness/x_screen.h).
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text, "-screen", "0", screen_geometry, "-nolisten", "tcp",
               "-noreset", "-ardelay", "60000", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(report[1]);
    if(log_fd >= 0)
        close(log_fd);
    if(pid < 0)
    {
        close(report[0]);
        error = std::string("fork: ") + std::strerror(errno);
        return false;
    }
    const bool ok = read_display(report[0], error);
    close(report[0]);
    if(!ok)
    {
        error += " (is the xvfb package installed? Xvfb's messages: " + log_path + ")";
        stop();
        return false;
    }
    return true;
}

// Reads the display number Xvfb writes, up to a newline, within 20 s.
bool own_xvfb::read_display(int fd, std::string& error)
{
    std::string number;
    for(int waited_ms = 0; waited_ms < 20000;)
    {
        pollfd p = {fd, POLLIN, 0};
        const int ready = poll(&p, 1, 100);
        waited_ms += 100;
        if(ready <= 0)
            continue;
        char c;
        if(read(fd, &c, 1) != 1)
        {
            error = "Xvfb ended without reporting a display";
            return false;
        }
        if(c == '\n')
        {
            display_name = ":" + number;
            return !number.empty();
        }
        number += c;
    }
    error = "Xvfb reported no display within 20 s";
    return false;
}

void own_xvfb::stop()
{
    if(pid > 0)
    {
        kill(pid, SIGTERM);
        int status;
        for(int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; i++)
            usleep(20000);
        if(waitpid(pid, &status, WNOHANG) == 0)
        {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        pid = -1;
    }
    if(!log_path.empty())
        unlink(log_path.c_str());
    log_path.clear();
    display_name.clear();
}

void keep_gl_drivers_loaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if(name.find("_dri.so") != std::string::npos)
                dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

void set_private_xvfb_screen(int width, int height)
{
    if(private_server_tried)
        return;
    screen_width = width;
    screen_height = height;
}

bool start_private_xvfb(std::string& error)
{
    // Made on the first call, before anything that uses the display, so it
    // is destroyed after them at exit.
    static own_xvfb server;
    static bool started = false;
    static std::string start_error;
    if(!private_server_tried)
    {
        private_server_tried = true;
        started = server.start(start_error);
        if(started)
        {
            setenv("DISPLAY", server.display().c_str(), 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("GALLIUM_DRIVER", "llvmpipe", 1);
        }
    }
    error = start_error;
    return started;
}

} // namespace orvane::test

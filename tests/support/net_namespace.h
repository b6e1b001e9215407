#pragma once
// Network namespaces for tests that broadcast: a broadcast sent inside a
// namespace the test made itself never leaves it.
//
//   enter_new_network(why)      this process (and every child it starts
//                               from then on) moves into a new network
//                               namespace with its loopback up; as root a
//                               plain one, otherwise inside a new user
//                               namespace where this process is root (as
//                               `unshare -rn` does). False, with the reason,
//                               where the kernel refuses: the caller skips
//                               and says why, and never runs the test outside
//                               one.
//   run_command(argv, ms)       runs a program (ip, nsenter) to its end,
//                               at most ms; its exit status, -1 otherwise.
//   wait_for_own_network(pid)   waits until the process pid (started through
//                               `unshare --net`) is in a namespace of its own.
//   link_by_veth(...)           a veth pair between this namespace and the
//                               one of a process: an address on each end,
//                               both ends up, and this side's default route
//                               through the pair, so a broadcast to
//                               255.255.255.255 goes over it.
//
// A namespace lives as long as a process in it; nothing here outlives the
// test program and its children. Main thread only, before other threads
// start (a process with threads cannot enter a user namespace).

#include "tests/e2e/child_process.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace net_namespace
{

inline bool write_file(const char* path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    out.flush();
    return bool(out);
}

// The namespace's loopback device up; its broadcast address is
// 127.255.255.255.
inline bool bring_loopback_up()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if(fd < 0)
        return false;
    ifreq request{};
    strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    close(fd);
    return up;
}

inline bool enter_new_network(std::string& why)
{
    if(unshare(CLONE_NEWNET) != 0)
    {
        const int plain_error = errno;
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if(unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
        {
            why = std::string("unshare(CLONE_NEWNET): ") + strerror(plain_error) +
                  "; unshare(CLONE_NEWUSER | CLONE_NEWNET): " + strerror(errno);
            return false;
        }
        if(!write_file("/proc/self/setgroups", "deny") ||
           !write_file("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
           !write_file("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        {
            why = "cannot map this user into the new user namespace";
            return false;
        }
    }
    if(!bring_loopback_up())
    {
        why = std::string("cannot bring the namespace's loopback device up: ") + strerror(errno);
        return false;
    }
    return true;
}

inline int run_command(const std::vector<std::string>& command, int timeout_ms = 20000)
{
    e2e::child_process child(command[0].substr(command[0].rfind('/') + 1));
    if(!child.start(command))
        return -1;
    return child.wait_exit(e2e::now_ms() + timeout_ms);
}

inline std::string network_of(pid_t pid)
{
    char target[128] = {};
    const std::string link = "/proc/" + std::to_string(pid) + "/ns/net";
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, size_t(length)) : std::string();
}

inline bool wait_for_own_network(pid_t pid, int timeout_ms = 20000)
{
    const std::string ours = network_of(getpid());
    const int64_t deadline = e2e::now_ms() + timeout_ms;
    while(e2e::now_ms() < deadline)
    {
        const std::string theirs = network_of(pid);
        if(!theirs.empty() && theirs != ours)
            return true;
        usleep(2000);
    }
    return false;
}

// ip(8) with arguments, here or (with a pid) in that process's namespace.
inline bool ip(const std::vector<std::string>& arguments, pid_t in = 0)
{
    std::vector<std::string> command;
    if(in > 0)
        command = {"/usr/bin/nsenter", "--net=/proc/" + std::to_string(in) + "/ns/net", "--"};
    command.push_back("/usr/sbin/ip");
    command.insert(command.end(), arguments.begin(), arguments.end());
    return run_command(command) == 0;
}

// here_address and their_address are "a.b.c.d/prefix".
inline bool link_by_veth(pid_t other, const std::string& here_name, const std::string& here_address,
                         const std::string& their_name, const std::string& their_address)
{
    const std::string other_pid = std::to_string(other);
    return ip({"link", "add", here_name, "type", "veth", "peer", "name", their_name, "netns", other_pid}) &&
           ip({"addr", "add", here_address, "dev", here_name}) && ip({"link", "set", here_name, "up"}) &&
           ip({"link", "set", "lo", "up"}, other) && ip({"addr", "add", their_address, "dev", their_name}, other) &&
           ip({"link", "set", their_name, "up"}, other) && ip({"route", "add", "default", "dev", here_name});
}

} // namespace net_namespace

#pragma once
// file_permissions_hold: while it lives, the calling thread is held to file
// permissions even when it runs as root, so a test of what a program does
// with a file it may not read or a folder it may not write runs on every
// machine, a root shell or container included.
//
// Root passes every read, write and search check through two capabilities
// (overriding permissions, and reading and searching past them); the scope
// takes them out of the thread's effective set, where a thread may always
// lower what it has, and puts back what it took when it ends. Other threads
// keep theirs (capabilities belong to a thread). Without those capabilities
// (an ordinary user) it changes nothing: permissions hold already.
//
//   {
//       test_support::file_permissions_hold hold;
//       ASSERT_TRUE(hold.active()) << hold.error();
//       EXPECT_FALSE(editor.saveLevel()); // levels/ is read-only to everyone now
//   }

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace test_support
{

class file_permissions_hold
{
public:
    file_permissions_hold()
    {
        header.version = _LINUX_CAPABILITY_VERSION_3;
        header.pid = 0; // this thread
        if(syscall(SYS_capget, &header, saved) != 0)
        {
            failure = std::string("capget: ") + strerror(errno);
            return;
        }
        __user_cap_data_struct lowered[2] = {saved[0], saved[1]};
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE | 1u << CAP_DAC_READ_SEARCH);
        if(syscall(SYS_capset, &header, lowered) != 0)
        {
            failure = std::string("capset: ") + strerror(errno);
            return;
        }
        lowered_now = true;
    }
    ~file_permissions_hold()
    {
        if(lowered_now)
            syscall(SYS_capset, &header, saved);
    }
    file_permissions_hold(const file_permissions_hold&) = delete;
    file_permissions_hold& operator=(const file_permissions_hold&) = delete;

    // Whether permissions hold for this thread now; error() says why not.
    bool active() const { return lowered_now; }
    const std::string& error() const { return failure; }

private:
    __user_cap_header_struct header{};
    __user_cap_data_struct saved[2]{};
    bool lowered_now = false;
    std::string failure;
};

} // namespace test_support

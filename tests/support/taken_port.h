#pragma once
// A UDP port on 127.0.0.1 that something else already holds, for tests of
// what happens when an address cannot be bound. The socket is bound to a
// free port when this is made and closed when it goes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace test_support
{

class taken_port
{
public:
    taken_port()
    {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        is_bound = bind(holder, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
        socklen_t size = sizeof where;
        getsockname(holder, reinterpret_cast<sockaddr*>(&where), &size);
        port_number = ntohs(where.sin_port);
    }
    ~taken_port() { close(holder); }
    taken_port(const taken_port&) = delete;
    taken_port& operator=(const taken_port&) = delete;

    // Whether the socket holds a port; a test stops when it does not.
    bool bound() const { return is_bound; }
    uint16_t port() const { return port_number; }
    // The bound socket, for a test that reads what arrives at the port.
    int handle() const { return holder; }

private:
    const int holder = socket(AF_INET, SOCK_DGRAM, 0);
    bool is_bound = false;
    uint16_t port_number = 0;
};

// A UDP port on 127.0.0.1 that was free a moment ago: for a program the test
// starts to bind.
inline uint16_t free_port()
{
    return taken_port().port();
}

} // namespace test_support

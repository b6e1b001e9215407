#pragma once
// A socket layer with no sockets behind it, for fuzz targets. Installed as
// the socket system calls, it hands out handles that are not descriptors and
// binds every socket to a port of 127.0.0.1 (port 0 picks the next free one
// from 28000). A datagram sent to 127.0.0.1 at a bound port lands in that
// socket's queue at once, from the sender's port; anything else sent is
// counted and dropped. A target can also queue datagrams of its own from any
// port. Nothing reaches the operating system's network, whatever a fuzzed
// input makes the code try.

#include "notify_sockets/udp_socket.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace fuzz
{

struct fake_network
{
    struct datagram
    {
        uint16_t source_port;
        std::vector<uint8_t> bytes;
    };

    struct fake_socket
    {
        uint16_t port = 0;
        std::deque<datagram> inbound;
    };

    static inline std::map<int, fake_socket> sockets;
    static inline int next_handle = 7000;
    static inline uint16_t next_port = 28000;
    // Datagrams sent to nobody since the last clear.
    static inline uint32_t dropped_count = 0;
    // While tapping, every datagram sent is also kept here: destination
    // port, then the datagram (the source port in datagram::source_port).
    static inline bool tapping = false;
    static inline std::vector<std::pair<uint16_t, datagram>> tapped;

    static fake_socket* find_port(uint16_t port)
    {
        for(auto& [handle, s] : sockets)
            if(s.port == port)
                return &s;
        return nullptr;
    }

    // Queues a datagram for the socket bound to port; false when none is.
    static bool deliver(uint16_t port, uint16_t source_port, const uint8_t* bytes, size_t size)
    {
        fake_socket* const destination = find_port(port);
        if(!destination)
            return false;
        destination->inbound.push_back({source_port, std::vector<uint8_t>(bytes, bytes + size)});
        return true;
    }

    // Drops every queued datagram; the sockets stay.
    static void clear()
    {
        for(auto& [handle, s] : sockets)
            s.inbound.clear();
        dropped_count = 0;
    }

    static int socket(int, int, int)
    {
        sockets[next_handle] = fake_socket();
        return next_handle++;
    }
    static int bind(int handle, const sockaddr* name, uint32_t)
    {
        uint16_t port = ntohs(reinterpret_cast<const sockaddr_in*>(name)->sin_port);
        if(port == 0)
            port = next_port++;
        if(find_port(port))
        {
            errno = EADDRINUSE;
            return -1;
        }
        sockets[handle].port = port;
        return 0;
    }
    static int setsockopt(int, int, int, const void*, uint32_t) { return 0; }
    static int getsockopt(int, int, int, void* value, uint32_t* value_size)
    {
        const int reported = 65536;
        memcpy(value, &reported, *value_size < sizeof reported ? *value_size : sizeof reported);
        *value_size = sizeof reported;
        return 0;
    }
    static int ioctl_fionbio(int, int*) { return 0; }
    static int64_t sendto(int handle, const void* bytes, uint64_t length, int, const sockaddr* destination,
                          uint32_t)
    {
        const sockaddr_in* to = reinterpret_cast<const sockaddr_in*>(destination);
        const auto from = sockets.find(handle);
        if(from == sockets.end())
        {
            errno = EBADF;
            return -1;
        }
        const uint8_t* first = static_cast<const uint8_t*>(bytes);
        if(tapping)
            tapped.push_back({ntohs(to->sin_port), {from->second.port, std::vector<uint8_t>(first, first + length)}});
        if(ntohl(to->sin_addr.s_addr) != INADDR_LOOPBACK ||
           !deliver(ntohs(to->sin_port), from->second.port, first, length))
            dropped_count++;
        return int64_t(length);
    }
    static int64_t recvfrom(int handle, void* buffer, uint64_t length, int flags, sockaddr* source,
                            uint32_t* source_size)
    {
        const auto found = sockets.find(handle);
        if(found == sockets.end())
        {
            errno = EBADF;
            return -1;
        }
        std::deque<datagram>& inbound = found->second.inbound;
        if(inbound.empty())
        {
            errno = EAGAIN;
            return -1;
        }
        const datagram d = inbound.front();
        inbound.pop_front();
        const uint64_t copied = d.bytes.size() < length ? d.bytes.size() : length;
        if(copied)
            memcpy(buffer, d.bytes.data(), copied);
        if(source && source_size)
            fill_address(d.source_port, source, source_size);
        // Like a datagram socket: a longer datagram is cut, and MSG_TRUNC
        // asks for its whole length.
        return int64_t((flags & MSG_TRUNC) ? d.bytes.size() : copied);
    }
    static int getsockname(int handle, sockaddr* name, uint32_t* name_size)
    {
        const auto found = sockets.find(handle);
        fill_address(found == sockets.end() ? 0 : found->second.port, name, name_size);
        return 0;
    }
    static int close(int handle)
    {
        sockets.erase(handle);
        return 0;
    }
    static int getifaddrs(ifaddrs** list)
    {
        *list = nullptr;
        return 0;
    }
    static void freeifaddrs(ifaddrs*) {}

    static void fill_address(uint16_t port, sockaddr* name, uint32_t* name_size)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const uint32_t room = *name_size < sizeof address ? *name_size : uint32_t(sizeof address);
        memcpy(name, &address, room);
        *name_size = sizeof address;
    }

    // Routes every socket call of the process here.
    static void install()
    {
        static const orvane::socket_system_calls calls = {
            &socket, &bind, &setsockopt, &ioctl_fionbio, &sendto, &recvfrom,
            &getsockname, &close, &getifaddrs, &freeifaddrs, &getsockopt,
            nullptr, nullptr, // no batch calls: the sockets take the single ones
        };
        orvane::set_socket_system_calls(&calls);
    }
};

} // namespace fuzz

#pragma once
// One UDP socket that sends from any address of the 127/8 loopback range,
// as thousands of hosts would: each datagram names its own source address
// (IP_PKTINFO), and the answers to all of them come back to this socket,
// each with the address it was sent to. For floods inside a network
// namespace the test made itself, where the whole range is the namespace's
// own; every datagram goes to the one destination given, on 127.0.0.1.
//
// Non-blocking; main thread only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace e2e
{

class loopback_flooder
{
public:
    static constexpr uint32_t batch = 64;
    static constexpr uint32_t max_size = 1536;

    // To 127.0.0.1:port; valid() tells whether the socket is ready.
    explicit loopback_flooder(uint16_t port)
    {
        _destination.sin_family = AF_INET;
        _destination.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _destination.sin_port = htons(port);
        _fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        const int on = 1;
        const int buffer = 4 << 20;
        sockaddr_in any{};
        any.sin_family = AF_INET;
        if(_fd < 0 || setsockopt(_fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on) != 0 ||
           bind(_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) != 0)
            return;
        setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        _valid = true;
    }
    ~loopback_flooder()
    {
        if(_fd >= 0)
            close(_fd);
    }
    loopback_flooder(const loopback_flooder&) = delete;
    loopback_flooder& operator=(const loopback_flooder&) = delete;

    bool valid() const { return _valid; }

    struct datagram
    {
        uint32_t source; // host order
        std::vector<uint8_t> bytes;
    };

    // Sends each datagram from its source; the number the kernel took.
    uint32_t send(const std::vector<datagram>& datagrams)
    {
        uint32_t sent = 0;
        for(size_t first = 0; first < datagrams.size(); first += batch)
        {
            const uint32_t count = uint32_t(std::min<size_t>(batch, datagrams.size() - first));
            mmsghdr messages[batch] = {};
            iovec pieces[batch];
            alignas(cmsghdr) uint8_t controls[batch][CMSG_SPACE(sizeof(in_pktinfo))] = {};
            for(uint32_t i = 0; i < count; i++)
            {
                const datagram& d = datagrams[first + i];
                pieces[i] = iovec{const_cast<uint8_t*>(d.bytes.data()), d.bytes.size()};
                msghdr& header = messages[i].msg_hdr;
                header.msg_name = &_destination;
                header.msg_namelen = sizeof _destination;
                header.msg_iov = &pieces[i];
                header.msg_iovlen = 1;
                header.msg_control = controls[i];
                header.msg_controllen = sizeof controls[i];
                cmsghdr* const control = CMSG_FIRSTHDR(&header);
                control->cmsg_level = IPPROTO_IP;
                control->cmsg_type = IP_PKTINFO;
                control->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
                in_pktinfo info{};
                info.ipi_spec_dst.s_addr = htonl(d.source);
                memcpy(CMSG_DATA(control), &info, sizeof info);
            }
            const int took = sendmmsg(_fd, messages, count, 0);
            if(took <= 0)
                break;
            sent += uint32_t(took);
        }
        return sent;
    }

    // Hands every datagram waiting to seen, with the address it was sent to
    // (host order).
    void receive(const std::function<void(uint32_t to, const uint8_t* bytes, uint32_t size)>& seen)
    {
        for(;;)
        {
            mmsghdr messages[batch] = {};
            iovec pieces[batch];
            static uint8_t payloads[batch][max_size];
            alignas(cmsghdr) uint8_t controls[batch][CMSG_SPACE(sizeof(in_pktinfo))];
            for(uint32_t i = 0; i < batch; i++)
            {
                pieces[i] = iovec{payloads[i], max_size};
                messages[i].msg_hdr.msg_iov = &pieces[i];
                messages[i].msg_hdr.msg_iovlen = 1;
                messages[i].msg_hdr.msg_control = controls[i];
                messages[i].msg_hdr.msg_controllen = sizeof controls[i];
            }
            const int got = recvmmsg(_fd, messages, batch, MSG_DONTWAIT, nullptr);
            if(got <= 0)
                return;
            for(int i = 0; i < got; i++)
                seen(destination_of(messages[i].msg_hdr), payloads[i], messages[i].msg_len);
        }
    }

    int fd() const { return _fd; }

private:
    static uint32_t destination_of(msghdr& header)
    {
        for(cmsghdr* control = CMSG_FIRSTHDR(&header); control; control = CMSG_NXTHDR(&header, control))
            if(control->cmsg_level == IPPROTO_IP && control->cmsg_type == IP_PKTINFO)
            {
                in_pktinfo info;
                memcpy(&info, CMSG_DATA(control), sizeof info);
                return ntohl(info.ipi_addr.s_addr);
            }
        return 0;
    }

    int _fd = -1;
    bool _valid = false;
    sockaddr_in _destination{};
};

} // namespace e2e

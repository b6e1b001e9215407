// Every datagram in these tests goes to 127.0.0.1; nothing is broadcast
// (the broadcast option is set on sockets, but never used).
#include "notify_sockets/udp_socket.h"

#include "core/journal.h"
#include "core/log.h"
#include "tests/support/log_lines.h"
#include "core/packet_stream.h"
#include "notify_sockets/notify_socket.h"
#include "notify_sockets/packet_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

using namespace orvane;

namespace
{
// Both buffer sizes the local bind helpers ask for: 32768 bytes to send and 32768 bytes to
// receive.
constexpr uint32_t buffer_bytes = 32768;
// Long enough for loopback delivery on a loaded machine; a blocking receive
// returns as soon as its datagram is there.
constexpr uint32_t receive_wait_ms = 5000;
// Port 0 lets the system choose a free port, so tests never collide on a fixed port; each test
// reads the real port back with get_bound_address.
const address loopback_any_port(named_address::localhost, 0);

// ------------------------------------------------ a counting system layer

// Forwards to the real calls, counting every call and the sockets opened
// and closed.
struct call_counter
{
    // The table's lambdas capture nothing, so they share these counts through statics; calls
    // counts every forwarded call of any kind.
    static inline std::atomic<int> calls{0};
    // Counts only socket() calls that returned a handle, so a failed socket() needs no matching
    // close.
    static inline std::atomic<int> opened{0};
    static inline std::atomic<int> closed{0};

    // Defined below, after live(), which its entries forward to.
    static const socket_system_calls table;

    // Called in SetUp and again before playback, so the counts cover only the part under test.
    static void reset()
    {
        calls = 0;
        opened = 0;
        closed = 0;
    }
};

// The real system calls, looked up on each forwarded call.
const socket_system_calls& live()
{
    return live_socket_system_calls();
}

// Entries follow the field order of socket_system_calls: socket, bind, setsockopt, the FIONBIO
// ioctl, sendto, recvfrom, getsockname, close, getifaddrs, freeifaddrs, getsockopt, then the two
// batch entries.
const socket_system_calls call_counter::table = {
    [](int domain, int type, int protocol) {
        calls++;
        const int handle = live().socket(domain, type, protocol);
        // A handle of -1 is a failed socket(); only real handles count as opened.
        if(handle != -1)
            opened++;
        return handle;
    },
    [](int handle, const sockaddr* name, uint32_t size) {
        calls++;
        return live().bind(handle, name, size);
    },
    [](int handle, int level, int option, const void* value, uint32_t size) {
        calls++;
        return live().setsockopt(handle, level, option, value, size);
    },
    [](int handle, int* value) {
        calls++;
        return live().ioctl_fionbio(handle, value);
    },
    [](int handle, const void* bytes, uint64_t length, int flags, const sockaddr* to, uint32_t size) {
        calls++;
        return live().sendto(handle, bytes, length, flags, to, size);
    },
    [](int handle, void* buffer, uint64_t length, int flags, sockaddr* from, uint32_t* size) {
        calls++;
        return live().recvfrom(handle, buffer, length, flags, from, size);
    },
    [](int handle, sockaddr* name, uint32_t* size) {
        calls++;
        return live().getsockname(handle, name, size);
    },
    [](int handle) {
        calls++;
        // Every close counts as one closed socket, whatever it returns.
        closed++;
        return live().close(handle);
    },
    [](ifaddrs** list) {
        calls++;
        return live().getifaddrs(list);
    },
    [](ifaddrs* list) {
        calls++;
        live().freeifaddrs(list);
    },
    [](int handle, int level, int option, void* value, uint32_t* size) {
        calls++;
        return live().getsockopt(handle, level, option, value, size);
    },
    nullptr, // no batch calls: the socket takes the single ones above
    nullptr,
};

// Every test runs over the counting layer and must close what it opened.
class UdpSocket : public testing::Test
{
protected:
    // Counts are zeroed before the table is swapped in. set_socket_system_calls returns the table
    // that was current, which TearDown puts back.
    void SetUp() override
    {
        call_counter::reset();
        _previous = set_socket_system_calls(&call_counter::table);
    }
    void TearDown() override
    {
        set_socket_system_calls(_previous);
        // The test body's local sockets are already destroyed here, so their closes are counted;
        // each handle opened must have been closed exactly once.
        EXPECT_EQ(call_counter::opened.load(), call_counter::closed.load()) << "a socket was left open";
    }

    const socket_system_calls* _previous = nullptr;
};

// Blocking with a receive time-out of receive_wait_ms. Its arguments are: address, non-blocking,
// time-out in ms, broadcast, send buffer, receive buffer, as BindSetsItsOptionsInOrder shows
// through the order of the option values.
bind_result bind_receiver(udp_socket& socket, const address& where = loopback_any_port)
{
    return socket.bind(where, false, receive_wait_ms, true, buffer_bytes, buffer_bytes);
}

// Non-blocking with no time-out, so a receive with nothing waiting returns
// recv_from_nothing_to_read at once instead of waiting.
bind_result bind_non_blocking(udp_socket& socket, const address& where = loopback_any_port)
{
    return socket.bind(where, true, 0, true, buffer_bytes, buffer_bytes);
}

// ------------------------------------------------ live sockets

TEST_F(UdpSocket, LoopbackCarriesBytesAndSource)
{
    udp_socket receiver, sender;
    ASSERT_EQ(bind_receiver(receiver), bind_success);
    ASSERT_EQ(bind_non_blocking(sender), bind_success);
    const address to = receiver.get_bound_address();
    const address from = sender.get_bound_address();
    EXPECT_EQ(to.get_host(), 0x7F000001u);
    EXPECT_NE(to.get_port(), 0);
    // Two sockets bound to port 0 each get their own system-chosen port.
    EXPECT_NE(from.get_port(), to.get_port());

    // Zero and high bytes check that the datagram is carried as raw bytes, not as text.
    const uint8_t message[] = {0, 1, 2, 0xFE, 0xFF};
    ASSERT_EQ(sender.send_to(to, message, sizeof message), udp_socket::send_to_success);
    uint8_t buffer[udp_socket::max_datagram_size];
    address source;
    // Preset to 99 so the test can see that recv_from overwrote it.
    uint32_t received = 99;
    ASSERT_EQ(receiver.recv_from(&source, buffer, sizeof buffer, &received), udp_socket::recv_from_success);
    ASSERT_EQ(received, sizeof message);
    EXPECT_EQ(memcmp(buffer, message, sizeof message), 0);
    // The source carries both the sender's host and its port.
    EXPECT_EQ(source, from);

    // Without a source pointer, and an empty datagram.
    ASSERT_EQ(sender.send_to(to, message, 0), udp_socket::send_to_success);
    // A null source pointer is accepted. A zero-length datagram is a success with 0 bytes, which
    // differs from nothing_to_read.
    ASSERT_EQ(receiver.recv_from(nullptr, buffer, sizeof buffer, &received), udp_socket::recv_from_success);
    EXPECT_EQ(received, 0u);
}

TEST_F(UdpSocket, EmptyNonBlockingSocketHasNothingToRead)
{
    udp_socket socket;
    ASSERT_EQ(bind_non_blocking(socket), bind_success);
    uint8_t buffer[16];
    uint32_t received = 99;
    EXPECT_EQ(socket.recv_from(nullptr, buffer, sizeof buffer, &received), udp_socket::recv_from_nothing_to_read);
    // The received count is cleared to 0 even when nothing was read.
    EXPECT_EQ(received, 0u);
}

TEST_F(UdpSocket, PortInUseFailsAndLeavesNoSocket)
{
    udp_socket first, second;
    ASSERT_EQ(bind_non_blocking(first), bind_success);
    const address taken = first.get_bound_address();
    // Binding a second socket to the exact address of the first fails at the bind step.
    EXPECT_EQ(bind_non_blocking(second, taken), bind_address_failed);
    // The failed bind opened a second handle and closed it at once. The first socket stays open
    // until the test ends, and TearDown then sees 2 and 2.
    EXPECT_EQ(call_counter::opened.load(), 2);
    EXPECT_EQ(call_counter::closed.load(), 1);

    // The failed socket behaves as none: no system call is made for it.
    const int calls_before = call_counter::calls;
    uint8_t buffer[4] = {1, 2, 3, 4};
    uint32_t received = 99;
    // A socket without a handle reports the any address with port 0.
    EXPECT_EQ(second.get_bound_address(), address(named_address::any, 0));
    EXPECT_EQ(second.send_to(taken, buffer, sizeof buffer), udp_socket::send_to_failed);
    EXPECT_EQ(second.recv_from(nullptr, buffer, sizeof buffer, &received), udp_socket::recv_from_socket_closed);
    EXPECT_EQ(received, 0u);
    // Neither send_to nor recv_from reached the system layer for the socket that failed to bind.
    EXPECT_EQ(call_counter::calls.load(), calls_before);
}

TEST_F(UdpSocket, RebindClosesTheOldSocket)
{
    udp_socket socket;
    ASSERT_EQ(bind_non_blocking(socket), bind_success);
    // Binding again closes the earlier handle before opening the new one, so opened is 2 and
    // closed is 1.
    ASSERT_EQ(bind_non_blocking(socket), bind_success);
    EXPECT_EQ(call_counter::opened.load(), 2);
    EXPECT_EQ(call_counter::closed.load(), 1);
    socket.unbind();
    // A second unbind with no handle closes nothing more. With TearDown's balance check, this also
    // shows the destructor does not close again.
    socket.unbind();
    EXPECT_EQ(call_counter::closed.load(), 2);
}

// A datagram longer than the caller's buffer or than the largest datagram is
// dropped whole, and the next one is received.
TEST_F(UdpSocket, OversizedDatagramsAreDropped)
{
    struct oversize_case
    {
        uint32_t buffer_size;
        uint32_t datagram_size;
        bool delivered;
    };
    // With a 4096-byte buffer a 2000-byte datagram is still dropped, so the bound comes from
    // max_datagram_size and not from the buffer. A datagram exactly as long as the buffer or the
    // maximum is delivered; one byte more is dropped.
    const oversize_case cases[] = {
        {udp_socket::max_datagram_size, 2000, false},
        {4096, 2000, false}, // a larger buffer does not raise the bound
        {4096, udp_socket::max_datagram_size + 1, false},
        {udp_socket::max_datagram_size, udp_socket::max_datagram_size, true},
        {100, 101, false},
        {100, 100, true},
    };
    udp_socket receiver, sender;
    ASSERT_EQ(bind_receiver(receiver), bind_success);
    ASSERT_EQ(bind_non_blocking(sender), bind_success);
    const address to = receiver.get_bound_address();
    std::vector<uint8_t> big(4096, 0x5A);
    // Sent after each test datagram; getting the marker from the first receive proves the datagram
    // before it was dropped whole without eating the marker.
    const uint8_t marker[] = {'e', 'n', 'd'};
    for(const oversize_case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.buffer_size) + " byte buffer, " + std::to_string(test.datagram_size) +
                     " byte datagram");
        ASSERT_EQ(sender.send_to(to, big.data(), test.datagram_size), udp_socket::send_to_success);
        ASSERT_EQ(sender.send_to(to, marker, sizeof marker), udp_socket::send_to_success);
        // 16 extra zero bytes past buffer_size act as a guard. recv_from is given only
        // buffer_size, and the loop at the end checks that the guard is untouched.
        std::vector<uint8_t> buffer(test.buffer_size + 16, 0);
        uint32_t received = 0;
        // Even when the first datagram is dropped, this one call returns success: it skips on to
        // the marker on the blocking receiver.
        ASSERT_EQ(receiver.recv_from(nullptr, buffer.data(), test.buffer_size, &received),
                  udp_socket::recv_from_success);
        // A delivered datagram comes first, so a second receive is needed to reach the marker.
        if(test.delivered)
        {
            EXPECT_EQ(received, test.datagram_size);
            ASSERT_EQ(receiver.recv_from(nullptr, buffer.data(), test.buffer_size, &received),
                      udp_socket::recv_from_success);
        }
        ASSERT_EQ(received, sizeof marker);
        EXPECT_EQ(memcmp(buffer.data(), marker, sizeof marker), 0);
        // Nothing was written past the buffer the caller gave.
        for(uint32_t i = test.buffer_size; i < buffer.size(); i++)
            ASSERT_EQ(buffer[i], 0) << "byte " << i;
    }
}

// The batch calls on the real system: one call each way carries every
// datagram, in order and with its source, and a datagram above the largest
// size is dropped from the batch.
TEST(UdpSocketBatches, CarryEveryDatagramInOrderAndDropOversizedOnes)
{
    // A plain TEST keeps the live system layer: the counting table has no batch entries, so the
    // batch path would not run under it.
    udp_socket receiver, sender;
    ASSERT_EQ(bind_non_blocking(receiver), bind_success);
    ASSERT_EQ(bind_non_blocking(sender), bind_success);
    const address to = receiver.get_bound_address();
    // The 2000-byte entry at index 3 is above the largest size and is dropped, which leaves
    // indices 0, 1, 2 and 4 as listed in kept.
    const uint32_t sizes[] = {1, 100, udp_socket::max_datagram_size, 2000, 3};
    std::vector<std::vector<uint8_t>> contents;
    std::vector<udp_socket::outgoing_datagram> outgoing;
    for(uint32_t i = 0; i < 5; i++)
        contents.emplace_back(sizes[i], uint8_t(0x10 + i));
    for(uint32_t i = 0; i < 5; i++)
        outgoing.push_back({to, contents[i].data(), sizes[i]});
    sender.send_batch(outgoing.data(), uint32_t(outgoing.size()));

    // Eight slots, more than the four expected, so the returned count alone shows how many
    // arrived.
    std::vector<udp_socket::received_datagram> batch(8);
    uint32_t received = 0;
    ASSERT_EQ(receiver.recv_batch(batch.data(), uint32_t(batch.size()), &received), udp_socket::recv_from_success);
    const uint32_t kept[] = {0, 1, 2, 4};
    ASSERT_EQ(received, 4u);
    for(uint32_t i = 0; i < 4; i++)
    {
        SCOPED_TRACE(i);
        EXPECT_TRUE(batch[i].source == sender.get_bound_address());
        ASSERT_EQ(batch[i].size, sizes[kept[i]]);
        EXPECT_EQ(memcmp(batch[i].bytes, contents[kept[i]].data(), batch[i].size), 0);
    }
    // Once the batch is drained, a further call reports nothing_to_read and sets the count to 0.
    EXPECT_EQ(receiver.recv_batch(batch.data(), uint32_t(batch.size()), &received),
              udp_socket::recv_from_nothing_to_read);
    EXPECT_EQ(received, 0u);
}

// The lines written while it exists, with the "udp_socket" channel on.
struct channel_capture : test_support::log_lines
{
    // The channel is switched on only while the capture exists; the destructor switches it off so
    // later tests write no udp_socket lines.
    log_type_ref channel{"udp_socket"};
    channel_capture() { channel.type->enabled = true; }
    ~channel_capture() override { channel.type->enabled = false; }
};

TEST_F(UdpSocket, TheBufferSizesTheSystemGrantsAreLogged)
{
    channel_capture log;
    udp_socket socket;
    // Send buffer 32768 and receive buffer 262144, so the two log lines can be told apart by the
    // size asked.
    ASSERT_EQ(socket.bind(loopback_any_port, true, 0, false, 32768, 262144), bind_success);
    socket.unbind();
    bool receive_logged = false;
    bool send_logged = false;
    // sscanf returns 1 only when the whole literal prefix matched and a number followed. The
    // granted size only has to be positive, since the system may grant a different size than the
    // one asked.
    for(const std::string& line : log.lines)
    {
        int reported = 0;
        if(sscanf(line.c_str(), "LOG:udp_socket receive buffer: 262144 bytes asked, the system reports %d",
                  &reported) == 1)
            receive_logged = reported > 0;
        if(sscanf(line.c_str(), "LOG:udp_socket send buffer: 32768 bytes asked, the system reports %d",
                  &reported) == 1)
            send_logged = reported > 0;
    }
    EXPECT_TRUE(receive_logged);
    EXPECT_TRUE(send_logged);
}

TEST_F(UdpSocket, PacketStreamGoesOutUpToItsNextByte)
{
    udp_socket receiver, sender;
    ASSERT_EQ(bind_receiver(receiver), bind_success);
    ASSERT_EQ(bind_non_blocking(sender), bind_success);
    packet_stream outgoing(udp_socket::max_datagram_size);
    // 13 bits end in the second byte, so two bytes go out, and the receiving stream reports 16
    // bits.
    outgoing.write_integer(0x1ABC, 13);
    ASSERT_EQ(send_to(outgoing, sender, receiver.get_bound_address()), udp_socket::send_to_success);

    packet_stream incoming(udp_socket::max_datagram_size);
    // These 20 bits are stale data; recv_from must reset the position to 0 and the size to the
    // datagram's bits.
    incoming.write_integer(7, 20); // left over from an earlier packet
    address source;
    ASSERT_EQ(recv_from(incoming, receiver, &source), udp_socket::recv_from_success);
    EXPECT_EQ(source, sender.get_bound_address());
    EXPECT_EQ(incoming.get_bit_position(), 0u);
    EXPECT_EQ(incoming.get_stream_bit_size(), 16u);
    EXPECT_EQ(incoming.read_integer(13), 0x1ABCu);
    EXPECT_FALSE(incoming.was_error_detected());

    // Nothing waiting: an empty stream.
    udp_socket idle;
    ASSERT_EQ(bind_non_blocking(idle), bind_success);
    // Even with nothing to read, the stream is emptied, so its size drops from 16 to 0.
    EXPECT_EQ(recv_from(incoming, idle, nullptr), udp_socket::recv_from_nothing_to_read);
    EXPECT_EQ(incoming.get_stream_bit_size(), 0u);

    // A position moved past the buffer is not sent.
    outgoing.set_bit_position(uint64_t(udp_socket::max_datagram_size) * 8 + 1);
    EXPECT_EQ(send_to(outgoing, sender, receiver.get_bound_address()), udp_socket::send_to_failed);
}

// ------------------------------------------------ a scripted system layer

// Answers every call itself, logging each one, failing the one named in
// fail_at with fail_errno, and replaying recvfrom/sendto errno lists.
struct scripted_calls
{
    // Call names in the order they were made; sendto and recvfrom are logged without answer, so
    // fail_at can never fail them.
    static inline std::vector<std::string> log;
    static inline std::string fail_at;
    static inline int fail_errno = 0;
    static inline std::vector<int> recv_errors; // consumed first, then a 3-byte datagram
    static inline std::vector<int> send_errors; // consumed first, then success
    // Integer values given to setsockopt (every option except SO_RCVTIMEO) and to the FIONBIO
    // ioctl, in call order.
    static inline std::vector<int> option_values;
    // The timeval last given for SO_RCVTIMEO, zeroed by reset.
    static inline timeval recv_timeout;
    // The list getifaddrs hands out; null or empty gives the caller a null list.
    static inline std::vector<ifaddrs>* interfaces = nullptr;

    static const socket_system_calls table;

    static void reset()
    {
        log.clear();
        fail_at.clear();
        // After a reset, fail_at is empty and no call has an empty name, so nothing fails until a
        // test names a call.
        fail_errno = EINVAL;
        recv_errors.clear();
        send_errors.clear();
        option_values.clear();
        recv_timeout = {};
        interfaces = nullptr;
    }

    // Logs the call, then returns success unless name equals fail_at, in which case it sets errno
    // to fail_errno and returns -1.
    static int answer(const std::string& name, int success)
    {
        log.push_back(name);
        if(name != fail_at)
            return success;
        errno = fail_errno;
        return -1;
    }

    // These names appear both in the log and in fail_at, so a test can fail one particular option;
    // any other option is logged by its number.
    static std::string option_name(int option)
    {
        switch(option)
        {
        case SO_RCVBUF:
            return "SO_RCVBUF";
        case SO_SNDBUF:
            return "SO_SNDBUF";
        case SO_BROADCAST:
            return "SO_BROADCAST";
        case SO_RCVTIMEO:
            return "SO_RCVTIMEO";
        }
        return "option " + std::to_string(option);
    }
};

// Any value other than -1, so the socket believes it holds an open handle.
constexpr int scripted_handle = 42;

const socket_system_calls scripted_calls::table = {
    [](int, int, int) { return answer("socket", scripted_handle); },
    [](int, const sockaddr*, uint32_t) { return answer("bind", 0); },
    [](int, int, int option, const void* value, uint32_t size) {
        // SO_RCVTIMEO takes a timeval; every other option is read as an int.
        if(option == SO_RCVTIMEO)
            memcpy(&recv_timeout, value, sizeof recv_timeout);
        else
        {
            int as_int;
            memcpy(&as_int, value, sizeof as_int);
            option_values.push_back(as_int);
        }
        return answer(option_name(option), 0);
    },
    [](int, int* value) {
        // FIONBIO's value goes into option_values too: 1 for non-blocking, 0 for blocking.
        option_values.push_back(*value);
        return answer("FIONBIO", 0);
    },
    [](int, const void*, uint64_t length, int, const sockaddr*, uint32_t) -> int64_t {
        log.push_back("sendto");
        if(send_errors.empty())
            return int64_t(length);
        errno = send_errors.front();
        send_errors.erase(send_errors.begin());
        return -1;
    },
    [](int, void* buffer, uint64_t, int, sockaddr* from, uint32_t* size) -> int64_t {
        log.push_back("recvfrom");
        if(!recv_errors.empty())
        {
            errno = recv_errors.front();
            recv_errors.erase(recv_errors.begin());
            return -1;
        }
        sockaddr_in source;
        // The source is written as a sockaddr_in, and size is set to match it;
        // ReceiveErrorsMapToResults expects exactly this address.
        address(named_address::localhost, 28000).to_sockaddr(&source);
        memcpy(from, &source, sizeof source);
        *size = sizeof source;
        // The buffer the caller gives is taken to hold at least 3 bytes.
        memcpy(buffer, "abc", 3);
        return 3;
    },
    [](int, sockaddr*, uint32_t*) { return answer("getsockname", -1); },
    [](int) { return answer("close", 0); },
    [](ifaddrs** list) {
        *list = interfaces && !interfaces->empty() ? interfaces->data() : nullptr;
        // Hands out the first vector entry, whose ifa_next chain comes from interface_list::link.
        return answer("getifaddrs", 0);
    },
    [](ifaddrs*) { log.push_back("freeifaddrs"); },
    [](int, int, int option, void* value, uint32_t* size) {
        // Any option reads back as the same fixed size. The log prefix "get " keeps these entries
        // apart from the setsockopt names, so fail_at "SO_RCVBUF" fails only the set.
        const int reported = 4608;
        memcpy(value, &reported, sizeof reported);
        *size = sizeof reported;
        return answer("get " + option_name(option), 0);
    },
    nullptr, // no batch calls: the socket takes the single ones above
    nullptr,
};

class ScriptedUdpSocket : public testing::Test
{
protected:
    // No open/close balance check here: the handles are scripted and never reach the system.
    void SetUp() override
    {
        scripted_calls::reset();
        _previous = set_socket_system_calls(&scripted_calls::table);
    }
    void TearDown() override { set_socket_system_calls(_previous); }

    const socket_system_calls* _previous = nullptr;
};

TEST_F(ScriptedUdpSocket, BindSetsItsOptionsInOrder)
{
    udp_socket socket;
    // Non-blocking, a 1500 ms time-out, broadcast on, a 1111-byte send buffer and a 2222-byte
    // receive buffer.
    ASSERT_EQ(socket.bind(loopback_any_port, true, 1500, true, 1111, 2222), bind_success);
    const std::vector<std::string> expected = {"socket",  "bind",         "SO_RCVBUF",  "SO_SNDBUF",
                                               "FIONBIO", "SO_BROADCAST", "SO_RCVTIMEO"};
    EXPECT_EQ(scripted_calls::log, expected);
    // Receive buffer, send buffer, non-blocking, broadcast.
    EXPECT_EQ(scripted_calls::option_values, (std::vector<int>{2222, 1111, 1, 1}));
    // 1500 ms splits into 1 second and 500000 microseconds.
    EXPECT_EQ(scripted_calls::recv_timeout.tv_sec, 1);
    EXPECT_EQ(scripted_calls::recv_timeout.tv_usec, 500000);

    // Blocking, no broadcast, no time-out.
    scripted_calls::reset();
    // With a time-out of 0, SO_RCVTIMEO is never set, so the log ends at SO_BROADCAST.
    ASSERT_EQ(socket.bind(loopback_any_port, false, 0, false, 1, 2), bind_success);
    // Rebinding first closes the scripted handle from the first bind.
    EXPECT_EQ(scripted_calls::log.front(), "close"); // the first socket
    EXPECT_EQ(scripted_calls::log.back(), "SO_BROADCAST");
    EXPECT_EQ(scripted_calls::option_values, (std::vector<int>{2, 1, 0, 0}));
}

TEST_F(ScriptedUdpSocket, TheEndpointAsksFor256KiBToReceiveAnd32KiBToSend)
{
    // A server socket must hold what arrives between two ticks; the send
    // buffer stays as it was.
    ref_ptr<notify_socket> endpoint = new notify_socket();
    scripted_calls::reset();
    // notify_socket::bind takes only the address and picks the sizes itself; the first two option
    // values are the receive buffer, then the send buffer.
    ASSERT_EQ(endpoint->bind(loopback_any_port), bind_success);
    ASSERT_GE(scripted_calls::option_values.size(), 2u);
    // 256 KiB is 262144 bytes.
    EXPECT_EQ(scripted_calls::option_values[0], 256 * 1024) << "SO_RCVBUF";
    EXPECT_EQ(scripted_calls::option_values[1], 32768) << "SO_SNDBUF";
}

TEST_F(ScriptedUdpSocket, EachBindFailureHasItsCodeAndClosesTheSocket)
{
    struct failure_case
    {
        const char* failing_call;
        bind_result result;
        bool socket_left_open;
    };
    // Failing SO_RCVBUF or SO_SNDBUF gives bind_socket_failed, while failing FIONBIO or
    // SO_BROADCAST gives bind_address_failed. A failed socket() leaves nothing to close, and a
    // failed SO_RCVTIMEO is ignored, so the bind succeeds with the socket open.
    const failure_case cases[] = {
        {"socket", bind_socket_failed, false},
        {"bind", bind_address_failed, false},
        {"SO_RCVBUF", bind_socket_failed, false},
        {"SO_SNDBUF", bind_socket_failed, false},
        {"FIONBIO", bind_address_failed, false},
        {"SO_BROADCAST", bind_address_failed, false},
        {"SO_RCVTIMEO", bind_success, true}, // ignored
    };
    for(const failure_case& test : cases)
    {
        SCOPED_TRACE(test.failing_call);
        scripted_calls::reset();
        scripted_calls::fail_at = test.failing_call;
        udp_socket socket;
        // A 500 ms time-out makes bind set SO_RCVTIMEO, so that call can be failed too.
        EXPECT_EQ(socket.bind(loopback_any_port, true, 500, true, buffer_bytes, buffer_bytes), test.result);
        const std::vector<std::string>& log = scripted_calls::log;
        // After a failure the log ends with the close of the handle, except where no handle exists
        // or the socket stays open.
        EXPECT_EQ(log.back(), test.socket_left_open || test.failing_call == std::string("socket")
                                  ? std::string(test.failing_call)
                                  : std::string("close"));
        const size_t closes = std::count(log.begin(), log.end(), std::string("close"));
        EXPECT_EQ(closes, test.socket_left_open || test.failing_call == std::string("socket") ? 0u : 1u);
        // No socket: sending fails without a system call.
        const size_t calls_before = log.size();
        // With a handle, the scripted sendto succeeds for an empty datagram; without one, send_to
        // fails on its own.
        EXPECT_EQ(socket.send_to(loopback_any_port, nullptr, 0) == udp_socket::send_to_success,
                  test.socket_left_open);
        // Exactly one logged sendto when the socket is open, none otherwise.
        EXPECT_EQ(log.size() - calls_before, test.socket_left_open ? 1u : 0u);
    }
}

TEST_F(ScriptedUdpSocket, ReceiveErrorsMapToResults)
{
    struct error_case
    {
        std::vector<int> errors;
        udp_socket::recv_from_result result;
    };
    // EAGAIN and EWOULDBLOCK mean nothing to read, and EBADF means the socket is closed; any other
    // errno is a plain failure. EINTR is retried, so what the call after it returns decides the
    // result.
    const error_case cases[] = {
        {{EAGAIN}, udp_socket::recv_from_nothing_to_read},
        {{EWOULDBLOCK}, udp_socket::recv_from_nothing_to_read},
        {{EBADF}, udp_socket::recv_from_socket_closed},
        {{ECONNREFUSED}, udp_socket::recv_from_failed},
        {{ENOMEM}, udp_socket::recv_from_failed},
        {{EINTR, EINTR}, udp_socket::recv_from_success}, // retried
        {{EINTR, EBADF}, udp_socket::recv_from_socket_closed},
    };
    udp_socket socket;
    ASSERT_EQ(socket.bind(loopback_any_port, true, 0, true, buffer_bytes, buffer_bytes), bind_success);
    for(const error_case& test : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(test.errors));
        // Replaces any errors left over from the previous case.
        scripted_calls::recv_errors = test.errors;
        uint8_t buffer[8] = {};
        uint32_t received = 99;
        address source;
        EXPECT_EQ(socket.recv_from(&source, buffer, sizeof buffer, &received), test.result);
        // A failed receive sets the count to 0; a success gives the 3 scripted bytes.
        EXPECT_EQ(received, test.result == udp_socket::recv_from_success ? 3u : 0u);
        if(test.result == udp_socket::recv_from_success)
            EXPECT_EQ(source, address(named_address::localhost, 28000));
        else
            EXPECT_EQ(source, address()) << "the source is written only for a datagram";
    }
}

TEST_F(ScriptedUdpSocket, InterruptedSendIsRetried)
{
    udp_socket socket;
    ASSERT_EQ(socket.bind(loopback_any_port, true, 0, true, buffer_bytes, buffer_bytes), bind_success);
    const uint8_t bytes[] = {1, 2};
    scripted_calls::send_errors = {EINTR, EINTR};
    EXPECT_EQ(socket.send_to(loopback_any_port, bytes, sizeof bytes), udp_socket::send_to_success);
    // The EINTR is retried, but the EMSGSIZE that follows ends the send as failed.
    scripted_calls::send_errors = {EINTR, EMSGSIZE};
    EXPECT_EQ(socket.send_to(loopback_any_port, bytes, sizeof bytes), udp_socket::send_to_failed);
}

// Builds an interface list for the scripted getifaddrs.
struct interface_list
{
    // ifa_addr of each entry points into this vector, so it must not grow after link.
    std::vector<sockaddr_storage> addresses; // one per entry
    std::vector<bool> has_address;
    std::vector<ifaddrs> entries;

    // Builds an IPv4 sockaddr for host and port, then overwrites the family, so non-IPv4 entries
    // keep the same layout. The host is given in host order and stored in network order by htonl.
    void add(int family, uint32_t host, uint16_t port = 0)
    {
        sockaddr_storage storage{};
        sockaddr_in ipv4;
        address(named_address::any, port).to_sockaddr(&ipv4);
        ipv4.sin_addr.s_addr = htonl(host);
        memcpy(&storage, &ipv4, sizeof ipv4);
        storage.ss_family = sa_family_t(family);
        addresses.push_back(storage);
        has_address.push_back(true);
        entries.push_back(ifaddrs{});
    }

    // An AF_UNSPEC entry whose ifa_addr becomes null in link.
    void add_without_address()
    {
        add(AF_UNSPEC, 0);
        has_address.back() = false;
    }

    // Links the entries once all are added (the vectors no longer move).
    std::vector<ifaddrs>* link()
    {
        // Each entry gets a name, a pointer to its own storage (or null), and a link to the next
        // entry; the last one ends the list with null.
        for(size_t i = 0; i < entries.size(); i++)
        {
            entries[i].ifa_name = const_cast<char*>("test0");
            entries[i].ifa_next = i + 1 < entries.size() ? &entries[i + 1] : nullptr;
            entries[i].ifa_addr = has_address[i] ? reinterpret_cast<sockaddr*>(&addresses[i]) : nullptr;
        }
        return &entries;
    }
};

TEST_F(ScriptedUdpSocket, InterfaceAddressesSkipAnyAndLoopback)
{
    interface_list list;
    // Kept: port 99 is dropped and reported as 0.
    list.add(AF_INET, 0x0A000005, 99);
    list.add_without_address();
    list.add(AF_INET6, 0);
    list.add(AF_INET, 0);
    list.add(AF_INET, 0x7F000001);
    list.add(AF_INET, 0x7F000002); // only 127.0.0.1 itself is left out
    list.add(AF_INET, 0xC0A80102);
    scripted_calls::interfaces = list.link();

    // Expected result: the entry already in found, plus the three kept hosts, for a size of 4.
    // Skipped are the entry with no address, the IPv6 entry, the any host 0 and 127.0.0.1.
    array<address> found;
    found.push_back(address(named_address::broadcast, 1)); // kept: the call appends
    get_interface_addresses(found);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], address(named_address::broadcast, 1));
    EXPECT_EQ(found[1].get_host(), 0x0A000005u);
    EXPECT_EQ(found[1].get_port(), 0);
    EXPECT_EQ(found[2].get_host(), 0x7F000002u);
    EXPECT_EQ(found[3].get_host(), 0xC0A80102u);
    // The list is freed once read, and no socket is opened to list it.
    EXPECT_EQ(scripted_calls::log, (std::vector<std::string>{"getifaddrs", "freeifaddrs"}));
}

TEST_F(ScriptedUdpSocket, InterfaceAddressesStopAtTheJournalBound)
{
    interface_list list;
    // Hosts run from 0x0A000001 to 0x0A0000C8.
    for(uint32_t i = 0; i < 200; i++)
        list.add(AF_INET, 0x0A000000 + i + 1);
    scripted_calls::interfaces = list.link();
    array<address> found;
    get_interface_addresses(found);
    // Only the first 128 are taken; the 128th is 0x0A000000 + 127 + 1 = 0x0A000080.
    ASSERT_EQ(found.size(), 128u);
    EXPECT_EQ(found[127].get_host(), 0x0A000080u);
    EXPECT_EQ(scripted_calls::log.back(), "freeifaddrs");
}

// ------------------------------------------------ result codecs

TEST(UdpSocketCodecs, ResultCodesTravelAsThirtyTwoBitsAndUnknownOnesAreRefused)
{
    struct code_case
    {
        uint32_t wire;
        bool bind_ok;
        bool send_ok;
        bool recv_ok;
    };
    // The rows show which 32-bit codes each reader takes: bind_result takes 0, 3, 4 and 5;
    // send_to_result takes 0 and 1; recv_from_result takes 0 to 3. Codes 6 and 0xFFFFFFFF are
    // refused by all three.
    const code_case cases[] = {
        {0, true, true, true},   {1, false, true, true},   {2, false, false, true},
        {3, true, false, true},  {4, true, false, false},  {5, true, false, false},
        {6, false, false, false}, {0xFFFFFFFF, false, false, false},
    };
    for(const code_case& test : cases)
    {
        SCOPED_TRACE(test.wire);
        uint8_t bytes[4];
        bit_stream stream(bytes, sizeof bytes);
        stream.write_integer(test.wire, 32);
        bind_result bind_value = bind_success;
        udp_socket::send_to_result send_value = udp_socket::send_to_success;
        udp_socket::recv_from_result recv_value = udp_socket::recv_from_success;
        // The write left the position at bit 32; it goes back to 0 for the first read.
        stream.set_bit_position(0);
        EXPECT_EQ(read(stream, bind_value), test.bind_ok);
        // Resets the same four bytes as a 32-bit stream starting at bit 0, so each reader sees the
        // code afresh.
        stream.set_buffer(bytes, 0, 32);
        EXPECT_EQ(read(stream, send_value), test.send_ok);
        stream.set_buffer(bytes, 0, 32);
        EXPECT_EQ(read(stream, recv_value), test.recv_ok);
        // A code bind_result accepts writes back as the same four bytes.
        if(test.bind_ok)
        {
            EXPECT_EQ(uint32_t(bind_value), test.wire);
            uint8_t written[4];
            bit_stream out(written, sizeof written);
            EXPECT_TRUE(write(out, bind_value));
            EXPECT_EQ(memcmp(written, bytes, sizeof bytes), 0);
        }
    }
}

// ------------------------------------------------ record and playback

// What one scripted session saw; compared between recording and playback.
struct session_results
{
    // Several defaults differ from what the recorded session yields (in_use_bind starts as
    // success, first_send and unbound_send as the opposite of the recording), so a field that
    // playback never writes does not match.
    bind_result receiver_bind = bind_success;
    bind_result in_use_bind = bind_success;
    bind_result sender_bind = bind_success;
    address receiver_address;
    address sender_address;
    address unbound_address;
    udp_socket::send_to_result first_send = udp_socket::send_to_failed;
    udp_socket::send_to_result second_send = udp_socket::send_to_failed;
    udp_socket::send_to_result unbound_send = udp_socket::send_to_success;
    udp_socket::recv_from_result first_recv = udp_socket::recv_from_failed;
    udp_socket::recv_from_result second_recv = udp_socket::recv_from_failed;
    udp_socket::recv_from_result empty_recv = udp_socket::recv_from_failed;
    address source;
    std::vector<uint8_t> first_bytes;
    std::vector<uint8_t> second_bytes;
    std::vector<address> interfaces;
};

// Compares field by field, so a failure names the field that differs.
void expect_same(const session_results& played, const session_results& recorded)
{
    EXPECT_EQ(played.receiver_bind, recorded.receiver_bind);
    EXPECT_EQ(played.in_use_bind, recorded.in_use_bind);
    EXPECT_EQ(played.sender_bind, recorded.sender_bind);
    EXPECT_EQ(played.receiver_address, recorded.receiver_address);
    EXPECT_EQ(played.sender_address, recorded.sender_address);
    EXPECT_EQ(played.unbound_address, recorded.unbound_address);
    EXPECT_EQ(played.first_send, recorded.first_send);
    EXPECT_EQ(played.second_send, recorded.second_send);
    EXPECT_EQ(played.unbound_send, recorded.unbound_send);
    EXPECT_EQ(played.first_recv, recorded.first_recv);
    EXPECT_EQ(played.second_recv, recorded.second_recv);
    EXPECT_EQ(played.empty_recv, recorded.empty_recv);
    EXPECT_EQ(played.source, recorded.source);
    EXPECT_EQ(played.first_bytes, recorded.first_bytes);
    EXPECT_EQ(played.second_bytes, recorded.second_bytes);
    EXPECT_EQ(played.interfaces, recorded.interfaces);
}

// A journal whose entry points run socket sessions.
class socket_journal : public journal
{
public:
    // Recorder and player are both built here, so both register the same entry points.
    socket_journal()
    {
        register_callable(&socket_journal::socket_session);
        register_callable(&socket_journal::receive_session);
    }

    // Binds (one bind failing), sends, receives with and without a source,
    // finds nothing on a non-blocking socket, lists the interfaces; the
    // sockets close on the way out.
    void socket_session()
    {
        session_results& r = results;
        udp_socket receiver, in_use, sender;
        r.receiver_bind = bind_receiver(receiver);
        r.receiver_address = receiver.get_bound_address();
        // The receiver's exact address is taken, so this bind fails; the next two lines then
        // exercise a socket with no handle.
        r.in_use_bind = bind_non_blocking(in_use, r.receiver_address);
        r.unbound_address = in_use.get_bound_address();
        r.unbound_send = in_use.send_to(r.receiver_address, nullptr, 0);
        r.sender_bind = bind_non_blocking(sender);
        r.sender_address = sender.get_bound_address();
        const uint8_t first[] = {'j', 'o', 'u', 'r', 'n', 'a', 'l'};
        const uint8_t second[] = {0xFF, 0x00};
        r.first_send = sender.send_to(r.receiver_address, first, sizeof first);
        r.second_send = sender.send_to(r.receiver_address, second, sizeof second);
        uint8_t buffer[udp_socket::max_datagram_size];
        uint32_t received = 0;
        // The first receive asks for the source; the second passes null.
        r.first_recv = receiver.recv_from(&r.source, buffer, sizeof buffer, &received);
        r.first_bytes.assign(buffer, buffer + received);
        r.second_recv = receiver.recv_from(nullptr, buffer, sizeof buffer, &received);
        r.second_bytes.assign(buffer, buffer + received);
        // Nothing was ever sent to the non-blocking sender, so this gives nothing_to_read.
        r.empty_recv = sender.recv_from(nullptr, buffer, sizeof buffer, &received);
        array<address> interfaces;
        get_interface_addresses(interfaces);
        r.interfaces.assign(interfaces.begin(), interfaces.end());
    }

    // Receives one 7-byte datagram into receive_buffer_size bytes of
    // receive_buffer.
    void receive_session()
    {
        udp_socket receiver, sender;
        bind_receiver(receiver);
        bind_non_blocking(sender);
        const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7};
        sender.send_to(receiver.get_bound_address(), bytes, sizeof bytes);
        // The result and count go into members, so the test can read them after the journal call
        // returns.
        receive_result = receiver.recv_from(nullptr, receive_buffer, receive_buffer_size, &received);
    }

    session_results results;
    uint8_t receive_buffer[udp_socket::max_datagram_size];
    // Tests may lower this before playback to offer a smaller buffer than the one used while
    // recording.
    uint32_t receive_buffer_size = udp_socket::max_datagram_size;
    udp_socket::recv_from_result receive_result = udp_socket::recv_from_failed;
    // Preset to 99 so a count that was never written stands out.
    uint32_t received = 99;
};

class UdpSocketJournal : public UdpSocket
{
protected:
    // The base SetUp runs first so the counting layer is in place. The journal path includes the
    // test name, so tests never share a file.
    void SetUp() override
    {
        UdpSocket::SetUp();
        const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
        _path = testing::TempDir() + "udp_socket_" + info->name() + ".journal";
    }
    void TearDown() override
    {
        // The journal file is removed before the base TearDown runs its open/close check.
        std::remove(_path.c_str());
        UdpSocket::TearDown();
    }

    template <class M> void record(socket_journal& recorder, M entry)
    {
        // The journal is made current on this thread before recording starts; the entry point then
        // runs through call, and end_record ends the file.
        recorder.set_current_on_thread();
        ASSERT_TRUE(recorder.start_record(_path.c_str()));
        recorder.call(entry);
        recorder.end_record();
    }

    // Plays the journal's one entry on player with the counting layer reset.
    journal_playback_state play_back(socket_journal& player)
    {
        player.set_current_on_thread();
        EXPECT_TRUE(player.start_playback(_path.c_str()));
        // Counts are reset after start_playback, so only calls made while the entry plays are
        // counted.
        call_counter::reset();
        const journal_playback_state state = player.process_next_entry();
        if(state != journal_playback_running)
            return state;
        // The first step plays the entry; a second step is expected to report the end of the
        // journal.
        return player.process_next_entry();
    }

    std::string _path;
};

TEST_F(UdpSocketJournal, PlaybackReturnsTheRecordedResultsWithoutSystemCalls)
{
    socket_journal recorder;
    record(recorder, &socket_journal::socket_session);
    const session_results& recorded = recorder.results;
    ASSERT_EQ(recorded.receiver_bind, bind_success);
    ASSERT_EQ(recorded.in_use_bind, bind_address_failed);
    ASSERT_EQ(recorded.first_recv, udp_socket::recv_from_success);
    ASSERT_EQ(recorded.first_bytes, (std::vector<uint8_t>{'j', 'o', 'u', 'r', 'n', 'a', 'l'}));
    ASSERT_EQ(recorded.source, recorded.sender_address);
    ASSERT_EQ(recorded.second_bytes, (std::vector<uint8_t>{0xFF, 0x00}));
    ASSERT_EQ(recorded.empty_recv, udp_socket::recv_from_nothing_to_read);
    // Recording went to the live system through the counting layer.
    EXPECT_GT(call_counter::calls.load(), 0);

    socket_journal player;
    EXPECT_EQ(play_back(player), journal_playback_finished);
    // Every result comes from the journal, with not a single call into the system layer.
    EXPECT_EQ(call_counter::calls.load(), 0) << "playback asked the operating system";
    expect_same(player.results, recorded);
}

TEST_F(UdpSocketJournal, CallsOutsideAnEntryPointAreLiveAndUnrecorded)
{
    // A socket used while recording but outside the entry point writes no
    // block: the playback below would otherwise meet blocks it does not read.
    socket_journal recorder;
    recorder.set_current_on_thread();
    ASSERT_TRUE(recorder.start_record(_path.c_str()));
    {
        udp_socket outside;
        ASSERT_EQ(bind_non_blocking(outside), bind_success);
        outside.get_bound_address();
    }
    recorder.call(&socket_journal::receive_session);
    recorder.end_record();

    socket_journal player;
    player.set_current_on_thread();
    ASSERT_TRUE(player.start_playback(_path.c_str()));
    call_counter::reset();
    {
        // During playback but outside an entry, the socket is live again: a real bind with a real
        // port, one handle opened and one closed.
        udp_socket outside;
        EXPECT_EQ(bind_non_blocking(outside), bind_success);
        EXPECT_NE(outside.get_bound_address().get_port(), 0);
    }
    EXPECT_EQ(call_counter::opened.load(), 1);
    EXPECT_EQ(call_counter::closed.load(), 1);

    call_counter::reset();
    EXPECT_EQ(player.process_next_entry(), journal_playback_running);
    EXPECT_EQ(player.process_next_entry(), journal_playback_finished);
    // The entry itself plays with no system calls, and its 7-byte receive comes from the journal.
    EXPECT_EQ(call_counter::calls.load(), 0);
    EXPECT_EQ(player.receive_result, udp_socket::recv_from_success);
    EXPECT_EQ(player.received, 7u);
}

TEST_F(UdpSocketJournal, RecordedDatagramLargerThanTheBufferIsRefused)
{
    socket_journal recorder;
    record(recorder, &socket_journal::receive_session);
    ASSERT_EQ(recorder.receive_result, udp_socket::recv_from_success);
    ASSERT_EQ(recorder.received, 7u);

    socket_journal player;
    // 4 bytes is smaller than the 7-byte datagram that was recorded.
    player.receive_buffer_size = 4;
    // 0xAA fills the buffer as a sentinel, so any byte written during playback shows.
    memset(player.receive_buffer, 0xAA, sizeof player.receive_buffer);
    // Playback fails instead of truncating the datagram; the result stays failed, the count is 0,
    // and the buffer is untouched.
    EXPECT_EQ(play_back(player), journal_playback_failed);
    EXPECT_EQ(call_counter::calls.load(), 0);
    EXPECT_EQ(player.receive_result, udp_socket::recv_from_failed);
    EXPECT_EQ(player.received, 0u);
    for(uint8_t byte : player.receive_buffer)
        ASSERT_EQ(byte, 0xAA);
}

} // namespace

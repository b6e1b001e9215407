#pragma once
// One BSD datagram socket over IPv4, the thin layer the datagram endpoint
// owns, and the listing of the machine's interface addresses.
//
// Every result the operating system gives here passes through the journal.
// Inside a journaled entry point on the thread that owns the journal:
//   - recording: the live call is made, then its results are appended as a
//     named block ("bind", "sendto", "recv_from", "get_bound_address",
//     "get_interface_addresses", "unbind");
//   - playback: the block is read back into the outputs and the operating
//     system is not asked at all, so a played-back run needs no network.
// Everywhere else (no journal, outside entry points, other threads) the calls
// are live and nothing is written.
//
// Block payloads, on the journal's bit stream:
//   "bind"                     handle (i32), bind_result (u32)
//   "sendto"                   send_to_result (u32)
//   "recv_from"                recv_from_result (u32); when it is 0: the
//                              source address (only when the caller asks for
//                              one), the byte count (u32), the bytes
//   "get_bound_address"        address
//   "get_interface_addresses"  array of address, at most 128
//   "unbind"                   nothing
// An address is 48 bits: host (u32), then port (u16).
//
// A played-back block that does not hold a valid payload (an unknown result
// code, a handle that contradicts its result, a byte count above the
// caller's buffer) is refused: the journal's playback fails, and the call
// reports a failure.

#include "core/array.h"
#include "core/bit_stream.h"
#include "notify_sockets/address.h"

#include <cstdint>

struct sockaddr;
struct ifaddrs;
struct mmsghdr;

namespace orvane
{

// The outcome of udp_socket::bind.
enum bind_result : uint32_t
{
    bind_success = 0,
    bind_sockets_init_failed = 3, // the socket layer could not be prepared
    bind_socket_failed = 4,       // no socket, or a buffer size could not be set
    bind_address_failed = 5,      // the address could not be bound, or a mode could not be set
};

class udp_socket
{
public:
    // The largest datagram sent or received, in bytes. A longer datagram that
    // arrives is dropped whole.
    static constexpr uint32_t max_datagram_size = 1536;

    enum send_to_result : uint32_t
    {
        send_to_success = 0,
        send_to_failed = 1,
    };

    enum recv_from_result : uint32_t
    {
        recv_from_success = 0,
        recv_from_nothing_to_read = 1, // the call would block
        recv_from_socket_closed = 2,   // no socket, or a bad descriptor
        recv_from_failed = 3,          // any other error
    };

    // No socket.
    udp_socket();
    // Unbinds (journaled like any unbind).
    ~udp_socket();
    udp_socket(const udp_socket&) = delete;
    udp_socket& operator=(const udp_socket&) = delete;

    // Opens a socket bound to bind_address: creates it, binds it, sets the
    // receive and then the send buffer size (bytes), non-blocking mode as
    // asked, then broadcast permission as asked; recv_timeout (milliseconds,
    // 0 for none) is set last and a failure to set it is ignored. Any other
    // failure closes the socket again and leaves none. A socket already open
    // is unbound first. The system may grant smaller buffers than asked
    // without failing: the sizes it reports are logged.
    bind_result bind(const address& bind_address, bool non_blocking, uint32_t recv_timeout,
                     bool allow_broadcast, uint32_t send_buffer_size, uint32_t recv_buffer_size);

    // Sends length bytes as one datagram. Fails without a socket.
    send_to_result send_to(const address& destination, const uint8_t* bytes, uint32_t length);

    // Receives one datagram into buffer and stores its length in *received.
    // A datagram longer than buffer_size or than max_datagram_size is dropped
    // (logged) and the next one is read; after 16 such drops in one call the
    // call reports nothing to read, so a flood cannot hold the caller. source
    // may be null; otherwise it receives the sender. Interrupted calls are
    // retried. *received is 0 unless the result is recv_from_success.
    recv_from_result recv_from(address* source, uint8_t* buffer, uint32_t buffer_size,
                               uint32_t* received);

    // One datagram of a batch received at once.
    struct received_datagram
    {
        address source;
        uint32_t size;
        uint8_t bytes[max_datagram_size];
    };
    // One datagram of a batch sent at once: size bytes at bytes.
    struct outgoing_datagram
    {
        address destination;
        const uint8_t* bytes;
        uint32_t size;
    };

    // Receives up to count datagrams into batch, in one system call where
    // the system has one for it and no journal records or plays back the
    // call; otherwise exactly one datagram through recv_from, so a journal
    // holds the same blocks as for recv_from alone. Datagrams longer than
    // max_datagram_size are dropped (logged). *received is the number kept;
    // the result is recv_from_success when it is above 0, and when none was
    // kept, recv_from_nothing_to_read or the error.
    recv_from_result recv_batch(received_datagram* batch, uint32_t count, uint32_t* received);
    // Sends each datagram of batch, in as few system calls as the system
    // allows when no journal records or plays back the call; otherwise one
    // send_to each. A datagram that fails is logged and the rest still go.
    void send_batch(const outgoing_datagram* batch, uint32_t count);

    // The address the socket is bound to; 0:0 when the system gives none.
    address get_bound_address();

    // Closes the socket; nothing when there is none. A handle that came from
    // a played-back journal is forgotten, never closed.
    void unbind();

private:
    bind_result bind_live(const address& bind_address, bool non_blocking, uint32_t recv_timeout,
                          bool allow_broadcast, uint32_t send_buffer_size, uint32_t recv_buffer_size);
    bool set_socket_option(int level, int option, int value);
    // The value of a socket-level option; -1 when it cannot be read.
    int get_socket_option(int option);
    void set_recv_timeout(uint32_t recv_timeout);
    void close_live_socket();
    // The handle, when it is a descriptor of this process; -1 otherwise.
    int live_handle() const { return _from_playback ? -1 : _socket; }
    recv_from_result recv_from_live(address* source, uint8_t* buffer, uint32_t buffer_size,
                                    uint32_t* received);
    // The batch calls are used only live, on a table that has them.
    bool batch_calls_usable() const;
    recv_from_result recv_batch_live(received_datagram* batch, uint32_t count, uint32_t* received);
    void send_batch_live(const outgoing_datagram* batch, uint32_t count);

    int _socket;          // -1 when there is no socket
    bool _from_playback;  // _socket is a recorded number, not an open descriptor
};

// Appends the IPv4 address (port 0) of every network interface that has one,
// in the order the system lists them, leaving out 0.0.0.0 and 127.0.0.1; at
// most 128 addresses (the rest is logged and left out). Journaled as
// "get_interface_addresses".
void get_interface_addresses(array<address>& out);

// Value codecs of the result codes: each is its value as an unsigned 32-bit
// integer. A read of a value that names no result fails.
bool write(bit_stream& stream, const bind_result& value);
bool read(bit_stream& stream, bind_result& value);
bool write(bit_stream& stream, const udp_socket::send_to_result& value);
bool read(bit_stream& stream, udp_socket::send_to_result& value);
bool write(bit_stream& stream, const udp_socket::recv_from_result& value);
bool read(bit_stream& stream, udp_socket::recv_from_result& value);

// The operating-system calls the socket code makes, one entry each, so a test
// can count or fail them. Each behaves like the system call it names: -1 and
// errno on failure.
struct socket_system_calls
{
    int (*socket)(int domain, int type, int protocol);
    int (*bind)(int handle, const sockaddr* name, uint32_t name_size);
    int (*setsockopt)(int handle, int level, int option, const void* value, uint32_t value_size);
    // FIONBIO: *value non-zero turns non-blocking mode on.
    int (*ioctl_fionbio)(int handle, int* value);
    int64_t (*sendto)(int handle, const void* bytes, uint64_t length, int flags,
                      const sockaddr* destination, uint32_t destination_size);
    // *source_size is in and out, as for recvfrom.
    int64_t (*recvfrom)(int handle, void* buffer, uint64_t length, int flags, sockaddr* source,
                        uint32_t* source_size);
    int (*getsockname)(int handle, sockaddr* name, uint32_t* name_size);
    int (*close)(int handle);
    int (*getifaddrs)(ifaddrs** list);
    void (*freeifaddrs)(ifaddrs* list);
    // *value_size is in and out, as for getsockopt.
    int (*getsockopt)(int handle, int level, int option, void* value, uint32_t* value_size);
    // As recvmmsg (no time-out) and sendmmsg. A table may leave them null:
    // the socket then receives and sends one datagram a call through the
    // entries above, so a test double need play only those.
    int (*recvmmsg)(int handle, mmsghdr* messages, uint32_t count, int flags);
    int (*sendmmsg)(int handle, mmsghdr* messages, uint32_t count, int flags);
};

// The real system calls.
const socket_system_calls& live_socket_system_calls();
// Routes every later socket call through calls (which must outlive its use),
// or back to the real ones when calls is null; returns the previous table.
// Meant for tests; swap it while no other thread uses a socket.
const socket_system_calls* set_socket_system_calls(const socket_system_calls* calls);

} // namespace orvane

/*
 * Wraps an IPv4 UDP socket whose system calls all go through a replaceable table, and ties each
 * entry point to the journal. In playback an entry point reads its result and data from a journal
 * block without touching the system. Otherwise it runs live and, when recording, writes the same
 * block afterwards. The batch paths use recvmmsg and sendmmsg only when neither journal mode is
 * active and a live handle exists; in every other case they fall back to one recv_from or send_to
 * per datagram, which journals each call. Received datagrams longer than the buffer are detected
 * through MSG_TRUNC and dropped whole.
 */
#include "notify_sockets/udp_socket.h"

#include "core/base_type_io.h"
#include "core/journal.h"
#include "core/log.h"
#include "notify_sockets/address_io.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/time.h>
#include <unistd.h>

namespace orvane
{

// ------------------------------------------------------------ system calls

namespace
{
// Aggregate initialisation fills socket_system_calls' members in their declared order, so each
// lambda's position must match the member it stands for.
const socket_system_calls real_calls = {
    [](int domain, int type, int protocol) { return ::socket(domain, type, protocol); },
    [](int handle, const sockaddr* name, uint32_t name_size) { return ::bind(handle, name, name_size); },
    [](int handle, int level, int option, const void* value, uint32_t value_size) {
        return ::setsockopt(handle, level, option, value, value_size);
    },
    [](int handle, int* value) { return ::ioctl(handle, FIONBIO, value); },
    [](int handle, const void* bytes, uint64_t length, int flags, const sockaddr* destination,
       uint32_t destination_size) -> int64_t {
        return ::sendto(handle, bytes, length, flags, destination, destination_size);
    },
    [](int handle, void* buffer, uint64_t length, int flags, sockaddr* source,
       uint32_t* source_size) -> int64_t {
        // The table speaks uint32_t sizes, so sizes pass through a local socklen_t and the size
        // the system reports is copied back.
        socklen_t size = *source_size;
        const ssize_t result = ::recvfrom(handle, buffer, length, flags, source, &size);
        *source_size = size;
        return result;
    },
    [](int handle, sockaddr* name, uint32_t* name_size) {
        socklen_t size = *name_size;
        const int result = ::getsockname(handle, name, &size);
        *name_size = size;
        return result;
    },
    [](int handle) { return ::close(handle); },
    [](ifaddrs** list) { return ::getifaddrs(list); },
    [](ifaddrs* list) { ::freeifaddrs(list); },
    [](int handle, int level, int option, void* value, uint32_t* value_size) {
        socklen_t size = *value_size;
        const int result = ::getsockopt(handle, level, option, value, &size);
        *value_size = size;
        return result;
    },
    [](int handle, mmsghdr* messages, uint32_t count, int flags) {
        // A null time-out makes recvmmsg wait only as the socket's own blocking and SO_RCVTIMEO
        // settings say.
        return ::recvmmsg(handle, messages, count, flags, nullptr);
    },
    [](int handle, mmsghdr* messages, uint32_t count, int flags) {
        return ::sendmmsg(handle, messages, count, flags);
    },
};

// An atomic pointer lets another thread swap the table without a torn read; each call looks the
// table up afresh through calls().
std::atomic<const socket_system_calls*> installed_calls{&real_calls};

const socket_system_calls& calls()
{
    return *installed_calls.load();
}

constexpr uint32_t host_localhost = 0x7F000001;
// The most datagrams one batch system call takes; larger batches take more
// calls.
constexpr uint32_t max_batch_call_size = 64;
// A flood of oversized datagrams must not hold the caller: after this many
// drops in one call it reports that nothing is waiting.
constexpr uint32_t max_drops_per_receive = 16;
// The journal's array codec carries at most this many addresses.
constexpr uint32_t max_interface_addresses = max_array_write_size;
} // namespace

const socket_system_calls& live_socket_system_calls()
{
    return real_calls;
}

const socket_system_calls* set_socket_system_calls(const socket_system_calls* calls)
{
    // Returns the table that was installed before; passing null installs the real calls again.
    return installed_calls.exchange(calls ? calls : &real_calls);
}

// ------------------------------------------------------------ journal

namespace
{
// Refuses a played-back block: the read stream's error makes the journal
// end its playback when the block closes.
void refuse_block(bit_stream& stream, const char* block_name, const char* reason)
{
    ORVANE_LOG("udp_socket", "journal block %s refused: %s", block_name, reason);
    stream.raise_error();
}

// Accepts codes 0..highest; a larger code fails the read with reason, and the caller's value stays
// unchanged.
bool read_result_code(bit_stream& stream, uint32_t& value, uint32_t highest, const char* reason)
{
    uint32_t received = 0;
    if(!read(stream, received))
        return false;
    if(received > highest)
        return fail_read(stream, reason);
    value = received;
    return true;
}
} // namespace

bool write(bit_stream& stream, const bind_result& value)
{
    return write(stream, uint32_t(value));
}

bool read(bit_stream& stream, bind_result& value)
{
    uint32_t received = 0;
    // Valid codes are bind_success and the range from bind_sockets_init_failed up to
    // bind_address_failed; anything in between is refused too.
    if(!read_result_code(stream, received, bind_address_failed, "bind result out of range"))
        return false;
    if(received != bind_success && received < bind_sockets_init_failed)
        return fail_read(stream, "bind result out of range");
    value = bind_result(received);
    return true;
}

bool write(bit_stream& stream, const udp_socket::send_to_result& value)
{
    return write(stream, uint32_t(value));
}

bool read(bit_stream& stream, udp_socket::send_to_result& value)
{
    uint32_t received = 0;
    if(!read_result_code(stream, received, udp_socket::send_to_failed, "send result out of range"))
        return false;
    value = udp_socket::send_to_result(received);
    return true;
}

bool write(bit_stream& stream, const udp_socket::recv_from_result& value)
{
    return write(stream, uint32_t(value));
}

bool read(bit_stream& stream, udp_socket::recv_from_result& value)
{
    uint32_t received = 0;
    if(!read_result_code(stream, received, udp_socket::recv_from_failed, "receive result out of range"))
        return false;
    value = udp_socket::recv_from_result(received);
    return true;
}

// ------------------------------------------------------------ udp_socket

udp_socket::udp_socket() : _socket(-1), _from_playback(false)
{
}

udp_socket::~udp_socket()
{
    unbind();
}

bind_result udp_socket::bind(const address& bind_address, bool non_blocking, uint32_t recv_timeout,
                             bool allow_broadcast, uint32_t send_buffer_size, uint32_t recv_buffer_size)
{
    // Unbinding first closes any earlier socket and writes its unbind block before this bind's
    // block, in the same order in both journal modes.
    unbind();
    if(journal* const player = journal_in_entrypoint(journal_mode_playback))
    {
        int handle = -1;
        bind_result result = bind_address_failed;
        {
            journal_token token(player, "bind", false);
            bit_stream& stream = player->get_read_stream();
            read(stream, handle);
            read(stream, result);
            // A success with no handle, or a failure with a handle, cannot have been recorded, so
            // the block is refused and the socket stays unbound.
            if(!stream.was_error_detected() && (result == bind_success) != (handle >= 0))
                refuse_block(stream, "bind", "the handle contradicts the result");
            if(stream.was_error_detected())
            {
                handle = -1;
                result = bind_address_failed;
            }
        }
        _socket = handle;
        // The handle came from the recording, not from this process; the flag marks it so that
        // unbind only forgets it.
        _from_playback = true;
        return result;
    }
    const bind_result result = bind_live(bind_address, non_blocking, recv_timeout, allow_broadcast,
                                         send_buffer_size, recv_buffer_size);
    if(journal* const recorder = journal_in_entrypoint(journal_mode_record))
    {
        journal_token token(recorder, "bind", true);
        write(recorder->get_write_stream(), _socket);
        write(recorder->get_write_stream(), result);
    }
    return result;
}

// Steps run in order: socket, bind, both buffer sizes, blocking mode, then broadcast. The first
// failure skips the rest, closes the new socket and returns its code. Buffer failures give
// bind_socket_failed; bind, ioctl and broadcast failures give bind_address_failed.
bind_result udp_socket::bind_live(const address& bind_address, bool non_blocking, uint32_t recv_timeout,
                                  bool allow_broadcast, uint32_t send_buffer_size,
                                  uint32_t recv_buffer_size)
{
    if(!sockets_init())
        return bind_sockets_init_failed;
    _from_playback = false;
    _socket = calls().socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if(_socket == -1)
    {
        ORVANE_LOG("udp_socket", "no socket: %s", strerror(errno));
        return bind_socket_failed;
    }
    sockaddr_in name;
    bind_address.to_sockaddr(&name);
    int non_blocking_value = non_blocking ? 1 : 0;
    bind_result result = bind_success;
    if(calls().bind(_socket, reinterpret_cast<const sockaddr*>(&name), sizeof name) != 0)
        result = bind_address_failed;
    else if(!set_socket_option(SOL_SOCKET, SO_RCVBUF, int(recv_buffer_size)) ||
            !set_socket_option(SOL_SOCKET, SO_SNDBUF, int(send_buffer_size)))
        result = bind_socket_failed;
    else if(calls().ioctl_fionbio(_socket, &non_blocking_value) != 0 ||
            !set_socket_option(SOL_SOCKET, SO_BROADCAST, allow_broadcast ? 1 : 0))
        result = bind_address_failed;
    if(result != bind_success)
    {
        // errno is saved before logging because building the address string may change it.
        const int error = errno;
        ORVANE_LOG("udp_socket", "bind to %s failed (%u): %s", bind_address.to_string().c_str(),
                   unsigned(result), strerror(error));
        close_live_socket();
        return result;
    }
    // Zero keeps the system's default, which is to wait without limit.
    if(recv_timeout != 0)
        set_recv_timeout(recv_timeout);
    // The system caps buffer sizes without failing (Linux at its
    // net.core.rmem_max and wmem_max, and it reports twice what it grants).
    ORVANE_LOG("udp_socket", "receive buffer: %u bytes asked, the system reports %d", recv_buffer_size,
               get_socket_option(SO_RCVBUF));
    ORVANE_LOG("udp_socket", "send buffer: %u bytes asked, the system reports %d", send_buffer_size,
               get_socket_option(SO_SNDBUF));
    return bind_success;
}

bool udp_socket::set_socket_option(int level, int option, int value)
{
    return calls().setsockopt(_socket, level, option, &value, sizeof value) == 0;
}

int udp_socket::get_socket_option(int option)
{
    int value = 0;
    uint32_t size = sizeof value;
    // A call that fails or reports a size other than an int's gives -1, which the log lines above
    // print as is.
    if(calls().getsockopt(_socket, SOL_SOCKET, option, &value, &size) != 0 || size != sizeof value)
        return -1;
    return value;
}

void udp_socket::set_recv_timeout(uint32_t recv_timeout)
{
    ORVANE_LOG("udp_socket", "set recv timeout to %d", int(recv_timeout));
    timeval limit;
    // Milliseconds are split into seconds and microseconds; for example 2500 gives 2 s and 500000
    // us.
    limit.tv_sec = time_t(recv_timeout / 1000);
    limit.tv_usec = suseconds_t(recv_timeout % 1000) * 1000;
    // Without the time-out the receiving thread only wakes for datagrams;
    // that is slower to stop but not wrong, so a failure is let pass.
    calls().setsockopt(_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

void udp_socket::close_live_socket()
{
    // close is not retried on EINTR: on Linux the descriptor is gone either
    // way, and a retry could close one that another thread just opened.
    if(live_handle() != -1)
        calls().close(_socket);
    _socket = -1;
    _from_playback = false;
}

void udp_socket::unbind()
{
    // An unbound socket writes no unbind block, so recording and playback agree on how many unbind
    // blocks there are.
    if(_socket == -1)
        return;
    if(journal* const player = journal_in_entrypoint(journal_mode_playback))
    {
        journal_token token(player, "unbind", false);
    }
    else if(journal* const recorder = journal_in_entrypoint(journal_mode_record))
    {
        journal_token token(recorder, "unbind", true);
    }
    // A recorded handle is forgotten only; a descriptor of this process (a
    // socket bound outside the recorded entry points) is closed even in
    // playback, or it would leak.
    close_live_socket();
}

udp_socket::send_to_result udp_socket::send_to(const address& destination, const uint8_t* bytes,
                                               uint32_t length)
{
    // Playback returns the recorded result without sending anything; a damaged block reads as
    // send_to_failed.
    if(journal* const player = journal_in_entrypoint(journal_mode_playback))
    {
        send_to_result result = send_to_failed;
        journal_token token(player, "sendto", false);
        bit_stream& stream = player->get_read_stream();
        read(stream, result);
        return stream.was_error_detected() ? send_to_failed : result;
    }
    ORVANE_LOG("udp_socket", "send %u bytes to %s", length, destination.to_string().c_str());
    send_to_result result = send_to_failed;
    if(live_handle() != -1)
    {
        sockaddr_in name;
        destination.to_sockaddr(&name);
        int64_t sent;
        // An interrupted send is retried, and a send that reports fewer bytes than length counts
        // as a failure.
        do
            sent = calls().sendto(_socket, bytes, length, 0, reinterpret_cast<const sockaddr*>(&name),
                                  sizeof name);
        while(sent < 0 && errno == EINTR);
        // errno is captured at once because the logging below may overwrite it.
        const int error = errno;
        if(sent == int64_t(length))
            result = send_to_success;
        else
            ORVANE_LOG("udp_socket", "send to %s failed: %s", destination.to_string().c_str(),
                       sent < 0 ? strerror(error) : "cut short");
    }
    // The result is recorded even when there was no live handle, so playback sees the same
    // failure.
    if(journal* const recorder = journal_in_entrypoint(journal_mode_record))
    {
        journal_token token(recorder, "sendto", true);
        write(recorder->get_write_stream(), result);
    }
    return result;
}

namespace
{
// The payload of a played-back "recv_from" block, checked before anything
// reaches the caller's buffer.
udp_socket::recv_from_result play_back_recv_from(bit_stream& stream, address* source, uint8_t* buffer,
                                                 uint32_t buffer_size, uint32_t* received)
{
    using recv_from_result = udp_socket::recv_from_result;
    // The reads mirror the order recv_from records in: the result, the sender only when source is
    // non-null, the count, then the bytes.
    constexpr uint32_t max_datagram_size = udp_socket::max_datagram_size;
    recv_from_result result = udp_socket::recv_from_failed;
    read(stream, result);
    if(stream.was_error_detected())
        return udp_socket::recv_from_failed;
    if(result != udp_socket::recv_from_success)
        return result;
    address sender;
    if(source)
        read(stream, sender);
    uint32_t count = 0;
    read(stream, count);
    // The count is checked against the smaller of the buffer and the datagram maximum before any
    // byte is read, so a block never writes past the caller's buffer.
    const uint32_t limit = buffer_size < max_datagram_size ? buffer_size : max_datagram_size;
    if(!stream.was_error_detected() && count > limit)
        refuse_block(stream, "recv_from", "more bytes than the buffer holds");
    if(stream.was_error_detected() || stream.read_bytes(buffer, count) != count)
        return udp_socket::recv_from_failed;
    if(source)
        *source = sender;
    *received = count;
    return udp_socket::recv_from_success;
}
} // namespace

udp_socket::recv_from_result udp_socket::recv_from(address* source, uint8_t* buffer, uint32_t buffer_size,
                                                   uint32_t* received)
{
    if(journal* const player = journal_in_entrypoint(journal_mode_playback))
    {
        *received = 0;
        journal_token token(player, "recv_from", false);
        return play_back_recv_from(player->get_read_stream(), source, buffer, buffer_size, received);
    }
    address sender;
    // The sender goes to a local first, so the caller's source is written only on success.
    const recv_from_result result = recv_from_live(&sender, buffer, buffer_size, received);
    if(result == recv_from_success && source)
        *source = sender;
    if(journal* const recorder = journal_in_entrypoint(journal_mode_record))
    {
        journal_token token(recorder, "recv_from", true);
        bit_stream& stream = recorder->get_write_stream();
        write(stream, result);
        // A failed receive records just its result, and the token's scope ends the block on this
        // return.
        if(result != recv_from_success)
            return result;
        if(source)
            write(stream, sender);
        write(stream, *received);
        stream.write_bytes(buffer, *received);
    }
    return result;
}

namespace
{
// EAGAIN and EWOULDBLOCK mean a non-blocking socket or an expired receive time-out found no
// datagram; EBADF means the descriptor is closed; any other error is a plain failure.
udp_socket::recv_from_result result_for_error(int error)
{
    if(error == EAGAIN || error == EWOULDBLOCK)
        return udp_socket::recv_from_nothing_to_read;
    if(error == EBADF)
        return udp_socket::recv_from_socket_closed;
    return udp_socket::recv_from_failed;
}
} // namespace

udp_socket::recv_from_result udp_socket::recv_from_live(address* source, uint8_t* buffer, uint32_t buffer_size,
                                                        uint32_t* received)
{
    *received = 0;
    if(live_handle() == -1)
        return recv_from_socket_closed;
    // With a 512-byte buffer and a 600-byte datagram, MSG_TRUNC makes the call return 600, which
    // is above the 512-byte limit, so the datagram is dropped and the loop tries the next one.
    const uint32_t limit = buffer_size < max_datagram_size ? buffer_size : max_datagram_size;
    uint32_t drops = 0;
    // Only dropped datagrams count toward the limit, not interrupted calls; after 16 drops the
    // call reports nothing to read even if more are waiting.
    while(drops < max_drops_per_receive)
    {
        sockaddr_storage from;
        memset(&from, 0, sizeof from);
        uint32_t from_size = sizeof from;
        // MSG_TRUNC makes the call return the datagram's whole length, so a
        // datagram cut to fit the buffer is recognised and not taken for
        // a whole one.
        const int64_t length = calls().recvfrom(_socket, buffer, limit, MSG_TRUNC,
                                                reinterpret_cast<sockaddr*>(&from), &from_size);
        if(length < 0 && errno == EINTR)
            continue;
        if(length < 0)
            return result_for_error(errno);
        // source is never null here because recv_from always passes its own local.
        source->from_sockaddr(reinterpret_cast<const sockaddr*>(&from));
        if(uint64_t(length) > limit)
        {
            ORVANE_LOG("udp_socket", "dropped a datagram of %lld bytes from %s: larger than %u",
                       (long long)length, source->to_string().c_str(), limit);
            drops++;
            continue;
        }
        *received = uint32_t(length);
        ORVANE_LOG("udp_socket", "received %u bytes from %s", *received, source->to_string().c_str());
        return recv_from_success;
    }
    return recv_from_nothing_to_read;
}

// ------------------------------------------------------------ batches

bool udp_socket::batch_calls_usable() const
{
    // Batches bypass the journal, which records one datagram per block, so they are allowed only
    // with no journal mode active.
    return live_handle() != -1 && !journal_in_entrypoint(journal_mode_record) &&
           !journal_in_entrypoint(journal_mode_playback);
}

udp_socket::recv_from_result udp_socket::recv_batch(received_datagram* batch, uint32_t count, uint32_t* received)
{
    *received = 0;
    // A zero count touches no entry of batch.
    if(count == 0)
        return recv_from_nothing_to_read;
    if(count == 1 || !calls().recvmmsg || !batch_calls_usable())
    {
        received_datagram& first = batch[0];
        // Each batch entry's bytes must hold max_datagram_size bytes, on this path and on the
        // batched one.
        const recv_from_result result = recv_from(&first.source, first.bytes, max_datagram_size, &first.size);
        *received = result == recv_from_success ? 1 : 0;
        return result;
    }
    // One system call takes at most 64 datagrams; any others stay queued for the next call.
    return recv_batch_live(batch, count < max_batch_call_size ? count : max_batch_call_size, received);
}

udp_socket::recv_from_result udp_socket::recv_batch_live(received_datagram* batch, uint32_t count,
                                                         uint32_t* received)
{
    // Stack arrays of 64 entries; count never exceeds that, because recv_batch caps it.
    mmsghdr messages[max_batch_call_size];
    iovec buffers[max_batch_call_size];
    sockaddr_in sources[max_batch_call_size];
    for(uint32_t i = 0; i < count; i++)
    {
        buffers[i] = iovec{batch[i].bytes, max_datagram_size};
        messages[i] = mmsghdr{};
        messages[i].msg_hdr.msg_name = &sources[i];
        messages[i].msg_hdr.msg_namelen = sizeof sources[i];
        messages[i].msg_hdr.msg_iov = &buffers[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    int got;
    // MSG_TRUNC makes each length the datagram's whole length, as for
    // recv_from.
    do
        got = calls().recvmmsg(_socket, messages, count, MSG_TRUNC);
    while(got < 0 && errno == EINTR);
    if(got < 0)
        return result_for_error(errno);
    uint32_t kept = 0;
    for(uint32_t i = 0; i < uint32_t(got); i++)
    {
        address source;
        source.from_sockaddr(reinterpret_cast<const sockaddr*>(&sources[i]));
        const uint32_t length = messages[i].msg_len;
        // The kernel's MSG_TRUNC flag catches a datagram that was cut, because msg_len then
        // reports its whole length as above.
        if(length > max_datagram_size || (messages[i].msg_hdr.msg_flags & MSG_TRUNC))
        {
            ORVANE_LOG("udp_socket", "dropped a datagram of %u bytes from %s: larger than %u", length,
                       source.to_string().c_str(), max_datagram_size);
            continue;
        }
        // Kept datagrams are packed to the front over dropped ones; kept never exceeds i, so each
        // copy moves an entry to an earlier slot, for example entry 2 into slot 1 when entry 1 was
        // dropped.
        if(kept != i)
            memcpy(batch[kept].bytes, batch[i].bytes, length);
        batch[kept].source = source;
        batch[kept].size = length;
        kept++;
        ORVANE_LOG("udp_socket", "received %u bytes from %s", length, source.to_string().c_str());
    }
    *received = kept;
    // A batch in which every datagram was dropped reports nothing to read, as recv_from_live does.
    return kept ? recv_from_success : recv_from_nothing_to_read;
}

void udp_socket::send_batch(const outgoing_datagram* batch, uint32_t count)
{
    // The fallback sends one datagram at a time through send_to, so each send gets its own journal
    // block and its result is not reported back.
    if(!calls().sendmmsg || !batch_calls_usable())
    {
        for(uint32_t i = 0; i < count; i++)
            send_to(batch[i].destination, batch[i].bytes, batch[i].size);
        return;
    }
    // Chunks of at most 64: for example, 150 datagrams go as 64, 64, then 22.
    for(uint32_t first = 0; first < count; first += max_batch_call_size)
    {
        const uint32_t left = count - first;
        send_batch_live(batch + first, left < max_batch_call_size ? left : max_batch_call_size);
    }
}

void udp_socket::send_batch_live(const outgoing_datagram* batch, uint32_t count)
{
    mmsghdr messages[max_batch_call_size];
    iovec buffers[max_batch_call_size];
    sockaddr_in destinations[max_batch_call_size];
    for(uint32_t i = 0; i < count; i++)
    {
        ORVANE_LOG("udp_socket", "send %u bytes to %s", batch[i].size, batch[i].destination.to_string().c_str());
        batch[i].destination.to_sockaddr(&destinations[i]);
        buffers[i] = iovec{const_cast<uint8_t*>(batch[i].bytes), batch[i].size};
        messages[i] = mmsghdr{};
        messages[i].msg_hdr.msg_name = &destinations[i];
        messages[i].msg_hdr.msg_namelen = sizeof destinations[i];
        messages[i].msg_hdr.msg_iov = &buffers[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    uint32_t done = 0;
    while(done < count)
    {
        // sendmmsg may send fewer than asked; done moves past those sent and the rest are offered
        // again.
        const int sent = calls().sendmmsg(_socket, messages + done, count - done, 0);
        if(sent > 0)
        {
            done += uint32_t(sent);
            continue;
        }
        if(sent < 0 && errno == EINTR)
            continue;
        // The first datagram left failed: it is logged and skipped, the rest
        // still go.
        const int error = errno;
        ORVANE_LOG("udp_socket", "send to %s failed: %s", batch[done].destination.to_string().c_str(),
                   sent < 0 ? strerror(error) : "nothing sent");
        // Skipping the datagram that failed keeps a lasting error, or a call that sends nothing,
        // from looping forever.
        done++;
    }
}

address udp_socket::get_bound_address()
{
    // The unspecified address with port 0 is returned when no socket is bound or getsockname
    // fails.
    address bound(named_address::any, 0);
    if(journal* const player = journal_in_entrypoint(journal_mode_playback))
    {
        journal_token token(player, "get_bound_address", false);
        bit_stream& stream = player->get_read_stream();
        read(stream, bound);
        // A damaged playback block gives the same default as a failed live lookup.
        return stream.was_error_detected() ? address(named_address::any, 0) : bound;
    }
    if(live_handle() != -1)
    {
        sockaddr_storage name;
        memset(&name, 0, sizeof name);
        uint32_t name_size = sizeof name;
        if(calls().getsockname(_socket, reinterpret_cast<sockaddr*>(&name), &name_size) == 0)
            bound.from_sockaddr(reinterpret_cast<const sockaddr*>(&name));
    }
    if(journal* const recorder = journal_in_entrypoint(journal_mode_record))
    {
        journal_token token(recorder, "get_bound_address", true);
        write(recorder->get_write_stream(), bound);
    }
    return bound;
}

// ------------------------------------------------------------ interfaces

namespace
{
void list_interface_addresses(array<address>& found)
{
    ifaddrs* list = nullptr;
    if(calls().getifaddrs(&list) != 0)
    {
        ORVANE_LOG("udp_socket", "no interface list: %s", strerror(errno));
        return;
    }
    for(const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        address interface_address;
        if(!entry->ifa_addr || !interface_address.from_sockaddr(entry->ifa_addr))
            continue;
        const uint32_t host = interface_address.get_host();
        if(host == 0 || host == host_localhost)
            continue;
        if(found.size() == max_interface_addresses)
        {
            ORVANE_LOG("udp_socket", "more than %u interface addresses; the rest are left out",
                       max_interface_addresses);
            break;
        }
        interface_address.set_port(0);
        found.push_back(interface_address);
    }
    // The list is freed on every path past a successful getifaddrs, including the early break.
    calls().freeifaddrs(list);
}
} // namespace

// Appends to out rather than replacing it. Playback appends the recorded list, which is already
// filtered, and appends nothing when the block is damaged.
void get_interface_addresses(array<address>& out)
{
    array<address> found;
    if(journal* const player = journal_in_entrypoint(journal_mode_playback))
    {
        journal_token token(player, "get_interface_addresses", false);
        bit_stream& stream = player->get_read_stream();
        read(stream, found);
        if(stream.was_error_detected())
            return;
    }
    else
    {
        list_interface_addresses(found);
        if(journal* const recorder = journal_in_entrypoint(journal_mode_record))
        {
            journal_token token(recorder, "get_interface_addresses", true);
            write(recorder->get_write_stream(), found);
        }
    }
    for(const address& each : found)
        out.push_back(each);
}

} // namespace orvane

// Introductions and punching of notify_socket, both roles: the side that
// asks its introducer and punches, and the introducer that answers. The
// layouts are drawn in notify_socket.h. Every check that fails drops the
// datagram without an answer and leaves the records as they were.

#include "core/base_type_io.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/packet_stream.h"
#include "notify_sockets/address_io.h"
#include "notify_sockets/notify_socket.h"

namespace orvane
{

namespace
{

// The all-ones host is the limited broadcast address, which every host on the local link receives.
constexpr uint32_t broadcast_host = 0xFFFFFFFF;

} // namespace

bool is_punchable_address(const address& candidate)
{
    const uint32_t host = candidate.get_host();
    // Multicast groups are the hosts whose top four bits are 1110. For example, 0xE0000001 >> 28
    // is 0xE and is refused, while 0xDFFFFFFF >> 28 is 0xD and passes.
    const bool multicast = (host >> 28) == 0xE;
    return host != 0 && host != broadcast_host && !multicast && candidate.get_port() != 0;
}

// ------------------------------------------------------------ a side's operations

uint32_t notify_socket::connect_introduced(uint32_t introducer_index, uint32_t remote_index,
                                           uint32_t connect_data_size, const uint8_t* connect_data)
{
    // start_introduced returns 0 when there is no live connection to the introducer. That 0
    // reaches the caller unchanged, and nothing is logged.
    const uint32_t index = start_introduced(pending_introduced_initiator, introducer_index, remote_index,
                                            connect_data, connect_data_size);
    if(index)
        ORVANE_LOG("notify_socket", "Initiating introduced connection %d to %d from %d.", int(index),
                   int(remote_index), int(introducer_index));
    return index;
}

uint32_t notify_socket::accept_introduction(uint32_t introducer_index, uint32_t remote_index)
{
    // The host side passes no connect data. start_introduced then gives its record neither a
    // buffer nor a key.
    const uint32_t index =
        start_introduced(pending_introduced_host, introducer_index, remote_index, nullptr, 0);
    if(index)
        ORVANE_LOG("notify_socket", "Accepting introduced connection %d to %d from %d.", int(index),
                   int(remote_index), int(introducer_index));
    return index;
}

uint32_t notify_socket::start_introduced(pending_connection_type type, uint32_t introducer_index,
                                         uint32_t remote_index, const uint8_t* connect_data,
                                         uint32_t connect_data_size)
{
    // Without a live connection to the introducer, no record is made and 0 is returned.
    if(!find_connection(introducer_index))
        return 0;
    // The initiator nonce is replaced by the one the introduction brings.
    pending_connection* const record = new(__FILE__, __LINE__)
        pending_connection(type, _random.random_nonce(), _random.random_integer(), _next_connection_index++);
    record->introducer_index = introducer_index;
    record->remote_index = remote_index;
    // Only the initiator's record owns connect data and a freshly made key. A host record keeps
    // whatever its constructor set.
    if(type == pending_introduced_initiator)
    {
        record->connect_data = new(__FILE__, __LINE__) byte_buffer(connect_data, connect_data_size);
        record->own_key = new(__FILE__, __LINE__) asymmetric_key(asymmetric_key::standard_key_size, _random);
    }
    // The request phase is bounded by introduction_request_retries and its interval, counted from
    // _process_time.
    record->enter_state(pending_requesting_introduction, introduction_request_retries,
                        introduction_request_retry_interval, _process_time);
    // The record must be on _pending_list before anything is sent, because handle_introduction
    // finds records only by walking that list.
    push_pending(record);
    send_introduction_request(record);
    return record->connection_index;
}

void notify_socket::send_introduction_request(pending_connection* record)
{
    // The introducer is looked up by index on every send, so a record whose introducer has gone
    // sends nothing more.
    notify_connection* const introducer = find_connection(record->introducer_index);
    if(!introducer)
        return; // the introducer went away; the record's clock ends it
    packet_stream stream(packet_stream::max_datagram_size);
    write(stream, uint8_t(introduction_request_packet));
    // The introducer's handle_introduction_request accepts the request only if this nonce equals
    // the nonce of the connection it arrived on.
    write(stream, introducer->get_initiator_nonce());
    write(stream, record->remote_index);
    // The role flag is 1 for the initiator and 0 for the host. The introducer drops any value
    // above 1.
    write(stream, uint8_t(record->type == pending_introduced_initiator ? 1 : 0));
    ORVANE_LOG("notify_socket", "Sending Introduction Request for %d to %d via %d (%s)",
               int(record->connection_index), int(record->remote_index), int(record->introducer_index),
               introducer->get_address().to_string().c_str());
    send_packet(introducer->get_address(), stream);
}

void notify_socket::send_punches(pending_connection* record)
{
    // One datagram is built once and sent unchanged to every candidate. handle_punch matches both
    // nonces, so the pair must be written in this order.
    packet_stream stream(packet_stream::max_datagram_size);
    write(stream, uint8_t(punch_packet));
    write(stream, record->initiator_nonce);
    write(stream, record->host_nonce);
    for(uint32_t i = 0; i < record->candidate_addresses.size(); i++)
    {
        const address& candidate = record->candidate_addresses[i];
        ORVANE_LOG("notify_socket", "Sending punch packet to %s", candidate.to_string().c_str());
        send_packet(candidate, stream);
    }
}

// ------------------------------------------------------------ received by a side

void notify_socket::handle_introduction(const address& source, bit_stream& stream)
{
    const uint8_t type = introduction_packet;
    // The introduction must come from the address of a live connection. That connection is taken
    // to be the introducer.
    notify_connection* const introducer = find_connection(source);
    if(!introducer)
        return drop(drop_reason::no_connection, type, source);
    uint64_t nonce;
    uint32_t remote_index;
    address remote;
    uint64_t initiator_nonce, host_nonce;
    // The fields are read in the same order that send_introduction writes them.
    if(!read(stream, nonce) || !read(stream, remote_index) || !read(stream, remote) ||
       !read(stream, initiator_nonce) || !read(stream, host_nonce))
        return drop(drop_reason::truncated, type, source);
    // send_introduction writes the recipient's own initiator nonce here. A mismatch means the
    // datagram did not come through this connection.
    if(nonce != introducer->get_initiator_nonce())
        return drop(drop_reason::wrong_nonces, type, source);
    // The nonce it is accepted on travels in the clear: never punch at an
    // address no single peer can own.
    if(!is_punchable_address(remote))
        return drop(drop_reason::unpunchable_address, type, source);
    const uint32_t introducer_index = introducer->get_connection_index();
    // Only the first record that waits on this introducer and remote index takes the introduction.
    // A record that is already punching no longer matches, so a repeated introduction falls
    // through to the drop.
    for(pending_connection* record = _pending_list; record; record = record->next)
    {
        if(record->introducer_index != introducer_index || record->remote_index != remote_index ||
           record->state != pending_requesting_introduction)
            continue;
        ORVANE_LOG("notify_socket", "connection %d received introduction from %d to %d",
                   int(record->connection_index), int(introducer_index), int(remote_index));
        // These nonces, chosen by the introducer, replace the ones the record was made with. Both
        // sides of the pair now hold the same two values.
        record->initiator_nonce = initiator_nonce;
        record->host_nonce = host_nonce;
        record->candidate_addresses.push_back(remote);
        record->enter_state(pending_punching, punch_retries, punch_retry_interval, _process_time);
        send_punches(record);
        return;
    }
    drop(drop_reason::no_introduction, type, source);
}

// A punch is matched only by its two nonces, not by its source address, because translators in
// between may rewrite that address.
void notify_socket::handle_punch(const address& source, bit_stream& stream)
{
    uint64_t initiator_nonce, host_nonce;
    if(!read(stream, initiator_nonce) || !read(stream, host_nonce))
        return drop(drop_reason::truncated, punch_packet, source);
    // Only the initiator answers punches; the host punches on until the
    // initiator's challenge request reaches it.
    bool answered = false;
    // Every matching initiator record is answered, not just the first one. Each match then leaves
    // pending_punching, so later punches with the same nonces find nothing and are dropped.
    for(pending_connection* record = _pending_list; record; record = record->next)
    {
        if(record->type != pending_introduced_initiator || record->state != pending_punching ||
           record->initiator_nonce != initiator_nonce || record->host_nonce != host_nonce)
            continue;
        ORVANE_LOG("notify_socket", "received punch for %d", int(record->connection_index));
        // The peer becomes the address the punch actually arrived from, which may differ from the
        // address the introducer named.
        record->peer = source;
        record->enter_state(pending_awaiting_challenge_response, challenge_retries, challenge_retry_interval,
                            _process_time);
        send_challenge_request(record);
        answered = true;
    }
    if(!answered)
        drop(drop_reason::no_introduction, punch_packet, source);
}

void notify_socket::take_introduced_challenge(const address& source, uint64_t initiator_nonce,
                                              uint64_t host_nonce)
{
    // A challenge that matches no punching host record is ignored without a drop being counted.
    for(pending_connection* record = _pending_list; record; record = record->next)
        if(record->type == pending_introduced_host && record->state == pending_punching &&
           record->initiator_nonce == initiator_nonce && record->host_nonce == host_nonce)
        {
            record->peer = source;
            // The state is given no retries, only introduced_challenge_timeout, so the record
            // waits rather than resends.
            record->enter_state(pending_introduced_challenge_received, 0, introduced_challenge_timeout,
                                _process_time);
            return;
        }
}

// ------------------------------------------------------------ the introducer

void notify_socket::add_introduction(uint32_t initiator_index, uint32_t host_index)
{
    introduction_record record;
    // Both nonces are drawn fresh for each record. Calling this twice for the same pair yields two
    // records, and each is answered on its own.
    record.initiator_nonce = _random.random_nonce();
    record.host_nonce = _random.random_nonce();
    record.initiator_index = initiator_index;
    record.host_index = host_index;
    record.creation_time = _process_time;
    // Appending keeps the list oldest first, which expire_introductions relies on.
    _introductions.push_back(record);
}

void notify_socket::expire_introductions()
{
    // Oldest first, so the expired records are at the front.
    uint32_t expired = 0;
    // The scan stops at the first record that is still live. Everything before that record is
    // older and has therefore also expired.
    while(expired < _introductions.size() &&
          wait_is_over(_introductions[expired].creation_time, _process_time, introduction_lifetime))
    {
        ORVANE_LOG("notify_socket", "clearing introduction from %d to %d",
                   int(_introductions[expired].initiator_index), int(_introductions[expired].host_index));
        expired++;
    }
    // Front records are erased one at a time until all the expired ones are gone.
    for(; expired > 0; expired--)
        _introductions.erase(0);
}

void notify_socket::handle_introduction_request(const address& source, bit_stream& stream)
{
    const uint8_t type = introduction_request_packet;
    uint64_t nonce;
    uint32_t remote_index;
    uint8_t from_initiator;
    if(!read(stream, nonce) || !read(stream, remote_index) || !read(stream, from_initiator))
        return drop(drop_reason::truncated, type, source);
    if(from_initiator > 1)
        return drop(drop_reason::bad_field, type, source);
    // Only a side that holds a live connection here, and names its nonce,
    // is heard and logged: an address alone can be spoofed.
    notify_connection* const side = find_connection(source);
    // Both the connection and its nonce are checked before the request is logged.
    if(!side)
        return drop(drop_reason::no_connection, type, source);
    if(side->get_initiator_nonce() != nonce)
        return drop(drop_reason::wrong_nonces, type, source);
    const uint32_t side_index = side->get_connection_index();
    ORVANE_LOG("notify_socket", "received introduction request: %d to %d (%d)", int(side_index),
               int(remote_index), int(from_initiator));
    // Both sides map onto the same pair. For example, side 5 sending from_initiator 1 with remote
    // 9 gives initiator 5 and host 9. Side 9 sending from_initiator 0 with remote 5 gives the same
    // initiator 5 and host 9.
    const uint32_t initiator_index = from_initiator ? side_index : remote_index;
    const uint32_t host_index = from_initiator ? remote_index : side_index;
    ORVANE_LOG("notify_socket", "received introduced connection request: %d(initiator) %d(host), from %s",
               int(initiator_index), int(host_index), from_initiator ? "initiator" : "host");
    bool found = false;
    // Every record for the pair is updated, so duplicate records are all answered.
    for(uint32_t i = 0; i < _introductions.size(); i++)
    {
        introduction_record& record = _introductions[i];
        if(record.initiator_index != initiator_index || record.host_index != host_index)
            continue;
        ORVANE_LOG("notify_socket", "found introduction record");
        found = true;
        if(from_initiator)
            record.initiator_asked = true;
        else
            record.host_asked = true;
        // The flags are never cleared. Once both sides have asked, each further request from
        // either side sends both introductions again.
        if(record.initiator_asked && record.host_asked)
            answer_introduction_request(record);
    }
    if(!found)
        drop(drop_reason::no_introduction, type, source);
}

void notify_socket::answer_introduction_request(introduction_record& record)
{
    notify_connection* const initiator = find_connection(record.initiator_index);
    notify_connection* const host = find_connection(record.host_index);
    // If either side's connection is gone, nothing is sent. The record stays until it expires.
    if(!initiator || !host)
        return;
    // Each side learns the other's index and address, and both receive the same pair of nonces.
    send_introduction(initiator, host, record);
    send_introduction(host, initiator, record);
}

void notify_socket::send_introduction(notify_connection* recipient, notify_connection* other,
                                      const introduction_record& record)
{
    packet_stream stream(packet_stream::max_datagram_size);
    write(stream, uint8_t(introduction_packet));
    // The recipient's own nonce is written first, so that handle_introduction can check it against
    // the connection the datagram arrived on.
    write(stream, recipient->get_initiator_nonce());
    // This is the other side's index at the introducer, which is the remote index the recipient
    // named in its request. handle_introduction matches on it.
    write(stream, other->get_connection_index());
    write(stream, other->get_address());
    write(stream, record.initiator_nonce);
    write(stream, record.host_nonce);
    ORVANE_LOG("notify_socket", "Sending introduction for %d to %d", int(recipient->get_connection_index()),
               int(other->get_connection_index()));
    send_packet(recipient->get_address(), stream);
}

} // namespace orvane

// The connection handshake of notify_socket: the datagram layouts are drawn
// in notify_socket.h. Every check that fails drops the datagram and leaves
// the records as they were; the retry clocks decide what happens next.

#include "core/base_type_io.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/packet_stream.h"
#include "notify_sockets/notify_socket.h"

#include <cstring>

namespace orvane
{

namespace
{

// Every sealed datagram ends in this many bytes of digest.
constexpr uint32_t trailer_size = packet_trailer_hash_size;
// The sealed part of accepts and disconnects starts after the type byte and
// the two nonces.
constexpr uint32_t nonce_header_size = 17;
// Loopback in host order; is_unanswerable_source uses it to treat loopback as this endpoint when
// the socket is bound to host 0.
constexpr uint32_t localhost_host = 0x7F000001;

// Writes the 17-byte clear header (1 type byte and two 8-byte nonces) that nonce_header_size
// counts; the sealed parts of accepts and disconnects begin right after it.
void write_nonce_header(bit_stream& stream, uint8_t packet_type, uint64_t initiator_nonce, uint64_t host_nonce)
{
    write(stream, packet_type);
    write(stream, initiator_nonce);
    write(stream, host_nonce);
}

// Reads count bytes into out, or fails without a partial read.
bool read_exact(bit_stream& stream, uint8_t* out, uint32_t count)
{
    // The remaining bits are checked first, so a short stream leaves out untouched and reports
    // failure; the second test catches read_bytes returning fewer bytes anyway.
    if(stream.get_bit_space_available() < count * 8)
        return false;
    return stream.read_bytes(out, count) == count;
}

} // namespace

// ------------------------------------------------------------ building datagrams

void notify_socket::send_challenge_request(pending_connection* record)
{
    // Only the clear header goes out. A fresh record's host nonce is random, while after a restart
    // it still holds the puzzle nonce that handle_challenge_response stored there.
    packet_stream stream(packet_stream::max_datagram_size);
    write_nonce_header(stream, connect_challenge_request_packet, record->initiator_nonce, record->host_nonce);
    send_packet(record->peer, stream);
}

void notify_socket::send_connect_request(pending_connection* record)
{
    // The clear part holds the nonces, token, difficulty, solution and public key, so the host can
    // check the puzzle before it spends a key agreement.
    packet_stream stream(packet_stream::max_datagram_size);
    write_nonce_header(stream, connect_request_packet, record->initiator_nonce, record->host_nonce);
    write(stream, record->client_identity_token);
    write(stream, record->puzzle_difficulty);
    write(stream, record->puzzle_solution);
    write(stream, record->own_key->get_public_key());
    // Everything from this byte up to the trailer is hashed and enciphered under the shared secret
    // agreed in handle_challenge_response.
    const uint32_t sealed_start = stream.get_next_byte_position();
    // Only the initiator's half of the session key is sent; the host draws the other half and
    // returns it in the accept.
    stream.write_bytes(record->session_key, session_key_half_size);
    write(stream, record->initial_send_sequence);
    write(stream, record->connect_data);
    symmetric_cipher cipher(record->shared_secret);
    // A stream error, such as connect data too long for max_datagram_size, or a failed seal sends
    // nothing and leaves the record as it is.
    if(stream.was_error_detected() || !bit_stream_hash_and_encrypt(stream, trailer_size, sealed_start, &cipher))
    {
        ORVANE_LOG("notify_socket", "connect request for %u does not fit a datagram",
                   record->connection_index);
        return;
    }
    send_packet(record->peer, stream);
}

void notify_socket::send_connect_accept(notify_connection* connection)
{
    packet_stream stream(packet_stream::max_datagram_size);
    write_nonce_header(stream, connect_accept_packet, connection->get_initiator_nonce(),
                       connection->get_host_nonce());
    // Order of the sealed body: the host's initial send sequence, then the host's half of the
    // session key; handle_connect_accept reads them in the same order.
    write(stream, connection->get_initial_send_sequence());
    uint8_t host_half[session_key_half_size];
    // Whatever the session cipher's init vector holds is sent; the initiator stores these bytes as
    // the second half of its session key.
    connection->get_symmetric_cipher()->get_init_vector(host_half);
    stream.write_bytes(host_half, session_key_half_size);
    symmetric_cipher cipher(connection->get_shared_secret());
    // A failed seal sends nothing, but the caller has already made the connection.
    if(!bit_stream_hash_and_encrypt(stream, trailer_size, nonce_header_size, &cipher))
        return;
    send_packet(connection->get_address(), stream);
}

bool notify_socket::resend_connect_accept(notify_connection* connection)
{
    // A forged duplicate request must not turn the host into a sender of
    // accepts, so a lost accept goes out again at most once a second.
    const uint32_t index = connection->get_connection_index();
    // Keyed by connection index; the value is the time this index's accept was last resent.
    const auto last = _accept_resend_times.find(index);
    if(last.value())
    {
        // Too soon since the last resend: nothing goes out, and the caller counts the request as a
        // repeat.
        if(!wait_is_over(*last.value(), _process_time, accept_resend_interval - 1))
            return false;
        // The old time is removed before the insert below, so the table keeps one time per index.
        last.remove();
    }
    // Also the path of the first resend: establish_host_connection sends its accept without an
    // entry here, so the first resend is never held back.
    _accept_resend_times.insert(index, _process_time);
    send_connect_accept(connection);
    return true;
}

void notify_socket::send_connect_reject(const address& destination, uint64_t initiator_nonce, uint64_t host_nonce,
                                        uint32_t reason)
{
    // A reject is not sealed; the initiator matches it to its record by the two nonces alone.
    packet_stream stream(packet_stream::max_datagram_size);
    write_nonce_header(stream, connect_reject_packet, initiator_nonce, host_nonce);
    write(stream, reason);
    send_packet(destination, stream);
}

void notify_socket::send_disconnect(const address& destination, uint64_t initiator_nonce, uint64_t host_nonce,
                                    const byte_buffer* shared_secret, uint32_t reason, const uint8_t* data,
                                    uint32_t size)
{
    // Body: reason, length, then the data; everything after the 17-byte header is sealed under the
    // shared secret.
    packet_stream stream(packet_stream::max_datagram_size);
    write_nonce_header(stream, disconnect_packet, initiator_nonce, host_nonce);
    write(stream, reason);
    write(stream, size);
    // size is not limited here; disconnect asserts the limit before it calls this.
    stream.write_bytes(data, size);
    symmetric_cipher cipher(shared_secret);
    if(!bit_stream_hash_and_encrypt(stream, trailer_size, nonce_header_size, &cipher))
        return;
    send_packet(destination, stream);
}

// ------------------------------------------------------------ initiator operations

uint32_t notify_socket::connect(const address& remote, const uint8_t* connect_data, uint32_t connect_data_size)
{
    // A new initiator record with a fresh initiator nonce, a random host nonce that the challenge
    // response will replace, and the next connection index, which connect returns.
    pending_connection* const record = new(__FILE__, __LINE__)
        pending_connection(pending_initiator, _random.random_nonce(), _random.random_integer(),
                           _next_connection_index++);
    record->connect_data = new(__FILE__, __LINE__) byte_buffer(connect_data, connect_data_size);
    record->peer = remote;
    // A new key pair for each attempt; restart_after_reject makes another one.
    record->own_key = new(__FILE__, __LINE__) asymmetric_key(asymmetric_key::standard_key_size, _random);
    // State is set and the record pushed before the first request goes out, so
    // handle_challenge_response finds it by peer address in pending_awaiting_challenge_response.
    record->enter_state(pending_awaiting_challenge_response, challenge_retries, challenge_retry_interval,
                        _process_time);
    push_pending(record);
    ORVANE_LOG("notify_socket", "Connecting %u with %u bytes of connect data", record->connection_index,
               connect_data_size);
    send_challenge_request(record);
    return record->connection_index;
}

void notify_socket::accept_connection_challenge(uint32_t connection_index)
{
    pending_connection* const record = find_pending(connection_index);
    // Only after a challenge response has been taken; an unknown index or any other state is
    // logged and changes nothing.
    if(!record || record->state != pending_challenge_received)
    {
        ORVANE_LOG("notify_socket", "Accepting connection %d fail.", int(connection_index));
        return;
    }
    // The puzzle nonce is the record's host nonce, which handle_challenge_response set to the
    // host's current puzzle nonce, and the token is the one the host computed for this address and
    // initiator nonce.
    record->enter_state(pending_solving_puzzle, 0, puzzle_timeout, _process_time);
    puzzle_solver::puzzle request;
    request.initiator_nonce = record->initiator_nonce;
    request.puzzle_nonce = record->host_nonce;
    request.difficulty = record->puzzle_difficulty;
    request.token = record->client_identity_token;
    // The request id is kept on the record so the solver's result can be tied back to this
    // attempt.
    record->puzzle_request_id = _puzzle_solver->post_request(puzzle_solver::make_request(request));
    ORVANE_LOG("notify_socket", "Attempting to solve a client puzzle for %d.", int(connection_index));
}

void notify_socket::restart_after_reject(pending_connection* record)
{
    // The whole exchange starts over once, under a new initiator nonce and a
    // new key pair; the challenge request names the puzzle nonce it last saw.
    record->restarted = true;
    // A new initiator nonce means a new token and a new puzzle input; the host marks a nonce used
    // only after a solved, sealed request, so nothing was spent by the refused one.
    record->initiator_nonce = _random.random_nonce();
    record->own_key = new(__FILE__, __LINE__) asymmetric_key(asymmetric_key::standard_key_size, _random);
    // The old secret belonged to the old key pair. With it cleared, handle_disconnect_for_pending
    // refuses disconnects for this record until a new challenge response brings a secret.
    record->shared_secret = nullptr;
    record->host_public_key = nullptr;
    record->enter_state(pending_awaiting_challenge_response, challenge_retries, challenge_retry_interval,
                        _process_time);
    // host_nonce still holds the last puzzle nonce, so the new challenge request carries it.
    send_challenge_request(record);
}

// ------------------------------------------------------------ host operations

void notify_socket::accept_connection(uint32_t connection_index)
{
    pending_connection* const record = find_pending(connection_index);
    // Only a record that a fully checked connect request put into pending_awaiting_accept can be
    // accepted.
    if(!record || record->state != pending_awaiting_accept)
    {
        ORVANE_LOG("notify_socket", "Trying to accept a non-pending connection.");
        return;
    }
    ORVANE_LOG("notify_socket", "accepting connection %d", int(connection_index));
    establish_host_connection(record);
}

void notify_socket::establish_host_connection(pending_connection* record)
{
    // false marks the host side; handle_connect_request resends accepts only for connections that
    // are not the initiator.
    notify_connection* const connection = new(__FILE__, __LINE__) notify_connection(
        record->initiator_nonce, record->initial_send_sequence, record->connection_index, false);
    // The cipher built in take_connect_request from both key halves becomes the connection's; the
    // shared secret stays for sealing accepts and disconnects.
    connection->set_symmetric_cipher(record->session_cipher);
    connection->set_shared_secret(record->shared_secret);
    connection->set_initial_recv_sequence(record->initial_recv_sequence);
    connection->set_host_nonce(record->host_nonce);
    connection->set_address(record->peer);
    connection->set_net_socket(this);
    // The record is removed only after every field has been copied out of it.
    remove_pending(record);
    add_connection(connection);
    _event_queue.post_event(connection_established_event, connection->get_address(),
                            connection->get_connection_index());
    // The established event goes out before the accept; if the accept is lost, a repeated request
    // reaches resend_connect_accept.
    send_connect_accept(connection);
    ORVANE_LOG("notify_socket", "Sending Connect Accept - connection established.");
}

void notify_socket::disconnect(uint32_t connection_index, const uint8_t* disconnect_data,
                               uint32_t disconnect_data_size)
{
    // A disconnect body holds at most net_sockets_max_status_datagram_size bytes, the same limit
    // read_disconnect_body keeps on receipt.
    core_assert(disconnect_data_size <= net_sockets_max_status_datagram_size);
    notify_connection* const connection = find_connection(connection_index);
    // Live connections are searched first; pending records and connections draw their indices from
    // the same counter, _next_connection_index.
    if(connection)
    {
        send_disconnect(connection->get_address(), connection->get_initiator_nonce(), connection->get_host_nonce(),
                        connection->get_shared_secret(), disconnect_by_manager, disconnect_data,
                        disconnect_data_size);
        ORVANE_LOG("notify_socket", "sending disconnect for %d", int(connection_index));
        remove_connection(connection);
        return;
    }
    pending_connection* const record = find_pending(connection_index);
    if(!record)
        return;
    ORVANE_LOG("notify_socket", "disconnecting pending connection %d", int(connection_index));
    // Only a record with a shared secret can seal a disconnect that the peer will check; without
    // one the record is removed without a word to the peer.
    if(record->shared_secret.is_valid())
        send_disconnect(record->peer, record->initiator_nonce, record->host_nonce, record->shared_secret,
                        disconnect_by_manager, disconnect_data, disconnect_data_size);
    remove_pending(record);
}

// ------------------------------------------------------------ received: host side

bool notify_socket::is_unanswerable_source(const address& source)
{
    // Answers go to the source unauthenticated: never to addresses that no
    // single peer can own (the rule for punch targets too), nor back to this
    // endpoint.
    const uint32_t host = source.get_host();
    const address own = _socket.get_bound_address();
    const bool own_address = source.get_port() == own.get_port() &&
                             (host == own.get_host() || (own.get_host() == 0 && host == localhost_host));
    return !is_punchable_address(source) || own_address;
}

void notify_socket::handle_challenge_request(const address& source, bit_stream& stream)
{
    const uint8_t type = connect_challenge_request_packet;
    // The cheap address and accepting tests come before the read, and the rate limit before any
    // work an answer costs.
    if(is_unanswerable_source(source))
        return drop(drop_reason::unanswerable_source, type, source);
    if(!_allows_connections)
        return drop(drop_reason::not_accepting, type, source);
    uint64_t initiator_nonce;
    uint64_t host_nonce;
    if(!read(stream, initiator_nonce) || !read(stream, host_nonce))
        return drop(drop_reason::truncated, type, source);
    // Asked per source host and initiator nonce; only answer lets the request through, and each
    // other verdict becomes its own drop reason.
    switch(_challenge_rate_limit.allow(source.get_host(), initiator_nonce, _process_time))
    {
    case request_verdict::answer: break;
    case request_verdict::over_host_rate: return drop(drop_reason::rate_limited, type, source);
    case request_verdict::over_total_rate: return drop(drop_reason::total_rate_limited, type, source);
    }
    // Called for every request that passed the rate limit; the answer below goes out whatever it
    // does.
    take_introduced_challenge(source, initiator_nonce, host_nonce);
    // Not stored: check_connect_request_puzzle computes it again from the same source and
    // initiator nonce and compares.
    const uint32_t token = compute_client_identity_token(source, initiator_nonce);
    packet_stream response(packet_stream::max_datagram_size);
    // Layout: type, echoed initiator nonce, token, puzzle nonce, difficulty, host public key,
    // challenge data; handle_challenge_response reads these fields in this order.
    write(response, uint8_t(connect_challenge_response_packet));
    write(response, initiator_nonce);
    write(response, token);
    // The manager still accepts this nonce for one rotation after it stops being current, so a
    // slow solver can still find it known.
    write(response, _puzzle_manager.get_current_nonce());
    write(response, _puzzle_manager.get_current_difficulty());
    write(response, _own_key->get_public_key());
    write(response, _challenge_data);
    log_challenge_answer(source, token);
    send_packet(source, response);
}

void notify_socket::log_challenge_answer(const address& source, uint32_t token)
{
    // A summary due goes before the lines of the next minute.
    log_answer_summary();
    // Within the budget the lines go to the notify_socket channel; beyond it they go to
    // notify_handshake, and log_answer_summary reports the count on the main channel.
    if(_answer_lines.allow(_process_time))
    {
        ORVANE_LOG("notify_socket", "Received Connect Challenge Request from %s", source.to_string().c_str());
        ORVANE_LOG("notify_socket", "Sending Challenge Response: %8x", token);
        return;
    }
    ORVANE_LOG("notify_handshake", "Received Connect Challenge Request from %s", source.to_string().c_str());
    ORVANE_LOG("notify_handshake", "Sending Challenge Response: %8x", token);
}

void notify_socket::log_answer_summary()
{
    uint64_t answered;
    // take_summary decides whether a summary is due and fills answered; otherwise nothing is
    // written.
    if(_answer_lines.take_summary(_process_time, answered))
        ORVANE_LOG("notify_socket", "%llu challenge requests answered in the last minute",
                   (unsigned long long)answered);
}

// A connect request as it is read, clear part first, then the sealed part.
struct notify_socket::connect_request
{
    uint64_t initiator_nonce = 0;
    uint64_t host_nonce = 0;
    uint32_t token = 0;
    ref_ptr<asymmetric_key> initiator_key;
    // Stays null unless the key agreement succeeds; open_connect_request_seal tests it to refuse a
    // bad key.
    ref_ptr<byte_buffer> secret;
    uint8_t initiator_half[session_key_half_size] = {};
    uint32_t initiator_send_sequence = 0;
    ref_ptr<byte_buffer> connect_data;
};

void notify_socket::handle_connect_request(const address& source, bit_stream& stream)
{
    const uint8_t type = connect_request_packet;
    connect_request request;
    if(!read(stream, request.initiator_nonce) || !read(stream, request.host_nonce))
        return drop(drop_reason::truncated, type, source);
    // A live connection from this source with the same nonces means the peer never got its accept.
    notify_connection* const live = find_connection(source);
    if(live && !live->is_initiator() && live->get_initiator_nonce() == request.initiator_nonce &&
       live->get_host_nonce() == request.host_nonce)
    {
        // The accept was lost. The request itself is a replay now, and no
        // reject goes to a peer that holds this connection. Only the host
        // has an accept to resend: an initiator has no cipher of a host.
        if(!resend_connect_accept(live))
            drop(drop_reason::repeated_request, type, source);
        return;
    }
    pending_connection* const record = find_pending(source);
    // Both nonces must match for the record to belong to this very exchange.
    const bool same_nonces = record && record->initiator_nonce == request.initiator_nonce &&
                             record->host_nonce == request.host_nonce;
    // A repeat while the manager has not decided is dropped before any hashing or key work.
    if(same_nonces && record->state == pending_awaiting_accept)
        return drop(drop_reason::repeated_request, type, source); // the manager is still deciding
    // An introduced host still waiting in pending_introduced_challenge_received takes the request
    // even when connections are otherwise refused.
    const bool introduced_host = record && record->type == pending_introduced_host &&
                                 record->state == pending_introduced_challenge_received;
    if(!_allows_connections && !introduced_host)
        return drop(drop_reason::not_accepting, type, source);
    // Token and puzzle are checked before the key agreement, so a request without the work costs
    // the host only hashes.
    if(!check_connect_request_puzzle(source, stream, request))
        return;
    // An existing record for this peer must belong to this exchange. An
    // introduced host's record holds the host nonce of the introduction,
    // while the request names the puzzle nonce it solved: there the
    // initiator nonce ties the request to the record.
    const bool same_exchange =
        same_nonces || (introduced_host && record->initiator_nonce == request.initiator_nonce);
    // The record of another exchange is left unchanged; this request is dropped after its puzzle
    // check.
    if(record && !same_exchange)
        return drop(drop_reason::other_exchange, type, source);
    // Past this point the body is authentic under the secret agreed with the initiator's key.
    if(!open_connect_request_seal(source, stream, request))
        return;
    // The nonce is only marked used once the sealed body has been verified,
    // so a forged copy of the clear header cannot use it up.
    if(!_puzzle_manager.record_solution(request.initiator_nonce, request.host_nonce))
        return drop(drop_reason::solution_used, type, source);
    // Only the holder of the source address, having done the work, gets
    // here: the answer that led to this request is given back, so players
    // behind one address keep connecting as fast as they solve puzzles.
    _challenge_rate_limit.refund(source.get_host(), _process_time);
    // An existing record is reused rather than replaced; live is passed so any older connection of
    // this peer ends.
    take_connect_request(source, request, record, live);
}

// The token, then the puzzle solution; a wrong solution is answered with a
// reject.
bool notify_socket::check_connect_request_puzzle(const address& source, bit_stream& stream,
                                                 connect_request& request)
{
    const uint8_t type = connect_request_packet;
    if(!read(stream, request.token))
    {
        drop(drop_reason::truncated, type, source);
        return false;
    }
    // Depends on the source address and initiator nonce, so a request sent from another address or
    // under another initiator nonce fails here.
    const uint32_t expected_token =
        compute_client_identity_token(source, request.initiator_nonce);
    if(request.token != expected_token)
    {
        drop(drop_reason::wrong_token, type, source, "Client identity disagreement, params say %i, I say %i",
             int(request.token), int(expected_token));
        return false;
    }
    uint32_t difficulty, solution;
    // Difficulty comes before solution, the order send_connect_request writes them.
    if(!read(stream, difficulty) || !read(stream, solution))
    {
        drop(drop_reason::truncated, type, source);
        return false;
    }
    // verify_solution records nothing, so an unknown puzzle nonce, replay, wrong difficulty or
    // wrong solution all end here without spending any nonce.
    if(_puzzle_manager.verify_solution(solution, request.initiator_nonce, request.host_nonce, difficulty,
                                       request.token) != client_puzzle_manager::solved)
    {
        // Every refusal gets the same reject reason, even a replay; the initiator restarts once
        // when it gets it.
        send_connect_reject(source, request.initiator_nonce, request.host_nonce, reject_puzzle_failed);
        drop(drop_reason::puzzle_failed, type, source);
        return false;
    }
    return true;
}

// The initiator's key, the secret agreed with it, and the sealed part.
bool notify_socket::open_connect_request_seal(const address& source, bit_stream& stream,
                                              connect_request& request)
{
    const uint8_t type = connect_request_packet;
    // Read straight from the stream; is_valid is checked before any key agreement.
    request.initiator_key = new(__FILE__, __LINE__) asymmetric_key(stream);
    if(request.initiator_key->is_valid())
        request.secret = _own_key->compute_shared_secret_key(request.initiator_key);
    // A null secret covers both an invalid key and an agreement that gave nothing.
    if(request.secret.is_null())
    {
        drop(drop_reason::bad_key, type, source);
        return false;
    }
    // The sealed part starts on the next whole byte after the key, as send_connect_request began
    // it at get_next_byte_position.
    stream.advance_to_next_byte();
    symmetric_cipher cipher(request.secret);
    // The trailer is checked before any sealed field is read; on failure nothing from the body is
    // used.
    if(!bit_stream_decrypt_and_check_hash(stream, trailer_size, stream.get_byte_position(), &cipher))
    {
        drop(drop_reason::bad_seal, type, source);
        return false;
    }
    // The half key must arrive whole; a short body is dropped as truncated, not padded.
    if(!read_exact(stream, request.initiator_half, session_key_half_size) ||
       !read(stream, request.initiator_send_sequence) || !read(stream, request.connect_data))
    {
        drop(drop_reason::truncated, type, source);
        return false;
    }
    return true;
}

// A request that passed every check: its record waits for the manager's
// decision, and any older connection of the peer ends.
void notify_socket::take_connect_request(const address& source, connect_request& request,
                                         pending_connection* record, notify_connection* live)
{
    // A fresh host record gets the request's initiator nonce, a random host nonce that is replaced
    // below by the solved puzzle nonce, and the next connection index.
    pending_connection* const accepted = record ? record
                                                : new(__FILE__, __LINE__) pending_connection(
                                                      pending_host, request.initiator_nonce,
                                                      _random.random_integer(), _next_connection_index++);
    // In this state, repeats with the same nonces are dropped until the manager decides.
    accepted->enter_state(pending_awaiting_accept, 0, manager_decision_timeout, _process_time);
    memcpy(accepted->session_key, request.initiator_half, session_key_half_size);
    // Session key: the first half is the initiator's from the sealed body, the second half is
    // drawn here and sent back in the accept.
    _random.random_buffer(accepted->session_key + session_key_half_size, session_key_half_size);
    accepted->initial_recv_sequence = request.initiator_send_sequence;
    ORVANE_LOG("notify_socket", "Received Connect Request %8x", request.token);

    // Done before the new record is set up, so the peer's older connection ends as the new
    // exchange takes over.
    if(live)
        replace_connection(live);

    // The solved puzzle nonce becomes the host nonce, which the accept and later disconnects carry
    // and which the initiator stored from its challenge response.
    accepted->host_nonce = request.host_nonce;
    accepted->shared_secret = request.secret;
    accepted->peer = source;
    accepted->session_cipher = new(__FILE__, __LINE__)
        symmetric_cipher(accepted->session_key, accepted->session_key + session_key_half_size);
    // A reused record is already in the pending table.
    if(!record)
        push_pending(accepted);

    net_socket_event* const event =
        _event_queue.post_event(connection_requested_event, source, accepted->connection_index);
    // The manager's event carries the initiator's public key and connect data as well as the
    // source and index.
    const ref_ptr<byte_buffer> key_blob = request.initiator_key->get_public_key();
    _event_queue.set_event_key(event, key_blob->get_buffer(), key_blob->get_buffer_size());
    _event_queue.set_event_data(event, request.connect_data->get_buffer(), request.connect_data->get_buffer_size());
}

// ------------------------------------------------------------ received: initiator side

void notify_socket::handle_challenge_response(const address& source, bit_stream& stream)
{
    const uint8_t type = connect_challenge_response_packet;
    pending_connection* const record = find_pending(source);
    // Found by source address; only a record waiting for this response takes it.
    if(!record || record->state != pending_awaiting_challenge_response)
        return drop(drop_reason::no_handshake, type, source);
    uint64_t echoed_nonce;
    uint32_t token, difficulty;
    uint64_t puzzle_nonce;
    if(!read(stream, echoed_nonce) || !read(stream, token) || !read(stream, puzzle_nonce) ||
       !read(stream, difficulty))
        return drop(drop_reason::truncated, type, source);
    if(echoed_nonce != record->initiator_nonce)
        return drop(drop_reason::wrong_nonces, type, source);
    // Example: 27 exceeds maximum_accepted_difficulty (26) and is dropped; the 17 every host sends
    // passes.
    if(difficulty > client_puzzle_manager::maximum_accepted_difficulty)
        return drop(drop_reason::puzzle_too_hard, type, source); // the record keeps asking
    // The initiator agrees its secret here, before it solves the puzzle, since the connect request
    // seals its body with it.
    ref_ptr<asymmetric_key> host_key = new(__FILE__, __LINE__) asymmetric_key(stream);
    ref_ptr<byte_buffer> secret;
    if(host_key->is_valid())
        secret = record->own_key->compute_shared_secret_key(host_key);
    if(secret.is_null())
        return drop(drop_reason::bad_key, type, source);
    ref_ptr<byte_buffer> challenge_data;
    if(!read(stream, challenge_data))
        return drop(drop_reason::truncated, type, source);

    // The record changes only after every field has been read and the key agreed, so a bad or
    // short response leaves it untouched.
    record->client_identity_token = token;
    // From here host_nonce holds the puzzle nonce; the connect request, accept and reject all
    // carry it in that place.
    record->host_nonce = puzzle_nonce;
    record->puzzle_difficulty = difficulty;
    record->host_public_key = host_key;
    record->shared_secret = secret;
    // The initiator's half of the session key, sent sealed in the connect request.
    _random.random_buffer(record->session_key, session_key_half_size);
    ORVANE_LOG("notify_socket", "Received Challenge Response: %8x", token);

    net_socket_event* const event =
        _event_queue.post_event(challenge_response_event, source, record->connection_index);
    const ref_ptr<byte_buffer> key_blob = host_key->get_public_key();
    _event_queue.set_event_key(event, key_blob->get_buffer(), key_blob->get_buffer_size());
    _event_queue.set_event_data(event, challenge_data->get_buffer(), challenge_data->get_buffer_size());
    // The state changes last; accept_connection_challenge needs pending_challenge_received.
    record->enter_state(pending_challenge_received, 0, manager_decision_timeout, _process_time);
}

void notify_socket::handle_connect_accept(const address& source, bit_stream& stream)
{
    const uint8_t type = connect_accept_packet;
    pending_connection* const record = find_pending(source);
    // An accept counts only after the connect request was sent.
    if(!record || record->state != pending_connect_request_sent)
        return drop(drop_reason::no_handshake, type, source);
    uint64_t initiator_nonce;
    uint64_t host_nonce;
    if(!read(stream, initiator_nonce) || !read(stream, host_nonce))
        return drop(drop_reason::truncated, type, source);
    if(initiator_nonce != record->initiator_nonce || host_nonce != record->host_nonce)
        return drop(drop_reason::wrong_nonces, type, source);
    symmetric_cipher cipher(record->shared_secret);
    // The sealed part starts after the 17-byte header, as send_connect_accept sealed it.
    if(!bit_stream_decrypt_and_check_hash(stream, trailer_size, nonce_header_size, &cipher))
        return drop(drop_reason::bad_seal, type, source);
    uint32_t host_send_sequence;
    // The host's half goes into the second half of session_key, next to the initiator's own half.
    if(!read(stream, host_send_sequence) ||
       !read_exact(stream, record->session_key + session_key_half_size, session_key_half_size))
        return drop(drop_reason::truncated, type, source);
    establish_initiator_connection(record, host_send_sequence);
}

void notify_socket::establish_initiator_connection(pending_connection* record, uint32_t host_send_sequence)
{
    notify_connection* const connection = new(__FILE__, __LINE__) notify_connection(
        record->initiator_nonce, record->initial_send_sequence, record->connection_index, true);
    connection->set_initial_recv_sequence(host_send_sequence);
    connection->set_address(record->peer);
    connection->set_shared_secret(record->shared_secret);
    connection->set_host_nonce(record->host_nonce);
    connection->set_net_socket(this);
    // The record is removed only after the connection has copied what it needs.
    remove_pending(record);
    add_connection(connection);
    ORVANE_LOG("notify_socket", "Received Connect Accept - connection established.");
    _event_queue.post_event(connection_established_event, connection->get_address(),
                            connection->get_connection_index());
}

void notify_socket::handle_connect_reject(const address& source, bit_stream& stream)
{
    const uint8_t type = connect_reject_packet;
    pending_connection* const record = find_pending(source);
    // A reject counts while the record awaits a challenge response or after its connect request
    // was sent.
    if(!record ||
       (record->state != pending_awaiting_challenge_response && record->state != pending_connect_request_sent))
        return drop(drop_reason::no_handshake, type, source);
    uint64_t initiator_nonce;
    uint64_t host_nonce;
    uint32_t reason;
    if(!read(stream, initiator_nonce) || !read(stream, host_nonce) || !read(stream, reason))
        return drop(drop_reason::truncated, type, source);
    // Rejects are not sealed, so both nonces must match the record before it acts on one.
    if(initiator_nonce != record->initiator_nonce || host_nonce != record->host_nonce)
        return drop(drop_reason::wrong_nonces, type, source);
    ORVANE_LOG("notify_socket", "Received Connect Reject - reason %d", int(reason));
    // A refused puzzle restarts the exchange once; a second refusal, or any other reason, ends the
    // record.
    if(reason == reject_puzzle_failed && !record->restarted)
    {
        restart_after_reject(record);
        return;
    }
    // The manager gets a disconnected event before the record goes away.
    post_pending_event(record, connection_disconnected_event);
    remove_pending(record);
}

// ------------------------------------------------------------ received: either side

namespace
{
// Reads reason, length and data of a disconnect body whose trailer has been
// checked. A length above the limit is taken as the limit, and no more bytes
// are read than the datagram holds.
bool read_disconnect_body(bit_stream& stream, uint8_t (&data)[net_sockets_max_status_datagram_size],
                          uint32_t& size)
{
    uint32_t reason;
    uint32_t length;
    if(!read(stream, reason) || !read(stream, length))
        return false;
    // Whole bytes left in the datagram after reason and length.
    const uint32_t available = stream.get_bit_space_available() / 8;
    size = length < net_sockets_max_status_datagram_size ? length : net_sockets_max_status_datagram_size;
    // size ends as the smallest of the stated length, the limit and the bytes left.
    size = size < available ? size : available;
    return stream.read_bytes(data, size) == size;
}
} // namespace

void notify_socket::handle_disconnect(const address& source, bit_stream& stream)
{
    uint64_t initiator_nonce;
    uint64_t host_nonce;
    // The header is read before the lookup, so a truncated datagram is dropped without a search.
    if(!read(stream, initiator_nonce) || !read(stream, host_nonce))
        return drop(drop_reason::truncated, disconnect_packet, source);
    // A live connection of the source is preferred over a pending record.
    notify_connection* const connection = find_connection(source);
    if(connection)
        return handle_disconnect_for_connection(connection, initiator_nonce, host_nonce, stream);
    pending_connection* const record = find_pending(source);
    if(record)
        return handle_disconnect_for_pending(record, initiator_nonce, host_nonce, stream);
    drop(drop_reason::no_connection, disconnect_packet, source);
}

void notify_socket::handle_disconnect_for_connection(notify_connection* connection, uint64_t initiator_nonce,
                                                     uint64_t host_nonce, bit_stream& stream)
{
    const address& source = connection->get_address();
    // The nonces must name this connection before the trailer is even checked.
    if(initiator_nonce != connection->get_initiator_nonce() || host_nonce != connection->get_host_nonce())
        return drop(drop_reason::wrong_nonces, disconnect_packet, source);
    symmetric_cipher cipher(connection->get_shared_secret());
    // Only a disconnect sealed under this connection's secret can end it.
    if(!bit_stream_decrypt_and_check_hash(stream, trailer_size, nonce_header_size, &cipher))
        return drop(drop_reason::bad_seal, disconnect_packet, source);
    uint8_t data[net_sockets_max_status_datagram_size];
    uint32_t size;
    if(!read_disconnect_body(stream, data, size))
        return drop(drop_reason::truncated, disconnect_packet, source);
    // The event carries the disconnect data, clipped by read_disconnect_body.
    net_socket_event* const event = _event_queue.post_event(
        connection_disconnected_event, connection->get_address(), connection->get_connection_index());
    _event_queue.set_event_data(event, data, size);
    ORVANE_LOG("notify_socket", "disconnect packet for %d", int(connection->get_connection_index()));
    // Removed after the event has been posted with its address and index.
    remove_connection(connection);
}

void notify_socket::handle_disconnect_for_pending(pending_connection* record, uint64_t initiator_nonce,
                                                  uint64_t host_nonce, bit_stream& stream)
{
    const address& source = record->peer;
    // The nonces must name the pending exchange.
    if(initiator_nonce != record->initiator_nonce || host_nonce != record->host_nonce)
        return drop(drop_reason::wrong_nonces, disconnect_packet, source);
    // A record without a secret has sent nothing a peer could seal a
    // disconnect with, so nothing can end it but its own clock.
    if(record->shared_secret.is_null())
        return drop(drop_reason::no_secret, disconnect_packet, source);
    // Sealed under the secret the record agreed from its challenge response or connect request.
    symmetric_cipher cipher(record->shared_secret);
    if(!bit_stream_decrypt_and_check_hash(stream, trailer_size, nonce_header_size, &cipher))
        return drop(drop_reason::bad_seal, disconnect_packet, source);
    uint8_t data[net_sockets_max_status_datagram_size];
    uint32_t size;
    if(!read_disconnect_body(stream, data, size))
        return drop(drop_reason::truncated, disconnect_packet, source);
    // The manager hears of the end of the pending exchange with the peer's data.
    net_socket_event* const event =
        _event_queue.post_event(connection_disconnected_event, record->peer, record->connection_index);
    _event_queue.set_event_data(event, data, size);
    // Removed last, once the event no longer needs the record's fields.
    remove_pending(record);
}

} // namespace orvane

#pragma once
// One connection handshake in progress, on either side. Created by the
// endpoint when it starts a connect (initiator) or when a connect request has
// passed every check (host); destroyed when it becomes a live connection, is
// rejected, refused or disconnected, or runs out of time. The endpoint's
// pending list owns it.
//
// Retry clock: when last_send_time + interval has passed, the record is sent
// again (retries_left counting down) or, with no retries left, it times out.

#include "core/array.h"
#include "core/byte_buffer.h"
#include "core/ref_object.h"
#include "core/time.h"
#include "notify_sockets/address.h"
#include "notify_sockets/asymmetric_key.h"
#include "notify_sockets/symmetric_cipher.h"

#include <cstdint>

namespace orvane
{

enum pending_connection_type : uint32_t
{
    pending_initiator = 0,
    pending_host = 1,
    pending_introduced_initiator = 2,
    pending_introduced_host = 3,
};

enum pending_connection_state : uint32_t
{
    pending_requesting_introduction = 0,
    pending_punching = 1,
    pending_awaiting_challenge_response = 2,  // challenge request sent
    pending_challenge_received = 3,           // waiting for the manager to go on
    pending_introduced_challenge_received = 4,
    pending_solving_puzzle = 5,
    pending_connect_request_sent = 6,
    pending_awaiting_accept = 7,              // host: the manager decides
};

// Bytes of each side's half of the session key.
constexpr uint32_t session_key_half_size = 16;

struct pending_connection
{
    // Initiator records start awaiting the challenge response, host records
    // awaiting the manager's decision, introduced records requesting their
    // introduction. No retries, not restarted, host nonce 0.
    pending_connection(pending_connection_type type, uint64_t initiator_nonce, uint32_t initial_send_sequence,
                       uint32_t connection_index);
    pending_connection(const pending_connection&) = delete;
    pending_connection& operator=(const pending_connection&) = delete;

    // Sets the state and the retry clock it starts.
    void enter_state(pending_connection_state new_state, uint32_t new_retries, uint32_t new_interval,
                     time now);
    // True once more than interval has passed since last_send_time, or the
    // clock was set back before it (see wait_is_over).
    bool is_due(time now) const { return wait_is_over(last_send_time, now, interval); }

    pending_connection* next = nullptr;
    uint64_t initiator_nonce;
    uint64_t host_nonce = 0;
    uint32_t initial_send_sequence;
    uint32_t initial_recv_sequence = 0;
    // 32 bytes from the key agreement; null until then.
    ref_ptr<byte_buffer> shared_secret;
    // Introduced records: the live connection to the introducer, and the
    // other side's connection index there.
    uint32_t introducer_index = 0;
    uint32_t remote_index = 0;
    address peer;
    pending_connection_type type;
    pending_connection_state state;
    uint32_t connection_index;
    // Introduced records: where punches go, as the introduction gave it.
    array<address> candidate_addresses;
    bool restarted = false;
    // 0..15 the initiator's half (the session cipher's key), 16..31 the
    // host's half (its initial vector).
    uint8_t session_key[2 * session_key_half_size] = {};
    // Initiator records.
    uint32_t puzzle_difficulty = 0;
    uint32_t puzzle_solution = 0;
    uint32_t client_identity_token = 0;
    uint32_t puzzle_request_id = 0;
    ref_ptr<asymmetric_key> host_public_key;
    // A fresh key pair for each connect attempt, so that no two attempts
    // share a secret.
    ref_ptr<asymmetric_key> own_key;
    // Host records.
    ref_ptr<symmetric_cipher> session_cipher;
    // Retry clock.
    uint32_t retries_left = 0;
    uint32_t interval = 0; // milliseconds
    time last_send_time;
    // Initiator records: the bytes given to connect.
    ref_ptr<byte_buffer> connect_data;
};

} // namespace orvane

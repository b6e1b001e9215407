/*
 * Builds handshake records whose starting state follows from their type, and moves a record
 * between states. enter_state sets the state and restarts the retry clock together.
 */
#include "notify_sockets/pending_connection.h"

namespace orvane
{

namespace
{
pending_connection_state initial_state(pending_connection_type type)
{
    // Both introduced types, and any other value, fall to the default and start by requesting
    // their introduction.
    switch(type)
    {
    case pending_initiator:
        return pending_awaiting_challenge_response;
    case pending_host:
        return pending_awaiting_accept;
    default:
        return pending_requesting_introduction;
    }
}
} // namespace

pending_connection::pending_connection(pending_connection_type type, uint64_t initiator_nonce,
                                       uint32_t initial_send_sequence, uint32_t connection_index)
    : initiator_nonce(initiator_nonce), initial_send_sequence(initial_send_sequence), type(type),
      state(initial_state(type)), connection_index(connection_index)
{
}

// Setting last_send_time to now here makes is_due count the new interval from this moment.
void pending_connection::enter_state(pending_connection_state new_state, uint32_t new_retries,
                                     uint32_t new_interval, time now)
{
    state = new_state;
    retries_left = new_retries;
    interval = new_interval;
    last_send_time = now;
}

} // namespace orvane

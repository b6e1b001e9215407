#pragma once
// Introductions: two endpoints that each hold a live connection to a third
// one, the introducer, learn each other's address and the nonces of their new
// connection from it, then punch datagrams at each other so that the address
// translators in between let the other side in. notify_socket runs both roles
// (introduction.cpp); the layouts are drawn in notify_socket.h.

#include "core/time.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

// One pair the introducer has arranged: the nonces it hands both sides for
// their new connection and the two sides' connection indices at the
// introducer. Kept in the introducer's endpoint from its creation until it is
// older than notify_socket::introduction_lifetime; the endpoint owns it.
struct introduction_record
{
    uint64_t initiator_nonce = 0;
    uint64_t host_nonce = 0;
    uint32_t initiator_index = 0;
    uint32_t host_index = 0;
    // Each side's introduction request has arrived; both are answered once
    // both have asked.
    bool initiator_asked = false;
    bool host_asked = false;
    time creation_time;
};

// True when punches may go to candidate: never to host 0, the broadcast
// host, a multicast group or port 0. An introduction travels in the clear,
// so whatever address it names must be one that a single peer can own.
bool is_punchable_address(const address& candidate);

} // namespace orvane

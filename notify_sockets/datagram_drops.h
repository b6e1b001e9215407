#pragma once
// Why the endpoint refused a datagram: one reason per kind of refusal, a
// counter per reason that tests and operators can read, and a budget for
// the log lines, so that a peer sending refused datagrams by the thousand
// adds only a few lines to the log and an operator can still tell why a
// client cannot connect.
//
// A member of the endpoint, which counts every refused datagram here and
// writes the line when count() allows one. Main thread only.

#include "core/log_budget.h"
#include "core/time.h"

#include <cstdint>

namespace orvane
{

enum class drop_reason : uint32_t
{
    empty,               // no bytes at all
    unknown_type,        // a first byte that names no datagram in use
    no_connection,       // needs a live connection with the source, and there is none
    banned,              // the source host is banned
    unanswerable_source, // an address no single peer can own, or this endpoint's own
    rate_limited,        // the source host's challenge answers are used up for now
    total_rate_limited,  // the challenge answers of all hosts together are used up for now
    not_accepting,       // connections are not taken
    truncated,           // ends before its layout does
    bad_field,           // a field outside its range
    no_handshake,        // no handshake with the source at the step it belongs to
    wrong_nonces,        // nonces of no handshake or connection of the source
    repeated_request,    // a repeat of a connect request already being handled
    wrong_token,         // the identity token is not the one of the source's address
    puzzle_failed,       // the puzzle solution is refused (a reject is sent)
    other_exchange,      // belongs to another exchange than the source's pending one
    puzzle_too_hard,     // the host asks for more work than an initiator does
    bad_key,             // the public key is refused, or no secret comes of it
    bad_seal,            // the sealed part fails its check
    solution_used,       // the puzzle solution was used before
    no_secret,           // the handshake has no secret to check a sealed datagram by
    unpunchable_address, // an introduction names an address no single peer can own
    no_introduction,     // nothing was arranged or asked for that it could answer
    wrong_version,       // an info request from another version of the game
    not_serving,         // an info request to a program that hosts no game
    unsolicited,         // an answer to nothing this program asks for
    count,
};

// A few words for the log line.
const char* drop_reason_text(drop_reason reason);

class datagram_drops
{
public:
    // Lines: up to log_burst at once, then one per log_interval_ms.
    static constexpr uint32_t log_burst = log_budget::default_burst;
    static constexpr int64_t log_interval_ms = log_budget::default_interval_ms;

    datagram_drops();

    // Counts one drop at now. True when its line may be written now; skipped
    // then holds how many drops were counted without a line since the last
    // line.
    bool count(drop_reason reason, time now, uint64_t& skipped);

    uint64_t get_count(drop_reason reason) const { return _counts[uint32_t(reason)]; }
    uint64_t get_total() const;

private:
    uint64_t _counts[uint32_t(drop_reason::count)];
    log_budget _lines;
};

} // namespace orvane

/*
 * Turns each refusal reason into a short phrase for the log and keeps one running counter per
 * reason, with one shared log_budget deciding when a line may be written. count raises the
 * reason's counter before it asks the budget, so every drop is counted even when its line is held
 * back. get_total adds up all counters on each call; no separate sum is kept.
 */
#include "notify_sockets/datagram_drops.h"

namespace orvane
{

const char* drop_reason_text(drop_reason reason)
{
    // Every real reason has a case; drop_reason::count only sizes the counter array, so it and any
    // value outside the enumeration fall through to the text after the switch.
    switch(reason)
    {
    case drop_reason::empty: return "empty";
    case drop_reason::unknown_type: return "type not in use";
    case drop_reason::no_connection: return "no live connection with the source";
    case drop_reason::banned: return "source host banned";
    case drop_reason::unanswerable_source: return "source address cannot be answered";
    case drop_reason::rate_limited: return "over the source host's answer rate";
    case drop_reason::total_rate_limited: return "over the answer rate of all sources together";
    case drop_reason::not_accepting: return "connections are not accepted";
    case drop_reason::truncated: return "shorter than its layout";
    case drop_reason::bad_field: return "a field out of range";
    case drop_reason::no_handshake: return "no handshake with the source at that step";
    case drop_reason::wrong_nonces: return "nonces of no handshake or connection of the source";
    case drop_reason::repeated_request: return "repeat of a request being handled";
    case drop_reason::wrong_token: return "identity token not the source's";
    case drop_reason::puzzle_failed: return "puzzle solution refused, reject sent";
    case drop_reason::other_exchange: return "not the source's pending exchange";
    case drop_reason::puzzle_too_hard: return "puzzle harder than accepted";
    case drop_reason::bad_key: return "public key refused";
    case drop_reason::bad_seal: return "sealed part failed its check";
    case drop_reason::solution_used: return "puzzle solution used before";
    case drop_reason::no_secret: return "handshake has no secret to check it by";
    case drop_reason::unpunchable_address: return "introduced address cannot be punched";
    case drop_reason::no_introduction: return "nothing arranged or asked for that it answers";
    case drop_reason::wrong_version: return "another version of the game";
    case drop_reason::not_serving: return "no game is hosted here";
    case drop_reason::unsolicited: return "an answer to nothing asked for";
    case drop_reason::count: break;
    }
    return "unknown reason";
}

// _counts{} starts every counter at zero; the budget takes the burst and interval constants, which
// equal log_budget's defaults.
datagram_drops::datagram_drops() : _counts{}, _lines(log_burst, log_interval_ms) {}

bool datagram_drops::count(drop_reason reason, time now, uint64_t& skipped)
{
    // The reason indexes the array directly, so callers must pass a real reason: only those have
    // values below drop_reason::count, the array's length.
    _counts[uint32_t(reason)]++;
    // The counter is already raised whatever the budget answers, so get_count and get_total also
    // see drops whose line was held back.
    return _lines.allow(now, skipped);
}

uint64_t datagram_drops::get_total() const
{
    // Each call makes one pass over all counters.
    uint64_t total = 0;
    for(uint64_t count : _counts)
        total += count;
    return total;
}

} // namespace orvane

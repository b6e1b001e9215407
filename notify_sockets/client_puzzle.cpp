/*
 * Guards connection attempts with a proof-of-work puzzle. An identity token binds a source address
 * and an initiator nonce to a local secret, and a solution is accepted when the SHA-256 of
 * solution, token and both nonces starts with the required number of zero bits. Puzzle nonces
 * rotate on tick, and only the current nonce and the one before it stay valid. Each has a table of
 * initiator nonces already solved under it, so a solution is taken once. verify_solution only
 * checks, record_solution only records, and check_solution does both in that order.
 */
#include "notify_sockets/client_puzzle.h"

#include "core/big_endian.h"

#include <tomcrypt.h>

namespace orvane
{

namespace
{

constexpr uint32_t sha256_digest_size = 32;
// Layout: host in bytes 0..3, port in bytes 4..7, initiator nonce in bytes 8..15, then the
// identity secret from byte 16.
constexpr uint32_t token_input_size = 28;
// Layout: solution, token, initiator nonce and puzzle nonce, 4 + 4 + 8 + 8 bytes.
constexpr uint32_t puzzle_input_size = 24;

void sha256(const uint8_t* data, uint32_t size, uint8_t (&digest)[sha256_digest_size])
{
    // These calls fail only for null arguments or a finished state, neither
    // of which can happen here.
    hash_state state;
    sha256_init(&state);
    sha256_process(&state, data, size);
    sha256_done(&state, digest);
}

void write_uint64_little_endian(uint64_t value, uint8_t* out)
{
    for(uint32_t i = 0; i < 8; i++)
        out[i] = uint8_t(value >> (8 * i));
}

uint32_t read_uint32_little_endian(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Whole zero bytes while more than 8 bits remain, then the top r bits
// (0 to 8) of the next byte. difficulty must be at most 256.
bool has_leading_zero_bits(const uint8_t (&digest)[sha256_digest_size], uint32_t difficulty)
{
    uint32_t index = 0;
    uint32_t remaining = difficulty;
    while(remaining > 8)
    {
        if(digest[index++])
            return false;
        remaining -= 8;
    }
    // With difficulty 20 the loop checks digest[0] and digest[1], leaving 4, so the mask is 0xF0.
    // With difficulty 8 the loop does not run and all of digest[0] must be zero. With difficulty 0
    // the mask is 0 and every digest passes. With difficulty 256 the loop checks 31 whole bytes,
    // then all of the last.
    const uint8_t mask = uint8_t(0xFF << (8 - remaining));
    return (digest[index] & mask) == 0;
}

} // namespace

uint32_t compute_client_identity_token(const address& source, uint64_t initiator_nonce,
                                       const uint8_t (&identity_secret)[client_identity_secret_size])
{
    uint8_t input[token_input_size];
    // The host and the port, widened to 32 bits, go in through the big-endian buffer writer; the
    // nonce below goes in little-endian.
    write_uint32_to_buffer(source.get_host(), input);
    write_uint32_to_buffer(source.get_port(), input + 4);
    write_uint64_little_endian(initiator_nonce, input + 8);
    for(uint32_t i = 0; i < client_identity_secret_size; i++)
        input[16 + i] = identity_secret[i];
    uint8_t digest[sha256_digest_size];
    sha256(input, token_input_size, digest);
    // The token is the first four digest bytes, read little-endian.
    return read_uint32_little_endian(digest);
}

client_puzzle_manager::nonce_table::nonce_table(page_allocator* pages) : _buckets{}, _entries(pages) {}

bool client_puzzle_manager::nonce_table::contains(uint64_t nonce) const
{
    // Entries hang in chains from bucket nonce % bucket_count, so a lookup walks one chain only.
    for(const entry* walk = _buckets[nonce % bucket_count]; walk; walk = walk->next)
        if(walk->nonce == nonce)
            return true;
    return false;
}

bool client_puzzle_manager::nonce_table::check_add(uint64_t nonce)
{
    if(contains(nonce))
        return false;
    entry*& head = _buckets[nonce % bucket_count];
    // Entries are never freed one by one; reset gives all of them back to the allocator at once.
    entry* const added = static_cast<entry*>(_entries.allocate(sizeof(entry)));
    added->nonce = nonce;
    added->next = head;
    head = added;
    return true;
}

void client_puzzle_manager::nonce_table::reset()
{
    for(entry*& head : _buckets)
        head = nullptr;
    _entries.clear();
}

// Both puzzle nonces start random, so before the first rotation there are already two valid
// nonces, each with an empty table.
client_puzzle_manager::client_puzzle_manager(random_generator& generator, page_allocator* pages)
    : _current_difficulty(puzzle_difficulty), _last_rotation_time(time::get_current()),
      _current_nonce(generator.random_nonce()), _previous_nonce(generator.random_nonce()), _current_table(0),
      _tables{nonce_table(pages), nonce_table(pages)}
{
}

void client_puzzle_manager::tick(time now, random_generator& generator)
{
    if(!wait_is_over(_last_rotation_time, now, nonce_rotation_interval))
        return;
    _last_rotation_time = now;
    _previous_nonce = _current_nonce;
    // Once the interval has passed, the other table becomes current and is emptied. That table
    // held the initiator nonces of the puzzle nonce that has just dropped out.
    _current_table ^= 1;
    _tables[_current_table].reset();
    _current_nonce = generator.random_nonce();
}

client_puzzle_manager::nonce_table* client_puzzle_manager::find_table(uint64_t puzzle_nonce)
{
    // Any other puzzle nonce gets no table, including one from two rotations back.
    if(puzzle_nonce == _current_nonce)
        return &_tables[_current_table];
    if(puzzle_nonce == _previous_nonce)
        return &_tables[_current_table ^ 1];
    return nullptr;
}

const client_puzzle_manager::nonce_table* client_puzzle_manager::find_table(uint64_t puzzle_nonce) const
{
    return const_cast<client_puzzle_manager*>(this)->find_table(puzzle_nonce);
}

client_puzzle_manager::check_result client_puzzle_manager::verify_solution(uint32_t solution,
                                                                           uint64_t initiator_nonce,
                                                                           uint64_t puzzle_nonce,
                                                                           uint32_t difficulty,
                                                                           uint32_t token) const
{
    // Checks run in this order: difficulty, known puzzle nonce, the hash, then replay. A replayed
    // initiator nonce with a bad solution is therefore reported as wrong_solution.
    if(difficulty != _current_difficulty)
        return wrong_difficulty;
    const nonce_table* const table = find_table(puzzle_nonce);
    if(!table)
        return unknown_puzzle_nonce;
    if(!check_one_solution(solution, initiator_nonce, puzzle_nonce, difficulty, token))
        return wrong_solution;
    if(table->contains(initiator_nonce))
        return replayed_initiator_nonce;
    return solved;
}

bool client_puzzle_manager::record_solution(uint64_t initiator_nonce, uint64_t puzzle_nonce)
{
    nonce_table* const table = find_table(puzzle_nonce);
    // False for an unknown puzzle nonce or for an initiator nonce already recorded under it.
    return table && table->check_add(initiator_nonce);
}

client_puzzle_manager::check_result client_puzzle_manager::check_solution(uint32_t solution,
                                                                          uint64_t initiator_nonce,
                                                                          uint64_t puzzle_nonce,
                                                                          uint32_t difficulty, uint32_t token)
{
    const check_result result = verify_solution(solution, initiator_nonce, puzzle_nonce, difficulty, token);
    if(result != solved)
        return result;
    // Nothing changed since the check above, so the nonce is new.
    record_solution(initiator_nonce, puzzle_nonce);
    return solved;
}

bool client_puzzle_manager::check_one_solution(uint32_t solution, uint64_t initiator_nonce, uint64_t puzzle_nonce,
                                               uint32_t difficulty, uint32_t token)
{
    // Refused before hashing, since has_leading_zero_bits needs a difficulty of at most 256.
    if(difficulty > maximum_difficulty)
        return false;
    uint8_t input[puzzle_input_size];
    write_uint32_to_buffer(solution, input);
    write_uint32_to_buffer(token, input + 4);
    // The nonces go in through the 64-bit buffer writer, unlike the little-endian nonce of the
    // identity token.
    write_uint64_to_buffer(initiator_nonce, input + 8);
    write_uint64_to_buffer(puzzle_nonce, input + 16);
    uint8_t digest[sha256_digest_size];
    sha256(input, puzzle_input_size, digest);
    return has_leading_zero_bits(digest, difficulty);
}

} // namespace orvane

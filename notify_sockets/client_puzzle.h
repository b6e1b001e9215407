#pragma once
// Client puzzles: the proof of work an initiator must show before a host
// spends a key agreement on its connect request, and the identity token that
// ties a challenge to the initiator's address without the host storing
// anything.
//
// Client identity token: the first 4 bytes, read little-endian, of the
// SHA-256 digest of these 28 bytes:
//
//   [source host, u32 big-endian]
//   [source port as a u32 big-endian: 00 00 hi lo]
//   [initiator nonce, u64 little-endian]
//   [identity secret, 12 bytes]
//
// Puzzle hash input (24 bytes, every integer big-endian):
//
//   [solution u32][token u32][initiator nonce u64][puzzle nonce u64]
//
// A solution solves a puzzle of difficulty d when the SHA-256 digest of that
// input begins with d zero bits, counted from the most significant bit of
// digest byte 0.
//
// Threads: the manager and its tables belong to the endpoint's main thread;
// the pure functions (token, check_one_solution) are safe on any thread.

#include "core/arena_allocator.h"
#include "core/page_allocator.h"
#include "core/random_generator.h"
#include "core/ref_object.h"
#include "core/time.h"
#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

// Bytes of the endpoint's identity secret: drawn from its generator when the
// endpoint is made, never sent, and kept for the endpoint's lifetime.
constexpr uint32_t client_identity_secret_size = 12;

// The token of (source, initiator nonce) under one endpoint's secret.
// Computed afresh for every challenge response and connect request.
uint32_t compute_client_identity_token(const address& source, uint64_t initiator_nonce,
                                       const uint8_t (&identity_secret)[client_identity_secret_size]);

// Host side: hands out the puzzle nonce and checks solutions. A member of the
// endpoint; made with it and destroyed with it. Its table entries live in
// arenas over the endpoint's page allocator, which must outlive it.
class client_puzzle_manager
{
public:
    // The difficulty every challenge carries; never changed.
    static constexpr uint32_t puzzle_difficulty = 17;
    // The hardest puzzle an initiator agrees to solve (the check is the
    // handshake's); at 26 a solution takes 2^26 hashes on average.
    static constexpr uint32_t maximum_accepted_difficulty = 26;
    // A digest has 256 bits; a harder puzzle can never be solved.
    static constexpr uint32_t maximum_difficulty = 256;
    // The puzzle nonce changes on the first tick more than this many
    // milliseconds after the last change.
    static constexpr int64_t nonce_rotation_interval = 30000;

    // Results of check_solution, in the order the checks are made.
    enum check_result : uint32_t
    {
        solved = 0,
        wrong_solution = 1,
        unknown_puzzle_nonce = 2,
        replayed_initiator_nonce = 3,
        wrong_difficulty = 4,
    };

    // The initiator nonces accepted under one puzzle nonce. Entries are never
    // removed singly: reset drops them all when the table becomes current
    // again. Held by value in its manager, never through a ref_ptr.
    class nonce_table : private ref_object
    {
    public:
        static constexpr uint32_t bucket_count = 387;

        explicit nonce_table(page_allocator* pages);
        nonce_table(const nonce_table&) = delete;
        nonce_table& operator=(const nonce_table&) = delete;

        // True when nonce was not present; it is then added.
        bool check_add(uint64_t nonce);
        // True when nonce is present; changes nothing.
        bool contains(uint64_t nonce) const;
        void reset();

    private:
        struct entry
        {
            uint64_t nonce;
            entry* next;
        };

        entry* _buckets[bucket_count];
        arena_allocator<8> _entries;
    };

    // Difficulty 17, current and previous nonce from the generator, two empty
    // tables, last rotation at time::get_current().
    client_puzzle_manager(random_generator& generator, page_allocator* pages);
    client_puzzle_manager(const client_puzzle_manager&) = delete;
    client_puzzle_manager& operator=(const client_puzzle_manager&) = delete;

    uint32_t get_current_difficulty() const { return _current_difficulty; }
    uint64_t get_current_nonce() const { return _current_nonce; }

    // Called at the start of each processing pass of the endpoint. When more
    // than nonce_rotation_interval has passed since the last rotation, the
    // current nonce becomes the previous one (its table going with it) and a
    // new current nonce starts with an empty table. A puzzle nonce is thus
    // accepted for at least 30 and at most about 60 seconds.
    void tick(time now, random_generator& generator);

    // Checks a connect request's puzzle and, when it is solved, records the
    // initiator nonce so that the same request is refused next time.
    check_result check_solution(uint32_t solution, uint64_t initiator_nonce, uint64_t puzzle_nonce,
                                uint32_t difficulty, uint32_t token);

    // The same checks in the same order, but records nothing: a replay is
    // found without marking the nonce used. The host calls it before it
    // verifies the enciphered body, and record_solution once the body holds,
    // so a forged copy of a request's clear header cannot use up its nonce.
    check_result verify_solution(uint32_t solution, uint64_t initiator_nonce, uint64_t puzzle_nonce,
                                 uint32_t difficulty, uint32_t token) const;

    // Marks initiator_nonce used under puzzle_nonce. False when the puzzle
    // nonce is no longer current or previous, or the nonce was already used.
    bool record_solution(uint64_t initiator_nonce, uint64_t puzzle_nonce);

    // The hash test alone; false for a difficulty above maximum_difficulty.
    // Used by the host and by the initiator's solver.
    static bool check_one_solution(uint32_t solution, uint64_t initiator_nonce, uint64_t puzzle_nonce,
                                   uint32_t difficulty, uint32_t token);

private:
    // The table of puzzle_nonce (current or previous), or null when it is
    // neither.
    nonce_table* find_table(uint64_t puzzle_nonce);
    const nonce_table* find_table(uint64_t puzzle_nonce) const;

    const uint32_t _current_difficulty;
    time _last_rotation_time;
    uint64_t _current_nonce;
    uint64_t _previous_nonce;
    // Which of _tables is current; the other belongs to the previous nonce.
    uint32_t _current_table;
    nonce_table _tables[2];
};

} // namespace orvane

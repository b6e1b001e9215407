#pragma once
// The program's source of random numbers: libtomcrypt's Yarrow generator,
// seeded with 32 bytes of operating-system entropy, whose byte stream is
// turned into integers, ranges, unit floats and nonces.
//
// One generator lives in the application object (game and interface choices)
// and one in each network socket (nonces, puzzle secrets, handshake keys). A
// generator is used by one thread at a time.
//
// Replay: the seed is the only input, so a generator seeded inside a
// journaled entry point passes its 32 seed bytes through the journal block
// "rng_seed" (written when recording, read back when playing back) and yields
// the same stream in both runs. Outside an entry point the seed is live.

#include <tomcrypt.h>

#include <cstdint>

namespace orvane
{

class random_generator
{
public:
    // Supplies size bytes of entropy into out; returns false when it cannot.
    using entropy_source = bool (*)(uint8_t* out, uint32_t size);
    static constexpr uint32_t seed_size = 32;

    // A ready generator, seeded as reseed does.
    random_generator();
    virtual ~random_generator();
    // Two copies would hand out the same stream.
    random_generator(const random_generator&) = delete;
    random_generator& operator=(const random_generator&) = delete;

    // Starts the stream afresh from a new seed (through the block "rng_seed"
    // inside an entry point). The application calls it at the start of its
    // startup entry point, so its generator, made before the journal was
    // started, replays too.
    void reseed();

    // Fills size bytes with generator output. Virtual so that a test can
    // script the bytes the conversions below receive.
    virtual void random_buffer(uint8_t* out, uint32_t size);

    // Four output bytes, big-endian: the first byte is the most significant.
    uint32_t random_integer();
    // Eight output bytes, little-endian: the first byte is the least significant.
    uint64_t random_nonce();
    // random_integer() / 4294967295.0, in [0, 1] with both ends included:
    // a caller that scales it into an index must clamp the top end.
    float random_unit_float();
    // range_start + random_integer() mod (range_end - range_start + 1); the
    // whole 32-bit range returns random_integer() unchanged. Plain modulo, so
    // widths that do not divide 2^32 favour low values slightly.
    uint32_t random_in_range(uint32_t range_start, uint32_t range_end);

    // The Yarrow state, for libtomcrypt's key generation together with the
    // registered Yarrow descriptor.
    prng_state* get_state() { return &_state; }

    // Replaces the process-wide entropy source and returns the previous one.
    // The default reads getrandom(2). Meant for tests.
    static entropy_source set_entropy_source(entropy_source source);

private:
    prng_state _state;
};

} // namespace orvane

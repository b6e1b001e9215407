#include "core/random_generator.h"

#include "core/base_type_io.h"
#include "core/core_assert.h"
#include "core/journal.h"

#include <sys/random.h>

#include <atomic>
#include <cerrno>

namespace orvane
{

namespace
{
// The kernel's cryptographic source; blocks only until it is first seeded.
bool read_system_entropy(uint8_t* out, uint32_t size)
{
    uint32_t filled = 0;
    while(filled < size)
    {
        const ssize_t got = getrandom(out + filled, size - filled, 0);
        if(got < 0 && errno == EINTR)
            continue;
        if(got <= 0)
            return false;
        filled += uint32_t(got);
    }
    return true;
}

std::atomic<random_generator::entropy_source>& current_entropy_source()
{
    static std::atomic<random_generator::entropy_source> source{read_system_entropy};
    return source;
}

// Seed bytes for a new stream. A generator without real entropy would hand
// out predictable nonces and keys, so a failing source stops the program.
void read_live_seed(uint8_t* seed)
{
    const bool got_system_entropy = current_entropy_source().load()(seed, random_generator::seed_size);
    core_assert(got_system_entropy);
}

// Seed bytes that replay: inside an entry point they travel through the
// block "rng_seed" as seed_size unsigned 8-bit values.
void obtain_seed(uint8_t* seed)
{
    if(journal* const replay = journal_in_entrypoint(journal_mode_playback))
    {
        // A damaged journal leaves zeros; the journal has then already ended
        // the playback.
        journal_token block(replay, "rng_seed", false);
        for(uint32_t i = 0; i < random_generator::seed_size; i++)
        {
            unsigned char byte = 0;
            read(replay->get_read_stream(), byte);
            seed[i] = byte;
        }
        return;
    }
    read_live_seed(seed);
    if(journal* const record = journal_in_entrypoint(journal_mode_record))
    {
        journal_token block(record, "rng_seed", true);
        for(uint32_t i = 0; i < random_generator::seed_size; i++)
            write(record->get_write_stream(), static_cast<unsigned char>(seed[i]));
    }
}

void start_yarrow(prng_state* state, const uint8_t* seed)
{
    int err = yarrow_start(state);
    core_assert(err == CRYPT_OK);
    err = yarrow_add_entropy(seed, random_generator::seed_size, state);
    core_assert(err == CRYPT_OK);
    err = yarrow_ready(state);
    core_assert(err == CRYPT_OK);
}
} // namespace

random_generator::random_generator() : _state()
{
    uint8_t seed[seed_size];
    obtain_seed(seed);
    start_yarrow(&_state, seed);
}

random_generator::~random_generator()
{
    yarrow_done(&_state);
}

void random_generator::reseed()
{
    uint8_t seed[seed_size];
    obtain_seed(seed);
    yarrow_done(&_state);
    start_yarrow(&_state, seed);
}

void random_generator::random_buffer(uint8_t* out, uint32_t size)
{
    const unsigned long produced = yarrow_read(out, size, &_state);
    core_assert(produced == size);
}

uint32_t random_generator::random_integer()
{
    uint8_t bytes[4];
    random_buffer(bytes, 4);
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

uint64_t random_generator::random_nonce()
{
    uint8_t bytes[8];
    random_buffer(bytes, 8);
    uint64_t nonce = 0;
    for(int i = 7; i >= 0; i--)
        nonce = (nonce << 8) | bytes[i];
    return nonce;
}

float random_generator::random_unit_float()
{
    return float(double(random_integer()) / 4294967295.0);
}

uint32_t random_generator::random_in_range(uint32_t range_start, uint32_t range_end)
{
    core_assert(range_start <= range_end);
    const uint32_t r = random_integer();
    const uint32_t width = range_end - range_start + 1;
    if(width == 0)
        return r;
    return range_start + r % width;
}

random_generator::entropy_source random_generator::set_entropy_source(entropy_source source)
{
    return current_entropy_source().exchange(source);
}

} // namespace orvane

#include "core/hash.h"

namespace orvane
{

uint32_t hash_buffer(const void* data, uint32_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = 0;
    for(uint32_t i = 0; i < length; i++)
        h = ((h << 8) | (h >> 24)) ^ bytes[i];
    return h;
}

uint32_t next_larger_hash_prime(uint32_t number)
{
    // Each roughly doubles the one before, so a table that grows by one step
    // stays at most half full.
    static const uint32_t primes[] = {
        5,         11,        23,        53,         97,         193,        389,       769,
        1543,      3079,      6151,      12289,      24593,      49157,      98317,     196613,
        393241,    786433,    1572869,   3145739,    6291469,    12582917,   25165843,  50331653,
        100663319, 201326611, 402653189, 805306457,  1610612741, 3221225473u, 4294967291u,
    };
    core_assert(number < 4294967291ul);
    for(uint32_t prime : primes)
        if(prime > number)
            return prime;
    return primes[sizeof(primes) / sizeof(primes[0]) - 1];
}

} // namespace orvane

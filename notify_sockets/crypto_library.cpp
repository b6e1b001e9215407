#include "notify_sockets/crypto_library.h"

#include "core/core_assert.h"

#include <tomcrypt.h>

#include <mutex>

namespace orvane
{

int crypto_startup()
{
    static std::once_flag started;
    static int yarrow_index = -1;
    std::call_once(started, [] {
        ltc_mp = ltm_desc;
        yarrow_index = register_prng(&yarrow_desc);
    });
    return yarrow_index;
}

void sha256_digest(const uint8_t* data, uint32_t size, uint8_t* digest)
{
    hash_state state;
    // The SHA-256 functions fail only on null arguments, which are a caller's
    // error; a zero-length input may come with any pointer.
    static const uint8_t nothing = 0;
    int err = sha256_init(&state);
    core_assert(err == CRYPT_OK);
    err = sha256_process(&state, size ? data : &nothing, size);
    core_assert(err == CRYPT_OK);
    err = sha256_done(&state, digest);
    core_assert(err == CRYPT_OK);
}

} // namespace orvane

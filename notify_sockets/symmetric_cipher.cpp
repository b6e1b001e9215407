/*
 * Implements a byte-at-a-time AES-128 CFB cipher over the tomcrypt Rijndael primitives, plus the
 * functions that seal and open a datagram held in a bit_stream with a truncated SHA-256 trailer.
 * Setting up a cipher builds the key schedule, copies the initial vector into both the saved
 * vector and the feedback block, then computes the first pad. encrypt and decrypt consume the pad
 * one byte at a time and refill it from the ciphertext it has gathered. Sealing hashes before
 * enciphering, and opening deciphers before hashing, so the two run in opposite orders.
 */
#include "notify_sockets/symmetric_cipher.h"

#include "core/bit_stream.h"
#include "core/core_assert.h"
#include "core/log.h"
#include "notify_sockets/crypto_library.h"

#include <cstring>

namespace orvane
{

symmetric_cipher::symmetric_cipher(const byte_buffer* secret)
    : _counter(), _init_vector(), _pad(), _pad_len(0), _symmetric_key(), _valid(false)
{
    if(!secret || secret->get_buffer_size() != secret_size)
    {
        ORVANE_LOG("notify_socket", "no cipher from a secret of the wrong size");
        return;
    }
    set_up(secret->get_buffer(), secret->get_buffer() + key_size);
}

symmetric_cipher::symmetric_cipher(const uint8_t* key, const uint8_t* init_vector)
    : _counter(), _init_vector(), _pad(), _pad_len(0), _symmetric_key(), _valid(false)
{
    set_up(key, init_vector);
}

symmetric_cipher::~symmetric_cipher()
{
    // rijndael_done runs only after a successful set_up, because an invalid cipher never built a
    // key schedule.
    if(_valid)
        rijndael_done(&_symmetric_key);
    // Key material does not outlive the cipher in freed memory.
    zeromem(&_symmetric_key, sizeof _symmetric_key);
    zeromem(_pad, sizeof _pad);
    zeromem(_counter, sizeof _counter);
    zeromem(_init_vector, sizeof _init_vector);
}

void symmetric_cipher::set_up(const uint8_t* key, const uint8_t* init_vector)
{
    // Fails only for a key length or round count that AES does not have.
    const int err = rijndael_setup(key, key_size, 0, &_symmetric_key);
    core_assert(err == CRYPT_OK);
    memcpy(_init_vector, init_vector, block_size);
    memcpy(_counter, init_vector, block_size);
    _valid = true;
    restart_key_stream();
}

void symmetric_cipher::restart_key_stream()
{
    next_pad_from(_counter);
}

void symmetric_cipher::next_pad_from(const uint8_t* block)
{
    uint8_t encrypted[block_size];
    const int err = rijndael_ecb_encrypt(block, encrypted, &_symmetric_key);
    core_assert(err == CRYPT_OK);
    memcpy(_pad, encrypted, block_size);
    _pad_len = 0;
}

void symmetric_cipher::encrypt(const uint8_t* source, uint8_t* destination, uint32_t count)
{
    core_assert(_valid && "no cipher without a key: test is_valid() first");
    for(uint32_t i = 0; i < count; i++)
    {
        // The pad is refilled at the start of the next byte, not after the sixteenth, so a call
        // that ends on a block boundary leaves the whole ciphertext block in _pad for the
        // following call.
        if(_pad_len == block_size)
            next_pad_from(_pad);
        const uint8_t cipher_byte = source[i] ^ _pad[_pad_len];
        _pad[_pad_len++] = cipher_byte;
        destination[i] = cipher_byte;
    }
}

void symmetric_cipher::decrypt(const uint8_t* source, uint8_t* destination, uint32_t count)
{
    core_assert(_valid && "no cipher without a key: test is_valid() first");
    for(uint32_t i = 0; i < count; i++)
    {
        if(_pad_len == block_size)
            next_pad_from(_pad);
        // The ciphertext byte is read before destination is written, because when deciphering in
        // place source and destination are the same byte, and its ciphertext value must still feed
        // the pad.
        const uint8_t cipher_byte = source[i];
        destination[i] = cipher_byte ^ _pad[_pad_len];
        _pad[_pad_len++] = cipher_byte;
    }
}

void symmetric_cipher::get_init_vector(uint8_t* out) const
{
    memcpy(out, _init_vector, block_size);
}

void symmetric_cipher::setup_counter(uint32_t a, uint32_t b, uint32_t c, uint32_t d)
{
    core_assert(_valid && "no cipher without a key: test is_valid() first");
    const uint32_t offsets[4] = {a, b, c, d};
    for(uint32_t word = 0; word < 4; word++)
    {
        // Example: initial-vector word bytes 00 00 00 01 with a = 2 read as 1 + 2 = 3 and are
        // stored as 03 00 00 00.
        const uint8_t* const in = _init_vector + 4 * word;
        const uint32_t value =
            ((uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | in[3]) + offsets[word];
        uint8_t* const out = _counter + 4 * word;
        for(uint32_t i = 0; i < 4; i++)
            out[i] = uint8_t(value >> (8 * i));
    }
    restart_key_stream();
}

namespace
{
bool usable(const symmetric_cipher* cipher, uint32_t hash_size)
{
    // A hash_size outside 1..32 is a caller error and is asserted, not reported.
    core_assert(hash_size >= 1 && hash_size <= sha256_digest_size);
    if(cipher && cipher->is_valid())
        return true;
    ORVANE_LOG("notify_socket", "no valid cipher for a sealed datagram");
    return false;
}

// Constant time in the bytes compared, so a forger learns nothing from timing.
bool same_bytes(const uint8_t* a, const uint8_t* b, uint32_t count)
{
    uint8_t difference = 0;
    for(uint32_t i = 0; i < count; i++)
        difference |= a[i] ^ b[i];
    return difference == 0;
}
} // namespace

bool bit_stream_hash_and_encrypt(bit_stream& stream, uint32_t hash_size, uint32_t start_offset,
                                 symmetric_cipher* cipher)
{
    if(!usable(cipher, hash_size))
        return false;
    // Padding the partial byte first makes n the exact end of the body that the receiver hashes.
    stream.zero_to_byte_boundary();
    const uint32_t hashed_size = stream.get_next_byte_position();
    core_assert(start_offset <= hashed_size);
    uint8_t digest[sha256_digest_size];
    // The digest covers bytes 0..n-1, so the bytes before start_offset, which stay in clear, are
    // protected by the trailer too.
    sha256_digest(stream.get_buffer(), hashed_size, digest);
    const bit_stream::checkpoint before_trailer = stream.save_checkpoint();
    if(stream.write_bytes(digest, hash_size) != hash_size || stream.was_error_detected())
    {
        ORVANE_LOG("notify_socket", "no room for the trailer of a sealed datagram");
        // Restoring the checkpoint removes any partial trailer bytes, so the stream ends at n as
        // it did before the call.
        stream.restore_checkpoint(before_trailer);
        return false;
    }
    uint8_t* const tail = stream.get_buffer() + start_offset;
    cipher->encrypt(tail, tail, stream.get_next_byte_position() - start_offset);
    return true;
}

bool bit_stream_decrypt_and_check_hash(bit_stream& stream, uint32_t hash_size, uint32_t start_offset,
                                       symmetric_cipher* cipher)
{
    if(!usable(cipher, hash_size))
        return false;
    const uint32_t size = stream.get_stream_byte_size();
    // The sum is widened to 64 bits so it cannot wrap. Example: size 40, start_offset 8 and
    // hash_size 5 decipher bytes 8..39, hash bytes 0..34, and compare that digest with bytes
    // 35..39; on a match the size becomes 35.
    if(uint64_t(size) < uint64_t(start_offset) + hash_size)
        return false;
    uint8_t* const buffer = stream.get_buffer();
    cipher->decrypt(buffer + start_offset, buffer + start_offset, size - start_offset);
    const uint32_t body_end = size - hash_size;
    uint8_t digest[sha256_digest_size];
    sha256_digest(buffer, body_end, digest);
    if(!same_bytes(digest, buffer + body_end, hash_size))
        return false;
    stream.set_stream_byte_size(body_end);
    return true;
}

} // namespace orvane

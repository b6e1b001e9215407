#pragma once
// AES-128 in cipher feedback mode with a 128-bit feedback block (CFB-128),
// applied one byte at a time, and the packet trailer that seals the
// enciphered tail of a handshake datagram.
//
// Key stream: the pad starts as AES(initial vector). Each byte is XORed with
// the pad byte at the pad position, and the ciphertext byte replaces that pad
// byte in both directions; after 16 bytes the pad holds the last ciphertext
// block and AES of it gives the next pad. Splitting a message into calls of
// any sizes gives the same bytes as one call.
//
// A cipher is made afresh for every sealed handshake datagram, sent or
// received; the host's live connection keeps one made from the two halves of
// the session key. Used on the main thread only.

#include "core/byte_buffer.h"
#include "core/ref_object.h"

#include <tomcrypt.h>

#include <cstdint>

namespace orvane
{

class bit_stream;

class symmetric_cipher : public ref_object
{
public:
    static constexpr uint32_t block_size = 16;
    static constexpr uint32_t key_size = 16;
    // A shared secret from the key agreement: key, then initial vector.
    static constexpr uint32_t secret_size = 32;

    // Key = bytes 0..15 and initial vector = bytes 16..31 of a 32-byte secret.
    // A null secret or one of any other size makes an invalid cipher, never a
    // cipher with a made-up key: callers test is_valid() and treat an invalid
    // cipher as a failed handshake.
    explicit symmetric_cipher(const byte_buffer* secret);
    // key_size key bytes and block_size initial-vector bytes.
    symmetric_cipher(const uint8_t* key, const uint8_t* init_vector);
    ~symmetric_cipher() override;

    symmetric_cipher(const symmetric_cipher&) = delete;
    symmetric_cipher& operator=(const symmetric_cipher&) = delete;

    bool is_valid() const { return _valid; }

    // count bytes from source to destination, which may be the same bytes or
    // not overlap at all. The key stream carries over from call to call. The
    // cipher must be valid.
    void encrypt(const uint8_t* source, uint8_t* destination, uint32_t count);
    void decrypt(const uint8_t* source, uint8_t* destination, uint32_t count);

    // Copies the block_size-byte initial vector to out.
    void get_init_vector(uint8_t* out) const;

    // Restarts the key stream from a feedback block made of the initial
    // vector's four 32-bit words, each read big-endian and increased by a, b,
    // c and d (mod 2^32), stored back as little-endian words.
    void setup_counter(uint32_t a, uint32_t b, uint32_t c, uint32_t d);

private:
    void set_up(const uint8_t* key, const uint8_t* init_vector);
    // Pad = AES(feedback block), pad position 0.
    void restart_key_stream();
    // Pad = AES(block), pad position 0; block may be the pad itself.
    void next_pad_from(const uint8_t* block);

    uint8_t _counter[block_size];     // feedback block the key stream starts from
    uint8_t _init_vector[block_size];
    uint8_t _pad[block_size];         // current key-stream block
    uint32_t _pad_len;                // bytes of _pad used, 0..block_size
    symmetric_key _symmetric_key;     // AES-128 key schedule
    bool _valid;
};

// The trailer's length in every handshake datagram.
constexpr uint32_t packet_trailer_hash_size = 5;

// Seals the datagram being written in stream: zero-fills the bits up to the
// next byte boundary n, writes the first hash_size (1..32) bytes of SHA-256 of
// bytes 0..n-1 at n, then enciphers bytes start_offset..n+hash_size-1 in
// place. start_offset must not lie past n. Returns false, with nothing
// enciphered, when the cipher is null or invalid or the trailer does not fit
// the stream; the datagram must then not be sent.
bool bit_stream_hash_and_encrypt(bit_stream& stream, uint32_t hash_size, uint32_t start_offset,
                                 symmetric_cipher* cipher);

// Opens a received datagram of n = stream size bytes: deciphers bytes
// start_offset..n-1 in place and checks that its last hash_size (1..32) bytes
// equal the start of SHA-256 of the bytes before them. On a match the stream
// size shrinks by hash_size and the result is true; the body is read from
// start_offset. False when the cipher is null or invalid, when n is below
// start_offset + hash_size, or when the trailer differs; the deciphered bytes
// stay in the buffer and the caller drops the datagram.
bool bit_stream_decrypt_and_check_hash(bit_stream& stream, uint32_t hash_size, uint32_t start_offset,
                                       symmetric_cipher* cipher);

} // namespace orvane

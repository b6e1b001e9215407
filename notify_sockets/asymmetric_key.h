#pragma once
// An elliptic-curve key: the endpoint's own key pair, or a peer's public key
// read from a datagram. Two keys agree on a 32-byte shared secret from which
// the handshake makes its ciphers.
//
// The curve is SECP160R1 (p = 2^160 - 2^31 - 1, a = -3, prime order, cofactor
// 1); the key size 16 in the blob header names it and no other size exists.
//
// Key blob, the form a key takes in datagrams and events:
//
//   offset  size  field
//   0       1     blob kind: 0 private, 1 public
//   1       4     key size, big-endian: 16
//   5       4     format header 0x92 0x00 0x02 0x00
//   9       1     key type: 0 private, 1 public (agrees with the blob kind)
//   10      1     curve size in bytes: 20
//   11      4     x length L, little-endian, 1..20
//   15      L     x coordinate, big-endian, no leading zero byte
//   15+L    1     y selector: 1 when y is odd, else 0
//   private blobs only:
//   16+L    4     scalar length M, little-endian, 1..21
//   20+L    M     secret scalar, big-endian, no leading zero byte
//
// A public blob is at most 36 bytes. Loading checks every byte of it: the
// fixed fields, lengths inside the blob and nothing after the key, x < p,
// x^3 - 3x + b a square (y is its root with the selected parity), and for a
// private blob 1 <= scalar < order and scalar x G equal to the stored point.
// Since the group has prime order, a point that passes lies in it; this is
// what keeps a peer's key from steering the agreement onto another curve.
//
// Lifetime: the endpoint keeps its own key for as long as it lives; a peer's
// key lives in the pending handshake record that read it. The private blob
// never leaves the process.

#include "core/byte_buffer.h"
#include "core/ref_object.h"

#include <tomcrypt.h>

#include <cstdint>

namespace orvane
{

class bit_stream;
class random_generator;

class asymmetric_key : public ref_object
{
public:
    // The key size written in every blob of this system.
    static constexpr uint32_t standard_key_size = 16;
    // Largest blobs: public 36 bytes, private 61 bytes.
    static constexpr uint32_t max_public_blob_size = 36;
    static constexpr uint32_t max_private_blob_size = 61;

    // Which blobs a load accepts. Keys read from outside are public keys:
    // only the process's own key has a private blob.
    enum class accepted_blob
    {
        public_only,
        public_or_private,
    };

    // Makes a fresh key pair from the generator's Yarrow state. Any key size
    // other than 16 gives an invalid key. A key pair costs one point
    // multiplication plus writing the two blobs, about half a millisecond, so
    // the initiator can make a new pair for every connect attempt and give
    // each connection its own secret. The library set-up runs on first use.
    asymmetric_key(uint32_t key_size, random_generator& generator);
    // Load a blob (see load).
    explicit asymmetric_key(const byte_buffer& blob,
                            accepted_blob accepted = accepted_blob::public_only);
    // Reads one byte buffer (u32 length, then the bytes) and loads it; a
    // stream that cannot supply one gives an invalid key.
    explicit asymmetric_key(bit_stream& stream);
    ~asymmetric_key() override;

    asymmetric_key(const asymmetric_key&) = delete;
    asymmetric_key& operator=(const asymmetric_key&) = delete;

    // Replaces the key with the one in the size bytes at blob. A blob that
    // breaks any rule of the layout, or a private blob when only public ones
    // are accepted, leaves the key invalid and logs why on "notify_socket".
    // A loaded private blob is kept and its public blob rebuilt from it.
    // Returns is_valid().
    bool load(const uint8_t* blob, uint32_t size,
              accepted_blob accepted = accepted_blob::public_only);

    bool is_valid() const { return _valid; }
    bool has_private_key() const { return _has_private_key; }
    uint32_t get_key_size() const { return _key_size; }
    // Null while the key is invalid.
    ref_ptr<byte_buffer> get_public_key() const { return _public_key; }
    // Null unless the key has a private part.
    ref_ptr<byte_buffer> get_private_key() const { return _private_key; }

    // SHA-256 of the x coordinate of (own scalar x the peer's point), written
    // as 20 big-endian bytes with leading zeros: 32 bytes. Null when either
    // key is invalid, the key sizes differ or this key has no private part.
    ref_ptr<byte_buffer> compute_shared_secret_key(asymmetric_key* peer);

private:
    void clear();
    bool make_blobs();

    ecc_key _key;              // libtomcrypt key, owned while _has_key
    bool _has_key;
    uint32_t _key_size;
    bool _has_private_key;
    ref_ptr<byte_buffer> _public_key;
    ref_ptr<byte_buffer> _private_key;
    bool _valid;
};

} // namespace orvane

// Known answers come from FIPS 180-2 (SHA-256) and NIST SP 800-38A F.3.13 and
// F.3.14 (CFB128-AES128). The trailer is checked against a seal rebuilt here
// from its definition: SHA-256 prefix over everything before it, then the
// key stream from the start offset.
#include "notify_sockets/symmetric_cipher.h"

#include "core/bit_stream.h"
#include "notify_sockets/crypto_library.h"
#include "tests/notify_sockets/test_bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace orvane;
using test_bytes::bytes;
using test_bytes::from_hex;

namespace
{
// The key, IV and four 16-byte plaintext and ciphertext blocks of the CFB128-AES128 known-answer
// test.
const bytes nist_key = from_hex("2b7e151628aed2a6abf7158809cf4f3c");
const bytes nist_iv = from_hex("000102030405060708090a0b0c0d0e0f");
const bytes nist_plain = from_hex("6bc1bee22e409f96e93d7e117393172a"
                                  "ae2d8a571e03ac9c9eb76fac45af8e51"
                                  "30c81c46a35ce411e5fbc1191a0a52ef"
                                  "f69f2445df4f9b17ad2b417be66c3710");
const bytes nist_cipher = from_hex("3b3fd92eb72dad20333449f8e83cfb4a"
                                   "c8a64537a0b3a93fcde3cdad9f1ce58b"
                                   "26751f67a3cbb140b1808cf187a4f4df"
                                   "c04b05357c5d1c0eeac4c66f9ff7f2e6");

ref_ptr<symmetric_cipher> nist_cipher_object()
{
    // Every call builds a fresh cipher, so each use starts from the same IV with no key stream
    // already used.
    return new symmetric_cipher(nist_key.data(), nist_iv.data());
}

// Runs the message through the cipher in calls of the given sizes, in place.
bytes run_in_pieces(bool encrypting, bytes message, const std::vector<uint32_t>& pieces)
{
    // A new cipher for each run makes every split start at the same point of the key stream.
    ref_ptr<symmetric_cipher> cipher = nist_cipher_object();
    uint32_t offset = 0;
    for(uint32_t piece : pieces)
    {
        // The source and destination are the same pointer, so each piece is processed in place.
        uint8_t* const at = message.data() + offset;
        if(encrypting)
            cipher->encrypt(at, at, piece);
        else
            cipher->decrypt(at, at, piece);
        offset += piece;
    }
    // The pieces of every split must add up to the 64-byte message.
    EXPECT_EQ(offset, message.size());
    return message;
}

ref_ptr<byte_buffer> secret_bytes(uint32_t size)
{
    // Fills bytes 0xA0, 0xA1, ... so that every position differs. For a 32-byte secret, the key
    // half is 0xA0..0xAF and the IV half is 0xB0..0xBF.
    ref_ptr<byte_buffer> secret = new byte_buffer(size);
    for(uint32_t i = 0; i < size; i++)
        secret->get_buffer()[i] = uint8_t(0xA0 + i);
    return secret;
}
} // namespace

TEST(Sha256, KnownAnswers)
{
    struct digest_case
    {
        std::string message;
        const char* digest;
    };
    // The vectors are the empty message, "abc", and the 56-byte message whose padding needs a
    // second block.
    const digest_case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for(const digest_case& c : cases)
    {
        bytes digest(sha256_digest_size);
        sha256_digest(reinterpret_cast<const uint8_t*>(c.message.data()), uint32_t(c.message.size()),
                      digest.data());
        EXPECT_EQ(digest, from_hex(c.digest)) << c.message;
    }
}

TEST(SymmetricCipher, MatchesTheCfb128Vectors)
{
    // Whole message, byte by byte, and pieces that straddle block edges.
    const std::vector<std::vector<uint32_t>> splits = {
        {64}, std::vector<uint32_t>(64, 1), {1, 15, 24, 24}, {16, 16, 16, 16}, {17, 0, 31, 16}};
    // Each split must carry the key stream position across calls. For example, {1, 15, 24, 24}
    // ends a piece mid-block, so the next call must reuse the rest of that block, and {17, 0, 31,
    // 16} adds a zero-length call that must change nothing.
    for(const std::vector<uint32_t>& split : splits)
    {
        EXPECT_EQ(run_in_pieces(true, nist_plain, split), nist_cipher);
        EXPECT_EQ(run_in_pieces(false, nist_cipher, split), nist_plain);
    }
}

TEST(SymmetricCipher, WritesToSeparateDestination)
{
    ref_ptr<symmetric_cipher> cipher = nist_cipher_object();
    bytes out(nist_plain.size());
    // This time the source and destination are distinct buffers, and the input must be left as it
    // was read.
    cipher->encrypt(nist_plain.data(), out.data(), uint32_t(out.size()));
    EXPECT_EQ(out, nist_cipher);
}

TEST(SymmetricCipher, SplitsA32ByteSecretIntoKeyAndInitialVector)
{
    ref_ptr<byte_buffer> secret = secret_bytes(32);
    ref_ptr<symmetric_cipher> from_secret = new symmetric_cipher(secret);
    // The reference cipher is given the same two halves explicitly as key and IV.
    ref_ptr<symmetric_cipher> from_halves =
        new symmetric_cipher(secret->get_buffer(), secret->get_buffer() + 16);
    ASSERT_TRUE(from_secret->is_valid());

    uint8_t init_vector[16];
    from_secret->get_init_vector(init_vector);
    // The IV reported back is exactly the secret's second half.
    EXPECT_EQ(0, memcmp(init_vector, secret->get_buffer() + 16, 16));

    // 40 bytes span two full blocks and part of a third. Identical outputs show that the key is
    // the first half as well.
    bytes a(40, 0x5C), b(40, 0x5C);
    from_secret->encrypt(a.data(), a.data(), 40);
    from_halves->encrypt(b.data(), b.data(), 40);
    EXPECT_EQ(a, b);
}

TEST(SymmetricCipher, ASecretOfAnyOtherSizeGivesNoCipher)
{
    // Only a secret of exactly 32 bytes gives a usable cipher, so sizes on either side of 32, and
    // 16 or 64, are all refused.
    for(uint32_t size : {0u, 16u, 31u, 33u, 64u})
    {
        SCOPED_TRACE(size);
        ref_ptr<symmetric_cipher> cipher = new symmetric_cipher(secret_bytes(size));
        EXPECT_FALSE(cipher->is_valid());
    }
    ref_ptr<symmetric_cipher> no_secret = new symmetric_cipher(nullptr);
    EXPECT_FALSE(no_secret->is_valid());
}

TEST(SymmetricCipherDeathTest, RefusesToRunWithoutAKey)
{
    ref_ptr<symmetric_cipher> cipher = new symmetric_cipher(secret_bytes(31));
    uint8_t data[4] = {};
    // Using an invalid cipher terminates the process, with a message that tells the caller to test
    // is_valid() first.
    EXPECT_DEATH(cipher->encrypt(data, data, 4), "test is_valid\\(\\) first");
    EXPECT_DEATH(cipher->decrypt(data, data, 4), "test is_valid\\(\\) first");
}

TEST(SymmetricCipher, CounterSetupStartsFromTheOffsetInitialVector)
{
    struct counter_case
    {
        uint32_t a, b, c, d;
        // In the second case, IV word 0x0C0D0E0F plus 0xFFFFFFFF wraps to 0x0C0D0E0E, written as
        // 0e0e0d0c. In the third case, 0x00010203 plus 0xFFFFFFFF gives 0x00010202. Each word
        // wraps on its own, without carrying into its neighbour.
        const char* feedback; // the IV words read big-endian plus the offsets, written little-endian
    };
    const counter_case cases[] = {
        {0, 0, 0, 0, "03020100070605040b0a09080f0e0d0c"},
        {1, 2, 3, 0xFFFFFFFF, "04020100090605040e0a09080e0e0d0c"},
        {0xFFFFFFFF, 0, 0, 0x00000100, "02020100070605040b0a09080f0f0d0c"},
    };
    for(const counter_case& c : cases)
    {
        ref_ptr<symmetric_cipher> counted = nist_cipher_object();
        // Five bytes leave the cipher in the middle of a key stream block before the counter is
        // set.
        bytes scratch(5, 0);
        counted->encrypt(scratch.data(), scratch.data(), 5); // the restart drops any used key stream
        counted->setup_counter(c.a, c.b, c.c, c.d);
        const bytes feedback = from_hex(c.feedback);
        // A cipher built directly on the expected feedback gives the reference key stream.
        ref_ptr<symmetric_cipher> expected = new symmetric_cipher(nist_key.data(), feedback.data());

        bytes from_counter(40, 0), from_expected(40, 0);
        counted->encrypt(from_counter.data(), from_counter.data(), 40);
        expected->encrypt(from_expected.data(), from_expected.data(), 40);
        EXPECT_EQ(from_counter, from_expected) << c.feedback;

        uint8_t init_vector[16];
        counted->get_init_vector(init_vector);
        // Setting the counter does not change the reported IV, which stays the one given at
        // construction.
        EXPECT_EQ(bytes(init_vector, init_vector + 16), nist_iv);
    }
}

namespace
{
// Bytes before this offset stay clear but are covered by the digest, while everything from the
// offset on is enciphered.
constexpr uint32_t header_size = 17;

// A datagram of a clear header (bytes 1, 2, ...) and a body (0x40, 0x41, ...)
// sealed from the end of the header.
struct sealed_datagram
{
    uint8_t buffer[256] = {};
    uint32_t size = 0;

    explicit sealed_datagram(uint32_t body_size)
    {
        bit_stream stream(buffer, sizeof buffer);
        for(uint32_t i = 0; i < header_size; i++)
            stream.write_integer(i + 1, 8);
        for(uint32_t i = 0; i < body_size; i++)
            stream.write_integer(0x40 + i, 8);
        ref_ptr<symmetric_cipher> cipher = new symmetric_cipher(secret_bytes(32));
        // Appends the digest prefix after the body and enciphers from the end of the header
        // onward. Here the prefix is 5 bytes, as the size check below shows.
        EXPECT_TRUE(bit_stream_hash_and_encrypt(stream, packet_trailer_hash_size, header_size, cipher));
        size = stream.get_next_byte_position();
    }

    // Opens the first `length` bytes; returns the body size left, or -1.
    int open(uint32_t length, uint32_t start = header_size)
    {
        // The stream is limited to length, so a shortened datagram exposes only its remaining
        // bytes to the check.
        bit_stream stream(buffer, length);
        // A fresh cipher with the same secret restarts the key stream, as a receiving side would.
        ref_ptr<symmetric_cipher> cipher = new symmetric_cipher(secret_bytes(32));
        if(!bit_stream_decrypt_and_check_hash(stream, packet_trailer_hash_size, start, cipher))
            return -1;
        // After a successful check, the stream size excludes the trailer. So an untouched 10-byte
        // body returns 10.
        return int(stream.get_stream_byte_size()) - int(start);
    }
};
} // namespace

TEST(PacketTrailer, SealsWithTheDigestPrefixUnderTheKeyStream)
{
    sealed_datagram sealed(10);
    // The sealed size is 17 header bytes, plus 10 body bytes, plus 5 trailer bytes, which is 32.
    ASSERT_EQ(sealed.size, header_size + 10 + 5);

    bytes plain;
    for(uint32_t i = 0; i < header_size; i++)
        plain.push_back(uint8_t(i + 1));
    for(uint32_t i = 0; i < 10; i++)
        plain.push_back(uint8_t(0x40 + i));
    uint8_t digest[sha256_digest_size];
    // The digest covers the clear header and the plain body together. Its first five bytes are
    // then appended as the trailer.
    sha256_digest(plain.data(), uint32_t(plain.size()), digest);
    plain.insert(plain.end(), digest, digest + 5);
    ref_ptr<symmetric_cipher> cipher = new symmetric_cipher(secret_bytes(32));
    // The body and trailer are enciphered as one run starting at offset 17, leaving the header
    // clear.
    cipher->encrypt(plain.data() + header_size, plain.data() + header_size, uint32_t(plain.size()) - header_size);

    EXPECT_EQ(bytes(sealed.buffer, sealed.buffer + sealed.size), plain);
    EXPECT_EQ(sealed.open(sealed.size), 10);
    // Opening decrypts in place, so the body reads back as 0x40, 0x41, ... once the trailer checks
    // out.
    for(uint32_t i = 0; i < 10; i++)
        EXPECT_EQ(sealed.buffer[header_size + i], 0x40 + i);
}

TEST(PacketTrailer, RefusesAlteredOrShortDatagrams)
{
    struct trailer_case
    {
        const char* change;
        uint32_t body_size;
        int flip_at;     // byte to flip, or -1
        int length_delta; // bytes removed from the end (negative) or 0
        int expected_body;
    };
    // Flipping a header byte must fail because the digest covers the header even though it is
    // clear. Byte 29 falls within the trailer's bytes 27 to 31. An empty body cut by one byte
    // leaves 21 bytes, less than 17 plus 5.
    const trailer_case cases[] = {
        {"untouched", 10, -1, 0, 10},
        {"empty body", 0, -1, 0, 0},
        {"header byte", 10, 3, 0, -1},
        {"first byte of the header", 10, 0, 0, -1},
        {"body byte", 10, int(header_size) + 4, 0, -1},
        {"trailer byte", 10, int(header_size) + 12, 0, -1},
        {"one byte short", 10, -1, -1, -1},
        {"shorter than start + trailer", 0, -1, -1, -1},
    };
    for(const trailer_case& c : cases)
    {
        SCOPED_TRACE(c.change);
        sealed_datagram sealed(c.body_size);
        if(c.flip_at >= 0)
            sealed.buffer[c.flip_at] ^= 0x01;
        EXPECT_EQ(sealed.open(uint32_t(int(sealed.size) + c.length_delta)), c.expected_body);
    }
    // A start offset from a peer that lies past the datagram reads nothing.
    sealed_datagram sealed(10);
    // A start offset of 0xFFFFFFFF lies far beyond the 32-byte datagram, and the check refuses it
    // rather than reading.
    EXPECT_EQ(sealed.open(sealed.size, 0xFFFFFFFF), -1);
}

TEST(PacketTrailer, PadsAPartialByteBeforeTheDigest)
{
    uint8_t buffer[64];
    // Pre-filling with 0xEE makes any leftover bits in the partial byte visible.
    memset(buffer, 0xEE, sizeof buffer);
    bit_stream stream(buffer, sizeof buffer);
    stream.write_bytes("0123456789abcdefg", header_size);
    stream.write_integer(0x5, 3);
    ref_ptr<symmetric_cipher> cipher = new symmetric_cipher(secret_bytes(32));
    ASSERT_TRUE(bit_stream_hash_and_encrypt(stream, packet_trailer_hash_size, header_size, cipher));
    // Three bits round up to one whole byte, so the sealed size is 17 plus 1 plus 5, which is 23.
    ASSERT_EQ(stream.get_next_byte_position(), header_size + 1 + 5);

    bit_stream received(buffer, header_size + 1 + 5);
    ref_ptr<symmetric_cipher> opener = new symmetric_cipher(secret_bytes(32));
    ASSERT_TRUE(bit_stream_decrypt_and_check_hash(received, packet_trailer_hash_size, header_size, opener));
    EXPECT_EQ(buffer[header_size], 0x05); // the unused bits went out as zeros
}

TEST(PacketTrailer, FailsWithoutACipherOrRoom)
{
    uint8_t buffer[header_size + 4];
    memset(buffer, 0x33, sizeof buffer);
    bit_stream full(buffer, sizeof buffer);
    // Position 19 in a 21-byte buffer leaves 2 bytes, too few for the 5-byte trailer.
    full.set_byte_position(header_size + 2);
    ref_ptr<symmetric_cipher> cipher = new symmetric_cipher(secret_bytes(32));
    EXPECT_FALSE(bit_stream_hash_and_encrypt(full, packet_trailer_hash_size, header_size, cipher));
    // The failure happens before anything is enciphered, so the bytes up to the position keep
    // their 0x33 fill.
    EXPECT_EQ(bytes(buffer, buffer + header_size + 2), bytes(header_size + 2, 0x33)); // nothing enciphered

    ref_ptr<symmetric_cipher> invalid = new symmetric_cipher(secret_bytes(16));
    // A null pointer and a cipher from a 16-byte secret both make sealing and opening fail.
    for(symmetric_cipher* unusable : {static_cast<symmetric_cipher*>(nullptr), invalid.get_pointer()})
    {
        uint8_t room[64] = {};
        bit_stream sealing(room, sizeof room);
        sealing.set_byte_position(header_size + 3);
        EXPECT_FALSE(bit_stream_hash_and_encrypt(sealing, packet_trailer_hash_size, header_size, unusable));
        bit_stream opening(room, header_size + 8);
        EXPECT_FALSE(bit_stream_decrypt_and_check_hash(opening, packet_trailer_hash_size, header_size, unusable));
        // The buffer is still all zeros afterwards, which shows that neither failed call wrote
        // anything.
        EXPECT_EQ(bytes(room, room + sizeof room), bytes(sizeof room, 0));
    }
}

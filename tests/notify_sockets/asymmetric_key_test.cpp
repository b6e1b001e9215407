// Key blobs are built here by hand from the documented layout, so the tests
// check the format itself and not only that the code reads what it writes.
// The curve points used are SECP160R1's base point G and 130·G, whose x
// coordinate has a leading zero byte.
#include "notify_sockets/asymmetric_key.h"

#include "core/base_type_io.h"
#include "core/bit_stream.h"
#include "core/random_generator.h"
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
// A null buffer gives an empty vector, so a failed result compares unequal to any real blob.
bytes to_bytes(const ref_ptr<byte_buffer>& buffer)
{
    if(buffer.is_null())
        return {};
    return bytes(buffer->get_buffer(), buffer->get_buffer() + buffer->get_buffer_size());
}

// Writes the least significant byte first, the order the blob's length fields use.
void append_le32(bytes& out, uint32_t value)
{
    for(int i = 0; i < 4; i++)
        out.push_back(uint8_t(value >> (8 * i)));
}

void append(bytes& out, const bytes& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// [kind][16 BE][92 00 02 00][kind][20][x length LE][x][selector]([scalar length LE][scalar])
bytes key_blob(uint8_t kind, const bytes& x, uint8_t selector, const bytes& scalar = {})
{
    // Offsets: the kind sits at 0 and again at 9, the key size 16 is big-endian in 1 to 4, fixed
    // bytes fill 5 to 8, the curve size 20 is at 10, the x length starts at 11, x starts at 15,
    // and the selector follows x. The malformed-blob tests change bytes at exactly these offsets.
    bytes out = {kind, 0, 0, 0, 16, 0x92, 0x00, 0x02, 0x00, kind, 20};
    append_le32(out, uint32_t(x.size()));
    append(out, x);
    out.push_back(selector);
    // Only a private blob (kind 0) carries the scalar after the selector.
    if(kind == 0)
    {
        append_le32(out, uint32_t(scalar.size()));
        append(out, scalar);
    }
    return out;
}

const bytes g_x = from_hex("4a96b5688ef573284664698968c38bb913cbfc82");  // y even
const bytes g130_x = from_hex("7746d0467cae6e1d9e71ec04f993a7961c95d8"); // 19 bytes, y odd
const bytes field_prime = from_hex("ffffffffffffffffffffffffffffffff7fffffff");
// Used only to build blobs whose x or scalar is out of range.
const bytes group_order = from_hex("0100000000000000000001f4c8f927aed3ca752257");

const bytes public_g = key_blob(1, g_x, 0);
const bytes public_g130 = key_blob(1, g130_x, 1);
// Scalar 1 gives G itself and scalar 0x82 (130) gives 130·G, so each private blob matches the
// public blob with the same x and selector.
const bytes private_1 = key_blob(0, g_x, 0, {0x01});
const bytes private_130 = key_blob(0, g130_x, 1, {0x82});

ref_ptr<asymmetric_key> load_key(const bytes& blob,
                                 asymmetric_key::accepted_blob accepted = asymmetric_key::accepted_blob::public_only)
{
    const bytes copy = blob.empty() ? bytes{0} : blob; // byte_buffer copies from a valid pointer
    // The size passed is the original one, so an empty blob yields a zero-length buffer over that
    // one spare byte.
    byte_buffer buffer(copy.data(), uint32_t(blob.size()));
    return new asymmetric_key(buffer, accepted);
}

// Fixed entropy, so generated keys are the same in every run.
bool fixed_entropy(uint8_t* out, uint32_t size)
{
    // Byte i is (i·37 + 11) mod 256 through the uint8_t cast: byte 0 is 11, and byte 7 is 270 mod
    // 256 = 14. The function never reports failure.
    for(uint32_t i = 0; i < size; i++)
        out[i] = uint8_t(i * 37 + 11);
    return true;
}

class GeneratedKeys : public testing::Test
{
protected:
    // The previous source is kept and put back in TearDown, so the fixed source does not carry
    // over into other tests.
    void SetUp() override { _previous_source = random_generator::set_entropy_source(fixed_entropy); }
    void TearDown() override { random_generator::set_entropy_source(_previous_source); }

    random_generator::entropy_source _previous_source = nullptr;
};
} // namespace

TEST(AsymmetricKey, AgreesOnKnownSecretsFromHandBuiltBlobs)
{
    // SHA-256 of x(1·G) and of x(130·G) written as 20 bytes with its leading zero.
    const bytes secret_g = from_hex("c70960f5de630d1f17f4c551341edaba835349d4a9927177985d5b6ed9b718d3");
    const bytes secret_g130 = from_hex("2441f2bcef7acfceed6e18326ca4e44611d234e8b290eac1ae69c6b7fd7b14cd");
    struct agreement
    {
        const bytes* own_private;
        const bytes* peer_public;
        const bytes* secret;
    };
    // 1·(130·G) and 130·G are one point, so the second and third rows expect the same secret:
    // agreement works from either side.
    const agreement cases[] = {
        {&private_1, &public_g, &secret_g},
        {&private_1, &public_g130, &secret_g130},
        {&private_130, &public_g, &secret_g130},
    };
    for(const agreement& c : cases)
    {
        ref_ptr<asymmetric_key> own = load_key(*c.own_private, asymmetric_key::accepted_blob::public_or_private);
        ref_ptr<asymmetric_key> peer = load_key(*c.peer_public);
        ASSERT_TRUE(own->is_valid());
        ASSERT_TRUE(peer->is_valid());
        EXPECT_EQ(to_bytes(own->compute_shared_secret_key(peer)), *c.secret);
    }
}

TEST(AsymmetricKey, WritesTheSameBlobsItLoads)
{
    // Public blobs load as keys of size 16 with no private part and write back byte for byte.
    for(const bytes* blob : {&public_g, &public_g130})
    {
        ref_ptr<asymmetric_key> key = load_key(*blob);
        ASSERT_TRUE(key->is_valid());
        EXPECT_FALSE(key->has_private_key());
        EXPECT_EQ(key->get_key_size(), 16u);
        EXPECT_EQ(to_bytes(key->get_public_key()), *blob);
        EXPECT_TRUE(key->get_private_key().is_null());
    }
    struct private_case
    {
        const bytes* private_blob;
        const bytes* public_blob;
    };
    // A private key writes back its full blob, and its public blob is rebuilt without the scalar.
    for(const private_case& c : {private_case{&private_1, &public_g}, private_case{&private_130, &public_g130}})
    {
        ref_ptr<asymmetric_key> key = load_key(*c.private_blob, asymmetric_key::accepted_blob::public_or_private);
        ASSERT_TRUE(key->is_valid());
        EXPECT_TRUE(key->has_private_key());
        EXPECT_EQ(to_bytes(key->get_private_key()), *c.private_blob);
        EXPECT_EQ(to_bytes(key->get_public_key()), *c.public_blob);
    }
}

TEST(AsymmetricKey, RefusesEveryMalformedPublicBlob)
{
    struct bad_blob
    {
        const char* rule;
        bytes blob;
    };
    // Copies a blob and overwrites one byte.
    auto with = [](bytes blob, size_t offset, uint8_t value) {
        blob[offset] = value;
        return blob;
    };
    // Rewrites the four x-length bytes at offsets 11 to 14, keeping the 20-byte x and the selector
    // after them.
    auto x_length = [](uint32_t length) {
        bytes blob(public_g.begin(), public_g.begin() + 11);
        append_le32(blob, length);
        append(blob, bytes(public_g.begin() + 15, public_g.end()));
        return blob;
    };
    // 130·G's 19-byte x padded to 20 with a leading zero: the length is right, but the blob is
    // refused because of that zero.
    bytes padded_x = g130_x;
    padded_x.insert(padded_x.begin(), 0);
    bytes extra = public_g;
    extra.push_back(0);

    // The rows follow the layout in order. "key size little-endian" puts 16 in byte 1 and 0 in
    // byte 4, which read big-endian is 0x10000000, not 16. "x runs past the blob" keeps length 20
    // but cuts the blob at byte 30, inside x, which ends at 35.
    const bad_blob cases[] = {
        {"empty", {}},
        {"4 bytes", bytes(public_g.begin(), public_g.begin() + 4)},
        {"header only", bytes(public_g.begin(), public_g.begin() + 5)},
        {"unknown blob kind", with(public_g, 0, 2)},
        {"private blob as a peer key", private_1},
        {"key size 20", with(public_g, 4, 20)},
        {"key size little-endian", with(with(public_g, 1, 16), 4, 0)},
        {"format byte 0", with(public_g, 5, 0x93)},
        {"format byte 1", with(public_g, 6, 0x01)},
        {"format byte 2", with(public_g, 7, 0x03)},
        {"format byte 3", with(public_g, 8, 0x80)},
        {"key type private in a public blob", with(public_g, 9, 0)},
        {"curve size 16", with(public_g, 10, 16)},
        {"curve size 24", with(public_g, 10, 24)},
        {"x length 0", x_length(0)},
        {"x length 21", x_length(21)},
        {"x length 0xFFFFFFFF", x_length(0xFFFFFFFF)},
        {"x runs past the blob", bytes(public_g.begin(), public_g.begin() + 30)},
        {"no selector", bytes(public_g.begin(), public_g.end() - 1)},
        {"x with a leading zero", key_blob(1, padded_x, 1)},
        {"x equal to p", key_blob(1, field_prime, 0)},
        {"x above p", key_blob(1, bytes(20, 0xFF), 0)},
        {"x = 1 not on the curve", key_blob(1, {1}, 0)},
        {"x = 7 not on the curve", key_blob(1, {7}, 1)},
        {"selector 2", with(public_g, public_g.size() - 1, 2)},
        {"selector 255", with(public_g, public_g.size() - 1, 255)},
        {"byte after the key", extra},
        {"longer than any blob", bytes(62, 1)},
    };
    // A valid own key, so each row also shows that agreeing with a refused key yields no secret.
    ref_ptr<asymmetric_key> own = load_key(private_1, asymmetric_key::accepted_blob::public_or_private);
    ASSERT_TRUE(own->is_valid());
    for(const bad_blob& c : cases)
    {
        SCOPED_TRACE(c.rule);
        ref_ptr<asymmetric_key> key = load_key(c.blob);
        EXPECT_FALSE(key->is_valid());
        EXPECT_TRUE(key->get_public_key().is_null());
        EXPECT_TRUE(own->compute_shared_secret_key(key).is_null());
    }
    // The same x with either selector is a point on the curve.
    EXPECT_TRUE(load_key(key_blob(1, {4}, 0))->is_valid());
    EXPECT_TRUE(load_key(key_blob(1, {4}, 1))->is_valid());
}

TEST(AsymmetricKey, RefusesEveryMalformedPrivateBlob)
{
    struct bad_blob
    {
        const char* rule;
        bytes blob;
    };
    bytes scalar_length_21 = key_blob(0, g_x, 0, {0x01});
    // The scalar length field starts 5 bytes from the end (4 length bytes plus the 1-byte scalar);
    // 21 claims more bytes than remain.
    scalar_length_21[scalar_length_21.size() - 5] = 21;
    bytes key_type_public = private_1;
    // Byte 9 repeats the kind; here it says public while byte 0 says private.
    key_type_public[9] = 1;

    // Each row breaks one rule for the scalar or its link to the stored point: it must be present,
    // not over-long and without a leading zero, it must be below the order, and it must produce
    // exactly the stored x and selector.
    const bad_blob cases[] = {
        {"no scalar length", bytes(private_1.begin(), private_1.end() - 5)},
        {"scalar length 0", key_blob(0, g_x, 0, {})},
        {"scalar length 22", key_blob(0, {4}, 0, bytes(22, 1))},
        {"scalar runs past the blob", scalar_length_21},
        {"scalar with a leading zero", key_blob(0, g_x, 0, {0x00, 0x01})},
        {"scalar equal to the order", key_blob(0, g_x, 0, group_order)},
        {"scalar not giving the point", key_blob(0, g_x, 0, {0x02})},
        {"selector of the negated point", key_blob(0, g_x, 1, {0x01})},
        {"key type public in a private blob", key_type_public},
    };
    for(const bad_blob& c : cases)
    {
        SCOPED_TRACE(c.rule);
        ref_ptr<asymmetric_key> key = load_key(c.blob, asymmetric_key::accepted_blob::public_or_private);
        EXPECT_FALSE(key->is_valid());
        EXPECT_FALSE(key->has_private_key());
        EXPECT_TRUE(key->get_private_key().is_null());
    }
}

TEST(AsymmetricKey, ReadsOneByteBufferFromAStream)
{
    uint8_t data[128] = {};
    bit_stream out(data, sizeof data);
    // Writes the public blob into the stream as one byte buffer; the key constructor then reads it
    // back.
    ASSERT_TRUE(write(out, ref_ptr<byte_buffer>(new byte_buffer(public_g130.data(), uint32_t(public_g130.size())))));

    bit_stream in(data, out.get_next_byte_position());
    asymmetric_key read_back(in);
    EXPECT_TRUE(read_back.is_valid());
    EXPECT_EQ(to_bytes(read_back.get_public_key()), public_g130);

    // A length beyond the bytes that follow reads no key.
    bit_stream short_stream(data, out.get_next_byte_position() - 1);
    asymmetric_key truncated(short_stream);
    EXPECT_FALSE(truncated.is_valid());
}

TEST_F(GeneratedKeys, AgreeOnTheSameSecretFromEitherSide)
{
    random_generator generator;
    // All three keys draw from one generator fed by fixed_entropy, so they differ from one another
    // yet are the same in every run.
    ref_ptr<asymmetric_key> a = new asymmetric_key(16, generator);
    ref_ptr<asymmetric_key> b = new asymmetric_key(16, generator);
    ref_ptr<asymmetric_key> c = new asymmetric_key(16, generator);
    ASSERT_TRUE(a->is_valid() && b->is_valid() && c->is_valid());
    EXPECT_TRUE(a->has_private_key());

    const bytes blob = to_bytes(a->get_public_key());
    // At least 17 bytes: the 11-byte header, 4 length bytes, one x byte and the selector. The
    // header is the same one key_blob writes for kind 1.
    ASSERT_GE(blob.size(), 17u);
    EXPECT_LE(blob.size(), size_t(asymmetric_key::max_public_blob_size));
    EXPECT_EQ(bytes(blob.begin(), blob.begin() + 11), from_hex("0100000010920002000114"));

    const bytes ab = to_bytes(a->compute_shared_secret_key(b));
    // The secret is 32 bytes, the same from either side, and different for another peer.
    EXPECT_EQ(ab.size(), 32u);
    EXPECT_EQ(to_bytes(b->compute_shared_secret_key(a)), ab);
    EXPECT_NE(to_bytes(a->compute_shared_secret_key(c)), ab);

    // The peer side sees only the public blob.
    ref_ptr<asymmetric_key> b_public = new asymmetric_key(*b->get_public_key());
    ASSERT_TRUE(b_public->is_valid());
    EXPECT_EQ(to_bytes(a->compute_shared_secret_key(b_public)), ab);
    EXPECT_TRUE(b_public->compute_shared_secret_key(a).is_null()); // no private part
}

TEST_F(GeneratedKeys, PrivateBlobRoundTrip)
{
    random_generator generator;
    ref_ptr<asymmetric_key> original = new asymmetric_key(16, generator);
    ref_ptr<asymmetric_key> peer = new asymmetric_key(16, generator);
    ASSERT_TRUE(original->is_valid() && peer->is_valid());

    // Reloading the private blob restores the same key: both blobs match, and so does the secret
    // agreed with the peer.
    ref_ptr<asymmetric_key> reloaded =
        new asymmetric_key(*original->get_private_key(), asymmetric_key::accepted_blob::public_or_private);
    ASSERT_TRUE(reloaded->is_valid());
    EXPECT_TRUE(reloaded->has_private_key());
    EXPECT_EQ(to_bytes(reloaded->get_private_key()), to_bytes(original->get_private_key()));
    EXPECT_EQ(to_bytes(reloaded->get_public_key()), to_bytes(original->get_public_key()));
    EXPECT_EQ(to_bytes(reloaded->compute_shared_secret_key(peer)),
              to_bytes(original->compute_shared_secret_key(peer)));
}

TEST_F(GeneratedKeys, OnlyKeySize16IsMade)
{
    random_generator generator;
    // Size 20 gives an invalid key with no public blob, and any agreement involving it, or a null
    // peer, yields no secret.
    ref_ptr<asymmetric_key> size_20 = new asymmetric_key(20, generator);
    ref_ptr<asymmetric_key> size_16 = new asymmetric_key(16, generator);
    EXPECT_FALSE(size_20->is_valid());
    EXPECT_TRUE(size_20->get_public_key().is_null());
    EXPECT_TRUE(size_16->compute_shared_secret_key(size_20).is_null());
    EXPECT_TRUE(size_20->compute_shared_secret_key(size_16).is_null());
    EXPECT_TRUE(size_16->compute_shared_secret_key(nullptr).is_null());
}

#include "notify_sockets/asymmetric_key.h"

#include "core/base_type_io.h"
#include "core/big_endian.h"
#include "core/bit_stream.h"
#include "core/log.h"
#include "core/memory_functions.h"
#include "core/random_generator.h"
#include "notify_sockets/crypto_library.h"

#include <cstring>

namespace orvane
{

namespace
{
constexpr uint8_t blob_kind_private = 0;
constexpr uint8_t blob_kind_public = 1;
constexpr uint8_t format_header[4] = {0x92, 0x00, 0x02, 0x00};
constexpr uint32_t curve_size = 20;      // bytes of p and of a coordinate
constexpr uint32_t max_scalar_size = 21; // the group order has 161 bits

// SECP160R1 from libtomcrypt's curve table, found by name so that the table's
// build-dependent order does not matter. Null if the library lacks it.
const ltc_ecc_set_type* key_curve()
{
    static const ltc_ecc_set_type* const curve = [] {
        for(const ltc_ecc_set_type* set = ltc_ecc_sets; set->size != 0; set++)
            if(set->size == int(curve_size) && strcmp(set->name, "SECP160R1") == 0)
                return set;
        return static_cast<const ltc_ecc_set_type*>(nullptr);
    }();
    return curve;
}

// count big-endian bytes into value. The math provider takes its input
// through a non-const pointer but only reads it.
bool read_unsigned(void* value, const uint8_t* bytes, uint32_t count)
{
    return ltc_mp.unsigned_read(value, const_cast<uint8_t*>(bytes), count) == CRYPT_OK;
}

// Keys arrive in datagrams a peer can repeat at will: the endpoint logs the
// refused datagram within its drop budget, and the detail stays on a channel
// of its own, off unless asked for.
bool refuse(const char* reason)
{
    ORVANE_LOG("asymmetric_key", "key refused: %s", reason);
    return false;
}

// One number of libtomcrypt's math provider, freed with its holder. Every
// operation below reports failure (out of memory) through its result.
class big_number
{
public:
    big_number() : _value(nullptr) { _ready = ltc_mp.init(&_value) == CRYPT_OK; }
    ~big_number()
    {
        if(_ready)
            ltc_mp.deinit(_value);
    }
    big_number(const big_number&) = delete;
    big_number& operator=(const big_number&) = delete;

    bool ready() const { return _ready; }
    void* get() const { return _value; }

    bool read_hex(const char* text) { return _ready && ltc_mp.read_radix(_value, text, 16) == CRYPT_OK; }
    bool read_bytes(const uint8_t* bytes, uint32_t count)
    {
        return _ready && read_unsigned(_value, bytes, count);
    }

private:
    void* _value;
    bool _ready;
};

int compare(void* a, void* b)
{
    return ltc_mp.compare(a, b);
}

bool is_odd(void* value)
{
    return ltc_mp.get_digit_count(value) > 0 && (ltc_mp.get_digit(value, 0) & 1) != 0;
}

// value as count big-endian bytes with leading zeros; false when it does not fit.
bool write_padded(void* value, uint8_t* out, uint32_t count)
{
    const unsigned long size = ltc_mp.unsigned_size(value);
    if(size > count)
        return false;
    memset(out, 0, count);
    return ltc_mp.unsigned_write(value, out + (count - size)) == CRYPT_OK;
}

// The fields of a key blob that passed the layout checks.
struct blob_fields
{
    bool is_private;
    uint32_t key_size;
    uint8_t x[curve_size];
    uint32_t x_length;
    uint8_t selector;
    uint8_t scalar[max_scalar_size];
    uint32_t scalar_length;
};

// Reads a length-prefixed big-endian number of 1..max_length bytes without a
// leading zero byte.
bool read_number(bit_stream& stream, uint8_t* out, uint32_t max_length, uint32_t& length,
                 const char* what)
{
    length = stream.read_integer(32);
    if(stream.was_error_detected())
        return refuse("blob ends inside a length");
    if(length == 0 || length > max_length)
        return refuse(what);
    if(uint64_t(length) * 8 > stream.get_bit_space_available())
        return refuse("a length runs past the end of the blob");
    stream.read_bytes(out, length);
    if(out[0] == 0)
        return refuse("number not in its shortest form");
    return true;
}

// Checks the layout of size bytes at blob and splits it into its fields.
bool parse_blob(const uint8_t* blob, uint32_t size, asymmetric_key::accepted_blob accepted,
                blob_fields& fields)
{
    if(size < 5)
        return refuse("blob shorter than its header");
    if(size > asymmetric_key::max_private_blob_size)
        return refuse("blob longer than any key");
    // The reader works on a copy: the bit stream reads from writable bytes.
    uint8_t bytes[asymmetric_key::max_private_blob_size];
    memcpy(bytes, blob, size);
    bit_stream stream(bytes, size);

    const uint32_t kind = stream.read_integer(8);
    if(kind != blob_kind_private && kind != blob_kind_public)
        return refuse("unknown blob kind");
    fields.is_private = kind == blob_kind_private;
    if(fields.is_private && accepted != asymmetric_key::accepted_blob::public_or_private)
        return refuse("private blob where a public key is expected");

    uint8_t key_size[4];
    stream.read_bytes(key_size, 4);
    fields.key_size = read_uint32_from_buffer(key_size);
    if(fields.key_size != asymmetric_key::standard_key_size)
        return refuse("unsupported key size");

    uint8_t header[4];
    if(stream.read_bytes(header, 4) != 4 || memcmp(header, format_header, 4) != 0)
        return refuse("wrong format header");
    const uint32_t key_type = stream.read_integer(8);
    if(stream.was_error_detected() || key_type != kind)
        return refuse("key type disagrees with the blob kind");
    const uint32_t curve_bytes = stream.read_integer(8);
    if(stream.was_error_detected() || curve_bytes != curve_size)
        return refuse("unsupported curve size");

    if(!read_number(stream, fields.x, curve_size, fields.x_length, "x length out of range"))
        return false;
    fields.selector = uint8_t(stream.read_integer(8));
    if(stream.was_error_detected())
        return refuse("blob ends before the y selector");
    if(fields.selector > 1)
        return refuse("y selector is neither 0 nor 1");

    fields.scalar_length = 0;
    if(fields.is_private &&
       !read_number(stream, fields.scalar, max_scalar_size, fields.scalar_length,
                    "scalar length out of range"))
        return false;
    if(stream.get_bit_space_available() != 0)
        return refuse("bytes after the key");
    return true;
}

// y for the blob's x and selector: the square root of x^3 - 3x + b mod p with
// the selected parity, as curve_size big-endian bytes. p = 3 mod 4, so the
// root is rhs^((p + 1) / 4) when rhs is a square; squaring it tells.
bool decompress_y(const blob_fields& fields, const ltc_ecc_set_type* curve, uint8_t* y_out)
{
    big_number p, b, x, three, four, rhs, exponent, y, check;
    if(!p.read_hex(curve->prime) || !b.read_hex(curve->B) || !x.read_bytes(fields.x, fields.x_length) ||
       !three.ready() || !four.ready() || !rhs.ready() || !exponent.ready() || !y.ready() || !check.ready())
        return refuse("out of memory");
    if(compare(x.get(), p.get()) != LTC_MP_LT)
        return refuse("x is not below the field prime");

    bool ok = ltc_mp.set_int(three.get(), 3) == CRYPT_OK && ltc_mp.set_int(four.get(), 4) == CRYPT_OK &&
              ltc_mp.sqrmod(x.get(), p.get(), rhs.get()) == CRYPT_OK &&
              ltc_mp.submod(rhs.get(), three.get(), p.get(), rhs.get()) == CRYPT_OK &&
              ltc_mp.mulmod(rhs.get(), x.get(), p.get(), rhs.get()) == CRYPT_OK &&
              ltc_mp.addmod(rhs.get(), b.get(), p.get(), rhs.get()) == CRYPT_OK &&
              ltc_mp.addi(p.get(), 1, exponent.get()) == CRYPT_OK &&
              ltc_mp.mpdiv(exponent.get(), four.get(), exponent.get(), nullptr) == CRYPT_OK &&
              ltc_mp.exptmod(rhs.get(), exponent.get(), p.get(), y.get()) == CRYPT_OK &&
              ltc_mp.sqrmod(y.get(), p.get(), check.get()) == CRYPT_OK;
    if(!ok)
        return refuse("out of memory");
    if(compare(check.get(), rhs.get()) != LTC_MP_EQ)
        return refuse("x is not on the curve");

    if(is_odd(y.get()) != (fields.selector == 1))
    {
        // The group has odd order, so no point has y = 0 and p - y is the
        // other root, of the other parity.
        if(ltc_mp.compare_d(y.get(), 0) == LTC_MP_EQ)
            return refuse("x has no root of the selected parity");
        if(ltc_mp.sub(p.get(), y.get(), y.get()) != CRYPT_OK)
            return refuse("out of memory");
    }
    return write_padded(y.get(), y_out, curve_size) || refuse("y does not fit the curve size");
}

// Checks 1 <= scalar < order and that scalar x G is the public point.
bool check_private_scalar(ecc_key& key, const ltc_ecc_set_type* curve)
{
    big_number order, p;
    if(!order.read_hex(curve->order) || !p.read_hex(curve->prime))
        return refuse("out of memory");
    if(ltc_mp.compare_d(key.k, 0) != LTC_MP_GT || compare(key.k, order.get()) != LTC_MP_LT)
        return refuse("scalar outside 1..order - 1");

    ecc_point* const base = ltc_ecc_new_point();
    ecc_point* const product = ltc_ecc_new_point();
    bool matches = false;
    if(base && product && ltc_mp.read_radix(base->x, curve->Gx, 16) == CRYPT_OK &&
       ltc_mp.read_radix(base->y, curve->Gy, 16) == CRYPT_OK && ltc_mp.set_int(base->z, 1) == CRYPT_OK &&
       ltc_ecc_mulmod(key.k, base, product, p.get(), 1) == CRYPT_OK)
        matches = compare(product->x, key.pubkey.x) == LTC_MP_EQ && compare(product->y, key.pubkey.y) == LTC_MP_EQ;
    ltc_ecc_del_point(base);
    ltc_ecc_del_point(product);
    return matches || refuse("scalar does not give the stored point");
}

// Builds the key from fields that passed the layout checks.
bool import_key(const blob_fields& fields, ecc_key& key)
{
    const ltc_ecc_set_type* const curve = key_curve();
    if(!curve)
        return refuse("the curve is missing from the crypto library");
    // The ANSI X9.63 form 04 || x || y, both coordinates curve_size bytes.
    uint8_t point[1 + 2 * curve_size];
    point[0] = 4;
    memset(point + 1, 0, curve_size);
    memcpy(point + 1 + curve_size - fields.x_length, fields.x, fields.x_length);
    if(!decompress_y(fields, curve, point + 1 + curve_size))
        return false;
    // The library takes the curve through a non-const pointer but only reads it.
    if(ecc_ansi_x963_import_ex(point, sizeof point, &key, const_cast<ltc_ecc_set_type*>(curve)) != CRYPT_OK)
        return refuse("the crypto library refused the point");
    if(!fields.is_private)
        return true;
    if(read_unsigned(key.k, fields.scalar, fields.scalar_length) &&
       check_private_scalar(key, curve))
    {
        key.type = PK_PRIVATE;
        return true;
    }
    ecc_free(&key);
    return false;
}

// Writes the blob of the given kind: header, x, selector and, for a private
// blob, the scalar.
ref_ptr<byte_buffer> write_blob(ecc_key& key, uint32_t key_size, uint8_t kind)
{
    uint8_t bytes[asymmetric_key::max_private_blob_size];
    bit_stream stream(bytes, sizeof bytes);
    uint8_t number[max_scalar_size];

    stream.write_integer(kind, 8);
    write_uint32_to_buffer(key_size, number);
    stream.write_bytes(number, 4);
    stream.write_bytes(format_header, 4);
    stream.write_integer(kind, 8);
    stream.write_integer(curve_size, 8);
    // A coordinate of 0 would need an empty x, which loading refuses; such a
    // key (one chance in 2^160) is not written at all.
    const uint32_t x_length = uint32_t(ltc_mp.unsigned_size(key.pubkey.x));
    if(x_length == 0 || x_length > curve_size || ltc_mp.unsigned_write(key.pubkey.x, number) != CRYPT_OK)
        return nullptr;
    stream.write_integer(x_length, 32);
    stream.write_bytes(number, x_length);
    stream.write_integer(is_odd(key.pubkey.y) ? 1 : 0, 8);
    if(kind == blob_kind_private)
    {
        const uint32_t scalar_length = uint32_t(ltc_mp.unsigned_size(key.k));
        if(scalar_length == 0 || scalar_length > max_scalar_size ||
           ltc_mp.unsigned_write(key.k, number) != CRYPT_OK)
            return nullptr;
        stream.write_integer(scalar_length, 32);
        stream.write_bytes(number, scalar_length);
    }
    core_assert(!stream.was_error_detected());
    return new(__FILE__, __LINE__) byte_buffer(bytes, stream.get_next_byte_position());
}

} // namespace

asymmetric_key::asymmetric_key(uint32_t key_size, random_generator& generator)
    : _key(), _has_key(false), _key_size(0), _has_private_key(false), _valid(false)
{
    const int yarrow_index = crypto_startup();
    if(key_size != standard_key_size)
    {
        refuse("only key size 16 can be made");
        return;
    }
    const ltc_ecc_set_type* const curve = key_curve();
    if(yarrow_index < 0 || !curve)
    {
        refuse("the crypto library is not ready");
        return;
    }
    if(ecc_make_key_ex(generator.get_state(), yarrow_index, &_key, curve) != CRYPT_OK)
    {
        refuse("key generation failed");
        return;
    }
    _has_key = true;
    _has_private_key = true;
    _key_size = key_size;
    _valid = make_blobs();
    if(!_valid)
        clear();
}

asymmetric_key::asymmetric_key(const byte_buffer& blob, accepted_blob accepted)
    : _key(), _has_key(false), _key_size(0), _has_private_key(false), _valid(false)
{
    load(blob.get_buffer(), blob.get_buffer_size(), accepted);
}

asymmetric_key::asymmetric_key(bit_stream& stream)
    : _key(), _has_key(false), _key_size(0), _has_private_key(false), _valid(false)
{
    ref_ptr<byte_buffer> blob;
    if(read(stream, blob))
        load(blob->get_buffer(), blob->get_buffer_size());
    else
        refuse("no key blob in the stream");
}

asymmetric_key::~asymmetric_key()
{
    clear();
}

void asymmetric_key::clear()
{
    if(_has_key)
        ecc_free(&_key);
    _has_key = false;
    _key_size = 0;
    _has_private_key = false;
    _public_key = nullptr;
    _private_key = nullptr;
    _valid = false;
}

bool asymmetric_key::make_blobs()
{
    _public_key = write_blob(_key, _key_size, blob_kind_public);
    if(_has_private_key)
        _private_key = write_blob(_key, _key_size, blob_kind_private);
    return _public_key.is_valid() && (!_has_private_key || _private_key.is_valid());
}

bool asymmetric_key::load(const uint8_t* blob, uint32_t size, accepted_blob accepted)
{
    clear();
    crypto_startup();
    blob_fields fields;
    if(!parse_blob(blob, size, accepted, fields) || !import_key(fields, _key))
        return false;
    _has_key = true;
    _key_size = fields.key_size;
    _has_private_key = fields.is_private;
    _valid = make_blobs();
    if(!_valid)
        clear();
    return _valid;
}

ref_ptr<byte_buffer> asymmetric_key::compute_shared_secret_key(asymmetric_key* peer)
{
    if(!_valid || !peer || !peer->_valid)
        return nullptr;
    if(_key_size != peer->_key_size || !_has_private_key)
        return nullptr;
    uint8_t shared_x[curve_size];
    unsigned long length = sizeof shared_x;
    if(ecc_shared_secret(&_key, &peer->_key, shared_x, &length) != CRYPT_OK || length > curve_size)
    {
        refuse("key agreement failed");
        return nullptr;
    }
    // Both ends hash exactly curve_size bytes, the x coordinate with its
    // leading zeros.
    if(length < curve_size)
    {
        memmove(shared_x + (curve_size - length), shared_x, length);
        memset(shared_x, 0, curve_size - length);
    }
    uint8_t digest[sha256_digest_size];
    sha256_digest(shared_x, curve_size, digest);
    return new(__FILE__, __LINE__) byte_buffer(digest, sha256_digest_size);
}

} // namespace orvane

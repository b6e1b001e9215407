// Key blobs from outside: the input is loaded as a public blob, as a public
// or private blob, and as a length-prefixed buffer on a bit stream (the form
// a peer's key takes in a handshake datagram). A blob that loads must come
// back byte for byte from the key, since the layout has one form per key,
// and must agree on a secret with a key of our own.
#include "core/bit_stream.h"
#include "core/byte_buffer.h"
#include "core/random_generator.h"
#include "notify_sockets/asymmetric_key.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>

using namespace orvane;

namespace
{

// Made once; lives until the process ends.
ref_ptr<asymmetric_key> own_key;

bool same_bytes(const ref_ptr<byte_buffer>& blob, const uint8_t* data, size_t size)
{
    return !blob.is_null() && blob->get_buffer_size() == size && memcmp(blob->get_buffer(), data, size) == 0;
}

void check_loaded(asymmetric_key& key, const uint8_t* data, size_t size)
{
    if(!key.is_valid())
        return;
    const ref_ptr<byte_buffer> written = key.has_private_key() ? key.get_private_key() : key.get_public_key();
    if(!same_bytes(written, data, size))
        abort(); // a loaded blob that writes back differently
    const ref_ptr<byte_buffer> secret = own_key->compute_shared_secret_key(&key);
    if(secret.is_null())
        abort(); // a valid key with which no secret can be agreed
    if(key.has_private_key())
    {
        const ref_ptr<byte_buffer> back = key.compute_shared_secret_key(own_key.get_pointer());
        if(!same_bytes(back, secret->get_buffer(), secret->get_buffer_size()))
            abort(); // the two sides of an agreement differ
    }
}

// [kind][16 BE][92 00 02 00][kind][20][x length LE][x][selector]([scalar length LE][scalar])
fuzz::bytes key_blob(uint8_t kind, const fuzz::bytes& x, uint8_t selector, const fuzz::bytes& scalar)
{
    fuzz::bytes out = {kind, 0, 0, 0, 16, 0x92, 0x00, 0x02, 0x00, kind, 20};
    fuzz::append_u32(out, uint32_t(x.size()));
    fuzz::append(out, x);
    out.push_back(selector);
    if(kind == 0)
    {
        fuzz::append_u32(out, uint32_t(scalar.size()));
        fuzz::append(out, scalar);
    }
    return out;
}

std::vector<fuzz::bytes> make_seeds()
{
    // The curve's base point G (y even) and the public and private blobs of
    // a freshly made key.
    const fuzz::bytes g_x = {0x4a, 0x96, 0xb5, 0x68, 0x8e, 0xf5, 0x73, 0x28, 0x46, 0x64,
                             0x69, 0x89, 0x68, 0xc3, 0x8b, 0xb9, 0x13, 0xcb, 0xfc, 0x82};
    std::vector<fuzz::bytes> seeds = {key_blob(1, g_x, 0, {}), key_blob(0, g_x, 0, {0x01})};
    for(const ref_ptr<byte_buffer>& blob : {own_key->get_public_key(), own_key->get_private_key()})
        seeds.emplace_back(blob->get_buffer(), blob->get_buffer() + blob->get_buffer_size());
    return seeds;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::enable_logging();
    static random_generator generator;
    own_key = new asymmetric_key(asymmetric_key::standard_key_size, generator);
    if(!own_key->is_valid())
        abort();
    fuzz::write_seeds_if_asked(*argc, *argv, make_seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size > 4096)
        return 0;
    const uint32_t length = uint32_t(size);

    // byte_buffer copies from a valid pointer even for no bytes.
    const uint8_t none = 0;
    const byte_buffer blob(size ? data : &none, length);
    ref_ptr<asymmetric_key> key = new asymmetric_key(blob);
    check_loaded(*key, data, size);

    key->load(data, length, asymmetric_key::accepted_blob::public_or_private);
    check_loaded(*key, data, size);

    // The same bytes behind a u32 length, read from a stream that holds
    // exactly what the input gives (the length may claim more).
    fuzz::bytes framed;
    fuzz::append_u32(framed, length);
    fuzz::append(framed, fuzz::bytes(data, data + size));
    bit_stream stream(framed.data(), uint32_t(framed.size()));
    ref_ptr<asymmetric_key> read_key = new asymmetric_key(stream);
    if(read_key->is_valid() != key->load(data, length))
        abort(); // the stream form and the direct load disagree
    return 0;
}

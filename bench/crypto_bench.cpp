// The handshake's cryptographic costs: a fresh key pair (made for every
// connect attempt), one key agreement (the host pays one per connect
// request), and sealing a largest-size datagram with the trailer.
#include "core/packet_stream.h"
#include "core/random_generator.h"
#include "notify_sockets/asymmetric_key.h"
#include "notify_sockets/symmetric_cipher.h"

#include <benchmark/benchmark.h>

using namespace orvane;

namespace
{
void BM_key_generation(benchmark::State& state)
{
    random_generator generator;
    for(auto _ : state)
    {
        ref_ptr<asymmetric_key> key = new asymmetric_key(asymmetric_key::standard_key_size, generator);
        benchmark::DoNotOptimize(key->is_valid());
    }
}
BENCHMARK(BM_key_generation)->Unit(benchmark::kMicrosecond);

// The host's side: its own key pair against a peer's public key read from
// the blob, the blob check included.
void BM_shared_secret(benchmark::State& state)
{
    random_generator generator;
    ref_ptr<asymmetric_key> own = new asymmetric_key(asymmetric_key::standard_key_size, generator);
    ref_ptr<asymmetric_key> peer = new asymmetric_key(asymmetric_key::standard_key_size, generator);
    ref_ptr<byte_buffer> peer_blob = peer->get_public_key();
    for(auto _ : state)
    {
        ref_ptr<asymmetric_key> peer_public = new asymmetric_key(*peer_blob);
        ref_ptr<byte_buffer> secret = own->compute_shared_secret_key(peer_public);
        benchmark::DoNotOptimize(secret.get_pointer());
    }
}
BENCHMARK(BM_shared_secret)->Unit(benchmark::kMicrosecond);

// The agreement alone, on keys already loaded.
void BM_shared_secret_loaded_keys(benchmark::State& state)
{
    random_generator generator;
    ref_ptr<asymmetric_key> own = new asymmetric_key(asymmetric_key::standard_key_size, generator);
    ref_ptr<asymmetric_key> peer = new asymmetric_key(*ref_ptr<asymmetric_key>(
        new asymmetric_key(asymmetric_key::standard_key_size, generator))->get_public_key());
    for(auto _ : state)
    {
        ref_ptr<byte_buffer> secret = own->compute_shared_secret_key(peer);
        benchmark::DoNotOptimize(secret.get_pointer());
    }
}
BENCHMARK(BM_shared_secret_loaded_keys)->Unit(benchmark::kMicrosecond);

// A 1536-byte datagram: 17-byte clear header, body up to the trailer; a new
// cipher from the secret for each datagram, as the handshake does.
void BM_seal_full_datagram(benchmark::State& state)
{
    constexpr uint32_t header_size = 17;
    ref_ptr<byte_buffer> secret = new byte_buffer(symmetric_cipher::secret_size);
    for(uint32_t i = 0; i < symmetric_cipher::secret_size; i++)
        secret->get_buffer()[i] = uint8_t(i * 7);
    packet_stream stream(packet_stream::max_datagram_size);
    for(auto _ : state)
    {
        stream.set_byte_position(packet_stream::max_datagram_size - packet_trailer_hash_size);
        ref_ptr<symmetric_cipher> cipher = new symmetric_cipher(secret);
        const bool sealed = bit_stream_hash_and_encrypt(stream, packet_trailer_hash_size, header_size, cipher);
        benchmark::DoNotOptimize(sealed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * packet_stream::max_datagram_size);
}
BENCHMARK(BM_seal_full_datagram)->Unit(benchmark::kMicrosecond);
} // namespace

#pragma once
// The program's set-up of libtomcrypt, and the SHA-256 digest that the key
// agreement, the packet trailer and the client puzzles share.
//
// libtomcrypt keeps process-wide state: the math provider that its
// elliptic-curve code calls through (libtommath here) and its table of
// registered random generators. crypto_startup fills both once; every piece
// of code that makes or loads a key calls it first, so no caller has to know
// about the order.

#include <cstdint>

namespace orvane
{

constexpr uint32_t sha256_digest_size = 32;

// Sets libtommath as libtomcrypt's math provider and registers the Yarrow
// descriptor. Runs its work once per process, whichever thread calls first;
// later calls only return the result. Returns the Yarrow descriptor's index
// in libtomcrypt's generator table (the wprng argument of key generation), or
// -1 when registration failed.
int crypto_startup();

// SHA-256 of size bytes at data into digest (sha256_digest_size bytes).
// Needs no start-up; safe on any thread.
void sha256_digest(const uint8_t* data, uint32_t size, uint8_t* digest);

} // namespace orvane

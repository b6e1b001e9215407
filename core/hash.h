#pragma once
// The hash functions shared by the keyed containers, the prime list their
// sizes come from, and the wrapping probe position of open addressing.
// Hash values never leave the process: they key in-memory tables only.
//
// Each key type has one `hash` overload returning an unsigned 32-bit value.
// The ones for unsigned integers and object addresses are here; the others
// live beside their types (address, indexed_string) and are found by
// argument-dependent lookup.

#include "core/core_assert.h"

#include <cstdint>
#include <type_traits>

namespace orvane
{

// h = rotate-left(h, 8) XOR byte, over the bytes in order, starting from 0.
uint32_t hash_buffer(const void* data, uint32_t length);

// The hash of a member-function pointer's stored bytes (function or
// virtual-table word, then adjustment word). It identifies a method inside
// this process only; the wire and the journal carry method numbers instead.
template <class M> uint32_t hash_method(M method)
{
    static_assert(std::is_member_function_pointer_v<M>, "hash_method takes a member-function pointer");
    return hash_buffer(&method, sizeof(method));
}

// An unsigned key is its own hash.
inline uint32_t hash(uint32_t key)
{
    return key;
}

// A pointer key hashes its address, cut to the low 32 bits: the address is the
// key, not the text or record it points to.
template <class T> uint32_t hash(T const* key)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(key));
}

// The first table size of the prime list greater than number. The list ends
// at 4294967291, so number must be below it.
uint32_t next_larger_hash_prime(uint32_t number);

// A probe position over a table of count entries that wraps to 0 past the end.
struct looping_counter
{
    uint32_t index;
    uint32_t count;

    looping_counter(uint32_t start, uint32_t count) : index(0), count(count)
    {
        core_assert(count > 0);
        index = start % count;
    }

    operator uint32_t() const { return index; }

    looping_counter& operator++()
    {
        index++;
        if(index == count)
            index = 0;
        return *this;
    }
};

} // namespace orvane

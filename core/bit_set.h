#pragma once
// A 32-bit flag set: replication dirty masks, path-node flags, animation and
// interpolator flags. Copies are plain copies of the mask.

#include <cstdint>

namespace orvane
{

// A set of 32 flags held as one mask.
class bit_set
{
public:
    constexpr bit_set() : _mask(0) {}
    constexpr bit_set(uint32_t mask) : _mask(mask) {}

    constexpr bit_set& operator=(uint32_t mask)
    {
        _mask = mask;
        return *this;
    }
    constexpr operator unsigned int() const { return _mask; }

    // True when any bit of mask is set.
    constexpr bool test(uint32_t mask) const { return (_mask & mask) != 0; }
    // Bit indexes wrap at 32.
    constexpr bool test_index(uint32_t index) const { return test(bit(index)); }

    constexpr void set(uint32_t mask) { _mask |= mask; }
    constexpr bit_set& operator|=(uint32_t mask)
    {
        _mask |= mask;
        return *this;
    }
    constexpr void clear(uint32_t mask) { _mask &= ~mask; }
    constexpr void clear_index(uint32_t index) { clear(bit(index)); }
    // Keeps only the bits of mask.
    constexpr bit_set& operator&=(uint32_t mask)
    {
        _mask &= mask;
        return *this;
    }

    // Sets (value true) or clears (value false) exactly the bits of bits.
    constexpr void set(bit_set bits, bool value)
    {
        _mask = (_mask & ~bits._mask) | (value ? bits._mask : 0u);
    }

private:
    static constexpr uint32_t bit(uint32_t index) { return 1u << (index & 31u); }

    uint32_t _mask;
};

} // namespace orvane

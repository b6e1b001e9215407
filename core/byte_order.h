#pragma once
// In-place byte-order conversions of scalars: unsigned 8-, 16-, 32- and 64-bit
// integers, signed integers, float, and enumerations (the socket results
// travel as their 32-bit value). Files and the wire are little-endian, so on
// a little-endian host the little-endian conversions do nothing.

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace orvane
{

// A value whose bytes can be reordered: an integer, a float or an enumeration
// of 1, 2, 4 or 8 bytes.
template<typename T>
concept byte_order_scalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>) &&
                            (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);

// Reverses the bytes of value in place.
template<byte_order_scalar T>
inline void endian_swap(T& value)
{
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for(std::size_t low = 0, high = sizeof(T) - 1; low < high; ++low, --high)
    {
        const unsigned char kept = bytes[low];
        bytes[low] = bytes[high];
        bytes[high] = kept;
    }
    std::memcpy(&value, bytes, sizeof(T));
}

template<byte_order_scalar T>
inline void host_to_little_endian(T& value)
{
    if constexpr(std::endian::native == std::endian::big)
        endian_swap(value);
}

template<byte_order_scalar T>
inline void little_endian_to_host(T& value)
{
    if constexpr(std::endian::native == std::endian::big)
        endian_swap(value);
}

// Converts a big-endian value (key sizes, network-order fields) to host order.
template<byte_order_scalar T>
inline void big_endian_to_host(T& value)
{
    if constexpr(std::endian::native == std::endian::little)
        endian_swap(value);
}

} // namespace orvane

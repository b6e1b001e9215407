#pragma once
// Element construction, copy and destruction on raw storage owned by the
// caller. Containers never build or tear down their elements by hand: they
// call these. None of them allocates, frees or checks anything; an empty
// range (first == last) does nothing.
//
// The range forms pick one of two bodies at compile time from the tag that
// is_trivial_type<T>::type names:
//   true_type  - construction and destruction do nothing (new elements keep
//                whatever bytes the storage held), both copies are one memmove;
//   false_type - one constructor, assignment or destructor call per element,
//                walking upward from first to last.
//
// Call the global helpers qualified (::construct, ::destroy) and the copies
// as orvane::copy / orvane::uninitialized_copy: with standard-library element
// types, argument-dependent lookup would otherwise also find std::destroy and
// std::copy.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

// Overload-selection tags; they carry no data.
struct true_type
{
};
struct false_type
{
};

namespace orvane
{
// Whether T moves as plain bytes. True for built-in numbers and every pointer
// type. Classes are never trivial here, even plain records of scalars, so that
// their constructors run. Other headers specialise this for their own value
// types, e.g.
//   template <...> struct orvane::is_trivial_type<my_value<...>> { using type = true_type; };
template <typename T>
struct is_trivial_type
{
    using type = std::conditional_t<std::is_arithmetic_v<T> || std::is_pointer_v<T>, true_type, false_type>;
};
} // namespace orvane

// ---- Single element -------------------------------------------------------

// Default-constructs a T in the raw storage at p. Scalars and pointers are
// default-initialised, so nothing is written. Returns p.
template <typename T>
inline T* construct(T* p)
{
    return ::new(static_cast<void*>(p)) T;
}

// Copy-constructs value into the raw storage at p. Returns p.
template <typename T>
inline T* construct(T* p, const T& value)
{
    return ::new(static_cast<void*>(p)) T(value);
}

// Runs T's destructor in place (through the virtual table when it is virtual);
// the storage stays allocated. Destroying a pointer leaves its target alone.
template <typename T>
inline void destroy(T* p)
{
    p->~T();
}

// ---- Ranges [first, last) -------------------------------------------------

template <typename T>
inline void construct_aux(T* first, T* last, false_type)
{
    for(; first != last; ++first)
        ::construct(first);
}

template <typename T>
inline void construct_aux(T*, T*, true_type)
{
}

// Default-constructs every element of the raw range.
template <typename T>
inline void construct(T* first, T* last)
{
    construct_aux(first, last, typename orvane::is_trivial_type<T>::type());
}

template <typename T>
inline void destroy_aux(T* first, T* last, false_type)
{
    for(; first != last; ++first)
        first->~T();
}

template <typename T>
inline void destroy_aux(T*, T*, true_type)
{
}

// Destroys every element of the range; the storage stays allocated.
template <typename T>
inline void destroy(T* first, T* last)
{
    destroy_aux(first, last, typename orvane::is_trivial_type<T>::type());
}

namespace orvane
{
// Bytes held by count elements of T, in 64 bits.
template <typename T>
inline uint64_t element_bytes(uint64_t count)
{
    return count * sizeof(T);
}

template <typename T>
inline void ucopy_is_trivial(const T* first, const T* last, T* dest, false_type)
{
    for(; first != last; ++first, ++dest)
        ::construct(dest, *first);
}

template <typename T>
inline void ucopy_is_trivial(const T* first, const T* last, T* dest, true_type)
{
    if(first != last)
        memmove(dest, first, element_bytes<T>(last - first));
}

// Copy-constructs [first, last) into the raw storage at dest. On the element
// path the destination must not overlap the source.
template <typename T>
inline void uninitialized_copy(const T* first, const T* last, T* dest)
{
    ucopy_is_trivial(first, last, dest, typename is_trivial_type<T>::type());
}

template <typename T>
inline T* copy_aux(const T* first, const T* last, T* dest, false_type)
{
    for(; first != last; ++first, ++dest)
        *dest = *first;
    return dest;
}

template <typename T>
inline T* copy_aux(const T* first, const T* last, T* dest, true_type)
{
    const auto count = last - first;
    if(count)
        memmove(dest, first, element_bytes<T>(count));
    return dest + count;
}

// Assigns [first, last) onto the live elements starting at dest and returns
// dest advanced by the element count. Trivial elements may overlap either
// way; on the element path dest must start at or before first (shifting a
// tail down is fine, shifting it up is not).
template <typename T>
inline T* copy(const T* first, const T* last, T* dest)
{
    return copy_aux(first, last, dest, typename is_trivial_type<T>::type());
}
} // namespace orvane

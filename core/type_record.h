#pragma once
// Type records: one static descriptor per type, telling its size, whether and
// how it is numeric, and how to default-construct, copy-construct and destroy
// one value of it in storage the caller provides.
//
// A record is built on the first request for its type (thread-safe: a second
// caller waits for the first) and then kept unchanged until the program ends;
// nothing owns or frees it. So a record's address identifies its type, and
// tables that key on types key on record addresses.
//
// Making an object from nothing but its record:
//   void* block = mem_alloc_r(record->size, __FILE__, __LINE__);
//   record->construct(block);
// and from then on the block is an object of the record's type.
//
// Every reflected class gives its own record through a virtual declared by
// its base class:
//   type_record* get_type_record() const override { return get_global_type_record(this); }
// so the call through a base pointer yields the record of the object's class.

#include "core/core_assert.h"
#include "core/element_functions.h"
#include "core/ranged_values.h"
#include "core/type_facets.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

// Stands for the absence of a type: the super class of a class with none, and
// the key, value and pointee type of the general facets. Its record has size 1.
struct empty_type
{
};

namespace orvane
{

struct numeric_record;

struct type_record
{
    // Bytes of one value in memory.
    uint64_t size;
    bool is_numeric;
    // Set exactly when is_numeric is.
    numeric_record* numeric;
    // The facet flags are clear and the facets null for every type.
    bool is_pointer;
    pointer_record* pointer;
    bool is_container;
    container_record* container;
    // Builds a default value in raw storage and returns the storage. Null
    // when the type has no default constructor (abstract classes, value types
    // that always need a value).
    void* (*construct)(void* storage);
    // Copy-constructs *value into raw storage and returns the storage. Null
    // when the type cannot be copied.
    void* (*copy_construct)(void* storage, const void* value);
    // Runs the destructor in place; the storage stays allocated.
    void (*destroy)(void* value);
};

// ---- Numeric facet --------------------------------------------------------

// Integer types hold min_value to min_value + value_range (the sum taken in
// unsigned 32-bit arithmetic); the bounds are 0 for floating-point types.
// The conversions take the address of a value of the record's type.
struct numeric_record
{
    bool is_integer;
    bool is_float;
    bool is_signed;
    int32_t min_value;
    uint32_t value_range;
    double (*to_float64)(const void* value);
    uint32_t (*to_uint32)(const void* value);
    void (*from_float64)(void* value, double number);
    void (*from_uint32)(void* value, uint32_t number);
};

// Whether T is numeric, as the tag `type`; a numeric T also gives its bounds.
// A value type becomes numeric by specialising this and numeric_manipulator.
template <typename T>
struct numeric_traits
{
    using type = false_type;
};

template <>
struct numeric_traits<float>
{
    using type = true_type;
    static constexpr bool is_integer = false, is_float = true, is_signed = true;
    static constexpr int32_t min_value = 0;
    static constexpr uint32_t value_range = 0;
};

template <>
struct numeric_traits<bool>
{
    using type = true_type;
    static constexpr bool is_integer = true, is_float = false, is_signed = false;
    static constexpr int32_t min_value = 0;
    static constexpr uint32_t value_range = 1;
};

template <>
struct numeric_traits<unsigned int>
{
    using type = true_type;
    static constexpr bool is_integer = true, is_float = false, is_signed = false;
    static constexpr int32_t min_value = 0;
    static constexpr uint32_t value_range = 4294967295u;
};

template <int range_min, int range_max>
struct numeric_traits<int_ranged<range_min, range_max>>
{
    using type = true_type;
    static constexpr bool is_integer = true, is_float = false, is_signed = true;
    static constexpr int32_t min_value = range_min;
    // Unsigned arithmetic: the full int range spans 4294967295.
    static constexpr uint32_t value_range = uint32_t(range_max) - uint32_t(range_min);
};

template <unsigned enum_count>
struct numeric_traits<enumeration<enum_count>>
{
    using type = true_type;
    static constexpr bool is_integer = true, is_float = false, is_signed = false;
    static constexpr int32_t min_value = 0;
    static constexpr uint32_t value_range = enum_count - 1;
};

// The whole part of number (truncated toward zero) clamped to 0..4294967295;
// NaN gives 0.
inline uint32_t truncate_to_uint32_clamped(double number)
{
    if(!(number > 0))
        return 0;
    if(number >= 4294967295.0)
        return 4294967295u;
    return static_cast<uint32_t>(number);
}

// Stores the whole part of number (truncated toward zero) in *whole and
// returns true when it is a value of I; NaN and whole parts outside I give
// false and leave *whole alone.
template <typename I>
bool truncate_to_integer(double number, I* whole)
{
    const double truncated = std::trunc(number);
    const bool fits = truncated >= double(std::numeric_limits<I>::min()) &&
                      truncated <= double(std::numeric_limits<I>::max());
    if(fits)
        *whole = static_cast<I>(truncated);
    return fits;
}

// Four conversions between a numeric T, stored at the given address, and a
// 64-bit float or an unsigned 32-bit number. Defined for numeric types only.
template <typename T>
struct numeric_manipulator;

template <>
struct numeric_manipulator<float>
{
    static double to_float64(const void* value) { return *static_cast<const float*>(value); }
    // Truncates toward zero; negative and NaN give 0, too large gives 4294967295.
    static uint32_t to_uint32(const void* value) { return truncate_to_uint32_clamped(*static_cast<const float*>(value)); }
    // Both round to the nearest float.
    static void from_float64(void* value, double number) { *static_cast<float*>(value) = static_cast<float>(number); }
    static void from_uint32(void* value, uint32_t number) { *static_cast<float*>(value) = static_cast<float>(number); }
};

template <>
struct numeric_manipulator<bool>
{
    static double to_float64(const void* value) { return *static_cast<const bool*>(value) ? 1.0 : 0.0; }
    static uint32_t to_uint32(const void* value) { return *static_cast<const bool*>(value) ? 1 : 0; }
    static void from_float64(void* value, double number) { *static_cast<bool*>(value) = number != 0.0; }
    static void from_uint32(void* value, uint32_t number) { *static_cast<bool*>(value) = number != 0; }
};

template <>
struct numeric_manipulator<unsigned int>
{
    static double to_float64(const void* value) { return *static_cast<const unsigned*>(value); }
    static uint32_t to_uint32(const void* value) { return *static_cast<const unsigned*>(value); }
    // Truncates toward zero; negative and NaN give 0, too large gives 4294967295.
    static void from_float64(void* value, double number)
    {
        *static_cast<unsigned*>(value) = truncate_to_uint32_clamped(number);
    }
    static void from_uint32(void* value, uint32_t number) { *static_cast<unsigned*>(value) = number; }
};

// Stores go through the checked constructor: a number outside the range stops
// the program, as any out-of-range value the program makes does.
template <int range_min, int range_max>
struct numeric_manipulator<int_ranged<range_min, range_max>>
{
    using ranged = int_ranged<range_min, range_max>;

    static double to_float64(const void* value) { return int(*static_cast<const ranged*>(value)); }
    // The value's bits: -1 gives 4294967295.
    static uint32_t to_uint32(const void* value) { return static_cast<uint32_t>(int(*static_cast<const ranged*>(value))); }
    static void from_float64(void* value, double number)
    {
        int32_t whole_part = 0;
        const bool number_fits_int32 = truncate_to_integer(number, &whole_part);
        core_assert(number_fits_int32);
        *static_cast<ranged*>(value) = ranged(whole_part);
    }
    // The number is taken as signed: 4294967295 is -1.
    static void from_uint32(void* value, uint32_t number)
    {
        *static_cast<ranged*>(value) = ranged(static_cast<int32_t>(number));
    }
};

// Stores go through the checked constructor, as for int_ranged.
template <unsigned enum_count>
struct numeric_manipulator<enumeration<enum_count>>
{
    using enum_type = enumeration<enum_count>;

    static double to_float64(const void* value) { return unsigned(*static_cast<const enum_type*>(value)); }
    static uint32_t to_uint32(const void* value) { return unsigned(*static_cast<const enum_type*>(value)); }
    static void from_float64(void* value, double number)
    {
        uint32_t whole_part = 0;
        const bool number_fits_uint32 = truncate_to_integer(number, &whole_part);
        core_assert(number_fits_uint32);
        *static_cast<enum_type*>(value) = enum_type(whole_part);
    }
    static void from_uint32(void* value, uint32_t number) { *static_cast<enum_type*>(value) = enum_type(number); }
};

template <typename T>
struct numeric_record_instance : numeric_record
{
    numeric_record_instance()
    {
        using traits = numeric_traits<T>;
        is_integer = traits::is_integer;
        is_float = traits::is_float;
        is_signed = traits::is_signed;
        min_value = traits::min_value;
        value_range = traits::value_range;
        to_float64 = &numeric_manipulator<T>::to_float64;
        to_uint32 = &numeric_manipulator<T>::to_uint32;
        from_float64 = &numeric_manipulator<T>::from_float64;
        from_uint32 = &numeric_manipulator<T>::from_uint32;
    }
};

// The one numeric record of a numeric T, built on the first call and kept.
template <typename T>
numeric_record* get_numeric_record_instance(true_type)
{
    static numeric_record_instance<T> instance;
    return &instance;
}

// A type that is not numeric has no numeric record.
template <typename T>
numeric_record* get_numeric_record_instance(false_type)
{
    return nullptr;
}

// ---- Type record ----------------------------------------------------------

template <typename T>
struct type_record_instance : type_record
{
    type_record_instance()
    {
        using numeric_tag = typename numeric_traits<T>::type;
        size = sizeof(T);
        is_numeric = std::is_same_v<numeric_tag, true_type>;
        numeric = get_numeric_record_instance<T>(numeric_tag());
        is_pointer = false;
        pointer = is_pointer ? get_pointer_record_instance<T>() : nullptr;
        is_container = false;
        container = is_container ? get_container_record_instance<T>() : nullptr;
        construct = nullptr;
        if constexpr(std::is_default_constructible_v<T>)
            construct = &construct_value;
        copy_construct = nullptr;
        if constexpr(std::is_copy_constructible_v<T>)
            copy_construct = &copy_construct_value;
        destroy = &destroy_value;
    }

private:
    // The single-element helpers with T erased. Calling them through the
    // record's pointers stays well-defined because their own types match.
    static void* construct_value(void* storage) { return ::construct(static_cast<T*>(storage)); }
    static void* copy_construct_value(void* storage, const void* value)
    {
        return ::construct(static_cast<T*>(storage), *static_cast<const T*>(value));
    }
    static void destroy_value(void* value) { ::destroy(static_cast<T*>(value)); }
};

// The one record of T, built on the first call; later calls return the same
// address.
template <typename T>
type_record* get_global_type_record()
{
    static_assert(std::is_trivially_destructible_v<type_record_instance<T>>,
                  "records live until the program ends and are never torn down");
    static type_record_instance<T> instance;
    return &instance;
}

// The record of T; the object pointer only selects T. Reflected classes
// implement get_type_record() with this and `this`.
template <typename T>
type_record* get_global_type_record(T const*)
{
    return get_global_type_record<T>();
}

} // namespace orvane

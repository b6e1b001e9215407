#pragma once
// The library's growable sequence: elements of one type kept contiguously in
// a single block from the guarded heap. The block grows to the required count
// plus half of it and is given back only by clear() and the destructor;
// removals never move or shrink it.
//
// Any operation that can grow the array (push_back, push_front, insert,
// increment, resize, setSize, reserve, assignment) may replace the block, so
// references, pointers and begin()/end() taken before it are stale after it.
//
// Trivial element types (orvane::is_trivial_type) move as bytes through
// mem_realloc_r and are never constructed or destroyed; every other type is
// copy-constructed, assigned and destroyed one element at a time.
//
// Not thread-safe: an owner that shares an array between threads locks it.

#include "core/core_assert.h"
#include "core/element_functions.h"
#include "core/memory_functions.h"

#include <cstdint>
#include <cstdlib>
#include <type_traits>

namespace orvane
{
// Grows to the required count plus half of it (1, 3, 6, 10, 16, 25, 39, ...
// under repeated push_back) and never shrinks.
struct array_half_reserve_grow_policy
{
    static uint32_t grow_to(uint32_t required, uint32_t capacity)
    {
        // Saturates instead of wrapping for counts near the 32-bit limit, so a
        // wrapped capacity can never end up below the count it has to hold.
        const uint64_t grown = uint64_t(required) + required / 2;
        return grown > UINT32_MAX ? UINT32_MAX : uint32_t(grown);
    }
    static uint32_t shrink_to(uint32_t count, uint32_t capacity) { return capacity; }
};

template <typename T, typename grow_policy = array_half_reserve_grow_policy>
class array
{
public:
    // Empty, with no block.
    array() : _public_size(0), _capacity(0), _storage(nullptr) {}

    // The copy's capacity is exactly the source's count; a copy of an empty
    // array has no block.
    array(const array& other) : array() { *this = other; }

    ~array()
    {
        ::destroy(_storage, _storage + _public_size);
        mem_free_r(_storage);
    }

    // Keeps the capacity when it is large enough, else it becomes exactly the
    // source's count. Assigning an array to itself changes nothing.
    array& operator=(const array& other)
    {
        if(&other == this)
            return *this;
        ::destroy(_storage, _storage + _public_size);
        _public_size = 0;
        reserve(other._public_size);
        orvane::uninitialized_copy(other.begin(), other.end(), _storage);
        _public_size = other._public_size;
        return *this;
    }

    // ---- Count and capacity ----

    uint32_t size() const { return _public_size; }
    bool is_empty() const { return _public_size == 0; }

    // Makes the capacity exactly n when n exceeds it; never shrinks.
    void reserve(uint32_t n)
    {
        if(n > _capacity)
            _resize(n);
    }

    // Makes the count n. New slots are default-constructed (trivial elements
    // stay unset); growth allocates n + n / 2.
    void resize(uint32_t n)
    {
        if(n > _public_size)
            _grow_count(n);
        else if(n < _public_size)
            _shrink_count(n);
    }
    void setSize(uint32_t n) { resize(n); }

    // Adds one default-constructed element; callers fill in last().
    void increment() { resize(_public_size + 1); }

    // Destroys every element and frees the block.
    void clear()
    {
        ::destroy(_storage, _storage + _public_size);
        mem_free_r(_storage);
        _storage = nullptr;
        _public_size = 0;
        _capacity = 0;
    }

    // Moves the elements into a block of exactly size slots; the count stays.
    void _resize(uint32_t size)
    {
        core_assert(size >= _public_size);
        if constexpr(trivial)
        {
            _storage = static_cast<T*>(mem_realloc_r(_storage, element_bytes<T>(size), __FILE__, __LINE__));
        }
        else
        {
            T* block = static_cast<T*>(mem_alloc_r(element_bytes<T>(size), __FILE__, __LINE__));
            orvane::uninitialized_copy(begin(), end(), block);
            ::destroy(begin(), end());
            mem_free_r(_storage);
            _storage = block;
        }
        _capacity = size;
    }

    // ---- Adding ----

    // Appends a copy of value, which may be one of this array's own elements.
    T& push_back(const T& value)
    {
        if(_public_size + 1 > _capacity)
        {
            // The value may live in the block that growing frees.
            const T held(value);
            _resize(grow_policy::grow_to(_public_size + 1, _capacity));
            ::construct(_storage + _public_size, held);
        }
        else
        {
            ::construct(_storage + _public_size, value);
        }
        return _storage[_public_size++];
    }

    // Inserts a copy of value at index (0 to count), moving the later
    // elements up one place. value may be one of this array's own elements.
    T& insert(uint32_t index, const T& value)
    {
        core_assert(index <= _public_size);
        // Growing and shifting both overwrite or free the array's own slots.
        const T held(value);
        increment();
        for(uint32_t i = _public_size - 1; i > index; i--)
            _storage[i] = _storage[i - 1];
        _storage[index] = held;
        return _storage[index];
    }

    // Inserts a value-initialised element (0 for numbers) at index.
    void insert(uint32_t index) { insert(index, T()); }

    T& push_front(const T& value) { return insert(0, value); }

    // ---- Removing; the capacity never changes ----

    // Removes the element at index, keeping the order of the others.
    void erase(uint32_t index)
    {
        core_assert(index < _public_size);
        orvane::copy(_storage + index + 1, _storage + _public_size, _storage + index);
        ::destroy(_storage + _public_size - 1);
        _public_size--;
        _shrink_step();
    }

    void pop_front() { erase(0); }

    // Removes the element at itr by moving the last element into its place.
    void erase_fast(T* itr)
    {
        // An empty array stops here, before end() - 1 is formed.
        T& last_element = last();
        core_assert(itr <= end() - 1);
        if(itr != &last_element)
            *itr = last_element;
        pop_back();
    }

    void erase_fast(uint32_t index) { erase_fast(_storage + index); }

    void pop_back()
    {
        core_assert(_public_size >= 1);
        ::destroy(_storage + _public_size - 1);
        _public_size--;
        _shrink_step();
    }

    // ---- Access ----

    // Index 0 is accepted on every array, also an empty one, so that callers
    // can hand on &a[0] together with a count of 0; on an empty array the
    // result must never be read or written. An array without a block then
    // yields a placeholder slot rather than a reference through null.
    T& operator[](uint32_t index)
    {
        if(index < _public_size)
            return _storage[index];
        core_assert(!index || index < _public_size);
        return _storage ? *_storage : _empty_slot();
    }

    const T& operator[](uint32_t index) const
    {
        core_assert(index < _public_size);
        return _storage[index];
    }

    // Element 0, unchecked: only for non-empty arrays.
    T& first() { return *_storage; }
    const T& first() const { return *_storage; }

    T& last()
    {
        core_assert(_public_size >= 1);
        return _storage[_public_size - 1];
    }
    const T& last() const
    {
        core_assert(_public_size >= 1);
        return _storage[_public_size - 1];
    }

    // Both null for an array without a block.
    T* begin() { return _storage; }
    T* end() { return _storage + _public_size; }
    const T* begin() const { return _storage; }
    const T* end() const { return _storage + _public_size; }

    // ---- Sorting ----

    // Sorts the live elements in place with qsort; equal elements end up in
    // no defined order. Elements are moved as bytes, so only sort types that
    // survive a byte move (not ones linked into lists by address).
    void sort(int (*compare)(const void* a, const void* b))
    {
        if(_public_size > 1)
            qsort(_storage, _public_size, sizeof(T), compare);
    }

private:
    static constexpr bool trivial = std::is_same_v<typename is_trivial_type<T>::type, true_type>;

    void _grow_count(uint32_t n)
    {
        if(n > _capacity)
            _resize(grow_policy::grow_to(n, _capacity));
        ::construct(_storage + _public_size, _storage + n);
        _public_size = n;
    }

    void _shrink_count(uint32_t n)
    {
        ::destroy(_storage + n, _storage + _public_size);
        _public_size = n;
        _shrink_step();
    }

    // Asks the policy for the capacity to keep after a removal.
    void _shrink_step()
    {
        const uint32_t new_size = grow_policy::shrink_to(_public_size, _capacity);
        if(new_size == _capacity)
            return;
        core_assert(new_size >= _public_size);
        _resize(new_size);
    }

    // Stands in for slot 0 of an array that has no block; never read or written.
    static T& _empty_slot()
    {
        alignas(T) static unsigned char slot[sizeof(T)];
        return *reinterpret_cast<T*>(slot);
    }

    uint32_t _public_size; // live elements
    uint32_t _capacity;    // slots in the block
    T* _storage;           // owned; null while there is no block
};

// An array whose element count on the wire is at most N. In memory it holds
// any number of elements; only its value codec applies the maximum.
template <typename T, uint32_t N>
class max_sized_array : public array<T, array_half_reserve_grow_policy>
{
};

// Exactly N elements stored inline, default-constructed in order. Indexing is
// unchecked: an index below N is the caller's duty.
template <typename T, uint32_t N>
class fixed_array
{
public:
    T& operator[](uint32_t index) { return _elements[index]; }
    const T& operator[](uint32_t index) const { return _elements[index]; }

private:
    T _elements[N];
};
} // namespace orvane

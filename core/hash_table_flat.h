#pragma once
// An unordered keyed container: open addressing with linear probing over one
// array of entries on the guarded heap. Sizes come from the prime list and the
// array is never more than half full, so every probe meets an empty entry and
// a lookup touches a short run of adjacent entries. Removal moves later
// entries of the cluster back, so no deleted markers exist. The array never
// shrinks.
//
// Keys are hashed with the `hash` overload of K and compared with K's ==.
// Insertion does not look for an equal key: inserting a key twice makes two
// entries, and find returns the first along the probe sequence. Callers that
// want one entry per key find before they insert.
//
// The table owns its array and the keys and values in it; pointer values are
// not owned. One thread at a time.

#include "core/core_assert.h"
#include "core/element_functions.h"
#include "core/hash.h"
#include "core/memory_functions.h"

#include <cstdint>
#include <new>

namespace orvane
{

template <class K, class V> class hash_table_flat
{
public:
    // The key and value of an empty entry are raw storage, not constructed.
    struct entry
    {
        bool used;
        union
        {
            K key;
        };
        union
        {
            V value;
        };

        entry() : used(false) {}
        ~entry() {}
        entry(const entry&) = delete;
        entry& operator=(const entry&) = delete;
    };

    // Designates entry `index`. Valid while the table is not null, the index is
    // below its size and that entry is used. Any insertion may re-hash and so
    // move every entry: do not keep a pointer across an insert.
    struct pointer
    {
        hash_table_flat* table;
        uint32_t index;

        bool is_valid() const
        {
            return table != nullptr && index < table->_size && table->_entries[index].used;
        }

        // The entry's value, or null when not valid.
        V* value() const { return is_valid() ? &table->_entries[index].value : nullptr; }

        // Removes the designated entry; false when there was none.
        bool remove() const { return table != nullptr && table->_remove_at(index); }
    };

    // Every user passes 0: the first insertion then allocates the array.
    explicit hash_table_flat(uint32_t initial_size)
        : _entries(nullptr), _entry_count(0), _size(initial_size), _threshold(0)
    {
        if(_size != 0)
            _entries = _allocate(_size);
    }

    ~hash_table_flat() { _clear(); }

    hash_table_flat(const hash_table_flat&) = delete;
    hash_table_flat& operator=(const hash_table_flat&) = delete;

    // The entry with this key met first along its probe sequence. A miss gives
    // index 0 on a table that has no array yet, otherwise index _size.
    pointer find(const K& key)
    {
        if(_size == 0)
            return pointer{this, 0};
        for(looping_counter probe(_hash(key), _size);; ++probe)
        {
            const entry& e = _entries[probe];
            if(!e.used)
                return pointer{this, _size};
            if(e.key == key)
                return pointer{this, probe};
        }
    }

    // Adds an entry even when an equal key is present; returns it.
    pointer insert(const K& key, const V& value)
    {
        if(_entry_count >= _threshold)
            _grow();
        const uint32_t index = _place_key(_entries, _size, key);
        _entry_count++;
        ::construct(&_entries[index].value, value);
        return pointer{this, index};
    }

    // Removes the first entry with this key; false when there is none.
    bool remove(const K& key) { return find(key).remove(); }

private:
    static uint32_t _hash(const K& key) { return hash(key); }

    static entry* _allocate(uint32_t size) { return new(__FILE__, __LINE__) entry[size]; }

    static uint32_t _next(uint32_t index, uint32_t size) { return index + 1 == size ? 0 : index + 1; }

    // Copies key into the first empty entry of its probe sequence, marks it
    // used and returns its position. The value is left unconstructed.
    static uint32_t _place_key(entry* entries, uint32_t size, const K& key)
    {
        looping_counter probe(_hash(key), size);
        while(entries[probe].used)
            ++probe;
        entry& e = entries[probe];
        ::construct(&e.key, key);
        e.used = true;
        return probe;
    }

    static void _destroy_entry(entry& e)
    {
        ::destroy(&e.key);
        ::destroy(&e.value);
        e.used = false;
    }

    // Moves to the next prime size and re-places every entry in index order.
    void _grow()
    {
        const uint32_t new_size = next_larger_hash_prime(_size);
        const uint32_t new_threshold = new_size / 2;
        core_assert(_entry_count < new_threshold);
        entry* new_entries = _allocate(new_size);
        for(uint32_t i = 0; i < _size; i++)
        {
            if(!_entries[i].used)
                continue;
            const uint32_t index = _place_key(new_entries, new_size, _entries[i].key);
            ::construct(&new_entries[index].value, _entries[i].value);
        }
        _release_entries();
        _entries = new_entries;
        _size = new_size;
        _threshold = new_threshold;
    }

    bool _remove_at(uint32_t index)
    {
        if(index >= _size || !_entries[index].used)
            return false;
        _destroy_entry(_entries[index]);
        _entry_count--;
        _close_gap(index);
        return true;
    }

    // After entry `gap` was emptied, moves back every later entry of its
    // cluster whose probe path now crosses an empty entry, into the first
    // empty entry of that path. Afterwards every entry is reachable again from
    // its start position without crossing an empty one.
    void _close_gap(uint32_t gap)
    {
        for(uint32_t c = _next(gap, _size); _entries[c].used; c = _next(c, _size))
        {
            const uint32_t start = _hash(_entries[c].key) % _size;
            uint32_t p = start;
            while(p != c && _entries[p].used)
                p = _next(p, _size);
            if(p == c)
                continue;
            ::construct(&_entries[p].key, _entries[c].key);
            ::construct(&_entries[p].value, _entries[c].value);
            _entries[p].used = true;
            _destroy_entry(_entries[c]);
        }
    }

    void _release_entries()
    {
        for(uint32_t i = 0; i < _size; i++)
            if(_entries[i].used)
                _destroy_entry(_entries[i]);
        delete[] _entries;
    }

    void _clear()
    {
        _release_entries();
        _entries = nullptr;
        _entry_count = 0;
        _size = 0;
        _threshold = 0;
    }

    entry* _entries;
    uint32_t _entry_count;
    uint32_t _size;
    uint32_t _threshold;
};

} // namespace orvane

#pragma once
// An ordered keyed container: the items sit in an item array (insertion order
// unless an item is moved) and are found through hash chains. It serves
// containers that are also iterated in a fixed order, such as a connection
// manager's connections and a class's fields, whose order is their wire order.
//
// One guarded-heap block holds the table: its size, the item count, the item
// array and the bucket array. Each item is a node of its own (made with new)
// that stores its key's hash, so growth never re-hashes a key. Every chain is
// kept sorted by ascending item index, so a lookup meets equal keys in item
// order and a move repairs only the moved node's chain. The table never
// shrinks.
//
// Keys are hashed with the `hash` overload of K and compared with K's ==.
// Insertion does not look for an equal key; callers that want one item per key
// find first. The table owns its block, its nodes and their keys and values.
// One thread at a time.

#include "core/core_assert.h"
#include "core/hash.h"
#include "core/memory_functions.h"

#include <cstdint>

namespace orvane
{

template <class K, class V> class hash_table_array
{
public:
    struct node
    {
        node* next;      // next node of the same bucket chain
        uint32_t index;  // position in the item array
        uint32_t hash;   // hash(key), computed once at insertion
        uint32_t bucket; // hash modulo table_size at the last placement
        K key;
        V value;

        node(const K& k, const V& v) : next(nullptr), index(0), hash(0), bucket(0), key(k), value(v) {}
    };

    // The table block. The item array and the bucket array follow the header
    // in the same block; `buckets` points at the second.
    struct table
    {
        uint32_t table_size; // buckets, and capacity of the item array
        uint32_t count;      // items in use, always below table_size once allocated
        node** buckets;

        node** items() { return reinterpret_cast<node**>(this + 1); }

        // The shared table of every empty instance. It is never written to and
        // never freed.
        static table* get_null()
        {
            static table the_table = {0, 0, nullptr};
            return &the_table;
        }

        // A block of the given size with every item and bucket slot null.
        static table* allocate(uint32_t size)
        {
            const uint64_t bytes = sizeof(table) + 2 * uint64_t(size) * sizeof(node*);
            table* t = static_cast<table*>(mem_alloc_r(bytes, __FILE__, __LINE__));
            t->table_size = size;
            t->count = 0;
            t->buckets = t->items() + size;
            for(uint32_t i = 0; i < 2 * size; i++)
                t->items()[i] = nullptr;
            return t;
        }

        // Links n into the chain of its bucket, before the first node whose
        // index is not below its own.
        void insert_in_hash(node* n)
        {
            node** link = &buckets[n->bucket];
            while(*link != nullptr && (*link)->index < n->index)
                link = &(*link)->next;
            n->next = *link;
            *link = n;
        }

        void remove_from_hash(node* n)
        {
            node** link = &buckets[n->bucket];
            while(*link != n)
                link = &(*link)->next;
            *link = n->next;
            n->next = nullptr;
        }

        // Appends n as the last item and links it into its chain.
        void append(node* n, uint32_t key_hash)
        {
            core_assert(count < table_size);
            n->index = count;
            items()[count] = n;
            count++;
            n->hash = key_hash;
            n->bucket = key_hash % table_size;
            insert_in_hash(n);
        }

        // Unlinks and deletes item index; the later items move down by one.
        void remove(uint32_t index)
        {
            core_assert(index < count);
            node* gone = items()[index];
            remove_from_hash(gone);
            for(uint32_t i = index + 1; i < count; i++)
            {
                items()[i - 1] = items()[i];
                items()[i - 1]->index = i - 1;
            }
            count--;
            items()[count] = nullptr;
            delete gone;
        }

        void set_item_index(uint32_t item_index, uint32_t new_index)
        {
            core_assert(item_index < count);
            if(new_index > item_index)
                move_item_back(item_index, new_index - item_index);
            else if(new_index < item_index)
                move_item_forward(item_index, item_index - new_index);
        }

        // Moves item index n places later; the items it passes move down by
        // one. A destination at or past the end leaves everything unchanged.
        void move_item_back(uint32_t index, uint32_t n)
        {
            core_assert(index < count);
            const uint32_t end = index + n;
            if(end >= count)
                return;
            node* moved = items()[index];
            for(uint32_t i = index; i < end; i++)
            {
                node* renum = items()[i + 1];
                core_assert(renum->index == i + 1);
                renum->index--;
                items()[i] = renum;
            }
            items()[end] = moved;
            moved->index = end;
            if(moved->next != nullptr && moved->next->index < end)
            {
                remove_from_hash(moved);
                insert_in_hash(moved);
            }
        }

        // Moves item index n places earlier; the items it passes move up by one.
        void move_item_forward(uint32_t index, uint32_t n)
        {
            core_assert(index < count);
            const uint32_t target = index - n;
            node* moved = items()[index];
            for(uint32_t i = index; i > target; i--)
            {
                node* renum = items()[i - 1];
                core_assert(renum->index == i - 1);
                renum->index++;
                items()[i] = renum;
            }
            items()[target] = moved;
            moved->index = target;
            node** link = &buckets[moved->bucket];
            while((*link)->index < target)
                link = &(*link)->next;
            if(*link == moved)
                return;
            node** old_link = &(*link)->next;
            while(*old_link != moved)
                old_link = &(*old_link)->next;
            *old_link = moved->next;
            moved->next = *link;
            *link = moved;
        }
    };

    // Designates item `index` of the table block it was taken from. Valid
    // while the index is below the count. An insertion that grows the table
    // frees the old block: do not use a pointer taken before it afterwards.
    struct pointer
    {
        hash_table_array::table* table;
        uint32_t index;

        bool is_valid() const { return index < table->count; }

        // The item's value, or null when not valid.
        V* value() const { return is_valid() ? &table->items()[index]->value : nullptr; }

        pointer& operator++()
        {
            index++;
            return *this;
        }

        // Removes the designated item; the later items move down by one, so
        // this pointer then designates the item that followed it.
        void remove() const { table->remove(index); }

        // Moves the designated item to new_index; the items between shift by
        // one. A new_index at or past the end leaves the order unchanged.
        void set_index(uint32_t new_index) const { table->set_item_index(index, new_index); }
    };

    hash_table_array() : _table(table::get_null()) {}

    ~hash_table_array()
    {
        if(_table == table::get_null())
            return;
        while(_table->count > 0)
            _table->remove(_table->count - 1);
        mem_free_r(_table);
    }

    hash_table_array(const hash_table_array&) = delete;
    hash_table_array& operator=(const hash_table_array&) = delete;

    // The first item with this key, in item order. A miss gives index 0 on a
    // table that was never inserted into, otherwise index table_size.
    pointer find(const K& key) const
    {
        if(_table->table_size == 0)
            return pointer{_table, 0};
        for(node* n = _table->buckets[_hash(key) % _table->table_size]; n != nullptr; n = n->next)
            if(n->key == key)
                return pointer{_table, n->index};
        return pointer{_table, _table->table_size};
    }

    // Appends a copy of key and value, then moves the item to position when
    // that is below the new count. Returns the item at its final position.
    pointer insert(const K& key, const V& value, uint32_t position = 0xFFFFFFFF)
    {
        _check_size(_table->count + 1);
        node* n = new(__FILE__, __LINE__) node(key, value);
        _table->append(n, _hash(key));
        if(position < _table->count)
            _table->set_item_index(n->index, position);
        return pointer{_table, n->index};
    }

    pointer first() const { return pointer{_table, 0}; }
    pointer operator[](uint32_t index) const { return pointer{_table, index}; }
    uint32_t size() const { return _table->count; }

private:
    static uint32_t _hash(const K& key) { return hash(key); }

    // Makes room for n items: grows to the next prime above n unless n is
    // already below the size. Pushing from the last item to the first leaves
    // every chain sorted by ascending index.
    void _check_size(uint32_t n)
    {
        if(n < _table->table_size)
            return;
        table* grown = table::allocate(next_larger_hash_prime(n));
        for(uint32_t i = _table->count; i-- > 0;)
        {
            node* item = _table->items()[i];
            item->bucket = item->hash % grown->table_size;
            item->next = grown->buckets[item->bucket];
            grown->buckets[item->bucket] = item;
            grown->items()[i] = item;
        }
        grown->count = _table->count;
        _free_table();
        _table = grown;
    }

    void _free_table()
    {
        if(_table != table::get_null())
            mem_free_r(_table);
    }

    table* _table;
};

} // namespace orvane

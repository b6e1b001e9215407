#pragma once
// Interned strings: the system's name type (class, field, player, level and
// team names, and every name a remote call carries).
//
// Each distinct text is stored once, in a node of an indexed_string::table,
// and an indexed_string is a counted reference to its node, so copying,
// comparing and hashing a name touch only a pointer and a count. Nodes keep
// their exact text; texts that differ only in letter case share a numeric id.
// Equality is exact (same node); the id is the hash and lets callers compare
// ignoring case. A node leaves its table when its last reference goes.
//
// The engine context owns the program's one table; code that is not handed
// the table takes it from the current context. Tables, nodes and counts belong
// to the thread that owns the context: nothing here is locked or atomic.

#include "core/hash_table_flat.h"
#include "core/small_block_allocator.h"

#include <cstdint>

namespace orvane
{

class page_allocator;

// An indexed_string must not outlive the table its node came from (the engine
// context's): the table's destructor frees every node, referenced or not. So
// no indexed_string is ever a static or global object.
class indexed_string
{
public:
    class table
    {
    public:
        // Texts are cut to this many characters, so that a node fits the
        // largest small-block class.
        static constexpr uint32_t max_length = 1512;

        // One per distinct exact text, in the table's small-block allocator.
        // The characters follow `length` and end with a terminating zero; a
        // node of length n takes n + sizeof(node) bytes.
        struct node
        {
            int32_t ref_count; // indexed_strings referring to the node
            uint32_t id;       // shared by texts equal ignoring case; 0 only for the null node
            node* next;        // next node of the same chain
            uint32_t hash;     // hash_string_no_case of the text
            uint16_t length;   // characters, at most max_length
            char text[1];
        };
        static_assert(sizeof(node) == 24, "a node of length n fits n + 24 bytes");

        // Draws node pages from pages, which must outlive the table.
        explicit table(page_allocator* pages);
        // Frees the bucket array; the node allocator then returns every node
        // page, including nodes that are still referenced.
        ~table();
        table(const table&) = delete;
        table& operator=(const table&) = delete;

        // The node of the first length bytes of text, created when missing;
        // its ref_count is left as it is. A text ends at its first zero byte
        // and is cut to max_length characters; the empty text gives the null
        // node.
        node* insert(const char* text, uint32_t length);
        // Unlinks the node and frees it.
        void remove(node* the_node);

        // Removes a node whose count has reached 0 from the table that owns
        // it, found through the node's small-block page.
        static void node_reference_to_zero(node* the_node);

        // h = rotate-left(h, 4) XOR c over the bytes, where c is the byte in
        // lower case (ASCII capitals only) taken as a signed 8-bit value.
        static uint32_t hash_string_no_case(const char* text, uint32_t length);
        // 2 when the length characters of text equal the node's text, 1 when
        // they differ only in letter case, 0 otherwise.
        static uint32_t _compare_strings(const char* text, uint32_t length, const char* node_text);

        // The node of every empty indexed_string. It belongs to no table, is
        // never removed and is never counted.
        static node* _get_null_node()
        {
            static node null_node = {2147483647, 0, nullptr, 0, 0, {0}};
            return &null_node;
        }

    private:
        void _grow();

        node** _buckets; // chain heads, _size of them, on the guarded heap
        small_block_allocator<table> _node_allocator;
        uint32_t _size;       // buckets
        uint32_t _node_count; // nodes in the table
        uint32_t _threshold;  // grow once the node count passes it: _size / 2
        uint32_t _next_id;    // id of the next text without a case twin; never reused
    };

    // The empty text, id 0.
    indexed_string() : _node(table::_get_null_node()) {}
    // Interns the zero-terminated text; null is the empty text.
    indexed_string(table* strings, const char* text);
    // Interns the first length bytes of text.
    indexed_string(table* strings, const char* text, uint32_t length);
    indexed_string(const indexed_string& other) : _node(other._node) { _add_reference(); }
    ~indexed_string() { _release(); }

    // Assigning a string to itself leaves it unchanged.
    indexed_string& operator=(const indexed_string& other);

    const char* c_str() const { return _node->text; }
    // The node's id: equal for texts equal ignoring case.
    uint32_t hash() const { return _node->id; }
    // True for the same node and, when case_sensitive is false, also for
    // texts that differ only in letter case.
    bool compare(const indexed_string& other, bool case_sensitive) const
    {
        return _node == other._node || (!case_sensitive && _node->id == other._node->id);
    }
    bool operator==(const indexed_string& other) const { return compare(other, true); }
    bool operator!=(const indexed_string& other) const { return !compare(other, true); }

private:
    // The null node is shared by every empty string for the whole process and
    // is never counted, so its count can never overflow.
    void _add_reference()
    {
        if(_node != table::_get_null_node())
            _node->ref_count++;
    }
    void _release()
    {
        if(_node != table::_get_null_node() && --_node->ref_count == 0)
            table::node_reference_to_zero(_node);
    }

    table::node* _node;
};

// Keyed containers hash an indexed_string by its id.
inline uint32_t hash(const indexed_string& key)
{
    return key.hash();
}

// The interned form of texts that live for the whole run (string literals),
// cached by the text's address: the text must stay unchanged at that address
// for the map's life. The cache holds one reference to every node it has
// handed out, so those stay in the table until the map is destroyed.
class static_to_indexed_string_map
{
public:
    explicit static_to_indexed_string_map(indexed_string::table* strings) : _map(0), _table(strings) {}
    static_to_indexed_string_map(const static_to_indexed_string_map&) = delete;
    static_to_indexed_string_map& operator=(const static_to_indexed_string_map&) = delete;

    indexed_string get(const char* text);

private:
    hash_table_flat<const char*, indexed_string> _map;
    indexed_string::table* _table;
};

} // namespace orvane

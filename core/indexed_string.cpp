#include "core/indexed_string.h"

#include "core/core_assert.h"
#include "core/hash.h"
#include "core/memory_functions.h"

#include <cstring>

namespace orvane
{

namespace
{
// The byte in lower case as tolower gives it in the C locale (only A to Z
// change), whatever locale the program has set, as a signed 8-bit value
// widened to 32 bits.
uint32_t lowered(char c)
{
    const int8_t lower = int8_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return uint32_t(int32_t(lower));
}

// A bucket array of size empty chains.
indexed_string::table::node** new_buckets(uint32_t size)
{
    return new(__FILE__, __LINE__) indexed_string::table::node*[size]();
}
} // namespace

indexed_string::table::table(page_allocator* pages)
    : _buckets(nullptr), _node_allocator(pages, this), _size(next_larger_hash_prime(3)), _node_count(0),
      _threshold(_size / 2), _next_id(1)
{
    _buckets = new_buckets(_size);
}

indexed_string::table::~table()
{
    delete[] _buckets;
}

uint32_t indexed_string::table::hash_string_no_case(const char* text, uint32_t length)
{
    uint32_t h = 0;
    for(uint32_t i = 0; i < length; i++)
        h = ((h << 4) | (h >> 28)) ^ lowered(text[i]);
    return h;
}

uint32_t indexed_string::table::_compare_strings(const char* text, uint32_t length, const char* node_text)
{
    uint32_t result = 2;
    for(uint32_t i = 0; i < length; i++)
    {
        if(node_text[i] == 0)
            return 0;
        if(text[i] == node_text[i])
            continue;
        if(lowered(text[i]) != lowered(node_text[i]))
            return 0;
        result = 1;
    }
    return node_text[length] == 0 ? result : 0;
}

indexed_string::table::node* indexed_string::table::insert(const char* text, uint32_t length)
{
    // A node's text is zero-terminated, so a zero byte would make its text
    // differ from the bytes it was made of and no later lookup would find it.
    length = uint32_t(strnlen(text, length < max_length ? length : max_length));
    if(length == 0)
        return _get_null_node();

    const uint32_t h = hash_string_no_case(text, length);
    uint32_t case_twin_id = 0;
    for(node* n = _buckets[h % _size]; n; n = n->next)
    {
        if(n->hash != h)
            continue;
        const uint32_t match = _compare_strings(text, length, n->text);
        if(match == 2)
            return n;
        if(match == 1)
            case_twin_id = n->id;
    }

    _node_count++;
    if(_threshold < _node_count)
        _grow();

    node* const n = static_cast<node*>(_node_allocator.allocate(length + sizeof(node)));
    n->ref_count = 0;
    n->id = case_twin_id ? case_twin_id : _next_id++;
    n->hash = h;
    n->length = uint16_t(length);
    memcpy(n->text, text, length);
    n->text[length] = 0;
    node*& head = _buckets[h % _size];
    n->next = head;
    head = n;
    return n;
}

// Moves to the next prime size, re-linking every node, in chain order, at the
// head of its new chain.
void indexed_string::table::_grow()
{
    const uint32_t new_size = next_larger_hash_prime(_size);
    node** const grown = new_buckets(new_size);
    for(uint32_t b = 0; b < _size; b++)
    {
        for(node* n = _buckets[b]; n;)
        {
            node* const next = n->next;
            node*& head = grown[n->hash % new_size];
            n->next = head;
            head = n;
            n = next;
        }
    }
    delete[] _buckets;
    _buckets = grown;
    _size = new_size;
    _threshold = new_size / 2;
}

void indexed_string::table::remove(node* the_node)
{
    node** link = &_buckets[the_node->hash % _size];
    while(*link != the_node)
        link = &(*link)->next;
    *link = the_node->next;
    small_block_allocator<table>::deallocate(the_node);
    _node_count--;
}

void indexed_string::table::node_reference_to_zero(node* the_node)
{
    core_assert(the_node->ref_count == 0);
    small_block_allocator<table>::get_reference_pointer(the_node)->remove(the_node);
}

indexed_string::indexed_string(table* strings, const char* text)
    : indexed_string(strings, text, text ? uint32_t(strnlen(text, table::max_length)) : 0)
{
}

indexed_string::indexed_string(table* strings, const char* text, uint32_t length)
    : _node(length ? strings->insert(text, length) : table::_get_null_node())
{
    _add_reference();
}

indexed_string& indexed_string::operator=(const indexed_string& other)
{
    table::node* const shared = other._node;
    if(shared != table::_get_null_node())
        shared->ref_count++;
    _release();
    _node = shared;
    return *this;
}

indexed_string static_to_indexed_string_map::get(const char* text)
{
    if(const indexed_string* cached = _map.find(text).value())
        return *cached;
    const indexed_string interned(_table, text);
    _map.insert(text, interned);
    return interned;
}

} // namespace orvane

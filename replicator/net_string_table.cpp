/*
 * Implements the per-connection string table. The writing side keeps its entries in a
 * least-recently-used list bounded by two sentinels and in hash chains keyed by string id.
 * write_indexed_string finds or recycles an entry, moves it to the most recently used end, and
 * writes its slot and text. The reading side stores each received text in a per-slot array and
 * serves held slots from it, while packet reference lists record which texts each packet carried.
 */
#include "replicator/net_string_table.h"

#include "core/base_type_io.h"
#include "core/bit_stream.h"
#include "core/context.h"
#include "core/core_assert.h"
#include "core/memory_functions.h"

namespace orvane
{

namespace
{
// The length field is 0..max_text_length as a ranged value.
constexpr uint32_t length_bits = 7;
// A 7-bit field has 128 values, exactly lengths 0 through 127.
static_assert((1u << length_bits) == net_string_table::max_text_length + 1);
static_assert((1u << net_string_table::slot_bits) == net_string_table::slot_count);
} // namespace

void net_string_table::packet_ref_list::append(entry* string_table_entry, const indexed_string& string)
{
    packet_ref* const ref = new(__FILE__, __LINE__) packet_ref{nullptr, string_table_entry, string};
    if(_tail)
        _tail->next_ref = ref;
    else
        _head = ref;
    _tail = ref;
}

void net_string_table::packet_ref_list::clear()
{
    while(_head)
    {
        packet_ref* const gone = _head;
        _head = gone->next_ref;
        delete gone;
    }
    // The loop already leaves the head null; resetting the tail lets a later append start a new
    // list.
    _tail = nullptr;
}

net_string_table::net_string_table(net_connection* connection)
    : _hash_heads(), _received_filled(), _connection(connection), _write_packet_refs(nullptr)
{
    _use_head.next_link = &_use_tail;
    _use_tail.prev_link = &_use_head;
    for(uint32_t slot = 0; slot < slot_count; slot++)
    {
        _entries[slot].slot = slot;
        // Entries start unlinked, so push_back only links them; slot 0 ends least recently used.
        push_back(&_entries[slot]);
    }
}

void net_string_table::write_indexed_string(bit_stream& stream, const indexed_string& text)
{
    entry* the_entry = find(text);
    if(the_entry)
        push_back(the_entry);
    else
        the_entry = take_least_recently_used(text);

    stream.write_integer(the_entry->slot, slot_bits);
    // write_bool returns the bit it wrote; known_to_peer is never set, so the text always follows.
    if(stream.write_bool(the_entry->known_to_peer))
        return;
    stream.write_c_str(text.c_str(), max_text_length);
    if(_write_packet_refs)
        _write_packet_refs->append(the_entry, text);
}

bool net_string_table::read_indexed_string(bit_stream& stream, indexed_string& text)
{
    // A record cut short has already raised the stream's error; running out
    // of packet is logged by whoever reads the packet, not here.
    uint32_t slot = 0;
    uint32_t held = 0;
    if(!read_exact_bits(stream, slot_bits, slot) || !read_exact_bits(stream, 1, held))
        return false;
    if(held)
    {
        // A held slot must have been filled by an earlier text, or there is nothing to return.
        if(!_received_filled[slot])
            return fail_read(stream, "string slot named as held was never filled");
        text = _received[slot];
        return true;
    }

    uint32_t length = 0;
    if(!read_exact_bits(stream, length_bits, length))
        return false;
    // The field cannot carry more, but the buffer below depends on it.
    if(length > max_text_length)
        return fail_read(stream, "string longer than 127 characters");
    // Room for the longest field value; indexed_string is given the length, so no terminator is
    // needed.
    char chars[max_text_length + 1];
    if(stream.read_bytes(chars, length) != length)
    {
        stream.raise_error();
        return false;
    }

    context* const current_context = context::get_current();
    core_assert(current_context);
    _received[slot] = indexed_string(current_context->get_string_table(), chars, length);
    _received_filled[slot] = true;
    text = _received[slot];
    return true;
}

void net_string_table::push_back(entry* the_entry)
{
    if(the_entry->prev_link)
        unlink_use_order(the_entry);
    the_entry->prev_link = _use_tail.prev_link;
    the_entry->next_link = &_use_tail;
    _use_tail.prev_link->next_link = the_entry;
    _use_tail.prev_link = the_entry;
}

net_string_table::entry* net_string_table::find(const indexed_string& text) const
{
    // Example: a string whose hash is 1030 is looked for in chain 6.
    for(entry* walk = _hash_heads[text.hash() % slot_count]; walk; walk = walk->next_hash)
        if(walk->string == text)
            return walk;
    return nullptr;
}

net_string_table::entry* net_string_table::take_least_recently_used(const indexed_string& text)
{
    // The entry after the head sentinel is the least recently used one.
    entry* const reused = _use_head.next_link;
    push_back(reused);
    // The entry must leave its old chain before its string is replaced, because unlink_hash finds
    // the chain from the string it still holds.
    unlink_hash(reused);
    reused->string = text;
    reused->known_to_peer = false;
    entry*& chain = _hash_heads[text.hash() % slot_count];
    reused->next_hash = chain;
    chain = reused;
    return reused;
}

// Chains are singly linked, so the entry is found from its chain's head. An
// entry that has never held a string is in no chain and nothing changes.
void net_string_table::unlink_hash(entry* the_entry)
{
    for(entry** link = &_hash_heads[the_entry->string.hash() % slot_count]; *link; link = &(*link)->next_hash)
    {
        if(*link == the_entry)
        {
            *link = the_entry->next_hash;
            break;
        }
    }
    the_entry->next_hash = nullptr;
}

void net_string_table::unlink_use_order(entry* the_entry)
{
    // Both neighbours exist because sentinels bound the list; nulled links tell push_back the
    // entry is unlisted.
    the_entry->prev_link->next_link = the_entry->next_link;
    the_entry->next_link->prev_link = the_entry->prev_link;
    the_entry->prev_link = nullptr;
    the_entry->next_link = nullptr;
}

} // namespace orvane

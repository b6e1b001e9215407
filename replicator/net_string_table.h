#pragma once
// The connection string table: interned strings cross a connection as slot
// numbers that both ends share.
//
// The writing end keeps 1024 entries, each holding the string it last sent
// under that slot, found by the string's id through hash chains and reused in
// least-recently-used order once every slot is taken. The reading end keeps
// the string it last received under each slot. Every string still travels
// with its text: nothing marks an entry as held by the peer, so the held bit
// goes out as 0 and only the slot numbers are shared. A reader accepts both
// forms, so a peer that does send the held bit interoperates.
//
// Wire form of one indexed_string, in stream order:
//
//   slot    10 bits   0..1023
//   held     1 bit    1: the receiver already has this slot's string
//   -- only when held is 0 --
//   length   7 bits   0..127 (longer strings are cut to their first 127 characters)
//   text     8 × length bits, no terminator
//
// Lifetime: one table per connection that asked for indexed strings, created
// by the connection and deleted by its destructor, after the connection has
// released its packet records (their references point into the table). Main
// thread only; strings are interned in the current engine context's table,
// which must outlive this one.

#include "core/indexed_string.h"

#include <cstdint>

namespace orvane
{

class bit_stream;
class net_connection;

class net_string_table
{
public:
    static constexpr uint32_t slot_count = 1024;
    static constexpr uint32_t slot_bits = 10;
    static constexpr uint32_t max_text_length = 127;

    // One slot of the writing end. slot is fixed at construction; the string
    // is the one last sent under it (empty until first used).
    struct entry
    {
        indexed_string string;
        uint32_t slot = 0;
        entry* next_hash = nullptr; // next entry of the same hash chain
        entry* next_link = nullptr; // toward the most recently used end
        entry* prev_link = nullptr; // toward the least recently used end
        bool known_to_peer = false; // never set: every write carries the text
    };

    // One string text written into a packet: the entry it went under and a
    // copy of the string, so that the entry's contents at that time are known
    // when the packet is reported.
    struct packet_ref
    {
        packet_ref* next_ref; // next reference of the same packet
        entry* string_table_entry;
        indexed_string string;
    };

    // The references of one packet, oldest first. Lives in that packet's
    // record, which owns it: the references go when the record goes, whether
    // the packet was delivered or dropped.
    class packet_ref_list
    {
    public:
        packet_ref_list() = default;
        ~packet_ref_list() { clear(); }
        packet_ref_list(const packet_ref_list&) = delete;
        packet_ref_list& operator=(const packet_ref_list&) = delete;

        void append(entry* string_table_entry, const indexed_string& string);
        // Frees every reference.
        void clear();
        const packet_ref* get_head() const { return _head; }

    private:
        packet_ref* _head = nullptr;
        packet_ref* _tail = nullptr;
    };

    // An empty table for connection (not owned; null for a table used alone):
    // every entry empty, in no chain and not known to the peer, and the use
    // order slot 0 (least recently used) to slot 1023.
    explicit net_string_table(net_connection* connection);
    net_string_table(const net_string_table&) = delete;
    net_string_table& operator=(const net_string_table&) = delete;

    net_connection* get_connection() const { return _connection; }

    // The reference list of the packet being written, or null between
    // packets. Not owned: the connection points the table at the list in the
    // record it has just made for a packet, and back at null once the packet
    // has been written, as it does with the stream's connection.
    void set_write_packet_refs(packet_ref_list* packet_refs) { _write_packet_refs = packet_refs; }

    // Writes text under its slot, taking the least recently used slot when the
    // string has none, and appends a reference to the current packet's list
    // when there is one. Running out of room shows in the stream's error flag;
    // the table's state is that of a completed write either way.
    void write_indexed_string(bit_stream& stream, const indexed_string& text);

    // True with text set to the string read. A slot whose string has never
    // been received but is named as held, or a record cut short, fails the
    // read: the stream's error flag is raised, text and the table are left
    // as they were, and the result is false.
    bool read_indexed_string(bit_stream& stream, indexed_string& text);

    // Moves an entry to the most recently used end of the use order.
    void push_back(entry* the_entry);

private:
    entry* find(const indexed_string& text) const;
    entry* take_least_recently_used(const indexed_string& text);
    void unlink_hash(entry* the_entry);
    static void unlink_use_order(entry* the_entry);

    entry _entries[slot_count];
    entry* _hash_heads[slot_count]; // by string id mod slot_count
    indexed_string _received[slot_count];
    bool _received_filled[slot_count]; // whether the peer ever sent the slot's text
    entry _use_head; // sentinel before the least recently used entry
    entry _use_tail; // sentinel after the most recently used entry
    net_connection* _connection;
    packet_ref_list* _write_packet_refs;
};

} // namespace orvane

#pragma once
// The engine context: one set of allocators (and the interned-string table)
// for the thread it is current on. The application's journal object owns the
// program's one context and makes it current on the main thread; no other
// thread has a current context, so get_current reads null there.
//
// Members are built in the order declared below, each over the context's page
// allocator, and destroyed in reverse: the arena is cleared, the string table
// returns its node pages, the small-block allocator returns its pages, and the
// page allocator last checks that every page came back.

#include "core/arena_allocator.h"
#include "core/indexed_string.h"
#include "core/page_allocator.h"
#include "core/small_block_allocator.h"

namespace orvane
{

class context
{
public:
    context();
    // Clears the calling thread's current context when it is this one.
    ~context();
    context(const context&) = delete;
    context& operator=(const context&) = delete;

    page_allocator* get_page_allocator() { return &_page_allocator; }
    small_block_allocator<context>* get_small_block_allocator() { return &_small_block_allocator; }
    indexed_string::table* get_string_table() { return &_string_table; }

    // Makes this the calling thread's current context.
    void set_current_on_thread();
    // The calling thread's current context, or null.
    static context* get_current();

private:
    page_allocator _page_allocator;
    small_block_allocator<context> _small_block_allocator;
    // Every indexed_string made from it must be gone before the context is.
    indexed_string::table _string_table;
    arena_allocator<4> _arena;
};

} // namespace orvane

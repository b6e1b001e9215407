#pragma once
// Hands out 4096-byte pages, aligned to 4096, from 512 KB zones reserved from
// the operating system. Zones are given back only when the allocator is
// destroyed, and by then every page must have come back.
//
// Not locked: an allocator belongs to one thread. It must outlive every arena
// and small-block allocator that takes pages from it.

#include "core/array.h"

#include <cstdint>

namespace orvane
{

class page_allocator
{
public:
    static constexpr uint32_t page_size = 4096;
    static constexpr uint32_t zone_size = 0x80000;
    static constexpr uint32_t pages_per_zone = zone_size / page_size;

    page_allocator();
    // Stops the program when a page is still handed out.
    ~page_allocator();
    page_allocator(const page_allocator&) = delete;
    page_allocator& operator=(const page_allocator&) = delete;

    // Never null: running out of address space stops the program. A fresh
    // zone's pages are handed out from its highest address downwards, and a
    // returned page is the next one handed out.
    void* allocate_page();
    void deallocate_page(void* page);

    // Pages handed out and not yet returned.
    uint32_t get_pages_used() const { return _pages_used; }

private:
    // A free page's first word links to the next free page.
    struct free_page
    {
        free_page* next;
    };

    void reserve_zone();

    // The zones obtained so far, in order.
    array<void*> _zones;
    uint32_t _pages_used;
    free_page* _free_list;
};

} // namespace orvane

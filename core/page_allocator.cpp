/*
 * Keeps free pages on a singly linked list threaded through their own first words, refilled a
 * whole zone at a time by a private anonymous mmap. Zone addresses are kept only so the destructor
 * can unmap them.
 */
#include "core/page_allocator.h"

#include "core/core_assert.h"

#include <sys/mman.h>

namespace orvane
{

page_allocator::page_allocator() : _zones(), _pages_used(0), _free_list(nullptr) {}

page_allocator::~page_allocator()
{
    // Unmapping while pages are handed out would pull memory from under their holders, so the
    // count must be zero first.
    core_assert(_pages_used == 0);
    for(uint32_t i = 0; i < _zones.size(); i++)
    {
        const int err = munmap(_zones[i], zone_size);
        core_assert(err == 0);
    }
}

void* page_allocator::allocate_page()
{
    if(!_free_list)
        reserve_zone();
    free_page* const page = _free_list;
    _free_list = page->next;
    _pages_used++;
    return page;
}

void page_allocator::deallocate_page(void* page)
{
    free_page* const freed = static_cast<free_page*>(page);
    freed->next = _free_list;
    _free_list = freed;
    _pages_used--;
}

// Pushes the zone's pages in ascending address order, so its last page ends
// up at the head of the free list.
void page_allocator::reserve_zone()
{
    void* const data = mmap(nullptr, zone_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    core_assert(data != MAP_FAILED);

    _zones.push_back(data);

    char* const base = static_cast<char*>(data);
    for(uint32_t i = 0; i < pages_per_zone; i++)
    {
        // mmap returns a page-aligned address, so each of the 128 pages at base + i * 4096 stays
        // 4096-aligned.
        free_page* const page = reinterpret_cast<free_page*>(base + i * page_size);
        page->next = _free_list;
        _free_list = page;
    }
}

} // namespace orvane

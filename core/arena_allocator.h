#pragma once
// Bump allocation of blocks aligned to `alignment` bytes (4, 8 or 16) through
// pages of a page allocator. Blocks are never freed one by one: clear (or the
// destructor) returns every page at once without touching the blocks.
//
// Page layout: a 16-byte header (the owning arena, the previous, older page
// of the same arena) followed by the blocks. The first block of a page may end
// at the page's last byte; later blocks of the same page end at or before
// byte 4080.

#include "core/core_assert.h"
#include "core/page_allocator.h"

#include <cstdint>

namespace orvane
{

template <uint32_t alignment> class arena_allocator
{
    static_assert(alignment == 4 || alignment == 8 || alignment == 16, "arena alignment is 4, 8 or 16");

    struct page_header
    {
        arena_allocator* arena;
        page_header* previous;
    };
    static_assert(sizeof(page_header) == 16, "blocks start 16 bytes into a page");

public:
    static constexpr uint32_t maximum_allocation_size = page_allocator::page_size - sizeof(page_header);

    explicit arena_allocator(page_allocator* pages)
        : _offset(page_allocator::page_size), _pages(pages), _current_page(nullptr)
    {
    }
    ~arena_allocator() { clear(); }
    arena_allocator(const arena_allocator&) = delete;
    arena_allocator& operator=(const arena_allocator&) = delete;

    // Null for size 0. A size above maximum_allocation_size is a programmer
    // error.
    void* allocate(uint32_t size)
    {
        if(size == 0)
            return nullptr;
        core_assert(size <= maximum_allocation_size);
        const uint32_t raised = (size + alignment - 1) & ~(alignment - 1);
        if(_offset + raised <= maximum_allocation_size)
        {
            void* const block = reinterpret_cast<char*>(_current_page) + _offset;
            _offset += raised;
            return block;
        }
        return allocate_in_new_page(raised);
    }

    void clear()
    {
        while(_current_page)
        {
            page_header* const previous = _current_page->previous;
            _pages->deallocate_page(_current_page);
            _current_page = previous;
        }
        _offset = page_allocator::page_size;
    }

private:
    void* allocate_in_new_page(uint32_t raised)
    {
        page_header* const page = static_cast<page_header*>(_pages->allocate_page());
        page->arena = this;
        page->previous = _current_page;
        _current_page = page;
        _offset = sizeof(page_header) + raised;
        return page + 1;
    }

    // The next free byte of the current page; a page's size while there is none.
    uint32_t _offset;
    page_allocator* _pages;
    page_header* _current_page;
};

} // namespace orvane

#include "core/small_block_allocator.h"

#include "core/core_assert.h"

#include <cstring>
#include <iterator>

namespace orvane
{

small_block_allocator_base::small_block_allocator_base(page_allocator* pages, void* owner)
    : _owner(owner), _status_cursor(nullptr), _pages_in_status_page(pages_per_status_page), _top_page(nullptr),
      _top_offset(granules_per_page), _free_lists(), _pages(pages)
{
}

// The first data page of each status page has its status bytes at the start
// of that page: that is where the status page goes back too.
small_block_allocator_base::~small_block_allocator_base()
{
    for(page_header* page = _top_page; page;)
    {
        page_header* const older = page->next_page;
        if(reinterpret_cast<uintptr_t>(page->status) % page_allocator::page_size == 0)
            _pages->deallocate_page(page->status);
        _pages->deallocate_page(page);
        page = older;
    }
}

namespace
{
// The class of every granule count from 0 to 96, so that finding a class
// costs one lookup.
struct bucket_table
{
    uint8_t bucket_of_granules[small_block_allocator_base::max_size / small_block_allocator_base::granule_size + 1];

    constexpr bucket_table() : bucket_of_granules()
    {
        uint32_t bucket = 0;
        for(uint32_t granules = 0; granules < std::size(bucket_of_granules); granules++)
        {
            while(small_block_allocator_base::bucket_sizes[bucket] < granules)
                bucket++;
            bucket_of_granules[granules] = uint8_t(bucket);
        }
    }
};
constexpr bucket_table buckets;
} // namespace

uint32_t small_block_allocator_base::_find_bucket(uint32_t size)
{
    const uint32_t granules = (size + granule_size - 1) / granule_size;
    const uint32_t bucket_index = buckets.bucket_of_granules[granules];
    core_assert(bucket_index < num_buckets);
    return bucket_index;
}

small_block_allocator_base::page_header* small_block_allocator_base::_find_page(const void* block)
{
    return reinterpret_cast<page_header*>(reinterpret_cast<uintptr_t>(block) & ~uintptr_t(page_allocator::page_size - 1));
}

void* small_block_allocator_base::allocate(uint32_t size)
{
    core_assert(size <= max_size);
    const uint32_t bucket = _find_bucket(size);

    if(free_block* const block = static_cast<free_block*>(_free_lists[bucket]))
    {
        _free_lists[bucket] = block->next;
        uint8_t* const status_byte = block->status;
        const uint8_t status = *status_byte;
        core_assert(status & flag_freed);
        *status_byte = uint8_t(bucket | flag_allocated);
        return block;
    }

    if(_top_offset + bucket_sizes[bucket] > granules_per_page && !_alloc_new_top_page())
        return nullptr;
    _top_page->status[_top_offset] = uint8_t(bucket | flag_allocated);
    void* const block = reinterpret_cast<char*>(_top_page) + _top_offset * granule_size;
    _top_offset += bucket_sizes[bucket];
    return block;
}

// The data page is taken first; its status bytes come from the current status
// page, or from a new one once 16 data pages use the current one.
bool small_block_allocator_base::_alloc_new_top_page()
{
    page_header* const page = static_cast<page_header*>(_pages->allocate_page());
    if(!page)
        return false;
    if(_pages_in_status_page == pages_per_status_page)
    {
        uint8_t* const status_page = static_cast<uint8_t*>(_pages->allocate_page());
        // On failure the counters stay as they were, so the next attempt asks
        // for a status page again instead of running past the old one.
        if(!status_page)
        {
            _pages->deallocate_page(page);
            return false;
        }
        memset(status_page, status_filler, page_allocator::page_size);
        _status_cursor = status_page;
        _pages_in_status_page = 0;
    }

    page->status = _status_cursor;
    page->next_page = _top_page;
    page->free_lists = _free_lists;
    page->owner = _owner;
    _top_page = page;
    _status_cursor += granules_per_page;
    _pages_in_status_page++;
    _top_offset = sizeof(page_header) / granule_size;
    return true;
}

void small_block_allocator_base::deallocate(void* block)
{
    page_header* const page = _find_page(block);
    const uintptr_t granule = (reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(page)) / granule_size;
    uint8_t* const status_byte = page->status + granule;
    const uint8_t status = *status_byte;
    core_assert(status & flag_allocated);

    const uint32_t bucket = status & bucket_mask;
    free_block* const freed = static_cast<free_block*>(block);
    freed->next = static_cast<free_block*>(page->free_lists[bucket]);
    freed->status = status_byte;
    page->free_lists[bucket] = freed;
    *status_byte = uint8_t(bucket | flag_freed);
}

void* small_block_allocator_base::get_reference_pointer(const void* block)
{
    return _find_page(block)->owner;
}

} // namespace orvane

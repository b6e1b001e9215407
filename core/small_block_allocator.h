#pragma once
// Blocks of up to 1536 bytes in 18 size classes, carved from 4096-byte pages
// of a page allocator, with one free list per class. A block's address alone
// leads to its page header, and through it to the allocator's free lists and
// to the owner object recorded for the page; so release needs no allocator,
// and a block can name the object its allocator belongs to.
//
// Memory is counted in granules of 16 bytes; a data page has 256.
//
// Data page: granules 0 and 1 hold the header
//     [status bytes][next older data page][free-list array][owner]
// and the blocks follow from byte 32. Blocks are never split or merged, and
// pages go back only when the allocator is destroyed.
//
// Status page: an ordinary page holding the 256 status bytes (one per
// granule) of 16 consecutive data pages, in the order they were made; it
// starts filled with status_filler. The status byte of a block's first
// granule is its class (bits 0-4) with flag_allocated while in use or
// flag_freed while on a free list; every other status byte stays
// status_filler.
//
// Free block: [next free block of its class][address of its status byte].
//
// Not locked: an allocator belongs to one thread.

#include "core/page_allocator.h"

#include <cstdint>

namespace orvane
{

// The untyped allocator; small_block_allocator<Owner> below adds the owner's type.
class small_block_allocator_base
{
public:
    static constexpr uint32_t granule_size = 16;
    static constexpr uint32_t granules_per_page = page_allocator::page_size / granule_size;
    static constexpr uint32_t num_buckets = 18;
    static constexpr uint32_t max_size = 1536;
    static constexpr uint32_t pages_per_status_page = page_allocator::page_size / granules_per_page;
    // Class sizes in granules.
    static constexpr uint32_t bucket_sizes[num_buckets] = {1,  2,  3,  4,  5,  6,  8,  10, 12,
                                                           16, 20, 24, 32, 40, 48, 64, 80, 96};

    static constexpr uint8_t bucket_mask = 0x1f;
    static constexpr uint8_t flag_allocated = 0x20;
    static constexpr uint8_t status_filler = 0x40;
    static constexpr uint8_t flag_freed = 0x80;

    small_block_allocator_base(page_allocator* pages, void* owner);
    // Returns every data page and status page, blocks still in use included.
    ~small_block_allocator_base();
    small_block_allocator_base(const small_block_allocator_base&) = delete;
    small_block_allocator_base& operator=(const small_block_allocator_base&) = delete;

    // A block of the smallest class that holds size bytes (size 0 takes the
    // first class); null only when the page allocator gives no page. A size
    // above max_size is a programmer error.
    void* allocate(uint32_t size);
    // Releases a block of any allocator; freeing a block that is not in use
    // is a programmer error.
    static void deallocate(void* block);
    // The owner recorded when the block's page was made.
    static void* get_reference_pointer(const void* block);
    // The owner recorded in pages made from now on.
    void set_reference_pointer(void* owner) { _owner = owner; }

private:
    struct page_header
    {
        uint8_t* status;
        page_header* next_page;
        void** free_lists;
        void* owner;
    };
    static_assert(sizeof(page_header) == 2 * granule_size, "the page header fills granules 0 and 1");

    struct free_block
    {
        free_block* next;
        uint8_t* status;
    };

    static uint32_t _find_bucket(uint32_t size);
    static page_header* _find_page(const void* block);
    bool _alloc_new_top_page();

    void* _owner;
    // The 256 status bytes the next new data page will use.
    uint8_t* _status_cursor;
    uint32_t _pages_in_status_page;
    page_header* _top_page;
    // The next free granule of the top page.
    uint32_t _top_offset;
    void* _free_lists[num_buckets];
    page_allocator* _pages;
};

// Owner is the type of the object recorded in every page: the engine context,
// the interned-string table, or void for an allocator that has none.
template <class Owner = void> class small_block_allocator : public small_block_allocator_base
{
public:
    small_block_allocator(page_allocator* pages, Owner* owner) : small_block_allocator_base(pages, owner) {}

    static Owner* get_reference_pointer(const void* block)
    {
        return static_cast<Owner*>(small_block_allocator_base::get_reference_pointer(block));
    }
    void set_reference_pointer(Owner* owner) { small_block_allocator_base::set_reference_pointer(owner); }
};

} // namespace orvane

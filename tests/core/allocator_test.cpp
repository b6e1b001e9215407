/*
 * Exercises the page, arena and small-block allocators by checking the addresses they return: the
 * page a block lands on, its offset within that page, and the header and status bytes the
 * small-block allocator writes at the start of each data page. The helpers split an address into
 * page and offset by masking with page_size, which works only while page_size is a power of two.
 * Every arena and small-block allocator draws its pages from a page_allocator the test owns, and
 * the tests read get_pages_used to see pages taken and given back. The last test checks that
 * broken preconditions end the process with the named assertion.
 */
#include "core/arena_allocator.h"
#include "core/page_allocator.h"
#include "core/small_block_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace orvane;

namespace
{
constexpr uintptr_t page_size = page_allocator::page_size;

uintptr_t address(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

uintptr_t page_of(const void* pointer)
{
    return address(pointer) & ~(page_size - 1);
}

uintptr_t offset_in_page(const void* pointer)
{
    return address(pointer) & (page_size - 1);
}

// The four words at the start of a small-block data page.
struct data_page_header
{
    // Points at this page's run of status bytes, one byte per 16-byte granule of the page, indexed
    // by offset / 16.
    uint8_t* status;
    void* next_page;
    void** free_lists;
    // Holds the reference pointer the allocator had when this page was opened;
    // get_reference_pointer reads it back from a block's page.
    void* owner;
};

const data_page_header* header_of(const void* block)
{
    return reinterpret_cast<const data_page_header*>(page_of(block));
}

uint8_t status_of(const void* block)
{
    // A block at offset 32 reads status[2]. Granules under the header, and every granule of a
    // block after its first, hold status_filler instead of a class.
    return header_of(block)->status[offset_in_page(block) / 16];
}

// Gives the templated allocator a distinct type whose address serves as the reference pointer.
struct owner_type
{
    int unused;
};
} // namespace

TEST(PageAllocator, HandsOutZonesFromTheTopDownAndReusesReturnedPages)
{
    page_allocator pages;
    std::vector<void*> taken;
    // Takes exactly one zone's worth of pages, so all of them come from the first zone.
    for(uint32_t i = 0; i < page_allocator::pages_per_zone; i++)
        taken.push_back(pages.allocate_page());

    // The first page handed out is the highest, and each later one sits one page lower, so
    // taken.back() is the zone's base address.
    const uintptr_t top = address(taken[0]);
    EXPECT_EQ(top % page_size, 0u);
    for(uint32_t i = 0; i < taken.size(); i++)
        ASSERT_EQ(address(taken[i]), top - i * page_size) << "page " << i;
    const uintptr_t zone = address(taken.back());
    memset(reinterpret_cast<void*>(zone), 0xab, page_allocator::zone_size); // the whole zone is writable

    // With the first zone used up, this page must lie outside that zone's address range.
    void* const second_zone_page = pages.allocate_page();
    EXPECT_TRUE(address(second_zone_page) < zone || address(second_zone_page) >= zone + page_allocator::zone_size)
        << "the 129th page opens a second zone";
    EXPECT_EQ(pages.get_pages_used(), page_allocator::pages_per_zone + 1);

    pages.deallocate_page(taken[5]);
    EXPECT_EQ(pages.allocate_page(), taken[5]) << "a returned page is the next one handed out";

    taken.push_back(second_zone_page);
    // Every page, including the reused one and the second zone's, must go back for the count to
    // reach zero; a page_allocator destroyed with pages still out stops the program, as the last
    // test shows.
    for(void* page : taken)
        pages.deallocate_page(page);
    EXPECT_EQ(pages.get_pages_used(), 0u);
}

TEST(ArenaAllocator, BlocksAreRoundedToTheAlignmentAndPacked)
{
    struct case_row
    {
        uint32_t size;
        uintptr_t expected_offset;
    };
    // With an alignment of 8: 1 and 8 bytes take 8, 9 bytes take 16.
    const case_row rows[] = {{1, 16}, {8, 24}, {9, 32}, {3, 48}, {16, 56}};

    page_allocator pages;
    {
        arena_allocator<8> arena(&pages);
        // A zero-byte request gets nullptr, not a block.
        EXPECT_EQ(arena.allocate(0), nullptr);
        // Clear hands this page back, and because the page allocator gives out the last returned
        // page first, the loop below starts on this same known page.
        const uintptr_t page = page_of(arena.allocate(1));
        arena.clear();
        for(const case_row& row : rows)
        {
            void* const block = arena.allocate(row.size);
            EXPECT_EQ(page_of(block), page) << "size " << row.size;
            // Blocks start 16 bytes in and are packed: 16, then 16+8=24 after one byte, 24+8=32
            // after eight, 32+16=48 after nine, 48+8=56 after three.
            EXPECT_EQ(offset_in_page(block), row.expected_offset) << "size " << row.size;
        }
        // All five blocks, 16+8+8+16+8+16 bytes from offset 16 up to offset 72, fit one page.
        EXPECT_EQ(pages.get_pages_used(), 1u);
    }
    EXPECT_EQ(pages.get_pages_used(), 0u) << "the destructor returns every page";
}

TEST(ArenaAllocator, FullSizeBlocksTakeAPageEach)
{
    page_allocator pages;
    arena_allocator<16> arena(&pages);
    // The largest allowed block, placed at offset 16, runs to the page's end, which the memset
    // below proves writable.
    void* const first = arena.allocate(arena_allocator<16>::maximum_allocation_size);
    EXPECT_EQ(offset_in_page(first), 16u);
    memset(first, 0xcd, arena_allocator<16>::maximum_allocation_size); // runs to the page's last byte
    // The first page is full, so this block opens a second page at offset 16, and less than 4080
    // bytes stay free behind it.
    void* const small = arena.allocate(16);
    void* const second = arena.allocate(arena_allocator<16>::maximum_allocation_size);
    EXPECT_NE(page_of(small), page_of(first));
    EXPECT_NE(page_of(second), page_of(small)) << "4080 bytes never fit behind another block";
    EXPECT_EQ(offset_in_page(second), 16u);
    // One page each for first, small and second.
    EXPECT_EQ(pages.get_pages_used(), 3u);
    arena.clear();
    EXPECT_EQ(pages.get_pages_used(), 0u);
}

TEST(ArenaAllocator, LaterBlocksEndBeforeTheLastSixteenBytes)
{
    page_allocator pages;
    arena_allocator<4> arena(&pages);
    // Occupies offsets 16 to 4016.
    void* const first = arena.allocate(4000);
    void* const fits = arena.allocate(64); // ends at byte 4080
    // Only 16 bytes remain after fits, yet even this 4-byte block moves to a new page.
    void* const spills = arena.allocate(4);
    EXPECT_EQ(page_of(fits), page_of(first));
    EXPECT_EQ(offset_in_page(fits), 4016u);
    EXPECT_NE(page_of(spills), page_of(first));
}

TEST(SmallBlockAllocator, SizesMapToTheirClasses)
{
    struct case_row
    {
        uint32_t size;
        uint32_t bucket;
        uintptr_t block_bytes;
    };
    // Each row gives a request size, the class number stored in the status byte, and the stride
    // between two blocks of that class: 0 and 16 share class 0 of 16 bytes, 17 moves to class 1 of
    // 32, 1025 to class 16 of 1280, and 1536 is class 17.
    const case_row rows[] = {{0, 0, 16},    {16, 0, 16},    {17, 1, 32},   {48, 2, 48},
                             {100, 6, 128}, {129, 7, 160},  {257, 10, 320}, {1025, 16, 1280},
                             {1536, 17, 1536}};

    page_allocator pages;
    for(const case_row& row : rows)
    {
        // A fresh allocator per row, destroyed at the end of each pass, so every row starts on a
        // new data page and all pages are back by the final check.
        small_block_allocator<> blocks(&pages, nullptr);
        void* const first = blocks.allocate(row.size);
        void* const second = blocks.allocate(row.size);
        // The page header fills the first two 16-byte granules, so the first block begins at
        // offset 32.
        EXPECT_EQ(offset_in_page(first), 32u) << "size " << row.size;
        EXPECT_EQ(address(second) - address(first), row.block_bytes) << "size " << row.size;
        EXPECT_EQ(status_of(first), row.bucket | small_block_allocator<>::flag_allocated) << "size " << row.size;
    }
    EXPECT_EQ(pages.get_pages_used(), 0u);
}

TEST(SmallBlockAllocator, PageHeaderAndStatusBytes)
{
    page_allocator pages;
    owner_type owner;
    small_block_allocator<owner_type> blocks(&pages, &owner);
    void* const block = blocks.allocate(40); // class 2, three granules
    // Lands right after block, at 32 + 48 = 80, which is granule 5.
    void* const next = blocks.allocate(16);

    const data_page_header* const header = header_of(block);
    EXPECT_EQ(offset_in_page(header->status), 0u) << "the first data page's status bytes open a status page";
    // The first data page has no earlier page to link to.
    EXPECT_EQ(header->next_page, nullptr);
    EXPECT_EQ(header->owner, &owner);
    EXPECT_EQ(small_block_allocator<owner_type>::get_reference_pointer(next), &owner);

    // Granules 0 and 1 hold the header, granule 2 starts block and granules 3 and 4 are its rest;
    // only a block's first granule carries its class and flag.
    const uint8_t filler = small_block_allocator<>::status_filler;
    EXPECT_EQ(header->status[0], filler);
    EXPECT_EQ(header->status[1], filler);
    EXPECT_EQ(header->status[2], 2 | small_block_allocator<>::flag_allocated);
    EXPECT_EQ(header->status[3], filler);
    EXPECT_EQ(header->status[4], filler);
    EXPECT_EQ(header->status[5], 0 | small_block_allocator<>::flag_allocated);

    // deallocate is static and takes only the block, so it works from the block's address alone.
    small_block_allocator<owner_type>::deallocate(block);
    EXPECT_EQ(header->status[2], 2 | small_block_allocator<>::flag_freed);
    // The second pointer-sized word of a freed block holds the address of its status byte.
    EXPECT_EQ(reinterpret_cast<uint8_t**>(block)[1], &header->status[2]) << "a free block points at its status byte";
}

TEST(SmallBlockAllocator, FreedBlocksAreReusedByTheirClassOnly)
{
    page_allocator pages;
    small_block_allocator<> blocks(&pages, nullptr);
    // Both 100-byte requests fall in class 6, whose blocks are 128 bytes.
    void* const a = blocks.allocate(100);
    void* const b = blocks.allocate(100);
    small_block_allocator<>::deallocate(a);
    // a waits on class 6's free list, which a class 1 request does not touch.
    EXPECT_NE(blocks.allocate(17), a) << "another class carves new space";
    small_block_allocator<>::deallocate(b);
    // Any size in class 6, here 120 and then 128, takes that class's freed blocks newest first: b,
    // then a. Reuse turns a's status from freed back to allocated.
    EXPECT_EQ(blocks.allocate(120), b) << "the latest freed block of the class comes first";
    EXPECT_EQ(blocks.allocate(128), a);
    EXPECT_EQ(status_of(a), 6 | small_block_allocator<>::flag_allocated);
}

TEST(SmallBlockAllocator, ReferencePointerChangesOnlyForNewPages)
{
    page_allocator pages;
    owner_type first_owner;
    owner_type second_owner;
    small_block_allocator<owner_type> blocks(&pages, &first_owner);
    void* const old_block = blocks.allocate(1536);
    // Affects only pages opened from now on; headers already written keep first_owner.
    blocks.set_reference_pointer(&second_owner);
    void* const same_page = blocks.allocate(1536);
    void* const new_page = blocks.allocate(1536); // two such blocks fill a page
    EXPECT_EQ(page_of(same_page), page_of(old_block));
    EXPECT_NE(page_of(new_page), page_of(old_block));
    EXPECT_EQ(small_block_allocator<owner_type>::get_reference_pointer(same_page), &first_owner);
    EXPECT_EQ(small_block_allocator<owner_type>::get_reference_pointer(new_page), &second_owner);
}

// Two 1536-byte blocks fill a data page; sixteen data pages share a status page.
TEST(SmallBlockAllocator, StatusPagesServeSixteenDataPagesAndAllPagesComeBack)
{
    struct case_row
    {
        uint32_t data_pages;
        uint32_t pages_used;
    };
    // pages_used is the data pages plus one status page for each started group of sixteen: 1+1,
    // 16+1, 17+2 and 33+3.
    const case_row rows[] = {{1, 2}, {16, 17}, {17, 19}, {33, 36}};

    page_allocator pages;
    for(const case_row& row : rows)
    {
        {
            // Each row uses a new allocator over the shared page allocator, and leaving the inner
            // scope returns its pages before the next row.
            small_block_allocator<> blocks(&pages, nullptr);
            void* last = nullptr;
            for(uint32_t i = 0; i < row.data_pages * 2; i++)
                last = blocks.allocate(1536);
            EXPECT_EQ(pages.get_pages_used(), row.pages_used) << row.data_pages << " data pages";
            // Freeing a block gives no page back; pages return only when the allocator is
            // destroyed.
            small_block_allocator<>::deallocate(last);
            EXPECT_EQ(pages.get_pages_used(), row.pages_used) << "pages stay while the allocator lives";
        }
        EXPECT_EQ(pages.get_pages_used(), 0u) << row.data_pages << " data pages";
    }
}

TEST(SmallBlockAllocator, SeventeenthDataPageOpensASecondStatusPage)
{
    page_allocator pages;
    small_block_allocator<> blocks(&pages, nullptr);
    std::vector<void*> page_blocks;
    // Each pass fills one data page with two 1536-byte blocks and keeps the first, so
    // page_blocks[i] lies on the i-th data page.
    for(uint32_t i = 0; i < 17; i++)
    {
        page_blocks.push_back(blocks.allocate(1536));
        blocks.allocate(1536);
    }
    const uint8_t* const first_status = header_of(page_blocks[0])->status;
    // The first sixteen data pages take consecutive 256-byte runs of one status page.
    for(uint32_t i = 0; i < 16; i++)
        EXPECT_EQ(header_of(page_blocks[i])->status, first_status + 256 * i);
    EXPECT_EQ(offset_in_page(header_of(page_blocks[16])->status), 0u);
    EXPECT_NE(page_of(header_of(page_blocks[16])->status), page_of(first_status));
    // The seventeenth data page's next_page points back at the sixteenth, so the pages are linked
    // newest first.
    EXPECT_EQ(header_of(page_blocks[16])->next_page, header_of(page_blocks[15]));
}

TEST(AllocatorContracts, ViolationsStopTheProgram)
{
    // A page_allocator destroyed while one of its pages is still out fails its _pages_used == 0
    // assertion.
    EXPECT_DEATH(
        {
            page_allocator pages;
            pages.allocate_page();
        },
        "_pages_used == 0");
    // 4081 bytes is over maximum_allocation_size for an alignment of 8.
    EXPECT_DEATH(
        {
            page_allocator pages;
            arena_allocator<8> arena(&pages);
            arena.allocate(4081);
        },
        "size <= maximum_allocation_size");
    EXPECT_DEATH(
        {
            page_allocator pages;
            small_block_allocator<> blocks(&pages, nullptr);
            blocks.allocate(1537);
        },
        "size <= max_size");
    // A second deallocate finds the status byte marked freed, not allocated, and stops.
    EXPECT_DEATH(
        {
            page_allocator pages;
            small_block_allocator<> blocks(&pages, nullptr);
            void* const block = blocks.allocate(64);
            small_block_allocator<>::deallocate(block);
            small_block_allocator<>::deallocate(block);
        },
        "status & flag_allocated");
}

/*
 * Exercises a guarded heap in which every block carries a header with its call site, its size and
 * a front guard, and a trailing guard placed right after the caller's bytes. Live headers form a
 * circular doubly linked list hung off the sentinel returned by get_alloc_list(). The tests check
 * that mem_alloc_r, mem_realloc_r, mem_free_r and the global new and delete forms link and unlink
 * blocks, and that mem_get_alloc_ptr maps a caller pointer back to its header. They also check
 * that a damaged guard aborts the program on free or on mem_check_heap.
 */
#include "core/memory_functions.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvane;

namespace
{
// Walks from the sentinel's next until it comes back to the sentinel, so the sentinel itself is
// never compared and an empty list yields false.
bool on_live_list(const mem_header* wanted)
{
    for(mem_header* walk = get_alloc_list()->next; walk != get_alloc_list(); walk = walk->next)
        if(walk == wanted)
            return true;
    return false;
}

// The default member value lets a test confirm that the constructor still runs through the
// call-site form of new.
struct plain_object
{
    int value = 7;
};
} // namespace

TEST(GuardedHeap, BlockRecordsCallSiteSizeAndGuards)
{
    // With a 5-byte block the trailing guard starts at block + 5, directly after the caller's
    // bytes with no padding in between.
    char* block = static_cast<char*>(mem_alloc_r(5, "here.cpp", 42));
    mem_header* header = mem_get_alloc_ptr(block);
    EXPECT_STREQ(header->file, "here.cpp");
    EXPECT_EQ(header->line, 42u);
    EXPECT_EQ(header->size, 5u);
    EXPECT_EQ(memcmp(header->_guard, "G0odAlloCate", 12), 0);
    EXPECT_EQ(memcmp(block + 5, "EndoG0odAloc", 12), 0);
    EXPECT_EQ(get_alloc_list()->next, header) << "new blocks are linked right after the sentinel";
    mem_free_r(block);
    // Only the header's address is compared against the live blocks, so the freed header is never
    // dereferenced here.
    EXPECT_FALSE(on_live_list(header));
}

// For a zero-size block the trailing guard begins at the caller pointer itself, yet two such
// blocks still get distinct addresses and pass a full heap check.
TEST(GuardedHeap, ZeroSizeBlocksAreDistinctWithAdjacentGuards)
{
    char* a = static_cast<char*>(mem_alloc_r(0, nullptr, 0));
    char* b = static_cast<char*>(mem_alloc_r(0, nullptr, 0));
    EXPECT_NE(a, b);
    EXPECT_EQ(memcmp(a, "EndoG0odAloc", 12), 0);
    mem_check_heap();
    mem_free_r(a);
    mem_free_r(b);
}

// Passes if none of these null releases asserts or crashes.
TEST(GuardedHeap, NullFreesDoNothing)
{
    mem_free_r(nullptr);
    operator delete(nullptr);
    int* none = nullptr;
    delete[] none;
}

// Realloc from null acts as a fresh allocation. Each later call returns a new block even when
// shrinking from 8 to 2 bytes, copies only the smaller of the two sizes, and records the new call
// site and size.
TEST(GuardedHeap, ReallocAlwaysMovesAndKeepsThePrefix)
{
    char* block = static_cast<char*>(mem_realloc_r(nullptr, 4, "a", 1));
    memcpy(block, "abcd", 4);
    char* grown = static_cast<char*>(mem_realloc_r(block, 8, "b", 2));
    EXPECT_NE(grown, block);
    EXPECT_EQ(memcmp(grown, "abcd", 4), 0);
    EXPECT_EQ(mem_get_alloc_ptr(grown)->line, 2u);
    char* shrunk = static_cast<char*>(mem_realloc_r(grown, 2, "c", 3));
    EXPECT_NE(shrunk, grown);
    EXPECT_EQ(memcmp(shrunk, "ab", 2), 0);
    EXPECT_EQ(mem_get_alloc_ptr(shrunk)->size, 2u);
    mem_free_r(shrunk);
}

TEST(GuardedHeap, GlobalOperatorsGoThroughTheHeap)
{
    auto* plain = new plain_object;
    EXPECT_EQ(mem_get_alloc_ptr(plain)->file, nullptr);
    EXPECT_EQ(mem_get_alloc_ptr(plain)->line, 0u);
    EXPECT_TRUE(on_live_list(mem_get_alloc_ptr(plain)));
    delete plain;

    auto* sited = new(__FILE__, 77) plain_object;
    EXPECT_STREQ(mem_get_alloc_ptr(sited)->file, __FILE__);
    EXPECT_EQ(mem_get_alloc_ptr(sited)->line, 77u);
    EXPECT_EQ(sited->value, 7);
    delete sited;

    // The array form records the whole element storage, for example 40 bytes when int is 4 bytes
    // wide.
    int* array = new(__FILE__, 78) int[10];
    EXPECT_EQ(mem_get_alloc_ptr(array)->size, 10 * sizeof(int));
    delete[] array;

    struct alignas(64) wide
    {
        char bytes[64];
    };
    // An over-aligned type must still come back on a 64-byte boundary despite the header placed in
    // front of it.
    auto* aligned = new wide;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    delete aligned;
}

// Each new block is linked right after the sentinel, so freeing blocks 1 and 4 of six must leave
// 5, 3, 2, 0 in that order. Each link's next->prev must point back to it.
TEST(GuardedHeap, ListHoldsExactlyTheLiveBlocksNewestFirst)
{
    void* blocks[6];
    for(void*& block : blocks)
        block = mem_alloc_r(16, nullptr, 0);
    mem_free_r(blocks[1]);
    mem_free_r(blocks[4]);
    const int expected_newest_first[] = {5, 3, 2, 0};
    mem_header* walk = get_alloc_list()->next;
    for(int index : expected_newest_first)
    {
        EXPECT_EQ(walk, mem_get_alloc_ptr(blocks[index]));
        EXPECT_EQ(walk->next->prev, walk);
        walk = walk->next;
    }
    for(int index : expected_newest_first)
        mem_free_r(blocks[index]);
}

TEST(GuardedHeapDeath, DamagedGuardsStopTheProgram)
{
    struct damage_case
    {
        // Offset -1 hits the last byte before the caller's bytes, which the expected assertion
        // shows is checked as the header's front guard; offset 8 hits the first trailing-guard
        // byte.
        int offset; // relative to the caller's bytes of a 8-byte block
        bool check_heap; // found by mem_check_heap instead of the free
        const char* assertion;
    };
    // The assertion texts are matched as regular expressions, hence the escaped brackets.
    const damage_case cases[] = {
        {-1, false, "ptr->_guard\\[i\\] == pre_guard\\[index\\]"},
        {8, false, "post_ptr\\[i\\] == post_guard\\[i\\]"},
        {-1, true, "ptr->_guard\\[i\\] == pre_guard\\[index\\]"},
        {8, true, "post_ptr\\[i\\] == post_guard\\[i\\]"},
    };
    for(const damage_case& c : cases)
    {
        // The body runs in a death-test child process, so the damaged block never stays on this
        // process's list.
        EXPECT_DEATH(
            {
                char* block = static_cast<char*>(mem_alloc_r(8, nullptr, 0));
                block[c.offset] ^= 0x55;
                if(c.check_heap)
                    mem_check_heap();
                else
                    mem_free_r(block);
            },
            c.assertion)
            << "offset " << c.offset << (c.check_heap ? " (heap check)" : " (free)");
    }
}

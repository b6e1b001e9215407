/*
 * Tests byte_buffer as held by ref_ptr. It checks the sizes and bytes each constructor gives, and
 * that resize keeps the block when shrinking but reallocates, keeping the old bytes, when growing.
 * It also checks that the buffer dies only with its last ref_ptr. block_size reads the allocation
 * header behind the storage, so the tests can tell the logical size from the bytes actually
 * reserved.
 */
#include "core/byte_buffer.h"
#include "core/memory_functions.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orvane;

namespace
{
uint64_t block_size(byte_buffer& buffer)
{
    // The header's size stays at the allocated amount after a shrink, which is how the tests see
    // that no reallocation happened.
    return mem_get_alloc_ptr(buffer.get_buffer())->size;
}
} // namespace

TEST(ByteBuffer, SizesOfTheThreeConstructors)
{
    ref_ptr<byte_buffer> text = new byte_buffer("ab");
    // The text constructor counts the terminating zero, so "ab" gives 3 bytes.
    EXPECT_EQ(text->get_buffer_size(), 3u);
    EXPECT_EQ(memcmp(text->get_buffer(), "ab\0", 3), 0);

    const uint8_t bytes[] = {1, 0, 255};
    ref_ptr<byte_buffer> copy = new byte_buffer(bytes, 3);
    EXPECT_NE(copy->get_buffer(), bytes);
    EXPECT_EQ(memcmp(copy->get_buffer(), bytes, 3), 0);

    for(uint32_t size : {0u, 1u, 1000u})
    {
        ref_ptr<byte_buffer> sized = new byte_buffer(size);
        EXPECT_EQ(sized->get_buffer_size(), size);
        // Size 0 is checked through the header as well, so even an empty buffer has storage with a
        // header.
        EXPECT_EQ(block_size(*sized), size);
    }
}

TEST(ByteBuffer, OnlyGrowingReallocates)
{
    ref_ptr<byte_buffer> buffer = new byte_buffer("ab");
    const uint8_t* const original = buffer->get_buffer();

    buffer->resize(1);
    EXPECT_EQ(buffer->get_buffer(), original);
    EXPECT_EQ(buffer->get_buffer_size(), 1u);
    // Shrinking from 3 to 1 keeps the original 3-byte block.
    EXPECT_EQ(block_size(*buffer), 3u);

    buffer->resize(3);
    EXPECT_NE(buffer->get_buffer(), original);
    EXPECT_EQ(buffer->get_buffer_size(), 3u);
    EXPECT_EQ(memcmp(buffer->get_buffer(), "ab\0", 3), 0);

    buffer->resize(10);
    EXPECT_EQ(block_size(*buffer), 10u);
    EXPECT_EQ(memcmp(buffer->get_buffer(), "ab\0", 3), 0);
}

TEST(ByteBuffer, LastReferenceDeletesTheBuffer)
{
    ref_ptr<byte_buffer> first = new byte_buffer(4u);
    // The safe_ptr holds no reference and turns null once the object is deleted.
    const safe_ptr<byte_buffer> watcher = first.get_pointer();
    ref_ptr<byte_buffer> second = first;
    first = nullptr;
    EXPECT_TRUE(watcher.is_valid());
    second = nullptr;
    EXPECT_TRUE(watcher.is_null());
}

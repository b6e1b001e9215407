/*
 * Implements byte_buffer's guarded-heap storage: every constructor ends in the sized one, which
 * allocates the block, and the destructor frees it.
 */
#include "core/byte_buffer.h"

#include "core/memory_functions.h"

#include <cstring>

namespace orvane
{

byte_buffer::byte_buffer(uint32_t size)
    : buffer(static_cast<uint8_t*>(mem_alloc_r(size, __FILE__, __LINE__))), buffer_size(size)
{
}

byte_buffer::byte_buffer(const uint8_t* data, uint32_t size) : byte_buffer(size)
{
    // A zero size skips the copy, so data may then be null.
    if(size)
        memcpy(buffer, data, size);
}

byte_buffer::byte_buffer(const char* text)
    : byte_buffer(reinterpret_cast<const uint8_t*>(text), uint32_t(strlen(text) + 1))
{
}

byte_buffer::~byte_buffer()
{
    mem_free_r(buffer);
}

void byte_buffer::resize(uint32_t size)
{
    if(size > buffer_size)
        buffer = static_cast<uint8_t*>(mem_realloc_r(buffer, size, __FILE__, __LINE__));
    // Shrinking only lowers the recorded size: resizing 16 bytes to 8 keeps the 16-byte block.
    buffer_size = size;
}

} // namespace orvane

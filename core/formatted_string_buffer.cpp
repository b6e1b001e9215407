#include "core/formatted_string_buffer.h"

#include "core/memory_functions.h"

#include <cstdio>

namespace orvane
{
namespace
{
// vsnprintf over a copy of args, so the same arguments can be formatted again.
int format_into(char* destination, uint64_t size, const char* format, va_list args)
{
    va_list pass;
    va_copy(pass, args);
    const int needed = vsnprintf(destination, size, format, pass);
    va_end(pass);
    return needed;
}
} // namespace

formatted_string_buffer::~formatted_string_buffer()
{
    free_heap_text();
}

void formatted_string_buffer::free_heap_text()
{
    mem_free_r(_heap_text);
    _heap_text = nullptr;
    _heap_size = 0;
}

uint32_t formatted_string_buffer::set_empty()
{
    free_heap_text();
    _buffer[0] = 0;
    _length = 0;
    return 0;
}

uint32_t formatted_string_buffer::format(const char* format, va_list args)
{
    free_heap_text();
    int needed = format_into(_buffer, inline_size, format, args);
    if(needed < 0)
        return set_empty();
    if(uint32_t(needed) < inline_size)
        return _length = uint32_t(needed);

    // The area doubles from the inline size until the text and its zero fit;
    // needed is below 2^31, so the size stays within 32 bits.
    uint64_t size = inline_size;
    while(uint64_t(needed) >= size)
    {
        while(uint64_t(needed) >= size)
            size *= 2;
        free_heap_text();
        _heap_text = static_cast<char*>(mem_alloc_r(size, __FILE__, __LINE__));
        _heap_size = uint32_t(size);
        needed = format_into(_heap_text, size, format, args);
        if(needed < 0)
            return set_empty();
    }
    _length = uint32_t(needed);
    _heap_text = static_cast<char*>(mem_realloc_r(_heap_text, uint64_t(_length) + 1, __FILE__, __LINE__));
    _heap_size = _length + 1;
    return _length;
}

} // namespace orvane

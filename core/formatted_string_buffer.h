#pragma once
// A printf target with a fixed inline area and a guarded-heap fallback. Lives
// on the stack of the function that formats; its heap area lives from one
// format to the next or to the buffer's end.

#include <cstdarg>
#include <cstdint>

namespace orvane
{

class formatted_string_buffer
{
public:
    static constexpr uint32_t inline_size = 2048;

    formatted_string_buffer() : _heap_text(nullptr), _heap_size(0), _length(0) { _buffer[0] = 0; }
    ~formatted_string_buffer();
    formatted_string_buffer(const formatted_string_buffer&) = delete;
    formatted_string_buffer& operator=(const formatted_string_buffer&) = delete;

    // Formats into the buffer and returns the text's length without the
    // terminating zero. Up to 2047 characters stay inline and use no heap; a
    // longer text is formatted again into a heap area and kept in a block of
    // exactly length + 1 bytes. A format the system formatter refuses gives
    // the empty text. args is left for the caller to end.
    uint32_t format(const char* format, va_list args);

    // The heap text when there is one, otherwise the inline area.
    const char* c_str() const { return _heap_text ? _heap_text : _buffer; }

private:
    void free_heap_text();
    uint32_t set_empty();

    char _buffer[inline_size];
    char* _heap_text;
    uint32_t _heap_size; // bytes in the heap area
    uint32_t _length;    // of the last formatted text
};

} // namespace orvane

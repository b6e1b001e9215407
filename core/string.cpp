/*
 * Each string points to a shared record: a header with a reference count and a length, followed by
 * zero-terminated text. Copies share a record and raise its count. Setters build a new record and
 * release the old one through replace_record, which frees it when its count reaches zero. All
 * empty strings share one static record that is never counted or freed. escapeString writes a
 * string as it is, or quoted with escapes when it is empty or holds a quote, space, newline, tab
 * or '#'.
 */
#include "core/string.h"

#include "core/core_assert.h"
#include "core/formatted_string_buffer.h"
#include "core/memory_functions.h"

#include <cstdarg>
#include <cstddef>
#include <cstring>

namespace orvane
{

string::record* string::empty_record()
{
    // Its count stays at the largest value for good: it is never counted, so
    // copies of empty strings never overflow it.
    struct storage
    {
        record header;
        char text;
    };
    static storage the_empty = {{INT32_MAX, 0}, 0};
    static_assert(offsetof(storage, text) == sizeof(record), "the text follows the header");
    return &the_empty.header;
}

string::record* string::new_record(uint32_t length)
{
    // The size is computed in 64 bits so that a length of UINT32_MAX plus the header and
    // terminator cannot wrap: length 5 asks for sizeof(record) + 6 bytes.
    auto* r = static_cast<record*>(mem_alloc_r(sizeof(record) + uint64_t(length) + 1, __FILE__, __LINE__));
    r->ref_count = 1;
    r->length = length;
    text_of(r)[length] = 0;
    return r;
}

void string::_inc_ref()
{
    // The shared empty record is skipped here and in _dec_ref, so its count never changes.
    if(_record != empty_record())
        _record->ref_count++;
}

void string::_dec_ref()
{
    if(_record != empty_record() && --_record->ref_count == 0)
        mem_free_r(_record);
}

void string::replace_record(record* r)
{
    _dec_ref();
    _record = r;
}

string::string() : _record(empty_record()) {}

string::string(const char* text) : _record(empty_record())
{
    if(text)
        set(text);
}

string::string(const string& other) : _record(other._record)
{
    _inc_ref();
}

string::~string()
{
    _dec_ref();
}

string& string::operator=(const string& other)
{
    // The count is raised before the old record is released, so self-assignment goes 1 to 2 and
    // back to 1 instead of freeing the shared record.
    record* const shared = other._record;
    if(shared != empty_record())
        shared->ref_count++;
    replace_record(shared);
    return *this;
}

void string::set(const char* text)
{
    const size_t length = strlen(text);
    core_assert(length <= UINT32_MAX);
    set(text, uint32_t(length));
}

void string::set(const char* text, uint32_t length)
{
    // The old record goes only after the copy: text may point into it.
    record* const r = new_record(length);
    if(length)
        memcpy(text_of(r), text, length);
    replace_record(r);
}

// The caller fills the length bytes through the returned pointer; only the terminator is set here,
// and the old text is dropped.
char* string::reserve(uint32_t length)
{
    replace_record(new_record(length));
    return text_of(_record);
}

const char* string::c_str() const
{
    return text_of(_record);
}

uint32_t string::length() const
{
    return _record->length;
}

string format_string(const char* format, ...)
{
    formatted_string_buffer buffer;
    va_list args;
    va_start(args, format);
    const uint32_t length = buffer.format(format, args);
    va_end(args);
    string result;
    result.set(buffer.c_str(), length);
    return result;
}

namespace
{
bool needs_quotes(const char* source)
{
    // A backslash alone does not trigger quoting; it is escaped only when quotes are needed for
    // another reason.
    return !*source || strpbrk(source, "\" \n\t#") != nullptr;
}

// The quoted form's escape for c, or 0 when c is written as it is.
char escape_of(char c)
{
    switch(c)
    {
    case '\t': return 't';
    case '\n': return 'n';
    case '"': return '"';
    case '\\': return '\\';
    default: return 0;
    }
}

// For a"b the result is 3 + 1 + 2 + 1 = 7 bytes, which holds "a\"b" and the terminating zero.
uint64_t quoted_size(const char* source)
{
    uint64_t size = 3; // two quotes and the terminating zero
    for(const char* c = source; *c; c++)
        size += escape_of(*c) ? 2 : 1;
    return size;
}

void write_quoted(const char* source, char* destination)
{
    *destination++ = '"';
    for(const char* c = source; *c; c++)
    {
        if(const char escape = escape_of(*c))
        {
            *destination++ = '\\';
            *destination++ = escape;
        }
        else
            *destination++ = *c;
    }
    *destination++ = '"';
    *destination = 0;
}
} // namespace

bool escapeString(const char* source, char* destination, uint32_t destination_size)
{
    const bool quoted = needs_quotes(source);
    const uint64_t size = quoted ? quoted_size(source) : strlen(source) + 1;
    // When the text does not fit, the destination is left as an empty string if it has at least
    // one byte.
    if(size > destination_size)
    {
        if(destination_size)
            destination[0] = 0;
        return false;
    }
    if(quoted)
        write_quoted(source, destination);
    else
        memcpy(destination, source, size);
    return true;
}

} // namespace orvane

#pragma once
// An immutable character string whose text is shared between copies through a
// reference-counted record on the guarded heap. Copying and assigning cost a
// count change, never a text copy; every change gives the string a new record.
// Counts are plain integers: a string and its copies belong to one thread at a
// time.

#include <cstdint>

namespace orvane
{

class string
{
public:
    // The empty string: the one static empty record, which is never counted
    // and never freed.
    string();
    // A copy of a zero-terminated text; null gives the empty string.
    string(const char* text);
    string(const string& other);
    ~string();

    // Shares the other string's record. Assigning a string to itself leaves it
    // unchanged.
    string& operator=(const string& other);

    // Holds a copy of the zero-terminated text.
    void set(const char* text);
    // Holds a copy of the length bytes at text (zeros included) and a
    // terminating zero. text may point into this string's own characters.
    void set(const char* text, uint32_t length);
    // A new record of length characters, not yet written, and a terminating
    // zero. The characters are written through the pointer returned.
    char* reserve(uint32_t length);

    const char* c_str() const;
    operator const char*() const { return c_str(); }
    uint32_t length() const;

private:
    // Followed in the same block by the characters and a terminating zero.
    struct record
    {
        int32_t ref_count; // the strings that point here
        uint32_t length;   // characters, without the terminating zero
    };

    static record* empty_record();
    static record* new_record(uint32_t length);
    static char* text_of(record* r) { return reinterpret_cast<char*>(r + 1); }
    void _inc_ref();
    void _dec_ref();
    void replace_record(record* r);

    record* _record;
};

// A printf-style format made into a new string.
string format_string(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the level-file token form of source into destination, which holds
// destination_size bytes. A token without a blank, tab, newline, double quote
// or '#' is written as it is; any other token, and the empty token, is written
// inside double quotes with a tab as \t, a newline as \n, a double quote as \"
// and a backslash as \\. Returns false, leaving an empty text in a destination
// of at least one byte, when the token does not fit: no token is ever cut.
// Twice the source length plus three bytes always suffice.
bool escapeString(const char* source, char* destination, uint32_t destination_size);

} // namespace orvane

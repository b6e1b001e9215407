/*
 * Tests the text types against the guarded heap. String records are shared between copies and
 * measured through their allocation size. formatted_string_buffer keeps short results in its own
 * storage and longer ones in a heap area sized to fit. escapeString is checked for when it quotes
 * a token and how it reports a destination that is too small.
 */
#include "core/formatted_string_buffer.h"
#include "core/memory_functions.h"
#include "core/string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>

using namespace orvane;

namespace
{
// The guarded-heap block size behind a string's record: header, text, zero.
uint64_t record_block_size(const string& s)
{
    // The record's block starts 8 bytes before the text, so its size is 8 + length + 1: 9 for
    // empty text and 13 for four characters.
    return mem_get_alloc_ptr(const_cast<char*>(s.c_str()) - 8)->size;
}

// Gathers the variable arguments into the va_list that format takes, and returns the length it
// reports.
uint32_t format_into(formatted_string_buffer& buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const uint32_t length = buffer.format(format, args);
    va_end(args);
    return length;
}

bool is_inline(const formatted_string_buffer& buffer)
{
    const char* text = buffer.c_str();
    const char* object = reinterpret_cast<const char*>(&buffer);
    // Inline means the text pointer lies within the buffer object's own bytes.
    return text >= object && text < object + sizeof buffer;
}
} // namespace

TEST(String, EmptyFormsShareOnlyTheStaticRecord)
{
    const string a;
    const string b(nullptr);
    EXPECT_STREQ(a.c_str(), "");
    EXPECT_EQ(a.c_str(), b.c_str());

    string from_empty_text("");
    string set_to_nothing("abc");
    set_to_nothing.set("xyz", 0);
    for(const string* owned : {&from_empty_text, &set_to_nothing})
    {
        EXPECT_STREQ(owned->c_str(), "");
        EXPECT_EQ(owned->length(), 0u);
        EXPECT_NE(owned->c_str(), a.c_str());
        // Empty text from a real call still gets its own 9-byte record rather than the shared one.
        EXPECT_EQ(record_block_size(*owned), 9u);
    }

    // The static record is never counted: no number of copies overflows it.
    string copy(a);
    for(int i = 0; i < 3; i++)
        copy = a;
    string other("x");
    other = copy;
    EXPECT_EQ(other.c_str(), a.c_str());
}

TEST(String, CopiesShareTheTextUntilOneIsSet)
{
    string a("first");
    string b;
    b = a;
    const string c(a);
    EXPECT_EQ(b.c_str(), a.c_str());
    EXPECT_EQ(c.c_str(), a.c_str());

    a.set("second");
    EXPECT_STREQ(a.c_str(), "second");
    EXPECT_STREQ(b.c_str(), "first");
    // set gives a a new record, while b and c keep sharing the old one.
    EXPECT_EQ(b.c_str(), c.c_str());
}

TEST(String, SelfAssignmentAndSetFromOwnText)
{
    string s("abcdef");
    string& alias = s;
    s = alias;
    EXPECT_STREQ(s.c_str(), "abcdef");

    s.set(s.c_str(), s.length());
    EXPECT_STREQ(s.c_str(), "abcdef");
    // The source lies inside the record being replaced, and the test expects the copy of offsets
    // 2..4 to survive.
    s.set(s.c_str() + 2, 3);
    EXPECT_STREQ(s.c_str(), "cde");
    s.set(s);
    EXPECT_STREQ(s.c_str(), "cde");
}

TEST(String, SetCopiesExactlyTheGivenBytes)
{
    string s;
    s.set("abcdef", 3);
    EXPECT_STREQ(s.c_str(), "abc");
    EXPECT_EQ(s.length(), 3u);

    // The given count is copied even past an embedded zero, and a terminator follows it.
    s.set("a\0b", 3);
    EXPECT_EQ(s.length(), 3u);
    EXPECT_EQ(memcmp(s.c_str(), "a\0b\0", 4), 0);

    // Room for 4 characters, with the terminator after them, in a 13-byte record.
    char* text = s.reserve(4);
    memcpy(text, "wxyz", 4);
    EXPECT_STREQ(s.c_str(), "wxyz");
    EXPECT_EQ(record_block_size(s), 8u + 4 + 1);
}

TEST(FormatString, InlineUpTo2047CharactersThenAShrunkHeapArea)
{
    struct length_case
    {
        uint32_t length;
        uint64_t heap_block; // 0: the text stays inline
    };
    const length_case cases[] = {{10, 0}, {2047, 0}, {2048, 2049}, {5000, 5001}};
    for(const length_case& c : cases)
    {
        SCOPED_TRACE(c.length);
        // Several arguments, so a second pass must see them all from the start.
        const char* format = "<%s|%d|%s>";
        // The fixed part, angle brackets, bars, 1234 and ab, is 10 characters, so the filler
        // brings the total to exactly c.length.
        const std::string filler(c.length - 10, 'x');
        const std::string expected = "<" + filler + "|1234|ab>";

        formatted_string_buffer buffer;
        EXPECT_EQ(format_into(buffer, format, filler.c_str(), 1234, "ab"), c.length);
        EXPECT_EQ(buffer.c_str(), expected);
        EXPECT_EQ(is_inline(buffer), c.heap_block == 0);
        if(c.heap_block)
        {
            // A heap result's text starts its block, which holds the text and the terminator: 2048
            // characters take 2049 bytes.
            EXPECT_EQ(mem_get_alloc_ptr(const_cast<char*>(buffer.c_str()))->size, c.heap_block);
        }

        const string made = format_string(format, filler.c_str(), 1234, "ab");
        EXPECT_EQ(made.length(), c.length);
        EXPECT_EQ(made.c_str(), expected);
    }
}

TEST(FormatString, ReformattingReplacesTheHeapArea)
{
    const std::string long_text(3000, 'z');
    formatted_string_buffer buffer;
    format_into(buffer, "%s", long_text.c_str());
    EXPECT_FALSE(is_inline(buffer));
    EXPECT_EQ(format_into(buffer, "%d", 42), 2u);
    EXPECT_TRUE(is_inline(buffer));
    EXPECT_STREQ(buffer.c_str(), "42");
}

TEST(FormatString, FormatterErrorGivesTheEmptyText)
{
    // A character the C locale cannot convert makes the formatter fail.
    const wchar_t unconvertible[] = {0xE9, 0};
    const std::string long_text(3000, 'z');
    formatted_string_buffer buffer;
    format_into(buffer, "%s", long_text.c_str());
    // The failure returns 0 and empties the text, even though a long heap result was there before.
    EXPECT_EQ(format_into(buffer, "x%lsy", unconvertible), 0u);
    EXPECT_STREQ(buffer.c_str(), "");

    const string made = format_string("x%lsy", unconvertible);
    EXPECT_STREQ(made.c_str(), "");
    EXPECT_EQ(made.length(), 0u);
}

TEST(EscapeString, TokenForms)
{
    struct escape_case
    {
        const char* source;
        uint32_t destination_size;
        bool fits;
        const char* written;
    };
    // Plain tokens, a lone backslash included, are copied as they are. Text with a space, tab,
    // newline or quote, text like #3, and empty text come out quoted, with tab and newline written
    // as backslash escapes and quotes and backslashes prefixed by a backslash. Each size covers
    // the output plus its terminator.
    const escape_case cases[] = {
        {"abc", 4, true, "abc"},
        {"abc", 3, false, ""},
        {"\\", 2, true, "\\"},
        {"a\\b", 4, true, "a\\b"},
        {"a b", 6, true, "\"a b\""},
        {"a b", 5, false, ""},
        {"a\tb", 7, true, "\"a\\tb\""},
        {"a\nb", 7, true, "\"a\\nb\""},
        {"say \"hi\"", 15, true, "\"say \\\"hi\\\"\""},
        {"a\\ b", 8, true, "\"a\\\\ b\""},
        {"#3", 5, true, "\"#3\""},
        {"", 3, true, "\"\""},
        {"", 2, false, ""},
        // Twice the length plus three always suffices.
        {"\"\"\"", 9, true, "\"\\\"\\\"\\\"\""},
    };
    for(const escape_case& c : cases)
    {
        SCOPED_TRACE(c.source);
        char destination[64];
        memset(destination, '?', sizeof destination);
        // On failure an empty string is expected, and the '?' fill shows nothing was written at
        // destination_size or beyond.
        EXPECT_EQ(escapeString(c.source, destination, c.destination_size), c.fits);
        EXPECT_STREQ(destination, c.written);
        EXPECT_EQ(destination[c.destination_size], '?') << "wrote past the destination";
    }

    char untouched = '?';
    // With size 0, not even a terminator is written.
    EXPECT_FALSE(escapeString("abc", &untouched, 0));
    EXPECT_EQ(untouched, '?');
}

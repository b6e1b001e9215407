// The text formatter's layout: tags, lines, wrapping and its guards, as a
// table of texts and the fragments they give; and its drawing.

#include "vantel/text_formatter.h"

#include "lumarc/stroke_font.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/vantel/screen_rig.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace orvane;
using vantel_test::DrawnText;
using vantel_test::ScreenRig;
using vantel_test::TextSpy;

namespace
{

// One laid-out fragment reduced to plain values, so whole layouts can be compared against expected
// tables.
struct Fragment
{
    uint32_t x, y, width, size;
    std::string text;
    // The defaulted comparison lets EXPECT_EQ compare vectors of fragments member by member.
    bool operator==(const Fragment&) const = default;
};

// Lets gtest print a mismatching fragment as a readable brace list.
std::ostream& operator<<(std::ostream& out, const Fragment& f)
{
    return out << "{" << f.x << ", " << f.y << ", " << f.width << ", " << f.size << ", \"" << f.text << "\"}";
}

// The width of a run as the layout adds it up: each glyph's integer advance
// scaled in float, summed in order.
float run(uint32_t size, const char* text)
{
    // Each glyph's integer advance is scaled on its own and summed in float, in text order.
    // Scaling the summed integers once can give a different float.
    float width = 0;
    for(const char* p = text; *p; p++)
        width += float(size) * float(StrokeFont::strokeWidth(*p)) / 120.0f;
    return width;
}
uint32_t width(uint32_t size, const char* text)
{
    return uint32_t(run(size, text));
}

// A fresh formatter per call keeps any style or fragment from carrying over between cases. The
// height is written only when a pointer is passed.
std::vector<Fragment> layout(const char* text, uint32_t wrap, uint32_t y = 0, uint32_t* height = nullptr)
{
    TextFormatter formatter;
    formatter.set(text, wrap, y);
    std::vector<Fragment> result;
    for(const TextFormatter::TextFragment& f : formatter.getFragments())
        result.push_back({f.x, f.y, f.width, f.size, f.text.c_str()});
    if(height)
        *height = formatter.getHeight();
    return result;
}

// Line advances at glyph heights 18 and 80.
constexpr uint32_t line_18 = 22;  // 18 x 153 / 120 = 22.95
// 80 x 153 / 120 is exactly 102, so nothing is lost to truncation at this size.
constexpr uint32_t line_80 = 102; // 80 x 153 / 120

TEST(TextFormatter, LaysOutTheTable)
{
    const uint32_t word80 = width(80, "word");
    const uint32_t second = width(18, "second");
    const uint32_t hello = width(18, "Hello ");
    // "one two three" wrapped where "one two th" still fits but the 'r' of
    // "three" does not.
    const uint32_t wrap_in_three = uint32_t(run(18, "one two th")) + 1;
    // Guards the case below: if the truncated width plus one reached the width of "one two thr",
    // the wrap would no longer fall inside "three", and the case would test something else.
    ASSERT_LT(float(wrap_in_three), run(18, "one two thr"));
    // "ABCDEFGHIJ" wrapped where "ABCDEF" fits and "ABCDEFG" does not.
    const uint32_t wrap_in_word = uint32_t(run(18, "ABCDEF")) + 1;
    // The same guard for the split inside a word that has no blank to break at.
    ASSERT_LT(float(wrap_in_word), run(18, "ABCDEFG"));
    // The width of a lone W, used where each glyph ends up on its own line.
    const uint32_t W = width(18, "W");

    const struct
    {
        const char* name;
        const char* text;
        uint32_t wrap;
        std::vector<Fragment> expected;
    } cases[] = {
        {"a size-4 centred word, a newline, a size-0 left word 102 lower", "<f4><j2>word\n<f0><j0>second", 700,
         {{(700 - word80) / 2, 0, word80, 80, "word"}, {0, line_80, second, 18, "second"}}},
        {"tags stay in force: the second line is centred too", "<f4><j2>word\n<f0>second", 700,
         {{(700 - word80) / 2, 0, word80, 80, "word"}, {(700 - second) / 2, line_80, second, 18, "second"}}},
        {"right-justified", "<j1>second", 700, {{700 - second, 0, second, 18, "second"}}},
        {"two fragments on one line, the second where the first ends", "Hello <f1>World", 700,
         {{0, 0, hello, 18, "Hello "}, {hello, 0, width(24, "World"), 24, "World"}}},
        {"a line with blanks breaks after its last blank that fits", "one two three", wrap_in_three,
         {{0, 0, width(18, "one two "), 18, "one two "}, {0, line_18, width(18, "three"), 18, "three"}}},
        {"a long word is split at the overflowing character", "ABCDEFGHIJ", wrap_in_word,
         {{0, 0, width(18, "ABCDEF"), 18, "ABCDEF"}, {0, line_18, width(18, "GHIJ"), 18, "GHIJ"}}},
        {"an unknown tag is dropped without effect", "ab<x1>cd", 700,
         {{0, 0, width(18, "ab"), 18, "ab"}, {width(18, "ab"), 0, width(18, "cd"), 18, "cd"}}},
        {"a tag with a digit out of range is dropped without effect", "<f9><j7>ab", 700,
         {{0, 0, width(18, "ab"), 18, "ab"}}},
        {"four characters behind a '<' without the '>' are dropped", "ab<f1xcd", 700,
         {{0, 0, width(18, "ab"), 18, "ab"}, {width(18, "ab"), 0, width(18, "cd"), 18, "cd"}}},
        {"a tag cut off by the end of the text is dropped", "hi<ab", 700, {{0, 0, width(18, "hi"), 18, "hi"}}},
        {"a '<' with one character behind it is shown and takes no room", "hi<a", 700,
         {{0, 0, width(18, "hia"), 18, "hi<a"}}},
        {"a last '<' is shown", "hi<", 700, {{0, 0, width(18, "hi"), 18, "hi<"}}},
        {"empty lines leave no fragment", "\n\nabc", 700, {{0, 2 * line_18, width(18, "abc"), 18, "abc"}}},
        {"a wrap narrower than one glyph puts each glyph on its own line", "WWW", 5,
         {{0, 0, W, 18, "W"}, {0, line_18, W, 18, "W"}, {0, 2 * line_18, W, 18, "W"}}},
        {"a centred fragment wider than the wrap starts at 0", "<j2>WW", 5,
         {{0, 0, W, 18, "W"}, {0, line_18, W, 18, "W"}}},
        {"nothing", "", 700, {}},
    };
    // Every case starts at y 0 on its own formatter, and its name is printed on mismatch.
    for(const auto& c : cases)
        EXPECT_EQ(layout(c.text, c.wrap), c.expected) << c.name;
}

TEST(TextFormatter, StartsAtTheGivenYAndEndsAtThePen)
{
    uint32_t height = 0;
    const std::vector<Fragment> lines = layout("a\nb", 700, 40, &height);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].y, 40u);
    EXPECT_EQ(lines[1].y, 40 + line_18);
    EXPECT_EQ(height, 40 + line_18) << "a last line without a newline does not advance";
    layout("<f4>a\n", 700, 0, &height);
    EXPECT_EQ(height, line_80);
    // The pen is a whole number: each line's sum is truncated, so the
    // fractions of 22.95 never add up.
    layout("a\nb\n", 700, 0, &height);
    // Two lines of 22.95 each move the pen to 22, then 44, rather than truncating the exact 45.9
    // to 45.
    EXPECT_EQ(height, 44u);
}

TEST(TextFormatter, LaysOutAgainFromScratch)
{
    TextFormatter formatter;
    formatter.set("<f4><j2>first\nsecond", 700, 0);
    // The second set must drop the first text's fragments and its <f4><j2> style. A leftover would
    // show as size 80 or a centred x.
    formatter.set("third", 700, 0);
    ASSERT_EQ(formatter.getFragments().size(), 1u);
    EXPECT_EQ(formatter.getFragments()[0].size, 18u) << "the style starts over";
    EXPECT_EQ(formatter.getFragments()[0].x, 0u);
}

TEST(TextFormatter, RendersEachFragmentThroughDrawString)
{
    ScreenRig rig;
    TextSpy spy;
    orvane::test::gl_recorder gl(false);
    TextFormatter formatter;
    // Starts at y 10. The second line lands 22 lower because the first line has the default size
    // 18; <f2> makes it size 32, and <j0> puts it back at the left.
    formatter.set("<j2>one\n<f2><j0>two", 700, 10);
    formatter.render();
    const uint32_t one = width(18, "one");
    // The centred x is (700 - width) / 2 in signed int, the same form drawCenteredString is
    // expected to use.
    EXPECT_EQ(spy.drawn, (std::vector<DrawnText>{{int(700 - one) / 2, 10, 18, "one"}, {0, 10 + 22, 32, "two"}}));
}

} // namespace

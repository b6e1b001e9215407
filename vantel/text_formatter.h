#pragma once
// TextFormatter: a marked-up text laid out into lines of positioned
// fragments, for the scrolling text screens.
//
// Markup: a tag is four characters, "<", a letter, a digit N and ">":
//   <fN>  glyph height fontSizes[N] (N 0 to 4: 18, 24, 32, 64, 80)
//   <jN>  justification N: 0 left, 1 right, 2 centred over the wrap width
// Both stay in force until changed. Any other four characters behind a "<"
// are dropped from the shown text without effect; so is a tag cut off by
// the end of the text. A "<" with fewer than two characters behind it is
// shown as it is. A newline ends a line.
//
// Layout starts at glyph height 18, left-justified, at pen (0, y). A line
// wraps before the character that would take the pending run past the wrap
// width: after the run's last blank when it has one, otherwise at that
// character, so a long word is split. A glyph wider than the whole wrap
// width stands alone on its line, so every layout ends. Each line advances
// the pen by size x 153 / 120 (the sum truncated). Fragments of width 0 are
// not kept; a fragment wider than the wrap width starts at x 0 whatever its
// justification. Widths are lumarc/stroke_text.h's.
//
// Main thread only (render draws).

#include "core/array.h"
#include "core/string.h"

#include <cstdint>

namespace orvane
{

class TextFormatter
{
public:
    static constexpr uint32_t fontSizes[5] = {18, 24, 32, 64, 80};
    static constexpr uint32_t default_size = 18;

    struct TextFragment
    {
        uint32_t x = 0;
        uint32_t y = 0;
        uint32_t width = 0;
        string text;
        // Glyph height.
        uint32_t size = 0;
    };

    // Lays text out, replacing the fragments; y is the first line's top.
    void set(const char* text, uint32_t wrapWidth, uint32_t y);
    // Every fragment through UserInterface::drawString, in the current
    // colour and model-view.
    void render() const;

    const array<TextFragment>& getFragments() const { return fragments; }
    // The pen's y after the last character: the bottom of the last line that
    // ended, or the top of a last line that did not.
    uint32_t getHeight() const { return height; }

private:
    array<TextFragment> fragments;
    uint32_t height = 0;
    uint32_t wrapWidth = 0;
};

} // namespace orvane

#pragma once
// Plain text broken into rows no wider than a width, for texts whose length
// the program does not choose (chat lines, server messages, the reason a
// game ended). No markup: every byte is text.
//
// A row ends after the last blank before the character that would take it
// past the width, the blanks at the break dropped; a row without such a
// blank, or whose next word is wider than a whole row, ends at that
// character, so a long word is split where the row is full. Every row holds at
// least one character, so every text ends, and an empty text has no row.
// Widths are measured as the stroke font draws (float advances, the size
// over 120 per font unit), so a row's ink never passes the width.
//
// Main thread only.

#include "core/array.h"

#include <cstdint>

namespace orvane
{

struct TextRow
{
    // Where the row starts in the text, and its characters.
    uint32_t start = 0;
    uint32_t length = 0;
};

// The rows of text at glyph height size within width canvas units.
void wrapText(int size, float width, const char* text, array<TextRow>& rows);

// The width text's first n characters take when drawn at glyph height size.
float drawnTextWidth(int size, const char* text, uint32_t n);

} // namespace orvane

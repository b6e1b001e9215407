#include "vantel/text_wrap.h"

#include "lumarc/stroke_font.h"

namespace orvane
{

namespace
{

// Font units per canvas unit of glyph height.
constexpr float font_cell = 120.0f;

float advance(int size, char c)
{
    const StrokeFont::Font& font = StrokeFont::getFont();
    const int code = static_cast<signed char>(c);
    if(code < 0 || code >= font.num_chars)
        return 0;
    return font.ch[code].right * float(size) / font_cell;
}

bool isBlank(char c)
{
    return c == ' ';
}

// The width of the word that starts at text, up to a blank or the end.
float wordWidth(int size, const char* text)
{
    float width = 0;
    for(; *text && !isBlank(*text); text++)
        width += advance(size, *text);
    return width;
}

// The length of the row that starts at text. It breaks at its last blank,
// unless the word after that blank would not fit a row of its own either:
// that word is split where the row is full instead.
uint32_t rowLength(int size, float width, const char* text)
{
    float taken = 0;
    uint32_t lastBlank = 0;
    uint32_t i = 0;
    for(; text[i]; i++)
    {
        // A blank that does not fit is a break as good as any before it.
        if(isBlank(text[i]))
            lastBlank = i;
        taken += advance(size, text[i]);
        if(taken <= width || i == 0)
            continue;
        if(lastBlank == 0 || wordWidth(size, text + lastBlank + 1) > width)
            return i;
        return lastBlank;
    }
    return i;
}

} // namespace

void wrapText(int size, float width, const char* text, array<TextRow>& rows)
{
    rows.clear();
    uint32_t at = 0;
    while(text[at])
    {
        const uint32_t length = rowLength(size, width, text + at);
        TextRow& row = rows.push_back(TextRow());
        row.start = at;
        row.length = length;
        at += length;
        while(isBlank(text[at]))
            at++;
        // Blanks that end a row are not part of it.
        while(row.length > 1 && isBlank(text[row.start + row.length - 1]))
            row.length--;
    }
}

float drawnTextWidth(int size, const char* text, uint32_t n)
{
    float width = 0;
    for(uint32_t i = 0; i < n && text[i]; i++)
        width += advance(size, text[i]);
    return width;
}

} // namespace orvane

#include "vantel/text_formatter.h"

#include "lumarc/stroke_text.h"
#include "vantel/user_interface.h"

namespace orvane
{

namespace
{

enum Justification : uint32_t
{
    JustifyLeft = 0,
    JustifyRight = 1,
    JustifyCentre = 2,
};

// One layout in progress: the pen, the style in force and the pending run
// (text[runStart], runLength characters, runWidth wide) with its break point
// after its last blank.
struct Layout
{
    const char* text;
    uint32_t wrapWidth;
    array<TextFormatter::TextFragment>& fragments;

    uint32_t size = TextFormatter::default_size;
    uint32_t justification = JustifyLeft;
    uint32_t penX = 0;
    uint32_t penY = 0;

    uint32_t runStart = 0;
    uint32_t runLength = 0;
    float runWidth = 0;
    bool hasBreak = false;
    uint32_t breakLength = 0;
    float breakWidth = 0;

    void startRun(uint32_t at)
    {
        runStart = at;
        runLength = 0;
        runWidth = 0;
        hasBreak = false;
    }

    uint32_t fragmentX(uint32_t width) const
    {
        if(justification == JustifyLeft)
            return penX;
        if(width >= wrapWidth)
            return 0;
        return justification == JustifyRight ? wrapWidth - width : (wrapWidth - width) / 2;
    }

    void emit(uint32_t length, float width)
    {
        const uint32_t whole = static_cast<uint32_t>(width);
        if(whole == 0)
            return;
        TextFormatter::TextFragment fragment;
        fragment.x = fragmentX(whole);
        fragment.y = penY;
        fragment.width = whole;
        fragment.text.set(text + runStart, length);
        fragment.size = size;
        fragments.push_back(fragment);
        penX += whole;
    }

    // The whole run becomes a fragment on the current line.
    void flush()
    {
        emit(runLength, runWidth);
        startRun(runStart + runLength);
    }

    // The line is full: the run up to its last blank goes on it and the rest
    // waits for the next line; a run without a blank goes on it whole.
    void flushForWrap()
    {
        if(!hasBreak)
            return flush();
        emit(breakLength, breakWidth);
        const uint32_t restStart = runStart + breakLength;
        const uint32_t restLength = runLength - breakLength;
        const float restWidth = runWidth - breakWidth;
        startRun(restStart);
        runLength = restLength;
        runWidth = restWidth;
    }

    void endLine()
    {
        penX = 0;
        penY = static_cast<uint32_t>(float(penY) + float(size) * 153.0f / 120.0f);
    }

    void applyTag(char letter, char digit)
    {
        const uint32_t n = uint32_t(digit - '0');
        if(letter == 'f' && digit >= '0' && n < 5)
            size = TextFormatter::fontSizes[n];
        else if(letter == 'j' && digit >= '0' && n < 3)
            justification = n;
    }

    void add(char c)
    {
        runLength++;
        runWidth += strokeCharWidth(int(size), c);
    }

    // Handles the character at i; the index of the next one to look at.
    uint32_t step(uint32_t i)
    {
        const char c = text[i];
        if(c == '<' && text[i + 1] && text[i + 2])
            return tag(i);
        if(c == '<')
        {
            // Shown, but it takes no room.
            runLength++;
            return i + 1;
        }
        if(c == ' ')
        {
            add(c);
            hasBreak = true;
            breakLength = runLength;
            breakWidth = runWidth;
            return i + 1;
        }
        if(c == '\n')
        {
            flush();
            endLine();
            startRun(i + 1);
            return i + 1;
        }
        // An empty run takes any glyph, however wide: the line cannot get
        // any wider by waiting.
        if(runWidth > 0 && runWidth + strokeCharWidth(int(size), c) > float(wrapWidth))
        {
            flushForWrap();
            endLine();
            return i;
        }
        add(c);
        return i + 1;
    }

    uint32_t tag(uint32_t i)
    {
        flush();
        if(!text[i + 3])
        {
            // Cut off by the end of the text: dropped.
            startRun(i + 3);
            return i + 3;
        }
        if(text[i + 3] == '>')
            applyTag(text[i + 1], text[i + 2]);
        startRun(i + 4);
        return i + 4;
    }
};

} // namespace

void TextFormatter::set(const char* text, uint32_t wrap, uint32_t y)
{
    fragments.clear();
    wrapWidth = wrap;
    Layout layout{text, wrap, fragments};
    layout.penY = y;
    uint32_t i = 0;
    while(text[i])
        i = layout.step(i);
    layout.flush();
    height = layout.penY;
}

void TextFormatter::render() const
{
    for(const TextFragment& fragment : fragments)
        UserInterface::drawString(int(fragment.x), int(fragment.y), int(fragment.size), fragment.text.c_str());
}

} // namespace orvane

/*
 * Turns level words into clamped integers and joins a line's words into a fixed buffer for log
 * lines.
 */
#include "game/level_words.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace orvane
{

int32_t levelInteger(const char* word)
{
    const long value = strtol(word, nullptr, 10);
    if(value > INT_MAX)
        return INT_MAX;
    if(value < INT_MIN)
        return INT_MIN;
    return int32_t(value);
}

LevelLineWords::LevelLineWords(int32_t argc, const char* const* argv)
{
    uint32_t length = 0;
    mText[0] = 0;
    for(int32_t i = 0; i < argc && length + 1 < sizeof mText; i++)
    {
        // snprintf returns the full length wanted, so once a word is cut, length reaches the
        // buffer size and the loop stops.
        const int written = snprintf(mText + length, sizeof mText - length, i ? " %s" : "%s", argv[i]);
        length += written > 0 ? uint32_t(written) : 0;
    }
}

} // namespace orvane

#include "game/level_words.h"

#include <climits>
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

} // namespace orvane

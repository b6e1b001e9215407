/*
 * Replaces control bytes and DEL in place, and builds a chat-line copy in which each such byte
 * becomes a space; null text counts as length 0.
 */
#include "game/outside_text.h"

#include <cstring>

namespace orvane
{

void replaceControlBytes(char* text, char replacement)
{
    for(char* c = text; *c; c++)
    {
        const unsigned char byte = static_cast<unsigned char>(*c);
        if(byte < 32 || byte == 127)
            *c = replacement;
    }
}

string cleanChatText(const char* text)
{
    const size_t length = text ? strlen(text) : 0;
    string cleaned;
    char* const characters = cleaned.reserve(uint32_t(length));
    if(length)
        memcpy(characters, text, length);
    replaceControlBytes(characters, ' ');
    return cleaned;
}

} // namespace orvane

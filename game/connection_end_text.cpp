/*
 * Builds the end-of-connection sentence: picks a format by how the connection ended and whether a
 * usable reason remains, then fills in the server and the reason.
 */
#include "game/connection_end_text.h"

#include "game/outside_text.h"

#include <cstdio>
#include <cstring>

namespace orvane
{

namespace
{
// The most of a peer's reason shown: room for the sentence around it.
constexpr uint32_t shown_reason_size = 160;

const char* sentenceFor(ConnectionEnd how, bool withReason)
{
    switch(how)
    {
    case ConnectionEnd::Refused:
        return withReason ? "The server at %s refused the connection: %s" : "The server at %s refused the connection.";
    case ConnectionEnd::EndedByServer:
        return withReason ? "The server at %s ended the connection: %s" : "The server at %s ended the connection.";
    case ConnectionEnd::NoAnswer:
        return "The server at %s did not answer.";
    case ConnectionEnd::TimedOut:
        return "The connection to the server at %s timed out.";
    case ConnectionEnd::EndedHere:
        return withReason ? "The connection to the server at %s ended: %s." : "The connection to the server at %s ended.";
    case ConnectionEnd::Unreadable:
        return "The connection to the server at %s ended: the server sent what this game cannot read.";
    }
    return "The connection to the server at %s ended.";
}
} // namespace

void describeConnectionEnd(char (&text)[connection_end_text_size], ConnectionEnd how, const address& server,
                           const char* reason, uint32_t reasonLength)
{
    char shown[shown_reason_size];
    // strnlen stops at reasonLength even without a terminating zero, so the peer's bytes are never
    // read past it.
    const size_t length = reason ? strnlen(reason, reasonLength) : 0;
    // Cuts the reason to shown_reason_size - 1 characters; a null reason gives an empty one.
    snprintf(shown, sizeof shown, "%.*s", int(length), reason ? reason : "");
    replaceControlBytes(shown, ' ');
    // An empty reason after the cut picks the sentence without one; Refused with reason "full"
    // gives "The server at <address> refused the connection: full".
    snprintf(text, sizeof text, sentenceFor(how, shown[0] != 0), server.to_string().c_str(), shown);
}

} // namespace orvane

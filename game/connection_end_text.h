#pragma once
// What a player reads when the connection to a server never comes up, or
// ends without the player asking: one sentence naming the server and, where
// the server gave one, its reason. The screens show it on the main menu;
// the log keeps the details. A reason comes from the peer: it is read no
// further than its length, cut to fit and its control bytes made blanks.

#include "notify_sockets/address.h"

#include <cstdint>

namespace orvane
{

enum class ConnectionEnd
{
    // The server refused the connection before it came up.
    Refused,
    // The server ended the connection once it was up.
    EndedByServer,
    // The server never answered.
    NoAnswer,
    // The server stopped answering once the connection was up.
    TimedOut,
    // This side ended it (a budget the connection overran); the reason is
    // this side's own.
    EndedHere,
    // This side ended it: the server sent what the game cannot read.
    Unreadable,
};

// Characters of the sentence, its terminating zero included.
constexpr uint32_t connection_end_text_size = 256;

// The sentence for a connection to server that ended as how says, with the
// reason's first reasonLength bytes (up to a zero) when there are any.
void describeConnectionEnd(char (&text)[connection_end_text_size], ConnectionEnd how, const address& server,
                           const char* reason = "", uint32_t reasonLength = 0);

} // namespace orvane

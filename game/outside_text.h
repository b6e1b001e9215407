#pragma once
// Text that comes from outside (a peer's chat line, a connection's reason)
// made fit to show: no byte of it may move the text about or draw as a
// stray glyph. Control bytes (below 32) draw nothing and DEL (127) draws
// a glyph of its own in the stroke font; both are replaced.

#include "core/string.h"

namespace orvane
{

// Replaces every control byte and DEL of text, up to its terminator, with
// replacement.
void replaceControlBytes(char* text, char replacement);

// A chat line as the game relays and shows it: each control byte and DEL
// becomes a space.
string cleanChatText(const char* text);

} // namespace orvane

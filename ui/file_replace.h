#pragma once
// Replaces a file so that a failure at any point leaves the old one whole:
// the text goes to "<path>.tmp", every write is checked, the file is synced
// and closed, and only then renamed over path (and the folder synced). With
// keepBackup an existing file is first kept as "<path>.bak". On failure the
// temporary file is removed and nothing else changes. Main thread only.

#include "core/string.h"

#include <cstdint>

namespace orvane
{

// False with the reason, fit to show the user, in error.
bool replaceFileSafely(const char* path, const char* text, uint32_t length, bool keepBackup, string& error);

} // namespace orvane

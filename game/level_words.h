#pragma once
// Numbers in the words of a level line, shared by the game type's lines and
// the map objects' lines (sim_objects/level_words.h reads teams and points).

#include <cstdint>

namespace orvane
{

// atoi without its overflow: out-of-range text gives the nearest int.
int32_t levelInteger(const char* word);

} // namespace orvane

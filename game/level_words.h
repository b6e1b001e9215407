#pragma once
// Numbers in the words of a level line, shared by the game type's lines and
// the map objects' lines (sim_objects/level_words.h reads teams and points),
// and the words of a line as log lines name it.

#include <cstdint>

namespace orvane
{

// atoi without its overflow: out-of-range text gives the nearest int.
int32_t levelInteger(const char* word);

// The words of a level line joined by blanks, cut to fit 255 characters:
// how a log line names a line of a level file. The log writes any byte
// outside printable ASCII (a quoted word may hold a line feed) as \xNN.
class LevelLineWords
{
public:
    LevelLineWords(int32_t argc, const char* const* argv);
    const char* c_str() const { return mText; }

private:
    char mText[256];
};

} // namespace orvane

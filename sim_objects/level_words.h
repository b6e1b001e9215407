#pragma once
// Reading the words of a map object's level line (the words after the class
// name): integers, team numbers and points in grid units. Numbers read as
// atof and atoi do (a word without a number is 0), without their undefined
// overflow; the caller refuses a line whose numbers these refuse.

#include "core/array.h"
#include "core/vector_math.h"
#include "game/level_words.h"

#include <cstdint>

namespace orvane
{

class Game;
class GameObject;

// A team of a level line: false when the number lies outside -1..15, the
// teams a replicated field can carry.
bool readLevelTeam(const char* word, int32_t& team);
// The point (x, y) in grid units, in world units: multiplied by the grid
// size of game (the default without one) in double, stored as float. False
// when a coordinate is not a finite number.
bool readLevelPoint(const char* x, const char* y, Game* game, vec2& point);
// The x, y pairs of count words as points (an unpaired last word is
// ignored). False, leaving points as they were, when a number is not finite.
bool readLevelPoints(int32_t count, const char** words, Game* game, array<vec2>& points);

// The class name and the words of a line, joined by blanks (cut to fit), for
// log lines.
class LevelLineText
{
public:
    LevelLineText(GameObject* object, int32_t argc, const char** argv);
    const char* c_str() const { return mText; }

private:
    char mText[256];
};

} // namespace orvane

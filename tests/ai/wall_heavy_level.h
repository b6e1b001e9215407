#pragma once
// The wall-heavy level of the bots' tests, benchmarks and the level reader's
// fuzz seeds: 97 identical "Void" lines of 63 points each, stacked on one
// another over an area of 8 by 6 grid cells, one team with one spawn. Every
// flood point and every link of its navigation graph lies near thousands of
// wall segments.

#include "tests/support/source_path.h"

#include <fstream>
#include <sstream>
#include <string>

namespace nav_test
{

// The level's text; empty when the file cannot be read.
inline std::string wallHeavyLevel()
{
    std::ifstream in(orvane::test::beside_source(__FILE__, "levels/void_maze_level.txt"));
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace nav_test

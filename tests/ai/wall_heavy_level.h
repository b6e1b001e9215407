#pragma once
// The wall-heavy level of the bots' tests, benchmarks and the level reader's
// fuzz seeds: 97 identical "Void" lines of 63 points each, stacked on one
// another over an area of 8 by 6 grid cells, one team with one spawn. Every
// flood point and every link of its navigation graph lies near thousands of
// wall segments.

#include <climits>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace nav_test
{

// The level's text; empty when the file cannot be read. The file lies
// beside this header; a compiler cache may have made this header's own path
// relative to the build folder, so such a path is also tried from each
// folder above the running program.
inline std::string wallHeavyLevel()
{
    const std::string here = __FILE__; // <root>/tests/ai/wall_heavy_level.h
    const std::string file = here.substr(0, here.rfind('/')) + "/levels/void_maze_level.txt";
    std::string base;
    char program[PATH_MAX] = {};
    if(file[0] != '/' && readlink("/proc/self/exe", program, sizeof program - 1) > 0)
        base = program;
    for(;;)
    {
        std::ifstream in(base.empty() ? file : base + "/" + file);
        if(in)
        {
            std::ostringstream text;
            text << in.rdbuf();
            return text.str();
        }
        const size_t slash = base.rfind('/');
        if(slash == std::string::npos || slash == 0)
            return "";
        base.resize(slash);
    }
}

} // namespace nav_test

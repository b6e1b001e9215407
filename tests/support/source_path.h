#pragma once
// The path of a file of the repository named from a source file's own path
// (__FILE__). A compiler cache may compile with that path made relative to
// the build folder; such a path then holds from the build folder only, not
// from the folder a test or benchmark runs in. So a relative one is tried
// from each folder above the running program until the source file itself
// is found there.

#include <climits>
#include <string>
#include <unistd.h>

namespace orvane::test
{

// relative is taken from the folder of source (a __FILE__); the result is
// that path as found, or as given when it is found nowhere.
inline std::string beside_source(const std::string& source, const std::string& relative)
{
    const std::string wanted = source.substr(0, source.rfind('/') + 1) + relative;
    if(source.empty() || source[0] == '/')
        return wanted;
    char program[PATH_MAX] = {};
    if(readlink("/proc/self/exe", program, sizeof program - 1) <= 0)
        return wanted;
    std::string base = program;
    for(size_t slash = base.rfind('/'); slash != std::string::npos && slash > 0; slash = base.rfind('/'))
    {
        base.resize(slash);
        if(access((base + "/" + source).c_str(), F_OK) == 0)
            return base + "/" + wanted;
    }
    return wanted;
}

} // namespace orvane::test

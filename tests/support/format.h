#pragma once
// printf into a std::string, for tests that note calls as text. A text past
// 1023 characters is cut there.

#include <cstdarg>
#include <cstdio>
#include <string>

namespace test_support
{

inline std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
inline std::string format(const char* pattern, ...)
{
    char line[1024];
    va_list arguments;
    va_start(arguments, pattern);
    vsnprintf(line, sizeof line, pattern, arguments);
    va_end(arguments);
    return line;
}

} // namespace test_support

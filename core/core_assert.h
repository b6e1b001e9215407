#pragma once
// Contract checks for programmer errors. They stay on in every build: a broken
// contract stops the program with the platform's standard report (expression,
// function, file, line). Errors that data from outside can cause are never
// asserted; they are rejected and logged by the code that reads the data.

namespace orvane
{
[[noreturn]] void assertion_failed(const char* expression, const char* file, unsigned line,
                                   const char* function);
}

#define core_assert(expr)                                                                       \
    (static_cast<bool>(expr) ? void(0)                                                          \
                             : ::orvane::assertion_failed(#expr, __FILE__, __LINE__, __func__))

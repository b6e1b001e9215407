/*
 * Reports a failed contract check on standard error, then aborts.
 */
#include "core/core_assert.h"

#include <cstdio>
#include <cstdlib>

namespace orvane
{
void assertion_failed(const char* expression, const char* file, unsigned line, const char* function)
{
    fprintf(stderr, "%s:%u: %s: Assertion `%s' failed.\n", file, line, function, expression);
    // Flushed so the report is out before abort ends the process.
    fflush(stderr);
    abort();
}
} // namespace orvane

#pragma once
// A log sink for the benchmarks that time a step with its log on: it writes
// every line to a file, as a client writing its log would, and counts them.

#include "core/log.h"

#include <cstddef>

namespace bench
{

class CountingFileSink : public orvane::file_log_consumer
{
public:
    CountingFileSink(const char* header, const char* path) : orvane::file_log_consumer(header, path) {}
    void log_c_str(const char* line) override
    {
        lines++;
        file_log_consumer::log_c_str(line);
    }

    size_t lines = 0;
};

} // namespace bench

#pragma once
// Log sinks for the drawing layer's tests. Each is registered while it lives
// and leaves the channels as they are: a test switches on what it listens to.

#include "core/log.h"

#include <string>
#include <vector>

namespace orvane::test
{

// Keeps every line written while it lives, whole ("<prefix>:<channel>
// <message>").
struct log_capture : log_consumer
{
    void log_c_str(const char* line) override { lines.push_back(line); }

    // Whether some kept line contains text.
    bool holds(const char* text) const
    {
        for(const std::string& line : lines)
            if(line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> lines;
};

// Keeps the messages of one channel while it lives, the "<prefix>:<channel> "
// start of each line removed.
class channel_lines : public log_consumer
{
public:
    explicit channel_lines(const char* channel) : _suffix(std::string(":") + channel + " ") {}
    void log_c_str(const char* line) override
    {
        const std::string text = line;
        const size_t at = text.find(_suffix);
        if(at != std::string::npos)
            lines.push_back(text.substr(at + _suffix.size()));
    }

    std::vector<std::string> lines;

private:
    std::string _suffix;
};

} // namespace orvane::test

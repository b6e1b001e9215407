#pragma once
// Log sinks for tests. Each is registered while it lives and leaves the
// channels as they are: a test (or a folder's own sink built on these)
// switches on what it listens to.

#include "core/log.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace test_support
{

// Keeps every line written while it lives, whole ("<prefix>:<channel>
// <message>").
class log_lines : public orvane::log_consumer
{
public:
    void log_c_str(const char* line) override { lines.emplace_back(line); }

    // Whether some kept line contains text.
    bool contains(const std::string& text) const
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    std::vector<std::string> lines;
};

// Keeps the messages of one channel while it lives: the lines that start
// "<prefix>:<channel> ", with that start removed.
class channel_messages : public orvane::log_consumer
{
public:
    explicit channel_messages(std::string channel) : _start(":" + std::move(channel) + " ") {}

    void log_c_str(const char* line) override
    {
        const std::string text(line);
        const size_t at = text.find(_start);
        // The first blank ends the "<prefix>:<channel>" start, so a message
        // that only mentions the channel is not taken.
        if(at != std::string::npos && text.find(' ') == at + _start.size() - 1)
            lines.push_back(text.substr(at + _start.size()));
    }

    bool has(const std::string& message) const { return count(message) != 0; }
    size_t count(const std::string& message) const { return size_t(std::count(lines.begin(), lines.end(), message)); }
    size_t count_starting_with(const std::string& start) const
    {
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
    }

    std::vector<std::string> lines;

private:
    std::string _start;
};

} // namespace test_support

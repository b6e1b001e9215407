#pragma once
// What the platform tests share: a sink that keeps log lines, argument
// arrays from string lists, a scratch folder per test, the working folder
// of an application run and its start.

#include "core/array.h"
#include "core/log.h"
#include "core/string.h"
#include "platform/orvane_core.h"
#include "tests/lumarc/shipped_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace platform_test
{

// Keeps every line logged while it lives, without the "<prefix>:" part.
class LogLines : public orvane::log_consumer
{
public:
    LogLines()
    {
        ORVANE_LOG_ENABLE("orvane_game");
        ORVANE_LOG_ENABLE("vantel");
    }
    void log_c_str(const char* line) override
    {
        const char* const colon = strchr(line, ':');
        lines.emplace_back(colon ? colon + 1 : line);
    }
    // Lines holding text anywhere.
    size_t count(const std::string& text) const
    {
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; }));
    }
    bool has(const std::string& text) const { return count(text) != 0; }
    std::string all() const
    {
        std::string text;
        for(const std::string& line : lines)
            text += line + "\n";
        return text;
    }
    std::vector<std::string> lines;
};

inline orvane::array<orvane::string> arguments(const std::vector<std::string>& list)
{
    orvane::array<orvane::string> out;
    for(const std::string& argument : list)
        out.push_back(orvane::string(argument.c_str()));
    return out;
}

// A fresh folder under the test temporary directory, removed afterwards;
// path is root/leaf.
class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& leaf = "")
    {
        std::string pattern = testing::TempDir() + "platform_XXXXXX";
        if(mkdtemp(pattern.data()))
            root = pattern;
        path = leaf.empty() ? root : root + "/" + leaf;
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        if(!root.empty())
            std::filesystem::remove_all(root, ignored);
    }
    std::string root;
    std::string path;
};

// The working directory moved, while this lives, into a fresh scratch folder
// whose path holds "orvane/exe", so the application's start-up stays there;
// the repository's models/, images/ and levels/ are linked in, as a
// player's run loads its art and levels from its folder.
class ProgramFolder
{
public:
    ProgramFolder() : folder("orvane/exe"), previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(folder.path);
        for(const char* data : {"models", "images", "levels"})
            std::filesystem::create_directory_symlink(orvane::test::repository_root() + "/" + data, data);
    }
    ~ProgramFolder() { std::filesystem::current_path(previous); }

    const std::string& path() const { return folder.path; }

private:
    ScratchFolder folder;
    std::filesystem::path previous;
};

// OrvaneCore::init as the program calls it, with args behind the program
// path.
inline bool init_with(orvane::OrvaneCore& core, std::vector<std::string> args)
{
    args.insert(args.begin(), "orvane");
    std::vector<char*> argv;
    for(std::string& argument : args)
        argv.push_back(argument.data());
    return core.init(int(argv.size()), argv.data());
}

} // namespace platform_test

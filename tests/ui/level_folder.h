#pragma once
// A scratch folder with a "levels" folder in it, made the working folder
// while it lives (the game reads and writes "levels/<name>"), removed after.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ui_test
{

class LevelFolder
{
public:
    LevelFolder()
    {
        char cwd[4096];
        previous = getcwd(cwd, sizeof cwd) ? cwd : "/";
        char pattern[] = "/tmp/orvane_editor_XXXXXX";
        folder = mkdtemp(pattern);
        mkdir((folder + "/levels").c_str(), 0700);
        if(chdir(folder.c_str()) != 0)
            ADD_FAILURE() << "cannot enter " << folder;
    }
    ~LevelFolder()
    {
        chmod("levels", 0700);
        if(chdir(previous.c_str()) != 0)
            ADD_FAILURE() << "cannot go back to " << previous;
        std::string command = "rm -rf '" + folder + "'";
        if(system(command.c_str()) != 0)
            ADD_FAILURE() << "cannot remove " << folder;
    }
    LevelFolder(const LevelFolder&) = delete;
    LevelFolder& operator=(const LevelFolder&) = delete;

    static void write(const std::string& name, const std::string& text)
    {
        std::ofstream out("levels/" + name, std::ios::binary);
        out << text;
    }
    // The file's bytes; "<missing>" when there is none.
    static std::string read(const std::string& name)
    {
        std::ifstream in("levels/" + name, std::ios::binary);
        if(!in)
            return "<missing>";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool exists(const std::string& name) { return access(("levels/" + name).c_str(), F_OK) == 0; }

    std::string folder;

private:
    std::string previous;
};

} // namespace ui_test

#pragma once
// The shipped levels as the bot matches play them: one level of each game
// type, and copies of a level file with its match time and its bots per team
// set by the test.

#include "tests/support/source_path.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvane::test
{

struct game_type_level
{
    const char* name; // a short name for test cases and file names
    const char* file; // under levels/
};

// One shipped level of each of the eight game types.
inline const std::vector<game_type_level>& game_type_levels()
{
    static const std::vector<game_type_level> levels = {
        {"plain", "zm1.txt"},          {"ctf", "ctf1.txt"},          {"retrieve", "retrieve1.txt"},
        {"bust_in", "bustin1.txt"},    {"zone_control", "football1.txt"}, {"rabbit", "rabbit1.txt"},
        {"soccer", "soccer1.txt"},     {"hunters", "hunters1.txt"},
    };
    return levels;
}

inline std::string shipped_levels_folder()
{
    return beside_source(__FILE__, "../../levels"); // <root>/tests/support/shipped_levels.h
}

// The shipped level file with the match time of its game-type line (the
// first word after the class) set to minutes and its "BotsPerTeam" lines
// dropped; with bots_per_team of 0 or more, one such line of that count is
// added. Empty when the file cannot be read or has no game-type line.
inline std::string shipped_level_copy(const std::string& file, const std::string& minutes, int bots_per_team = -1)
{
    std::ifstream in(shipped_levels_folder() + "/" + file);
    std::string text;
    bool timed = false;
    for(std::string line; std::getline(in, line);)
    {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if(first == "BotsPerTeam")
            continue;
        if(!timed && first.size() >= 8 && first.compare(first.size() - 8, 8, "GameType") == 0)
        {
            std::string old_minutes, rest;
            words >> old_minutes;
            std::getline(words, rest);
            line = first + " " + minutes + rest;
            timed = true;
        }
        text += line + "\n";
    }
    if(!timed)
        return "";
    if(bots_per_team >= 0)
        text += "BotsPerTeam " + std::to_string(bots_per_team) + "\n";
    return text;
}

} // namespace orvane::test

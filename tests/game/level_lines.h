#pragma once
// A level tokenizer that keeps the words of every line it is given, for the
// tests of the tokenizer and of the project's level files.

#include "game/level_loader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game_test
{

using LevelLine = std::vector<std::string>;

class RecordingLoader : public orvane::LevelLoader
{
public:
    void processLevelLoadLine(int32_t argc, const char** argv) override { lines.emplace_back(argv, argv + argc); }
    std::vector<LevelLine> lines;
};

} // namespace game_test

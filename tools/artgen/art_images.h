#pragma once
// The images of the game, written into a folder by artgen.

#include <string>

namespace artgen
{

// Writes circuitboard.jpg, goalzone.png and the four spaceAnomaly*.png into
// folder; false (with a message on standard error) when one isn't written.
bool writeImages(const std::string& folder);

} // namespace artgen

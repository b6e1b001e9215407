#pragma once
// The program opens its data files (levels, sounds, art) by paths relative to
// the working directory. At start-up it moves into the folder of its own
// executable, unless the working directory's path contains "orvane/exe"
// (a layout where the data sits beside the working directory already). The
// executable is found through /proc/self/exe, not through the first
// argument, which may be a bare name found on the PATH.

namespace orvane
{

// Logs the working directory ("CWD = ...") and, when it moves, the new one
// ("Setting CWD to ...") on "orvane_game". A folder that cannot be found or
// entered is logged and the working directory stays.
void moveToProgramFolder();

} // namespace orvane

#pragma once
// The program's run: SDL3's application callbacks over one application
// object, from start-up to the exit status. The program's main hands it the
// global application object; a test build's variant of the program does
// the same after fitting the object with what it watches.

namespace orvane
{

class OrvaneCore;

// Runs the program on app (its init, the main loop and its quit) and
// answers the exit status: 0 at a clean end, 1 after a failure. Once per
// process.
int runProgram(OrvaneCore& app, int argc, char* argv[]);

} // namespace orvane

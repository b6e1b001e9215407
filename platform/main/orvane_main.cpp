// The program: one application object, run by the SDL3 application callbacks.

#include "platform/orvane_core.h"
#include "platform/program_main.h"

using namespace orvane;

// Built before main runs, destroyed at exit.
OrvaneCore A;

int main(int argc, char* argv[])
{
    return runProgram(A, argc, argv);
}

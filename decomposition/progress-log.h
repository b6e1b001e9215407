#pragma once
// The two log channels of the polygon decomposition library and of the level
// polygon set.
//
// "decomposition": the progress of every step (graph walks, loops cut, holes
// bridged, triangles cut), one log line per printed line (a blank line is an
// empty message), written on every level load. The channel is on from the
// start, so the text reaches standard output wherever the program registers a
// standard-output sink, and a big level or a process that wants quiet can
// switch it off.
//
// "level_geometry": refused input and states that level data can reach but no
// well-formed level does, one line each; also on from the start.
//
// Both stay on until switched; the switches are process-wide, main thread only.

#include <cstdarg>

namespace decomposition
{

void setProgressOutput(bool on);
bool progressOutputEnabled();

void setFaultOutput(bool on);
bool faultOutputEnabled();

// One line on "level_geometry", printf-style; for the level geometry built on
// this library too. Formats nothing while the channel is off.
void faultLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

namespace internal
{
// One progress line, printf-style; formats nothing while the channel is off.
void progressLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The blank line printed before each stage: an empty message.
void progressBlankLine();
} // namespace internal

} // namespace decomposition

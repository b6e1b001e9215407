#pragma once
// The doors from the bots' code to the bot state the application owns: the
// navigation graph of the current level and the bot system's trace switch.
// The application fills them at start-up and empties them before it frees
// what they point at; tests fill them as they need. A null graph means no
// bots here: route planning then finds nothing. Main thread only.

namespace orvane
{

class AINavGraph;

struct AIServices
{
    AINavGraph* navGraph = nullptr;
    // The bot system's aiDebugLog setting: the bots' trace lines are written
    // (on the channel "orvane_ai", which must be on as well) only while it is
    // set. The bot system keeps it here.
    bool debugLog = false;
};

AIServices& aiServices();

} // namespace orvane

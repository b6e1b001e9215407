#pragma once
// The doors from the bots' code to the bot state the application owns: the
// navigation graph of the current level and the profile manager. The bot
// system itself is the game's door gameServices().bots, and the bot
// settings (the switch, chat, difficulty, the debug log) are the game's
// settings. The application fills the doors at start-up and empties them
// before it frees what they point at; tests fill them as they need. A null
// graph means no bots here: route planning then finds nothing; a null profile
// manager makes no bots. Main thread only.

#include "game/game_services.h"

namespace orvane
{

class AINavGraph;
class AIProfileManager;
class AISystem;

struct AIServices
{
    AINavGraph* navGraph = nullptr;
    AIProfileManager* profiles = nullptr;
};

AIServices& aiServices();

// The bot system when the game's bot door holds one, else null.
AISystem* aiSystem();

// The bots' trace lines are written (on the channel "orvane_ai", which must
// be on as well) only while the setting aiDebugLog is on.
inline bool aiDebugLog()
{
    return gameServices().settings.aiDebugLog;
}

} // namespace orvane

#pragma once
// The game modes' part of start-up, for the layers below them as well: every
// class of the modes and the map objects takes its row of the game's class
// table, and the game's doors to them are filled.

namespace orvane
{

struct GameServices;

// Call once before register_orvane_net_classes.
void registerGameModeClasses();
// Call whenever the game's doors are (re)filled.
void installGameModeServices(GameServices& services);

} // namespace orvane

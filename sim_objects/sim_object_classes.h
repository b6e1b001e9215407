#pragma once
// The map objects' part of start-up: their classes take their rows of the
// game's class table, and the game's doors to them are filled.

namespace orvane
{

struct GameServices;

// Hands every map-object class's registration to the class table; call
// before register_orvane_net_classes.
void registerSimObjectClasses();
// Fills the doors the game world reaches the map objects through (the
// building of walls).
void installSimObjectServices(GameServices& services);

} // namespace orvane

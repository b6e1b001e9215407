#pragma once
// The bots' part of start-up: their classes take their rows of the game's
// class table.

namespace orvane
{

// Call once before register_orvane_net_classes.
void registerAIClasses();

} // namespace orvane

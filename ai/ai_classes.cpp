/*
 * Registers each of the bots' two networked classes with the game's class registry by name.
 */
#include "ai/ai_classes.h"

#include "ai/ai_ship.h"
#include "ai/graph_path.h"
#include "game/net_class_registry.h"

namespace orvane
{

void registerAIClasses()
{
    setNetClassRegistration("AIShip", &AIShip::register_class);
    setNetClassRegistration("GraphPath", &GraphPath::register_class);
}

} // namespace orvane

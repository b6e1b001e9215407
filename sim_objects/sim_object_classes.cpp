#include "sim_objects/sim_object_classes.h"

#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "sim_objects/barrier.h"

namespace orvane
{

void registerSimObjectClasses()
{
    setNetClassRegistration("Barrier", &Barrier::register_class);
}

void installSimObjectServices(GameServices& services)
{
    services.constructBarriers = &Barrier::constructBarriers;
}

} // namespace orvane

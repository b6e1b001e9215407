#include "modes/mode_classes.h"

#include "sim_objects/sim_object_classes.h"

namespace orvane
{

void registerGameModeClasses()
{
    registerSimObjectClasses();
}

void installGameModeServices(GameServices& services)
{
    installSimObjectServices(services);
}

} // namespace orvane

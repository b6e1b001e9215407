/*
 * Connects the map-object classes to start-up. Each class's register_class is handed to the class
 * table under a name, and for the three classes whose code is here (SpaceAnomaly, SpeedZone,
 * Teleporter) that name equals the one their register_class passes to begin_class. Separately, the
 * game's services are given Barrier's wall building.
 */
#include "sim_objects/sim_object_classes.h"

#include "game/game_services.h"
#include "game/net_class_registry.h"
#include "sim_objects/attack_point.h"
#include "sim_objects/barrier.h"
#include "sim_objects/engineered_object.h"
#include "sim_objects/force_field.h"
#include "sim_objects/force_field_projector.h"
#include "sim_objects/loadout_zone.h"
#include "sim_objects/space_anomaly.h"
#include "sim_objects/speed_zone.h"
#include "sim_objects/teleporter.h"
#include "sim_objects/test_item.h"
#include "sim_objects/turret.h"

namespace orvane
{

void registerSimObjectClasses()
{
    // Each call pairs a name with the function that adds that class's replicated slots; these
    // calls only record the pairs.
    setNetClassRegistration("LoadoutZone", &LoadoutZone::register_class);
    setNetClassRegistration("EngineeredObject", &EngineeredObject::register_class);
    setNetClassRegistration("Turret", &Turret::register_class);
    setNetClassRegistration("ForceFieldProjector", &ForceFieldProjector::register_class);
    setNetClassRegistration("ForceField", &ForceField::register_class);
    setNetClassRegistration("Teleporter", &Teleporter::register_class);
    setNetClassRegistration("TestItem", &TestItem::register_class);
    setNetClassRegistration("Barrier", &Barrier::register_class);
    setNetClassRegistration("SpeedZone", &SpeedZone::register_class);
    setNetClassRegistration("AttackPoint", &AttackPoint::register_class);
    setNetClassRegistration("SpaceAnomaly", &SpaceAnomaly::register_class);
}

void installSimObjectServices(GameServices& services)
{
    // This is the only service filled here; the game world reaches Barrier::constructBarriers
    // through this pointer.
    services.constructBarriers = &Barrier::constructBarriers;
}

} // namespace orvane

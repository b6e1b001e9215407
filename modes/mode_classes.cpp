/*
 * Registers every net class of the game modes by name, with the map objects' classes first.
 * registerGameModeClasses pairs each class name with that class's register_class function through
 * setNetClassRegistration. installGameModeServices fills the game's service table by handing it on
 * to the map objects' installer.
 */
#include "modes/mode_classes.h"

#include "game/net_class_registry.h"
#include "modes/ctf_game_type.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/hunters_flag_item.h"
#include "modes/hunters_game_type.h"
#include "modes/hunters_nexus_object.h"
#include "modes/rabbit_game_type.h"
#include "modes/retrieve_game_type.h"
#include "modes/soccer_ball_item.h"
#include "modes/soccer_game_type.h"
#include "modes/zone_control_game_type.h"
#include "sim_objects/sim_object_classes.h"

namespace orvane
{

void registerGameModeClasses()
{
    // The map objects' classes are registered before any mode class.
    registerSimObjectClasses();
    // Each name here is the same string that the class's own register_class passes to begin_class,
    // so a name and its function must change together.
    setNetClassRegistration("FlagItem", &FlagItem::register_class);
    setNetClassRegistration("GoalZone", &GoalZone::register_class);
    setNetClassRegistration("RetrieveGameType", &RetrieveGameType::register_class);
    setNetClassRegistration("BustInGameType", &BustInGameType::register_class);
    setNetClassRegistration("ZoneControlGameType", &ZoneControlGameType::register_class);
    setNetClassRegistration("RabbitGameType", &RabbitGameType::register_class);
    setNetClassRegistration("SoccerGameType", &SoccerGameType::register_class);
    setNetClassRegistration("SoccerBallItem", &SoccerBallItem::register_class);
    setNetClassRegistration("CTFGameType", &CTFGameType::register_class);
    setNetClassRegistration("HuntersGameType", &HuntersGameType::register_class);
    setNetClassRegistration("HuntersNexusObject", &HuntersNexusObject::register_class);
    setNetClassRegistration("HuntersFlagItem", &HuntersFlagItem::register_class);
    setNetClassRegistration("FlagHomePoint", &FlagHomePoint::register_class);
}

void installGameModeServices(GameServices& services)
{
    // The modes add no services of their own; they only pass the table down.
    installSimObjectServices(services);
}

} // namespace orvane

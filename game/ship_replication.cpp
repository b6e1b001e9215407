// What the server sends about a ship, field by field.
#include "game/ship.h"

#include "game/net_field.h"

#include "core/type_database.h"

namespace orvane
{

void Ship::register_class(type_database& db)
{
    db.begin_class("Ship", get_global_type_record<Ship>(), get_global_type_record<MoveObject>(), true);
    db.add_public_slot("_recent_spawn", ORVANE_NET_FIELD(Ship, _recent_spawn), ShipInitialState);
    db.add_public_slot("mPlayerName", ORVANE_NET_FIELD(Ship, mPlayerName), ShipInitialState);
    db.add_public_slot("mass", ORVANE_NET_FIELD(Ship, mass), ShipInitialState);
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(Ship, mTeam), ShipInitialState);
    db.add_public_slot("mDefaultShipColor", ORVANE_NET_FIELD(Ship, mDefaultShipColor), ShipInitialState);
    db.add_public_slot("mHealth", ORVANE_NET_FIELD(Ship, mHealth), ShipHealthState);
    db.add_public_slot("mSpawnFreeBee", ORVANE_NET_FIELD(Ship, mSpawnFreeBee), ShipHealthState);
    db.add_public_slot("mIsAIShip", ORVANE_NET_FIELD(Ship, mIsAIShip), ShipHealthState);
    db.add_public_slot("mModule", ORVANE_NET_FIELD(Ship, mModule), ShipLoadoutState);
    db.add_public_slot("mActiveWeapon", ORVANE_NET_FIELD(Ship, mActiveWeapon), ShipWeaponSlotState);
    db.add_public_slot("hasExploded", ORVANE_NET_FIELD(Ship, hasExploded), ShipExplodedState);
    db.add_public_slot("_recent_teleport", ORVANE_NET_FIELD(Ship, _recent_teleport), ShipTeleportState);
    db.add_public_slot("_net_pos", ORVANE_NET_FIELD(Ship, _net_pos), ShipPositionState);
    db.add_public_slot("_net_vel", ORVANE_NET_FIELD(Ship, _net_vel), ShipPositionState);
    db.add_public_slot("mCurrentMove", ORVANE_NET_FIELD(Ship, mCurrentMove), ShipMoveState);
    db.add_public_slot("mModuleActive", ORVANE_NET_FIELD(Ship, mModuleActive), ShipModuleActiveState);
    db.add_public_slot("mRenderVOWaypoint", ORVANE_NET_FIELD(Ship, mRenderVOWaypoint), ShipWaypointState);
    db.add_public_slot("mVOEnumWaypoint", ORVANE_NET_FIELD(Ship, mVOEnumWaypoint), ShipWaypointState);
    db.end_class();
}

// The client's thrust sparks and module sounds join with the ship's client
// effects.
void Ship::updateClientEffects() {}

} // namespace orvane

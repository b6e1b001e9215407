/*
 * Registers the compound types Point and Rect, then each row of the rows table in order, so each
 * indexed class takes the next class index the database hands out. For each row, a registration
 * handed in through setNetClassRegistration wins over the game world's own register_class in
 * game_world_classes. With neither, a placeholder class is begun under the row's name, super class
 * and indexed flag, with a per-row type record of a type that cannot be constructed. After every
 * row the registry asserts that the name was registered and that its index fits the row.
 * setNetClassRegistration must run before register_orvane_net_classes for its registration to be
 * used.
 */
#include "game/net_class_registry.h"

#include "core/core_assert.h"
#include "core/rect.h"
#include "core/type_database.h"
#include "game/game_object.h"
#include "game/game_type.h"
#include "game/grenade_projectile.h"
#include "game/item.h"
#include "game/mine.h"
#include "game/move_object.h"
#include "game/pickup_item.h"
#include "game/projectile.h"
#include "game/ship.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace orvane
{

namespace
{

// The registration order. Changing it changes the wire for every later class.
const NetClassRow rows[] = {
    {"GameObject", "net_object", false, false},
    {"MoveObject", "GameObject", false, false},
    {"Item", "MoveObject", false, false},
    {"PickupItem", "Item", false, false},
    {"FlagItem", "Item", true, true},
    {"LoadoutZone", "GameObject", true, true},
    {"GoalZone", "GameObject", true, true},
    {"EngineeredObject", "GameObject", false, false},
    {"Turret", "EngineeredObject", true, true},
    {"ForceFieldProjector", "EngineeredObject", true, true},
    {"ForceField", "GameObject", true, false},
    {"RepairItem", "PickupItem", true, true},
    {"Teleporter", "GameObject", true, true},
    {"GameType", "GameObject", true, true},
    {"RetrieveGameType", "GameType", true, true},
    {"BustInGameType", "RetrieveGameType", true, true},
    {"ZoneControlGameType", "GameType", true, true},
    {"RabbitGameType", "GameType", true, true},
    {"SoccerGameType", "GameType", true, true},
    {"SoccerBallItem", "Item", true, true},
    {"CTFGameType", "GameType", true, true},
    {"TestItem", "Item", true, true},
    {"HuntersGameType", "GameType", true, true},
    {"HuntersNexusObject", "GameObject", true, true},
    {"HuntersFlagItem", "Item", true, false},
    {"Projectile", "GameObject", true, false},
    {"GrenadeProjectile", "Item", true, false},
    {"Mine", "GrenadeProjectile", true, false},
    {"Ship", "MoveObject", true, true},
    {"Barrier", "GameObject", false, false},
    {"SpeedZone", "GameObject", true, true},
    {"AIShip", "Ship", true, false},
    {"GraphPath", "Item", true, true},
    {"AttackPoint", "Item", true, true},
    {"FlagHomePoint", "Item", true, true},
    {"SpaceAnomaly", "GameObject", true, true},
};
// 36 rows; the same count sizes registrations and the integer sequence of placeholder records.
constexpr uint32_t row_count = sizeof(rows) / sizeof(rows[0]);

// The game world's own classes.
struct KnownRegistration
{
    const char* name;
    NetClassRegistration registration;
};
// Consulted by registerRow only when nothing was handed in for that row, matched by exact name.
const KnownRegistration game_world_classes[] = {
    {"GameObject", &GameObject::register_class},
    {"MoveObject", &MoveObject::register_class},
    {"Item", &Item::register_class},
    {"PickupItem", &PickupItem::register_class},
    {"RepairItem", &RepairItem::register_class},
    {"GameType", &GameType::register_class},
    {"Projectile", &Projectile::register_class},
    {"GrenadeProjectile", &GrenadeProjectile::register_class},
    {"Mine", &Mine::register_class},
    {"Ship", &Ship::register_class},
};

// Registrations handed in by the layers above, by row.
NetClassRegistration registrations[row_count] = {};

// A class not built yet: nothing can construct it, so neither a level line
// nor a peer can make one. One distinct type per row.
template <uint32_t order>
struct UnbuiltClass
{
    // Deleted so nothing can construct the type; only its type record is ever used.
    UnbuiltClass() = delete;
};

// On the first call this builds a static array with one UnbuiltClass<n> record for each n in the
// sequence, then indexes it. order must be below the sequence length, which is row_count as
// registerRow passes it. For example, order 4 (FlagItem, if no registration was handed in) gets
// the record of UnbuiltClass<4>.
template <uint32_t... orders>
const type_record* unbuiltRecord(uint32_t order, std::integer_sequence<uint32_t, orders...>)
{
    static const type_record* const records[] = {get_global_type_record<UnbuiltClass<orders>>()...};
    return records[order];
}

// A linear search by exact name that returns row_count when the name is absent; callers test order
// < row_count.
uint32_t findRow(const char* name)
{
    for(uint32_t order = 0; order < row_count; order++)
        if(strcmp(rows[order].name, name) == 0)
            return order;
    return row_count;
}

// The root name net_object maps straight to that type's record. Any other super must already be in
// the database, which holds because every row's super class comes earlier in rows.
const type_record* superRecord(type_database& db, const char* super_name)
{
    if(strcmp(super_name, "net_object") == 0)
        return get_global_type_record<net_object>();
    type_database::type_rep* const super = db.find_type(super_name);
    core_assert(super != nullptr);
    return super->type;
}

void registerRow(type_database& db, uint32_t order)
{
    const NetClassRow& row = rows[order];
    // Taken before registering: an indexed class must end up with exactly this index, the count of
    // indexed classes so far.
    const uint32_t index_before = db.get_indexed_class_count();
    // A handed-in registration is taken first; the loop below only fills in a game world class
    // when this is still null.
    NetClassRegistration registration = registrations[order];
    for(const KnownRegistration& known : game_world_classes)
        if(!registration && strcmp(known.name, row.name) == 0)
            registration = known.registration;
    if(registration)
        registration(db);
    else
    {
        // A placeholder with no slots, but with the row's name, super and indexed flag, so every
        // later class keeps its index.
        db.begin_class(row.name, unbuiltRecord(order, std::make_integer_sequence<uint32_t, row_count>()),
                       superRecord(db, row.superName), row.indexed);
        db.end_class();
    }
    // A registration must take its own row: its name, and an index exactly
    // when the row has one.
    type_database::type_rep* const registered = db.find_type(row.name);
    core_assert(registered != nullptr);
    // For example, if five indexed classes exist before the Turret row, Turret must hold index 5.
    // A non-indexed row such as EngineeredObject must hold -1.
    core_assert(registered->class_index == (row.indexed ? int32_t(index_before) : -1));
}

} // namespace

void register_orvane_net_types(type_database& db)
{
    // The slots are addresses inside a vec2 placed at address 0, as the type database reads them.
    // Rect comes after Point, and its min and max are compound slots of vec2.
    db.begin_class("Point", get_global_type_record<vec2>(), get_global_type_record<empty_type>(), false);
    db.add_public_slot("x", reinterpret_cast<float*>(offsetof(vec2, x)), 0);
    db.add_public_slot("y", reinterpret_cast<float*>(offsetof(vec2, y)), 0);
    db.end_class();
    db.begin_class("Rect", get_global_type_record<Rect>(), get_global_type_record<empty_type>(), false);
    db.add_compound_slot("min", reinterpret_cast<vec2*>(offsetof(Rect, min)), 0);
    db.add_compound_slot("max", reinterpret_cast<vec2*>(offsetof(Rect, max)), 0);
    db.end_class();
}

void register_orvane_net_classes(type_database& db)
{
    // Point and Rect go in before any class.
    register_orvane_net_types(db);
    for(uint32_t order = 0; order < row_count; order++)
        registerRow(db, order);
}

void setNetClassRegistration(const char* name, NetClassRegistration registration)
{
    const uint32_t order = findRow(name);
    // An unknown name fails the assertion. Calling again for the same row keeps the last
    // registration.
    core_assert(order < row_count);
    registrations[order] = registration;
}

bool netClassHasLevelFileForm(const char* name)
{
    const uint32_t order = findRow(name);
    // An unknown name answers false rather than failing.
    return order < row_count && rows[order].levelFileForm;
}

uint32_t getNetClassRowCount()
{
    return row_count;
}

const NetClassRow& getNetClassRow(uint32_t order)
{
    // Out-of-range orders fail the assertion before the table is read.
    core_assert(order < row_count);
    return rows[order];
}

} // namespace orvane

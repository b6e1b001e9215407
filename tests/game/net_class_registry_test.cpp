/*
 * Runs register_orvane_net_classes into a fresh type_database and checks its result. It checks the
 * order of the 36 registry rows, the class indices 0 to 29 given to 30 of them, each row's super
 * class, the Point and Rect compound types, and which classes can be constructed. It also checks
 * that a registration set with setNetClassRegistration replaces a row's class while keeping its
 * index. The last test lists which names a level line may create.
 */
#include "game/net_class_registry.h"

#include "core/type_database.h"
#include "game/game_type.h"
#include "tests/game/game_test_support.h"

using namespace game_test;

namespace
{

class Registry : public testing::Test
{
protected:
    Registry() { engine.set_current_on_thread(); }

    // Declared before db, so it is built first and db can take its address.
    context engine;
    type_database db{&engine};
};

// name, super class, class index (-1: none).
struct Expected
{
    const char* name;
    const char* super;
    int32_t index;
};
// Listed in registration order. The six rows with -1 are not indexed, and the rest take 0 to 29
// with no gaps.
const Expected expected_classes[] = {
    {"GameObject", "net_object", -1},        {"MoveObject", "GameObject", -1},
    {"Item", "MoveObject", -1},              {"PickupItem", "Item", -1},
    {"FlagItem", "Item", 0},                 {"LoadoutZone", "GameObject", 1},
    {"GoalZone", "GameObject", 2},           {"EngineeredObject", "GameObject", -1},
    {"Turret", "EngineeredObject", 3},       {"ForceFieldProjector", "EngineeredObject", 4},
    {"ForceField", "GameObject", 5},         {"RepairItem", "PickupItem", 6},
    {"Teleporter", "GameObject", 7},         {"GameType", "GameObject", 8},
    {"RetrieveGameType", "GameType", 9},     {"BustInGameType", "RetrieveGameType", 10},
    {"ZoneControlGameType", "GameType", 11}, {"RabbitGameType", "GameType", 12},
    {"SoccerGameType", "GameType", 13},      {"SoccerBallItem", "Item", 14},
    {"CTFGameType", "GameType", 15},         {"TestItem", "Item", 16},
    {"HuntersGameType", "GameType", 17},     {"HuntersNexusObject", "GameObject", 18},
    {"HuntersFlagItem", "Item", 19},         {"Projectile", "GameObject", 20},
    {"GrenadeProjectile", "Item", 21},       {"Mine", "GrenadeProjectile", 22},
    {"Ship", "MoveObject", 23},              {"Barrier", "GameObject", -1},
    {"SpeedZone", "GameObject", 24},         {"AIShip", "Ship", 25},
    {"GraphPath", "Item", 26},               {"AttackPoint", "Item", 27},
    {"FlagHomePoint", "Item", 28},           {"SpaceAnomaly", "GameObject", 29},
};

TEST_F(Registry, ClassesTakeTheirIndicesInOrder)
{
    register_orvane_net_classes(db);
    ASSERT_EQ(getNetClassRowCount(), 36u);
    EXPECT_EQ(db.get_indexed_class_count(), 30u);
    // GameObject's super is net_object, which this database never registers, so a row without a
    // super is compared with null.
    type_database::type_rep* const net_object_rep = nullptr;
    for(uint32_t order = 0; order < 36; order++)
    {
        const Expected& want = expected_classes[order];
        EXPECT_STREQ(getNetClassRow(order).name, want.name);
        type_database::type_rep* const rep = db.find_type(want.name);
        ASSERT_NE(rep, nullptr) << want.name;
        EXPECT_EQ(rep->class_index, want.index) << want.name;
        if(want.index >= 0)
        {
            // An index looks up the same entry that the name finds.
            EXPECT_EQ(db.get_indexed_class(uint32_t(want.index)), rep);
        }
        if(rep->super)
        {
            EXPECT_STREQ(rep->super->name.c_str(), want.super) << want.name;
        }
        else
        {
            EXPECT_EQ(rep->super, net_object_rep) << want.name << ": net_object is not registered";
        }
    }
}

TEST_F(Registry, CompoundTypesComeFirst)
{
    register_orvane_net_classes(db);
    type_database::type_rep* const point = db.find_type("Point");
    type_database::type_rep* const rect = db.find_type("Rect");
    ASSERT_NE(point, nullptr);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(point->class_index, -1);
    // Point holds two fields, x first, with the second at offset 4.
    ASSERT_EQ(point->fields.table.size(), 2u);
    EXPECT_STREQ(point->fields.table[0].value()->name.c_str(), "x");
    EXPECT_EQ(point->fields.table[1].value()->offset, 4u);
    ASSERT_EQ(rect->fields.table.size(), 2u);
    EXPECT_EQ(rect->fields.table[1].value()->offset, 8u);
    // Rect's second field sits at offset 8 and is itself a Point.
    EXPECT_EQ(rect->fields.table[1].value()->compound_type, point);
}

TEST_F(Registry, ShipReachesGameObjectAndPointDoesNot)
{
    register_orvane_net_classes(db);
    type_database::type_rep* const game_object = db.find_type("GameObject");
    auto reaches = [game_object](type_database::type_rep* rep) {
        // Follows super links until null; Mine gets there through GrenadeProjectile, Item and
        // MoveObject.
        for(; rep; rep = rep->super)
            if(rep == game_object)
                return true;
        return false;
    };
    EXPECT_TRUE(reaches(db.find_type("Ship")));
    EXPECT_TRUE(reaches(db.find_type("Mine")));
    EXPECT_FALSE(reaches(db.find_type("Point")));
}

TEST_F(Registry, ClassesNotBuiltYetCannotBeConstructed)
{
    register_orvane_net_classes(db);
    EXPECT_EQ(db.find_type("FlagItem")->type->construct, nullptr);
    EXPECT_EQ(db.find_type("AIShip")->type->construct, nullptr);
    EXPECT_NE(db.find_type("GameType")->type->construct, nullptr);
    EXPECT_NE(db.find_type("Ship")->type->construct, nullptr);
    // GameType's row uses the GameType class's own global type record.
    EXPECT_EQ(db.find_type("GameType")->type, get_global_type_record<GameType>());
}

class LateFlag : public GameObject
{
public:
    type_record* get_type_record() const override { return get_global_type_record(this); }
    static void register_class(type_database& db)
    {
        // Registers a class under the name FlagItem with GameObject as its super, which differs
        // from the shipped row's Item.
        db.begin_class("FlagItem", get_global_type_record<LateFlag>(), get_global_type_record<GameObject>(), true);
        db.end_class();
    }
};

TEST_F(Registry, ALaterClassTakesItsRowsPlace)
{
    setNetClassRegistration("FlagItem", &LateFlag::register_class);
    register_orvane_net_classes(db);
    // The replacement is cleared again right after use, so later registrations get the shipped row
    // back.
    setNetClassRegistration("FlagItem", nullptr);
    EXPECT_EQ(db.find_type("FlagItem")->type, get_global_type_record<LateFlag>());
    EXPECT_EQ(db.find_type("FlagItem")->class_index, 0);
    // Replacing one row shifts no other class's index.
    EXPECT_EQ(db.find_type("SpaceAnomaly")->class_index, 29);
}

TEST(RegistryLevelForms, WhatALevelLineMayCreate)
{
    for(const char* name : {"GameType", "CTFGameType", "HuntersGameType", "FlagItem", "GoalZone", "Turret",
                            "RepairItem", "Teleporter", "SpeedZone", "SpaceAnomaly", "AttackPoint", "Ship",
                            "FlagHomePoint", "TestItem", "SoccerBallItem", "HuntersNexusObject", "LoadoutZone",
                            "ForceFieldProjector", "GraphPath"})
        EXPECT_TRUE(netClassHasLevelFileForm(name)) << name;
    // Abstract bases, projectiles, AIShip and Point have no level form. "gametype" fails too, so
    // names are matched with case.
    for(const char* name : {"GameObject", "MoveObject", "Item", "PickupItem", "Projectile", "GrenadeProjectile",
                            "Mine", "AIShip", "Barrier", "ForceField", "HuntersFlagItem",
                            "EngineeredObject", "gametype", "Point"})
        EXPECT_FALSE(netClassHasLevelFileForm(name)) << name;
}

} // namespace

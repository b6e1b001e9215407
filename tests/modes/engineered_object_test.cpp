// Engineered objects in a match: standing on the nearest wall or leaving the
// level, four hits that disable, a neutral projector repaired by a real ship
// joining its team, teams returning home, and the health kept within 0..1.
// Force-field projectors stand in for every engineered object: whether they
// project a field shows their enabled state.
#include "sim_objects/force_field.h"
#include "sim_objects/force_field_projector.h"
#include "game/grid_database.h"
#include "tests/modes/map_object_support.h"
#include "tests/support/source_path.h"

#include <dirent.h>
#include <fstream>
#include <regex>
#include <sstream>

using namespace match_test;
using namespace map_test;

namespace
{

std::string repositoryRoot()
{
    return orvane::test::beside_source(__FILE__, "../..");
}

DamageInfo hit(float amount, GameObject* by = nullptr)
{
    DamageInfo damage{};
    damage.damageAmount = amount;
    damage.damagingObject = by;
    return damage;
}

class EngineeredObjects : public MatchRunner
{
public:
    ForceFieldProjector* hostProjector(const std::string& line)
    {
        writeLevel("e.txt", arena(line + "\n"));
        host("e.txt");
        return onlyObjectOf<ForceFieldProjector>(server);
    }

    void damage(EngineeredObject* object, float amount, GameObject* by = nullptr)
    {
        DamageInfo info = hit(amount, by);
        object->damageObject(&info);
    }
};

TEST_F(EngineeredObjects, StandOneUnitOffTheNearestWallOrLeaveTheLevel)
{
    struct Case
    {
        const char* line;
        vec2 anchor;
        vec2 normal;
        const char* logged;
    };
    const Case cases[] = {
        // 60 units from the left wall's inner face (x = -990).
        {"ForceFieldProjector 0 -930 0", vec2(-989, 0), vec2(1, 0), nullptr},
        {"Turret 1 0 940", vec2(0, 989), vec2(0, -1), nullptr},
        // Nearer walls win over farther ones: 30 below the top face, 70 from
        // the left one.
        {"Turret 1 -920 -960", vec2(-920, -989), vec2(0, 1), nullptr},
        {"Turret 0 0 0", vec2(), vec2(),
         "Turret 0 0 0: no wall lies within 100 units to stand on; the object is removed"},
        {"ForceFieldProjector 0 -840 0", vec2(), vec2(),
         "ForceFieldProjector 0 -840 0: no wall lies within 100 units to stand on; the object is removed"},
        {"Turret 0 -930", vec2(), vec2(),
         "Turret 0 -930: the line needs exactly three words after the name: team x y; the object is removed"},
        {"Turret 0 -930 0 7", vec2(), vec2(),
         "Turret 0 -930 0 7: the line needs exactly three words after the name: team x y; the object is "
         "removed"},
        {"Turret 16 -930 0", vec2(), vec2(),
         "Turret 16 -930 0: the team lies outside -1..15; the object is removed"},
        {"ForceFieldProjector -2 -930 0", vec2(), vec2(),
         "ForceFieldProjector -2 -930 0: the team lies outside -1..15; the object is removed"},
        {"Turret 0 nan 0", vec2(), vec2(),
         "Turret 0 nan 0: a coordinate is not a finite number; the object is removed"},
    };
    std::string lines;
    for(const Case& c : cases)
        lines += std::string(c.line) + "\n";
    writeLevel("e.txt", arena(lines));
    host("e.txt");
    size_t standing = 0;
    for(const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        if(c.logged)
        {
            EXPECT_TRUE(log.has(c.logged));
            continue;
        }
        standing++;
        EngineeredObject* found = nullptr;
        for(EngineeredObject* object : objectsOf<EngineeredObject>(server))
            if((object->getAnchorPoint() - c.anchor).len() < 1e-3f)
                found = object;
        ASSERT_NE(found, nullptr);
        expectNear(found->getAnchorNormal(), c.normal);
    }
    EXPECT_EQ(objectsOf<EngineeredObject>(server).size(), standing);
    // The removed objects left the grid at once and are freed on the next
    // tick.
    array<GameObject*> inGrid;
    server->getGridDatabase()->findObjects(EngineeredType, inGrid, Rect(-2000, -2000, 2000, 2000));
    EXPECT_EQ(inGrid.size(), standing);
    const size_t listed = server->getGameObjectList().size();
    tick();
    EXPECT_EQ(server->getGameObjectList().size(), listed - (std::size(cases) - standing));
}

// Each shipped level is read as a plain match (its mode's line becomes
// "GameType"), so that its walls and map objects load whichever modes this
// build holds.
TEST_F(EngineeredObjects, EveryShippedLevelsObjectsStandOnTheirWalls)
{
    DIR* const directory = opendir((repositoryRoot() + "/levels").c_str());
    ASSERT_NE(directory, nullptr);
    std::string names;
    while(const dirent* entry = readdir(directory))
    {
        const std::string name = entry->d_name;
        if(name.size() < 5 || name.substr(name.size() - 4) != ".txt")
            continue;
        std::ifstream file(repositoryRoot() + "/levels/" + name);
        std::stringstream text;
        text << file.rdbuf();
        writeLevel(name, std::regex_replace(text.str(), std::regex("(^|\\n)[A-Za-z]*GameType\\b"),
                                             "$1GameType"));
        if(name != "zm1.txt")
            names += " " + name;
    }
    closedir(directory);
    // The kitchen-sink level first: it is the one played.
    host(("zm1.txt" + names).c_str());
    EXPECT_EQ(objectsOf<EngineeredObject>(server).size(), 4u);
    for(const std::string& line : log.lines)
    {
        EXPECT_EQ(line.find("the object is removed"), std::string::npos) << line;
        EXPECT_EQ(line.find("zone"), std::string::npos) << line;
    }
}

TEST_F(EngineeredObjects, FourHitsOfOneDisableOnTheFourth)
{
    ForceFieldProjector* const projector = hostProjector("ForceFieldProjector 0 -930 0");
    ASSERT_NE(projector, nullptr);
    ForceField* const field = projector->getField();
    ASSERT_NE(field, nullptr);
    const float expected[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for(int i = 0; i < 4; i++)
    {
        damage(projector, 1);
        EXPECT_FLOAT_EQ(projector->getHealth(), expected[i]);
        EXPECT_EQ(projector->projectingField(), i < 3) << "hit " << i + 1;
    }
    EXPECT_TRUE(field->isDeleted());
    EXPECT_EQ(projector->getTeam(), 0) << "a team object keeps its own team when disabled";
    damage(projector, 1);
    EXPECT_EQ(projector->getHealth(), 0.0f);
    EXPECT_FALSE(projector->isDestroyed()) << "a level object is disabled, never destroyed";
    EXPECT_EQ(objectsOf<ForceField>(server).size(), 0u);
}

TEST_F(EngineeredObjects, ANeutralProjectorRepairedByAShipJoinsItsTeamAndGoesHomeWhenDisabled)
{
    ForceFieldProjector* const projector = hostProjector("ForceFieldProjector -1 -930 0");
    ASSERT_NE(projector, nullptr);
    EXPECT_EQ(projector->getHealth(), 0.0f) << "a neutral object waits for a repairer";
    EXPECT_FALSE(projector->projectingField());

    MatchClient* const ace = join("Ace", 1);
    runFor(200);
    Ship* const ship = ace->ship();
    ASSERT_NE(ship, nullptr);
    ship->setLoadout(ModuleRepair, ModuleShield, WeaponPhaser, WeaponMine, WeaponBurst);
    ship->setActualPos(vec2(-920, 0), false);
    Move repairing;
    repairing.module0 = true;
    // 0.16 health per second: 0.25 takes 1.5625 s, the 157th move of 10 ms.
    fly(ace, 1560, repairing);
    EXPECT_FALSE(projector->projectingField());
    EXPECT_EQ(projector->getTeam(), -1);
    fly(ace, 10, repairing);
    ASSERT_TRUE(projector->projectingField());
    EXPECT_EQ(projector->getTeam(), 1);
    EXPECT_EQ(projector->getField()->getTeam(), 1);

    damage(projector, 0.2f);
    EXPECT_FALSE(projector->projectingField());
    EXPECT_EQ(projector->getTeam(), -1) << "a disabled object returns to its home team";
    EXPECT_EQ(projector->getHomeTeam(), -1);
}

TEST_F(EngineeredObjects, HealthStaysWithinZeroAndOne)
{
    ForceFieldProjector* const projector = hostProjector("ForceFieldProjector 0 -930 0");
    ASSERT_NE(projector, nullptr);
    struct Step
    {
        float amount;
        float health;
    };
    // A long move or several repairers in one tick overshoot full health.
    const Step steps[] = {{0.2f, 0.95f}, {-0.0203f, 0.9703f}, {-0.1f, 1.0f}, {-0.3f, 1.0f}, {8, 0.0f},
                          {-5, 1.0f}};
    for(const Step& s : steps)
    {
        damage(projector, s.amount);
        EXPECT_NEAR(projector->getHealth(), s.health, 1e-5f) << "after " << s.amount;
    }
    EXPECT_TRUE(projector->projectingField());
}

TEST_F(EngineeredObjects, ARepairOfAnEnabledObjectChangesNoTeam)
{
    ForceFieldProjector* const projector = hostProjector("ForceFieldProjector -1 -930 0");
    ASSERT_NE(projector, nullptr);
    Ship* const enemy = addShip(server, 0, vec2(0, 0));
    // Enabled by a repair without a repairer: it stays neutral.
    damage(projector, -0.5f);
    EXPECT_TRUE(projector->projectingField());
    EXPECT_EQ(projector->getTeam(), -1);
    damage(projector, -0.1f, enemy);
    EXPECT_EQ(projector->getTeam(), -1) << "only the crossing of 0.25 takes a team";
}

} // namespace

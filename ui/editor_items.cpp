/*
 * Holds the table of placeable item kinds, one row per level keyword, closed by a row whose name
 * is null. findGameItemKind scans that table to turn a line's first word into a kind.
 * setInitialShape gives a newly placed item the vertices its row's initialShape asks for around
 * the snapped point.
 */
#include "ui/editor_items.h"

#include <cstring>

namespace orvane
{

// name, width, team, neutral, multi-vertex, open line, shape, label, minimum
const GameItemRec gGameItemRecs[ItemKindCount + 1] = {
    {"Spawn", false, true, false, false, false, 1, "S", 1},
    {"SoccerBallItem", false, false, false, false, false, 1, "B", 1},
    {"FlagItem", false, true, true, false, false, 1, "", 1},
    {"BarrierMaker", true, false, false, true, true, 1, "", 2},
    {"Teleporter", false, false, false, true, false, 2, "T", 2},
    {"RepairItem", false, false, false, false, false, 1, "R", 1},
    {"TestItem", false, false, false, false, false, 1, "t", 1},
    {"ResourceItem", false, false, false, false, false, 1, "r", 1},
    {"LoadoutZone", false, true, true, true, false, 4, "Loadout", 3},
    {"Turret", false, true, true, false, false, 1, "N", 1},
    {"ForceFieldProjector", false, true, true, false, false, 1, "P", 1},
    {"GoalZone", false, true, false, true, false, 4, "Goal", 3},
    {"SpeedZone", false, false, false, true, false, 2, "Z", 2},
    {"SpaceAnomaly", false, true, false, false, false, 1, "A", 1},
    {"AttackPoint", false, false, false, false, false, 1, "O", 1},
    {"GraphPath", false, false, false, true, true, 5, "L", 2},
    {"Trigger", false, false, false, true, false, 4, "Trigger", 3},
    {"HuntersNexusObject", false, false, false, false, false, 1, "Nexus", 1},
    {"PathObject", false, false, false, true, true, 2, "", 2},
    {"FlagHomePoint", false, false, false, true, false, 1, "Q", 1},
    {"Void", false, false, false, true, true, 1, "", 2},
    {nullptr, false, false, false, false, false, 0, "", 0},
};

int32_t findGameItemKind(const char* keyword)
{
    // The scan stops at the closing row, and the first exact, case-sensitive match wins:
    // "Teleporter" gives 4, while "teleporter" gives -1.
    for(int32_t kind = 0; gGameItemRecs[kind].name; kind++)
        if(!strcmp(gGameItemRecs[kind].name, keyword))
            return kind;
    return -1;
}

void setInitialShape(WorldItem& item, const vec2& p)
{
    // Both lists are emptied together so that vertexSelected keeps one entry per vertex, which
    // addVertex then keeps up.
    item.vertices.clear();
    item.vertexSelected.clear();
    item.addVertex(p);
    // Shape 1, and any value the switch does not name, leaves p as the only vertex.
    switch(item.rec().initialShape)
    {
    case 2:
        item.addVertex(p + vec2(1, 1));
        break;
    // The corners go p, then +x, then +x+y, then +y: for p = (3, 2) they are (3, 2), (4, 2), (4,
    // 3) and (3, 3).
    case 4:
        item.addVertex(p + vec2(1, 0));
        item.addVertex(p + vec2(1, 1));
        item.addVertex(p + vec2(0, 1));
        break;
    // Three more points, one unit apart along +x: p = (0, 0) gives (0, 0), (1, 0), (2, 0) and (3,
    // 0).
    case 5:
        for(int i = 1; i <= 3; i++)
            item.addVertex(p + vec2(float(i), 0));
        break;
    default:
        break;
    }
}

} // namespace orvane

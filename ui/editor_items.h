#pragma once
// The level editor's records: the table of placeable item kinds (one row per
// level keyword the editor edits), the plain record of one placed item, and
// the few facts about a kind that editing and drawing share.
//
// Positions are in level grid units, the units of the level file. Values
// only: the editor copies whole lists of items for its undo.

#include "core/array.h"
#include "core/string.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

struct GameItemRec
{
    // The level keyword; null in the row that ends the table.
    const char* name;
    // The line carries a wall width after its "$" arguments.
    bool hasWidth;
    // The line carries a team number.
    bool hasTeam;
    // Team -1 (neutral) is allowed.
    bool mayBeNeutral;
    // A list of vertices picked one by one (a polygon or a line).
    bool multiVertex;
    // A multi-vertex kind drawn as an open polyline, not a filled polygon.
    bool openLine;
    // The vertices of a new item around the snapped mouse point p:
    // 1 p; 2 p, p + (1, 1); 4 the unit square from p; 5 four points in a row.
    uint32_t initialShape;
    // Text shown on the item.
    const char* label;
    // Fewer vertices than this mean nothing to the game or the drawing: a
    // file line that yields fewer stays a line of text, and deleting
    // vertices below it removes the item.
    uint32_t minVertices;
};

enum GameItemKind : int32_t
{
    ItemSpawn,
    ItemSoccerBall,
    ItemFlag,
    ItemBarrierMaker,
    ItemTeleporter,
    ItemRepair,
    ItemTest,
    ItemResource,
    ItemLoadoutZone,
    ItemTurret,
    ItemForceFieldProjector,
    ItemGoalZone,
    ItemSpeedZone,
    ItemSpaceAnomaly,
    ItemAttackPoint,
    ItemGraphPath,
    ItemTrigger,
    ItemNexus,
    ItemPathObject,
    ItemFlagHomePoint,
    ItemVoid,
    ItemKindCount
};

// ItemKindCount rows and a row whose name is null.
extern const GameItemRec gGameItemRecs[ItemKindCount + 1];

// The kind whose keyword is exactly keyword (case matters), or -1.
int32_t findGameItemKind(const char* keyword);

struct WorldItem
{
    // Row of gGameItemRecs.
    int32_t kind = 0;
    // Index into the editor's teams, -1 for none or neutral. A number from a
    // file that names no team is kept as it is.
    int32_t team = -1;
    // Wall width in world units (kinds with hasWidth only).
    float width = 0;
    array<vec2> vertices;
    bool selected = false;
    // One per vertex.
    array<bool> vertexSelected;
    // Arguments beginning with "$" from the item's line, written back as read.
    array<string> extraArgs;
    // At most one: a last coordinate word of the item's line without its
    // pair, which the game ignores; written back after the vertices.
    array<string> unpairedArgs;

    const GameItemRec& rec() const { return gGameItemRecs[kind]; }
    void addVertex(const vec2& p, bool selectedVertex = false)
    {
        vertices.push_back(p);
        vertexSelected.push_back(selectedVertex);
    }
    void removeVertex(uint32_t index)
    {
        vertices.erase(index);
        vertexSelected.erase(index);
    }
};

// The vertices of a new item of kind at p.
void setInitialShape(WorldItem& item, const vec2& p);

} // namespace orvane

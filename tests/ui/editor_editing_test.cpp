// The level editor's editing: team keys, new items, snapping, zooming about
// the pointer, walls drawn by clicks, dragging, width, turning, mirroring,
// copying, deleting, undo, the selection rules, the window-to-canvas
// mapping and keys held past the keyboard's repeat delay.

#include "tests/ui/editor_fixture.h"
#include "vantel/key_codes.h"
#include "vantel/screen_input.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvane;
using namespace ui_test;

namespace
{

using EditorEditing = EditorTest;

// Compares each axis within a tolerance, since snapped values such as 0.1 are not exact in float.
void expectNear(const vec2& got, const vec2& want, float tolerance = 1e-4f)
{
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

TEST_F(EditorEditing, TeamKeysGiveSelectedItemsTheirTeamAndZeroMakesOnlyNeutralKindsNeutral)
{
    // Every item is made on team 1, except repair, which is made on -1. The unselected spawn added
    // below shows that team keys leave unselected items alone.
    const int32_t kinds[] = {ItemFlag,  ItemTurret,   ItemForceFieldProjector, ItemLoadoutZone,
                             ItemSpawn, ItemGoalZone, ItemSpaceAnomaly,        ItemRepair};
    for(int32_t kind : kinds)
        add(kind, kind == ItemRepair ? -1 : 1, {vec2(0, 0), vec2(1, 0), vec2(1, 1)}, true);
    add(ItemSpawn, 1, {vec2(5, 5)}); // not selected

    struct Case
    {
        unsigned key;
        int32_t current;
        std::vector<int32_t> teams; // the kinds above, then the unselected spawn
    };
    // Digit n gives the team n-1, and '0' gives -1. With '0', flags, turrets, force field
    // projectors and loadout zones become neutral, while spawns, goal zones and anomalies keep
    // their team. Repair stays at -1 under every key. The level has two teams, so '3' and '9'
    // change nothing.
    const Case cases[] = {
        {'0', -1, {-1, -1, -1, -1, 1, 1, 1, -1, 1}},
        {'2', 1, {1, 1, 1, 1, 1, 1, 1, -1, 1}},
        {'1', 0, {0, 0, 0, 0, 0, 0, 0, -1, 1}},
        // Past the last team: nothing.
        {'3', 0, {0, 0, 0, 0, 0, 0, 0, -1, 1}},
        {'9', 0, {0, 0, 0, 0, 0, 0, 0, -1, 1}},
    };
    for(const Case& c : cases)
    {
        editor.onKeyDown(c.key);
        EXPECT_EQ(editor.currentTeam, c.current) << char(c.key);
        std::vector<int32_t> teams;
        for(const WorldItem& item : editor.items)
            teams.push_back(item.team);
        EXPECT_EQ(teams, c.teams) << char(c.key);
    }
}

// With eleven teams or more the codes after '9' stay the editor's own keys.
TEST_F(EditorEditing, TeamKeysAreTheDigitsAloneHoweverManyTeams)
{
    // Teams are added until there are 13, so codes past '9' would name teams if team keys were not
    // limited to the digits.
    while(editor.teams.size() < 13)
        editor.teams.push_back(EditorUserInterface::Team{"Green", Color(0, 1, 0)});
    add(ItemBarrierMaker, -1, {vec2(0, 0), vec2(1, 0)}, true);
    // The pointer at (2,2) is where the ';' key places its new item, which is the second item
    // counted in the cases below.
    moveTo(vec2(2, 2));
    const struct
    {
        unsigned key;
        int32_t current;
        uint32_t items;
        float width;
    } cases[] = {
        {'9', 8, 1, 50},
        {'=', 8, 1, 55}, // the selected wall wider, not the 13th team
        {'<', 8, 1, 55}, // no key, not the 12th team
        {';', 8, 2, 55}, // a path object, not the 11th team
        {'0', -1, 2, 55},
    };
    for(const auto& c : cases)
    {
        editor.onKeyDown(c.key);
        EXPECT_EQ(editor.currentTeam, c.current) << char(c.key);
        EXPECT_EQ(editor.items.size(), c.items) << char(c.key);
        EXPECT_EQ(editor.items[0].width, c.width) << char(c.key);
    }
}

TEST_F(EditorEditing, NewItemsTakeTheirShapeAtTheSnappedPointerAndATeamTheirKindAllows)
{
    struct Case
    {
        unsigned key;
        int32_t current;
        int32_t kind;
        int32_t team;
        std::vector<vec2> vertices;
    };
    // The pointer at level (1.23,2.27) snaps to (1.2,2.3). A teleporter's second point is one unit
    // further on each axis, and a goal zone is the unit square from that point. Spawns and flags
    // take the current team, with a spawn taking 0 when the current team is -1. Turrets made at
    // -1, repairs, teleporters and flag home points get -1.
    const Case cases[] = {
        {'g', -1, ItemSpawn, 0, {vec2(1.2f, 2.3f)}},
        {'y', -1, ItemTurret, -1, {vec2(1.2f, 2.3f)}},
        {'g', 1, ItemSpawn, 1, {vec2(1.2f, 2.3f)}},
        {'h', 1, ItemRepair, -1, {vec2(1.2f, 2.3f)}},
        {'t', 0, ItemTeleporter, -1, {vec2(1.2f, 2.3f), vec2(2.2f, 3.3f)}},
        {'k', 0, ItemGoalZone, 0, {vec2(1.2f, 2.3f), vec2(2.2f, 2.3f), vec2(2.2f, 3.3f), vec2(1.2f, 3.3f)}},
        {'M', 1, ItemFlag, 1, {vec2(1.2f, 2.3f)}},
        {'[', 0, ItemFlagHomePoint, -1, {vec2(1.2f, 2.3f)}},
    };
    for(const Case& c : cases)
    {
        editor.items.clear();
        editor.currentTeam = c.current;
        // The pointer is held in canvas coordinates, so the level point is converted at the
        // current zoom and pan.
        editor.mousePos = editor.convertLevelToCanvasCoord(vec2(1.23f, 2.27f));
        editor.onKeyDown(c.key);
        ASSERT_EQ(editor.items.size(), 1u) << char(c.key);
        const WorldItem& item = editor.items[0];
        EXPECT_EQ(item.kind, c.kind) << char(c.key);
        EXPECT_EQ(item.team, c.team) << char(c.key);
        // A new item is not selected, so the next team key or delete does not touch it.
        EXPECT_FALSE(item.selected);
        ASSERT_EQ(item.vertices.size(), c.vertices.size()) << char(c.key);
        for(uint32_t i = 0; i < c.vertices.size(); i++)
            expectNear(item.vertices[i], c.vertices[i]);
    }
}

TEST_F(EditorEditing, SnappingIsATenthAtZoom100AndAHalfBelow)
{
    struct Case
    {
        float zoom;
        vec2 in, out;
    };
    // At zoom 100 or more values round to tenths, below that to halves: at 99.9, (0.26,-0.74)
    // becomes (0.5,-0.5), and at 10, (0.24,1.76) becomes (0,2).
    const Case cases[] = {
        {100, vec2(0.14f, 0.26f), vec2(0.1f, 0.3f)},   {200, vec2(-0.14f, -0.26f), vec2(-0.1f, -0.3f)},
        {99.9f, vec2(0.26f, -0.74f), vec2(0.5f, -0.5f)}, {10, vec2(0.24f, 1.76f), vec2(0, 2)},
    };
    for(const Case& c : cases)
    {
        editor.zoom = c.zoom;
        expectNear(editor.snapToLevelGrid(c.in), c.out);
    }
}

TEST_F(EditorEditing, ZoomingKeepsTheLevelPointUnderThePointer)
{
    struct Case
    {
        unsigned ticks, ms;
        float zoom;
    };
    // Each idle tick multiplies the zoom by 1 + ms/500. One 100 ms tick gives 100 × 1.2 = 120,
    // while ten 10 ms ticks compound to 100 × 1.02^10 ≈ 121.9. Forty 100 ms ticks stop at 200.
    const Case cases[] = {{1, 100, 120}, {10, 10, 121.899f}, {40, 100, 200}};
    for(const Case& c : cases)
    {
        editor.zoom = 100;
        editor.pan = vec2(30, -20);
        editor.mousePos = vec2(300, 200);
        const vec2 under = editor.convertCanvasToLevelCoord(editor.mousePos);
        editor.onKeyDown('e');
        for(unsigned i = 0; i < c.ticks; i++)
            editor.idle(c.ms);
        // The key goes down as 'e' and comes up as 'E', which must still end the zoom.
        editor.onKeyUp('E');
        EXPECT_NEAR(editor.zoom, c.zoom, 0.01f);
        expectNear(editor.convertLevelToCanvasCoord(under), editor.mousePos, 1e-3f);
        EXPECT_FALSE(editor.zoomIn);
    }
    // Page down held through a hundred 100 ms ticks shrinks the zoom to min_zoom and no further.
    editor.onSpecialKeyDown(key_page_down);
    for(int i = 0; i < 100; i++)
        editor.idle(100);
    EXPECT_EQ(editor.zoom, EditorUserInterface::min_zoom);
}

TEST_F(EditorEditing, ScrollKeysAndArrowsMoveTheView)
{
    struct Case
    {
        unsigned down;
        bool special;
        vec2 pan;
    };
    // Holding a key for 100 ms pans 50 canvas units. Arrows behave like the letters, and the
    // upper-case 'S' scrolls like 's'.
    const Case cases[] = {
        {'a', false, vec2(50, 0)},       {'d', false, vec2(-50, 0)},       {'w', false, vec2(0, 50)},
        {'S', false, vec2(0, -50)},      {key_left, true, vec2(50, 0)},    {key_down, true, vec2(0, -50)},
    };
    for(const Case& c : cases)
    {
        editor.pan = vec2(0, 0);
        c.special ? editor.onSpecialKeyDown(c.down) : editor.onKeyDown(c.down);
        editor.idle(100);
        c.special ? editor.onSpecialKeyUp(c.down) : editor.onKeyUp(c.down);
        // The second idle, after the key is up, must not move the view any further.
        editor.idle(100);
        expectNear(editor.pan, c.pan);
    }
    // A plain 'z' brings the pan back to (0,0).
    editor.onKeyDown('z');
    expectNear(editor.pan, vec2(0, 0));
}

// A key or the button held when another screen comes (the menu, a test
// run) is let go there: back in the editor the view stands still and no
// rectangle follows the pointer.
TEST_F(EditorEditing, WhatIsHeldWhenAnotherScreenComesIsLetGo)
{
    add(ItemSpawn, 0, {vec2(3, 3)});
    editor.activate();
    for(unsigned key : {'d', 'w', 'e'})
        editor.onKeyDown(key);
    editor.onSpecialKeyDown(key_left);
    // The press at level (1,1) on empty space starts a selection rectangle that is still open when
    // Escape opens the menu.
    const vec2 w = windowOf(editor, vec2(1, 1));
    editor.onMouseDown(int(w.x), int(w.y));
    ASSERT_TRUE(editor.dragSelecting);

    editor.onKeyDown(key_escape);
    ASSERT_EQ(current(), &screens.editorMenu);
    // The releases go to the menu, not the editor, so the editor never sees them.
    for(unsigned key : {'d', 'w', 'e'})
        screens.editorMenu.onKeyUp(key);
    screens.editorMenu.onMouseUp(int(w.x), int(w.y));
    screens.editorMenu.onKeyDown(key_escape);
    ASSERT_EQ(current(), &editor);

    const vec2 pan = editor.pan;
    const float zoom = editor.zoom;
    editor.idle(100);
    expectNear(editor.pan, pan);
    EXPECT_EQ(editor.zoom, zoom);
    EXPECT_FALSE(editor.dragSelecting);
    // A rectangle from (1,1) to (4,4) would enclose the spawn at (3,3). It stays unselected
    // because the press ended while the menu was up.
    moveTo(vec2(4, 4));
    editor.onMouseUp(0, 0);
    EXPECT_FALSE(editor.items[0].selected);
}

TEST_F(EditorEditing, RightClicksDrawAWallThatTheNextLeftClickFinishes)
{
    struct Case
    {
        std::vector<vec2> rights;
        std::vector<vec2> wall;
    };
    // Clicks snap, so (1.04,1) becomes (1,1). A single right click followed by a left click leaves
    // no item. The left click's own point at (6,5) is never added to the wall.
    const Case cases[] = {
        {{vec2(1.04f, 1), vec2(3, 1.96f)}, {vec2(1, 1), vec2(3, 2)}},
        {{vec2(1, 1)}, {}},
        {{vec2(1, 1), vec2(2, 1), vec2(2, 3)}, {vec2(1, 1), vec2(2, 1), vec2(2, 3)}},
    };
    for(const Case& c : cases)
    {
        editor.items.clear();
        for(const vec2& p : c.rights)
            rightClick(p);
        EXPECT_TRUE(editor.creatingWall);
        leftClick(vec2(6, 5));
        EXPECT_FALSE(editor.creatingWall);
        if(c.wall.empty())
        {
            EXPECT_TRUE(editor.items.is_empty());
            continue;
        }
        ASSERT_EQ(editor.items.size(), 1u);
        const WorldItem& wall = editor.items[0];
        EXPECT_EQ(wall.kind, ItemBarrierMaker);
        // A finished wall is a neutral barrier of width 50.
        EXPECT_EQ(wall.width, 50);
        EXPECT_EQ(wall.team, -1);
        ASSERT_EQ(wall.vertices.size(), c.wall.size());
        for(uint32_t i = 0; i < c.wall.size(); i++)
            expectNear(wall.vertices[i], c.wall[i]);
    }
}

TEST_F(EditorEditing, ARightClickOnAnEdgeInsertsASelectedVertexThere)
{
    add(ItemBarrierMaker, -1, {vec2(0, 0), vec2(2, 0)});
    add(ItemTeleporter, -1, {vec2(0, 3), vec2(2, 3)});
    // A right click near the middle of the wall's edge inserts a selected vertex at the snapped
    // point (1,0) rather than starting a wall.
    rightClick(vec2(1.02f, 0.01f));
    EXPECT_FALSE(editor.creatingWall);
    ASSERT_EQ(editor.items[0].vertices.size(), 3u);
    expectNear(editor.items[0].vertices[1], vec2(1, 0));
    EXPECT_TRUE(editor.items[0].vertexSelected[1]);
    // Not on a teleporter: a wall starts instead.
    rightClick(vec2(1, 3));
    EXPECT_TRUE(editor.creatingWall);
    EXPECT_EQ(editor.items[1].vertices.size(), 2u);
}

TEST_F(EditorEditing, DraggingMovesFromThePressInSnapSteps)
{
    // At zoom 50 snapping steps by half a unit, so drags move in 0.5 steps.
    editor.zoom = 50;
    add(ItemSpawn, 0, {vec2(0, 0)});
    add(ItemBarrierMaker, -1, {vec2(4, 0), vec2(6, 0), vec2(6, 2)});
    editor.items[1].vertexSelected[2] = true;
    // The vertex selected here belongs to the wall; the press on the spawn below must clear it.
    editor.undoItems = editor.items;

    const vec2 press = windowOf(editor, vec2(0, 0));
    editor.onMouseDown(int(press.x), int(press.y));
    EXPECT_TRUE(editor.items[0].selected);
    EXPECT_FALSE(editor.items[1].vertexSelected[2]); // a new press selects anew
    const vec2 moves[] = {vec2(0.1f, 0), vec2(0.26f, 0), vec2(0.26f, -0.8f)};
    // The offset from the press point is snapped, not the pointer: 0.1 rounds to 0, 0.26 to 0.5,
    // and -0.8 to -1.
    const vec2 places[] = {vec2(0, 0), vec2(0.5f, 0), vec2(0.5f, -1)};
    for(int i = 0; i < 3; i++)
    {
        const vec2 w = windowOf(editor, moves[i]);
        editor.onMouseDragged(int(w.x), int(w.y), 0, 0);
        expectNear(editor.items[0].vertices[0], places[i]);
    }
    // The wall's vertex lost its selection at the press, so the drag leaves it where it was.
    expectNear(editor.items[1].vertices[2], vec2(6, 2));
}

TEST_F(EditorEditing, WidthStepsByFiveAndStopsAtFive)
{
    WorldItem& wall = add(ItemBarrierMaker, -1, {vec2(0, 0), vec2(1, 0)}, true);
    wall.width = 10;
    add(ItemVoid, -1, {vec2(0, 0), vec2(1, 0)}, true);
    const struct
    {
        unsigned key;
        float width;
    } steps[] = {{'-', 5}, {'_', 5}, {'+', 10}, {'=', 15}};
    for(const auto& step : steps)
    {
        editor.onKeyDown(step.key);
        EXPECT_EQ(editor.items[0].width, step.width) << char(step.key);
    }
    EXPECT_EQ(editor.items[1].width, 0); // a void has no width to step
    // 'b' swaps barrier and void for every selected item, and the former wall keeps its width of
    // 15.
    editor.onKeyDown('b');
    EXPECT_EQ(editor.items[0].kind, ItemVoid);
    EXPECT_EQ(editor.items[1].kind, ItemBarrierMaker);
    EXPECT_EQ(editor.items[0].width, 15);
}

TEST_F(EditorEditing, TurningIsAboutTheOriginAndMirroringAboutTheSelection)
{
    struct Case
    {
        void (*act)(EditorUserInterface&, EditorTest&);
        vec2 first, second;
    };
    // Turns are about the level origin: 90 takes (10,0) to (0,-10). 'R' turns by -15 degrees and
    // 'r' by +15, giving (10cos15, ∓10sin15). 'f' mirrors x about the middle of the selection's x
    // range, 10 to 12, and 'v' mirrors y over 0 to 1. The unselected spawn never moves.
    const Case cases[] = {
        {[](EditorUserInterface& e, EditorTest&) { e.rotateSelection(90); }, vec2(0, -10), vec2(1, -12)},
        {[](EditorUserInterface& e, EditorTest&) { e.onKeyDown('R'); }, vec2(9.659f, -2.588f),
         vec2(11.850f, -2.140f)},
        {[](EditorUserInterface& e, EditorTest&) { e.onKeyDown('r'); }, vec2(9.659f, 2.588f),
         vec2(11.332f, 4.072f)},
        {[](EditorUserInterface& e, EditorTest&) { e.onKeyDown('f'); }, vec2(12, 0), vec2(10, 1)},
        {[](EditorUserInterface& e, EditorTest&) { e.onKeyDown('v'); }, vec2(10, 1), vec2(12, 0)},
    };
    for(const Case& c : cases)
    {
        editor.items.clear();
        add(ItemBarrierMaker, -1, {vec2(10, 0), vec2(12, 1)}, true);
        add(ItemSpawn, 0, {vec2(3, 3)});
        c.act(editor, *this);
        expectNear(editor.items[0].vertices[0], c.first, 2e-3f);
        expectNear(editor.items[0].vertices[1], c.second, 2e-3f);
        expectNear(editor.items[1].vertices[0], vec2(3, 3));
        // Each takes a snapshot: undo brings the item back.
        editor.onKeyDown('z');
        modifiers(modifier_ctrl);
        editor.onKeyDown('z');
        modifiers(0);
        expectNear(editor.items[0].vertices[0], vec2(10, 0));
    }
}

TEST_F(EditorEditing, CopiesOfTheSelectionAreOffsetAndTakeTheSelection)
{
    add(ItemSpawn, 0, {vec2(0, 0)}, true);
    add(ItemBarrierMaker, -1, {vec2(1, 1), vec2(2, 1)}, true);
    add(ItemTurret, 1, {vec2(3, 3)});
    // Three of the four items are selected; the turret, third in the list, is not.
    add(ItemGoalZone, 1, {vec2(5, 5), vec2(6, 5), vec2(6, 6)}, true);
    modifiers(modifier_ctrl);
    editor.onKeyDown('d');
    modifiers(0);
    ASSERT_EQ(editor.items.size(), 7u);
    EXPECT_FALSE(editor.scrollRight);
    // The copies are appended in the order of their originals, starting at index 4, each shifted
    // by half a unit on both axes.
    const int32_t copied[] = {0, 1, 3};
    for(int i = 0; i < 3; i++)
    {
        const WorldItem& original = editor.items[uint32_t(copied[i])];
        const WorldItem& copy = editor.items[4 + uint32_t(i)];
        EXPECT_FALSE(original.selected);
        EXPECT_TRUE(copy.selected);
        EXPECT_EQ(copy.kind, original.kind);
        EXPECT_EQ(copy.team, original.team);
        for(uint32_t j = 0; j < copy.vertices.size(); j++)
            expectNear(copy.vertices[j], original.vertices[j] + vec2(0.5f, 0.5f));
    }
    // "d" alone scrolls.
    editor.onKeyDown('d');
    EXPECT_TRUE(editor.scrollRight);
    EXPECT_EQ(editor.items.size(), 7u);
}

TEST_F(EditorEditing, DeletingNeverLeavesAnItemBelowWhatItsKindNeeds)
{
    struct Case
    {
        int32_t kind;
        std::vector<vec2> vertices;
        std::vector<bool> selectedVertices;
        bool selected;
        size_t left; // vertices left, 0 when the item is gone
    };
    // A wall needs two vertices and a goal zone three. Deleting a selected vertex drops the whole
    // item if that would leave it short. A teleporter with either end selected goes entirely. A
    // single-point item goes only when the item itself is selected.
    const Case cases[] = {
        {ItemBarrierMaker, {vec2(0, 0), vec2(1, 0), vec2(2, 0)}, {false, true, false}, false, 2},
        {ItemBarrierMaker, {vec2(0, 0), vec2(1, 0)}, {true, true}, false, 0},
        {ItemBarrierMaker, {vec2(0, 0), vec2(1, 0)}, {true, false}, false, 0},
        {ItemTeleporter, {vec2(0, 0), vec2(1, 0)}, {false, true}, false, 0},
        {ItemGoalZone, {vec2(0, 0), vec2(1, 0), vec2(1, 1), vec2(0, 1)}, {true, false, false, false}, false, 3},
        {ItemGoalZone, {vec2(0, 0), vec2(1, 0), vec2(1, 1)}, {true, false, false}, false, 0},
        {ItemSpawn, {vec2(0, 0)}, {false}, true, 0},
        {ItemSpawn, {vec2(0, 0)}, {false}, false, 1},
    };
    for(const Case& c : cases)
    {
        editor.items.clear();
        WorldItem item;
        item.kind = c.kind;
        item.selected = c.selected;
        for(uint32_t i = 0; i < c.vertices.size(); i++)
            item.addVertex(c.vertices[i], c.selectedVertices[i]);
        editor.items.push_back(item);
        editor.onKeyDown(key_delete);
        if(c.left == 0)
            EXPECT_TRUE(editor.items.is_empty()) << gGameItemRecs[c.kind].name;
        else
        {
            ASSERT_EQ(editor.items.size(), 1u);
            EXPECT_EQ(editor.items[0].vertices.size(), c.left);
            EXPECT_EQ(editor.items[0].vertexSelected.size(), c.left);
        }
    }
    editor.items.clear();
    add(ItemSpawn, 0, {vec2(0, 0)}, true);
    // Backspace deletes like Delete.
    editor.onKeyDown(key_backspace);
    EXPECT_TRUE(editor.items.is_empty());
}

TEST_F(EditorEditing, UndoSwapsSoASecondUndoRedoes)
{
    add(ItemSpawn, 0, {vec2(1, 1)}, true);
    editor.flipSelectionHorizontal(); // snapshot of one spawn
    editor.onKeyDown('g');            // no snapshot
    ASSERT_EQ(editor.items.size(), 2u);
    // Undo swaps the items with the snapshot taken by the flip, so the spawn added by 'g' goes.
    // The second undo swaps it back.
    editor.undo();
    EXPECT_EQ(editor.items.size(), 1u);
    editor.undo();
    EXPECT_EQ(editor.items.size(), 2u);
}

// What a left press does, with and without Shift, by what is under it.
TEST_F(EditorEditing, ThePressSelectsByWhatIsUnderIt)
{
    struct State
    {
        bool wallSelected, vertex0Selected, spawnSelected;
        bool operator==(const State&) const = default;
    };
    enum Target
    {
        Nothing,
        WallVertex,
        WallEdge,
        Spawn
    };
    struct Case
    {
        const char* what;
        State before;
        Target target;
        bool shift;
        State after;
        bool rectangle;
    };
    // Only a press on empty space starts a rectangle. Without Shift, a press on an unselected item
    // or vertex selects just that, and one on something already selected keeps the whole
    // selection. With Shift the press toggles what it hits.
    const Case cases[] = {
        {"empty space clears", {true, true, true}, Nothing, false, {false, false, false}, true},
        {"empty space with shift keeps", {true, false, true}, Nothing, true, {true, false, true}, true},
        {"an unselected item alone", {false, true, true}, WallEdge, false, {true, false, false}, false},
        {"a selected item keeps all", {true, false, true}, WallEdge, false, {true, false, true}, false},
        {"a vertex of an unselected item", {false, false, true}, WallVertex, false, {false, true, false}, false},
        {"a selected vertex stays with the rest", {false, true, true}, WallVertex, false, {false, true, true}, false},
        {"a vertex of a selected item keeps all", {true, false, true}, WallVertex, false, {true, false, true}, false},
        {"shift toggles a selected item off", {false, false, true}, Spawn, true, {false, false, false}, false},
        {"shift toggles a selected wall off", {true, false, false}, WallEdge, true, {false, false, false}, false},
        {"shift toggles an item on", {false, false, false}, Spawn, true, {false, false, true}, false},
        {"shift toggles a vertex", {true, true, false}, WallVertex, true, {true, false, false}, false},
    };
    // These are indexed by Target: empty space, the wall's first vertex, the middle of its edge,
    // and the spawn.
    const vec2 points[] = {vec2(-3, -3), vec2(0, 0), vec2(1, 0), vec2(0, 2)};
    for(const Case& c : cases)
    {
        editor.items.clear();
        WorldItem& wall = add(ItemBarrierMaker, -1, {vec2(0, 0), vec2(2, 0)}, c.before.wallSelected);
        wall.vertexSelected[0] = c.before.vertex0Selected;
        add(ItemSpawn, 0, {vec2(0, 2)}, c.before.spawnSelected);
        modifiers(c.shift ? modifier_shift : 0);
        const vec2 w = windowOf(editor, points[c.target]);
        editor.onMouseDown(int(w.x), int(w.y));
        const State after{editor.items[0].selected, editor.items[0].vertexSelected[0], editor.items[1].selected};
        EXPECT_EQ(after, c.after) << c.what;
        EXPECT_EQ(editor.dragSelecting, c.rectangle) << c.what;
        // Releasing ends any rectangle, so each case starts without one.
        editor.onMouseUp(int(w.x), int(w.y));
        EXPECT_FALSE(editor.dragSelecting);
    }
    modifiers(0);
}

TEST_F(EditorEditing, ARectangleSelectsTheItemsWhollyInside)
{
    add(ItemSpawn, 0, {vec2(1, 1)});
    add(ItemBarrierMaker, -1, {vec2(1, 2), vec2(3, 2)});
    add(ItemBarrierMaker, -1, {vec2(1, 3), vec2(5, 3)});
    add(ItemTurret, 0, {vec2(9, 9)}, true);
    const vec2 from = windowOf(editor, vec2(0.5f, 0.5f));
    const vec2 to = windowOf(editor, vec2(3, 3.5f));
    editor.onMouseDown(int(from.x), int(from.y));
    editor.onMouseDragged(int(to.x), int(to.y), 0, 0);
    editor.onMouseUp(int(to.x), int(to.y));
    // Only items wholly inside count: the wall reaching to x 5 stays out. The turret, selected
    // before, is cleared because the press lacked Shift.
    const bool selected[] = {true, true, false, false};
    for(uint32_t i = 0; i < 4; i++)
        EXPECT_EQ(editor.items[i].selected, selected[i]) << i;
}

TEST_F(EditorEditing, HitTestsFindVerticesPointsAndEdgesButNotEdgeEnds)
{
    add(ItemBarrierMaker, -1, {vec2(0, 0), vec2(2, 0)});
    add(ItemSpawn, 0, {vec2(0, 2)});
    struct Case
    {
        vec2 canvas;
        int32_t vertexItem, vertex, item, edge;
    };
    // Canvas points at zoom 100, with the wall from (0,0) to (200,0) and the spawn at (0,200). A
    // vertex is hit at (4,4) and (-1,0) but not at (5,0). An edge is hit within y 4.9 and missed
    // at 5, and not past its ends. The spawn is hit at (7,7) off its point but missed at (8,0).
    const Case cases[] = {
        {vec2(-1, 0), 0, 0, -1, -1},     {vec2(5, 0), -1, -1, 0, 0},      {vec2(4, 4), 0, 0, 0, 0},    {vec2(100, 4.9f), -1, -1, 0, 0},
        {vec2(100, 5), -1, -1, -1, -1},  {vec2(7, 207), -1, -1, 1, -1},   {vec2(8, 200), -1, -1, -1, -1},
        {vec2(199, 0), 0, 1, 0, 0},
    };
    for(const Case& c : cases)
    {
        int32_t vertex_item, vertex, item, edge;
        editor.findHitVertex(c.canvas, vertex_item, vertex);
        editor.findHitItemAndEdge(c.canvas, item, edge);
        EXPECT_EQ(vertex_item, c.vertexItem) << c.canvas.x << "," << c.canvas.y;
        EXPECT_EQ(vertex, c.vertex) << c.canvas.x << "," << c.canvas.y;
        EXPECT_EQ(item, c.item) << c.canvas.x << "," << c.canvas.y;
        EXPECT_EQ(edge, c.edge) << c.canvas.x << "," << c.canvas.y;
    }
}

TEST_F(EditorEditing, ThePointerMapsThroughTheLetterboxInAnyWindowShape)
{
    struct Case
    {
        int32_t width, height;
        vec2 window, canvas;
    };
    // The 800 by 600 canvas is scaled to fit the window and centred. At 1600 by 900 the scale is
    // 1.5, leaving a bar of 200 on each side. At 800 by 1000 the scale is 1, with bars of 200
    // above and below.
    const Case cases[] = {
        {1600, 1200, vec2(800, 600), vec2(400, 300)},
        {1600, 900, vec2(200, 0), vec2(0, 0)},
        {1600, 900, vec2(1400, 900), vec2(800, 600)},
        {800, 1000, vec2(400, 500), vec2(400, 300)},
        {800, 1000, vec2(0, 200), vec2(0, 0)},
    };
    for(const Case& c : cases)
    {
        rig.ui.windowWidth = c.width;
        rig.ui.windowHeight = c.height;
        editor.onMouseMoved(int(c.window.x), int(c.window.y), 0, 0);
        expectNear(editor.mousePos, c.canvas, 1e-3f);
    }
}

TEST_F(EditorEditing, EscapeOpensTheMenuAndOtherKeysDoNothing)
{
    add(ItemSpawn, 0, {vec2(0, 0)}, true);
    // None of these keys adds or removes an item.
    for(unsigned key : {key_f2, key_keypad_1, 0x40000000u + 'g', unsigned('q'), unsigned('~')})
        editor.onKeyDown(key);
    EXPECT_EQ(editor.items.size(), 1u);
    editor.activate();
    EXPECT_TRUE(editor.hasBeenActive);
    EXPECT_FALSE(rig.window.mouseLocked);
    editor.onKeyDown(key_escape);
    EXPECT_EQ(current(), &screens.editorMenu);
    // Going to the menu locks the mouse, while the editor keeps hasBeenActive set.
    EXPECT_TRUE(rig.window.mouseLocked);
    EXPECT_TRUE(editor.hasBeenActive);
}

// Held through the screen input door, with three repeats after the press:
// the turn and width keys step on with each, every other key acts once.
TEST_F(EditorEditing, HeldTurnAndWidthKeysStepOnOthersActOnce)
{
    const struct
    {
        const char* name;
        uint32_t code;
        uint32_t modifiers;
        vec2 first;
        float width;
        uint32_t items;
    } cases[] = {
        // Four steps of 15 degrees, either way about the origin.
        {"r", 'r', 0, vec2(5, 8.660f), 50, 2},
        {"Shift+r", 'r', modifier_shift, vec2(5, -8.660f), 50, 2},
        {"=", '=', 0, vec2(10, 0), 70, 2},
        {"-", '-', 0, vec2(10, 0), 30, 2},
        // One copy, one new spawn, one change of kind.
        {"Ctrl+d", 'd', modifier_ctrl, vec2(10, 0), 50, 3},
        {"g", 'g', 0, vec2(10, 0), 50, 3},
        {"b", 'b', 0, vec2(10, 0), 50, 2},
    };
    editor.activate();
    for(const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        editor.items.clear();
        add(ItemBarrierMaker, -1, {vec2(10, 0), vec2(12, 1)}, true);
        add(ItemSpawn, 0, {vec2(3, 3)});
        // Four downs through routeKey are the press and three repeats. Four 15-degree turns make
        // 60 degrees, taking (10,0) to (5,8.660). Widths step 50 to 70 or 30. Copy, new spawn and
        // 'b' act once; a second 'b' would turn the void back into a wall.
        for(int down = 0; down < 4; down++)
            routeKey(rig.ui, c.code, true, c.modifiers);
        routeKey(rig.ui, c.code, false, c.modifiers);
        expectNear(editor.items[0].vertices[0], c.first, 2e-3f);
        EXPECT_EQ(editor.items[0].width, c.width);
        EXPECT_EQ(editor.items.size(), c.items);
        EXPECT_EQ(editor.items[0].kind, c.code == 'b' ? ItemVoid : ItemBarrierMaker);
    }

    // A held turn is one undo step.
    editor.items.clear();
    add(ItemBarrierMaker, -1, {vec2(10, 0), vec2(12, 1)}, true);
    for(int down = 0; down < 4; down++)
        routeKey(rig.ui, 'r', true, 0);
    routeKey(rig.ui, 'r', false, 0);
    // A single Ctrl+z undoes all four turns, back to the original vertices.
    routeKey(rig.ui, 'z', true, modifier_ctrl);
    routeKey(rig.ui, 'z', false, modifier_ctrl);
    expectNear(editor.items[0].vertices[0], vec2(10, 0));
    expectNear(editor.items[0].vertices[1], vec2(12, 1));
}

} // namespace

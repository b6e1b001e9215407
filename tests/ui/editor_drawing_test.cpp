// The level editor drawn on a recording canvas: grids and axes, items by
// kind, the wall being drawn, the width label, and the editor's menu over
// the darkened editor.

#include "lumarc/gl_api.h"
#include "tests/lumarc/gl_recorder.h"
#include "tests/ui/editor_fixture.h"
#include "tests/ui/level_folder.h"
#include "vantel/key_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace orvane;
using namespace ui_test;
using orvane::test::gl_call;
using orvane::test::gl_entry;
using orvane::test::gl_recorder;
using vantel_test::DrawnText;
using vantel_test::TextSpy;

namespace
{

using Primitive = gl_recorder::primitive;

// Each test draws the editor through frame() and asserts on the returned primitives. Positions are
// canvas units, and at the default zoom one level unit is 100 of them, so level (1,1) lands at
// canvas (100,100).
class EditorDrawing : public EditorTest
{
protected:
    // Every primitive of one frame of the editor.
    std::vector<Primitive> frame()
    {
        // The recorder is made here and lives only through this one render, so each call returns
        // just the primitives of that frame.
        gl_recorder gl;
        editor.render();
        return gl.primitives();
    }
    static bool colourIs(const Primitive& p, float r, float g, float b, float a = 1)
    {
        // All four channels must be within 1e-3 of the wanted colour, so a grey given as 0.2f or a
        // half alpha still matches after float rounding. Alpha defaults to opaque.
        const float want[4] = {r, g, b, a};
        for(int i = 0; i < 4; i++)
            if(std::abs(p.colour[i] - want[i]) > 1e-3f)
                return false;
        return true;
    }
    // The primitives of mode whose corners are the box of half-size r at p.
    static bool hasBox(const std::vector<Primitive>& frame, GLenum mode, const vec2& p, float r, float red, float green,
                       float blue, float alpha = 1)
    {
        // Vertex order and count must match exactly, starting at the low corner: for p (100,100)
        // and r 8 the list is (92,92), (108,92), (108,108), (92,108). The same box drawn from
        // another corner does not match.
        const std::vector<vec2> corners = {vec2(p.x - r, p.y - r), vec2(p.x + r, p.y - r), vec2(p.x + r, p.y + r),
                                           vec2(p.x - r, p.y + r)};
        return std::any_of(frame.begin(), frame.end(), [&](const Primitive& prim) {
            return prim.mode == mode && prim.vertices == corners && colourIs(prim, red, green, blue, alpha);
        });
    }
    // The positions of the lines of one colour that cross the canvas top to
    // bottom.
    static std::vector<float> verticalLines(const std::vector<Primitive>& frame, float grey)
    {
        // A line counts only if it has two vertices, runs from y 0 to y 600 (the canvas height)
        // and is exactly this grey. The x values come back in drawing order, which the tests
        // compare against a list of the first few.
        std::vector<float> xs;
        for(const Primitive& p : frame)
            if(p.mode == GL_LINES && colourIs(p, grey, grey, grey) && p.vertices.size() == 2 &&
               p.vertices[0].y == 0 && p.vertices[1].y == 600)
                xs.push_back(p.vertices[0].x);
        return xs;
    }
};

TEST_F(EditorDrawing, TheFineGridShowsFromZoom100AndTheCoarseAlways)
{
    struct Case
    {
        float zoom;
        vec2 pan;
        std::vector<float> fine;   // the first few
        std::vector<float> coarse; // the first few
    };
    const Case cases[] = {
        {100, vec2(0, 0), {0, 10, 20, 30}, {0, 100, 200, 300}},
        {100, vec2(35, 0), {5, 15, 25}, {35, 135, 235}},
        {99, vec2(0, 0), {}, {0, 99, 198}},
        {200, vec2(-30, 0), {-10, 10, 30}, {-30, 170, 370}},
    };
    for(const Case& c : cases)
    {
        editor.zoom = c.zoom;
        editor.pan = c.pan;
        const std::vector<Primitive> drawn = frame();
        std::vector<float> fine = verticalLines(drawn, 0.2f);
        std::vector<float> coarse = verticalLines(drawn, 0.4f);
        // Only as many lines as a case lists are compared, so a case with an empty list compares
        // nothing for that grey.
        fine.resize(std::min(fine.size(), c.fine.size()));
        coarse.resize(std::min(coarse.size(), c.coarse.size()));
        EXPECT_EQ(fine, c.fine) << c.zoom;
        EXPECT_EQ(coarse, c.coarse) << c.zoom;
        // The level's x = 0 axis is the single vertical line in grey 0.7, drawn at pan.x.
        EXPECT_EQ(verticalLines(drawn, 0.7f), std::vector<float>{c.pan.x}) << "the axis";
    }
}

// Team colours: 0 blue, 1 red, -1 grey, and magenta for a team the level lacks. The fill box has
// half-size 8. Only the selected turret also gets a white outline of half-size 10.
TEST_F(EditorDrawing, ASelectedTurretShowsItsBoxAWhiteOutlineAndItsLetter)
{
    add(ItemTurret, 0, {vec2(1, 1)}, true);
    add(ItemTurret, 1, {vec2(3, 1)});
    add(ItemTurret, -1, {vec2(5, 1)});
    add(ItemTurret, 7, {vec2(7, 1)}); // a team the level does not have
    TextSpy text;
    const std::vector<Primitive> drawn = frame();
    EXPECT_TRUE(hasBox(drawn, GL_TRIANGLE_FAN, vec2(100, 100), 8, 0, 0, 1));
    EXPECT_TRUE(hasBox(drawn, GL_LINE_LOOP, vec2(100, 100), 10, 1, 1, 1));
    EXPECT_TRUE(hasBox(drawn, GL_TRIANGLE_FAN, vec2(300, 100), 8, 1, 0, 0));
    EXPECT_FALSE(hasBox(drawn, GL_LINE_LOOP, vec2(300, 100), 10, 1, 1, 1));
    EXPECT_TRUE(hasBox(drawn, GL_TRIANGLE_FAN, vec2(500, 100), 8, 0.5f, 0.5f, 0.5f));
    // Not white: its letter, drawn in white, must show on it.
    EXPECT_TRUE(hasBox(drawn, GL_TRIANGLE_FAN, vec2(700, 100), 8, 1, 0, 1));
    EXPECT_FALSE(hasBox(drawn, GL_TRIANGLE_FAN, vec2(700, 100), 8, 1, 1, 1));
    // The letter is drawn at size 15 from (95,92): 5 left of the turret's centre and at the top
    // edge of its fill box.
    EXPECT_EQ(text.find("N"), (DrawnText{95, 92, 15, "N"}));
}

TEST_F(EditorDrawing, AGoalZoneIsAHalfSeenFillWithItsNameAndRedCorners)
{
    // The zone's level square (1,1)-(2,2) covers canvas 100 to 200.
    add(ItemGoalZone, 1, {vec2(1, 1), vec2(2, 1), vec2(2, 2), vec2(1, 2)});
    TextSpy text;
    const std::vector<Primitive> drawn = frame();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const Primitive& p) {
        return p.mode == GL_TRIANGLE_FAN && colourIs(p, 1, 0, 0, 0.5f) &&
               p.vertices == std::vector<vec2>{vec2(100, 100), vec2(200, 100), vec2(200, 200), vec2(100, 200)};
    }));
    for(const vec2& corner : {vec2(100, 100), vec2(200, 100), vec2(200, 200), vec2(100, 200)})
        EXPECT_TRUE(hasBox(drawn, GL_LINE_LOOP, corner, 5, 1, 0, 0)) << corner.x << "," << corner.y;
    // The name is centred on the zone's middle, x 150, so its left edge sits half its width at
    // size 15 left of that. Its top is at 142.
    const DrawnText goal = text.find("Goal");
    EXPECT_EQ(goal.size, 15);
    EXPECT_EQ(goal.y, 142);
    EXPECT_EQ(goal.x, 150 - int(UserInterface::getStringWidth(15, "Goal") / 2));
}

TEST_F(EditorDrawing, FlagsAreDrawnInTheirTeamsColourAndGreyWhenNeutral)
{
    struct Case
    {
        int32_t team;
        float r, g, b;
    };
    // A flag's shape is not fixed by this test. Any primitive of the team colour whose first
    // vertex lies within 20 of the flag at canvas (200,200) passes.
    const Case cases[] = {{-1, 0.5f, 0.5f, 0.5f}, {1, 1, 0, 0}, {0, 0, 0, 1}};
    for(const Case& c : cases)
    {
        // Cleared each round so that one case's flag cannot satisfy the next case's check.
        editor.items.clear();
        add(ItemFlag, c.team, {vec2(2, 2)});
        const std::vector<Primitive> drawn = frame();
        const bool coloured = std::any_of(drawn.begin(), drawn.end(), [&](const Primitive& p) {
            return colourIs(p, c.r, c.g, c.b) && !p.vertices.empty() &&
                   std::abs(p.vertices[0].x - 200) < 20 && std::abs(p.vertices[0].y - 200) < 20;
        });
        EXPECT_TRUE(coloured) << c.team;
    }
}

TEST_F(EditorDrawing, AWallIsFilledAsWideAsItIsAndItsWidthShownWhenSelected)
{
    // With gridSize 256 a width of 51.2 is 0.2 grid units, and the first wall's fill runs from
    // canvas y 90 to 110 around its line at 100.
    editor.gridSize = 256;
    WorldItem& first = add(ItemBarrierMaker, -1, {vec2(0, 1), vec2(2, 1)}, true);
    first.width = 51.2f;
    WorldItem& second = add(ItemBarrierMaker, -1, {vec2(0, 3), vec2(2, 3)}, true);
    second.width = 60;
    TextSpy text;
    const std::vector<Primitive> drawn = frame();
    // Half the width, 0.1 grid units, is 10 canvas units at zoom 100.
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const Primitive& p) {
        return p.mode == GL_TRIANGLE_FAN && colourIs(p, 0.5f, 0.5f, 1) && p.vertices.size() == 4 &&
               std::abs(p.vertices[0].y - 90) < 1e-3f && std::abs(p.vertices[1].y - 110) < 1e-3f &&
               p.vertices[0].x == 0 && p.vertices[2].x == 200;
    }));
    // The selected wall's centre line is a yellow strip through its own vertices.
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const Primitive& p) {
        return p.mode == GL_LINE_STRIP && colourIs(p, 1, 1, 0) &&
               p.vertices == std::vector<vec2>{vec2(0, 100), vec2(200, 100)};
    }));
    // Both walls are selected, yet only the first one's width is labelled, at size 20 near the top
    // right.
    EXPECT_EQ(text.find("Width: 51.2"), (DrawnText{680, 5, 20, "Width: 51.2"}));
    EXPECT_EQ(text.find("Width: 60").text, "");
}

TEST_F(EditorDrawing, TheWallBeingDrawnFollowsThePointerAndIsLeftAsItWas)
{
    // Each right click adds one snapped point to the wall being drawn. The pointer at (3.04,2.96)
    // snaps to (3,3), which gives the preview its third point at canvas (300,300).
    rightClick(vec2(1, 1));
    rightClick(vec2(3, 1));
    moveTo(vec2(3.04f, 2.96f));
    TextSpy text;
    const std::vector<Primitive> drawn = frame();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const Primitive& p) {
        return p.mode == GL_LINE_STRIP && colourIs(p, 1, 1, 0) &&
               p.vertices == std::vector<vec2>{vec2(100, 100), vec2(300, 100), vec2(300, 300)};
    }));
    // The pointer's point is drawn but not stored: newWall still holds the two clicked vertices
    // and a selection flag for each.
    EXPECT_EQ(editor.newWall.vertices.size(), 2u);
    EXPECT_EQ(editor.newWall.vertexSelected.size(), 2u);
    EXPECT_TRUE(text.drawn.empty());
}

TEST_F(EditorDrawing, TheSelectionRectangleAndAFailedSaveAreShown)
{
    LevelFolder folder;
    // The 150-character Note line is the content this test gives the level before saving. It then
    // expects editor.message to be set and drawn.
    LevelFolder::write("x.txt", "Note " + std::string(150, 'x') + "\n");
    editor.setEditName("x.txt");
    editor.saveLevel();
    // A press on empty space at level (-1,-1.5) followed by a move to (1,1) drags out a rectangle,
    // drawn as a white loop from canvas (-100,-150) to (100,100).
    const vec2 w = windowOf(editor, vec2(-1, -1.5f));
    editor.onMouseDown(int(w.x), int(w.y));
    moveTo(vec2(1, 1));
    EXPECT_TRUE(editor.dragSelecting);
    TextSpy text;
    const std::vector<Primitive> drawn = frame();
    EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const Primitive& p) {
        return p.mode == GL_LINE_LOOP && colourIs(p, 1, 1, 1) && p.vertices.size() == 4 &&
               p.vertices[0] == vec2(-100, -150) && p.vertices[2] == vec2(100, 100);
    }));
    EXPECT_NE(text.find(editor.message.c_str()).text, "");
    // Idling for exactly message_time ends the message, so the next frame no longer draws it.
    editor.idle(EditorUserInterface::message_time);
    TextSpy later;
    frame();
    EXPECT_EQ(later.find(editor.message.c_str()).text, "");
}

TEST_F(EditorDrawing, EveryKindIsDrawnWithWhatFewVerticesItHas)
{
    // Each kind from 0 up to ItemKindCount is tried on its own, so every item record is drawn at
    // least once.
    for(int32_t kind = 0; kind < ItemKindCount; kind++)
    {
        editor.items.clear();
        WorldItem& item = add(kind, 0, {vec2(1, 1), vec2(2, 2)});
        // Kinds that are not multi-vertex are cut to their single vertex at (1,1). The check only
        // asks that something be drawn within 30 of canvas (100,100).
        if(!item.rec().multiVertex)
            item.removeVertex(1);
        item.selected = true;
        const std::vector<Primitive> drawn = frame();
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [](const Primitive& p) {
            return std::any_of(p.vertices.begin(), p.vertices.end(),
                               [](const vec2& v) { return std::abs(v.x - 100) < 30 && std::abs(v.y - 100) < 30; });
        })) << gGameItemRecs[kind].name;
    }
}

using EditorMenu = EditorDrawing;

TEST_F(EditorMenu, LeavingAGameReturnsToTheEditorOnceItHasShown)
{
    // The first round runs before the editor has ever been active, the second after activate().
    for(bool shown : {false, true})
    {
        if(shown)
            editor.activate();
        screens.gameMenu.activate();
        // The leave entry is expected to be the last menu item. The assert stops the test if the
        // order changes.
        const MenuItem& leave = screens.gameMenu.menuItems.last();
        ASSERT_STREQ(leave.text.c_str(), "LEAVE GAME");
        screens.gameMenu.processSelection(leave.index);
        // Leaving returns to the editor only once it has been shown; before that it goes to the
        // main menu.
        EXPECT_EQ(current(), shown ? static_cast<UserInterface*>(&editor) : &screens.mainMenu);
    }
}

TEST_F(EditorMenu, ItsItemsFollowTheWindowAndLeadWhereTheySay)
{
    LevelFolder folder;
    editor.setEditName("t1.txt");
    editor.activate();
    // Escape in the editor opens the editor menu.
    editor.onKeyDown(key_escape);
    ASSERT_EQ(current(), &screens.editorMenu);
    auto texts = [&] {
        std::vector<std::string> result;
        for(const MenuItem& item : screens.editorMenu.menuItems)
            result.push_back(item.text.c_str());
        return result;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"RETURN TO EDITOR", "SET FULLSCREEN MODE", "TEST LEVEL",
                                                 "SAVE LEVEL", "QUIT"}));
    // Fullscreen flips both the window and the item's own label, so pressing it twice restores
    // both.
    screens.editorMenu.processSelection(EditorMenuUserInterface::Fullscreen);
    EXPECT_TRUE(rig.window.fullscreen);
    EXPECT_EQ(texts()[1], "SET WINDOWED MODE");
    screens.editorMenu.processSelection(EditorMenuUserInterface::Fullscreen);
    EXPECT_EQ(texts()[1], "SET FULLSCREEN MODE");

    // Save returns to the editor and writes the level. A level with no items comes out as the
    // game-type line and the default team line alone.
    screens.editorMenu.processSelection(EditorMenuUserInterface::Save);
    EXPECT_EQ(current(), &screens.editor);
    EXPECT_EQ(LevelFolder::read("t1.txt"), "GameType\nTeam Blue 0 0 1\n");

    // An index that matches no item, here 99, leaves the menu open. ReturnToEditor closes it.
    for(unsigned index : {unsigned(EditorMenuUserInterface::ReturnToEditor), 99u})
    {
        screens.editorMenu.activate();
        screens.editorMenu.processSelection(index);
        EXPECT_EQ(current(), index == 99u ? static_cast<UserInterface*>(&screens.editorMenu) : &screens.editor);
    }
    screens.editorMenu.activate();
    screens.editorMenu.onKeyDown(key_escape);
    EXPECT_EQ(current(), &screens.editor);
    screens.editorMenu.activate();
    // The level was just saved, so QUIT leaves straight to the credits without a warning.
    screens.editorMenu.processSelection(EditorMenuUserInterface::Quit);
    EXPECT_EQ(current(), &screens.credits);
}

// Changes not saved: the first QUIT says so on the editor's message line,
// the second leaves; a change after the warning warns again, and a saved
// level leaves at once.
TEST_F(EditorMenu, TheFirstQuitWithUnsavedChangesWarns)
{
    LevelFolder folder;
    LevelFolder::write("t1.txt", "Spawn 0 1 1\n");
    editor.setEditName("t1.txt");
    // Reports whether the menu's QUIT reached the credits. A warning leaves the editor current
    // instead.
    auto quit = [&] {
        screens.editorMenu.activate();
        screens.editorMenu.processSelection(EditorMenuUserInterface::Quit);
        return current() == &screens.credits;
    };
    const struct
    {
        const char* step;
        std::function<void()> edit;
        bool leaves;
    } steps[] = {
        {"moved", [&] { editor.items[0].vertices[0] = vec2(2, 2); }, false},
        {"quit again", [] {}, true},
        {"moved again after the warning", [&] { editor.items[0].vertices[0] = vec2(3, 3); }, false},
        {"saved", [&] { ASSERT_TRUE(editor.saveLevel()); }, true},
        {"moved and back", [&] {
             // The vertex is moved away and back, so the level again equals the saved file and
             // QUIT leaves at once. The unsaved check compares content, not the number of edits.
             editor.items[0].vertices[0] = vec2(4, 4);
             editor.items[0].vertices[0] = vec2(3, 3);
         }, true},
    };
    for(const auto& step : steps)
    {
        SCOPED_TRACE(step.step);
        // Each step starts back in the editor, since a step that left ended on the credits.
        editor.activate();
        step.edit();
        const bool left = quit();
        EXPECT_EQ(left, step.leaves);
        if(!left)
        {
            EXPECT_EQ(current(), &editor);
            EXPECT_STREQ(editor.message.c_str(), "unsaved changes: QUIT again to leave");
            EXPECT_GT(editor.messageTimeLeft, 0u);
        }
    }
    // The file holds the spawn at (3,3), where it stood when saved; the later move and move back
    // are not written.
    EXPECT_EQ(LevelFolder::read("t1.txt"), "GameType\nTeam Blue 0 0 1\nSpawn 0 3 3\n");
}

TEST_F(EditorMenu, TheMenuIsDrawnOverTheDarkenedEditor)
{
    add(ItemTurret, 0, {vec2(1, 1)});
    screens.editorMenu.activate();
    TextSpy text;
    gl_recorder gl;
    screens.editorMenu.render();
    const std::vector<Primitive> drawn = gl.primitives();
    // The turret's fill starts at (92,92): its centre (100,100) minus the half-size of 8.
    const auto turret = std::find_if(drawn.begin(), drawn.end(), [](const Primitive& p) {
        return p.mode == GL_TRIANGLE_FAN && colourIs(p, 0, 0, 1) && p.vertices.size() == 4 &&
               p.vertices[0] == vec2(92, 92);
    });
    const auto dark = std::find_if(drawn.begin(), drawn.end(),
                                   [](const Primitive& p) { return colourIs(p, 0, 0, 0, 0.5f); });
    ASSERT_NE(turret, drawn.end());
    ASSERT_NE(dark, drawn.end());
    // The turret must come before the darkening quad, so the shade covers the editor. The quad
    // spans the whole 800 by 600 canvas in black at half alpha.
    EXPECT_LT(turret - drawn.begin(), dark - drawn.begin());
    EXPECT_EQ(dark->vertices, (std::vector<vec2>{vec2(0, 0), vec2(800, 0), vec2(800, 600), vec2(0, 600)}));
    EXPECT_NE(text.find("EDITOR MENU:").text, "");
    EXPECT_NE(text.find("TEST LEVEL").text, "");
}

} // namespace

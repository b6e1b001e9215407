#pragma once
// The level editor as its tests meet it: the screens object (the editor is
// one of its screens) over the test rig's 1600 x 1200 window, which shows
// the 800 x 600 canvas at twice its size, and short ways to place items,
// point the mouse and press keys.

#include "tests/ui/screens_fixture.h"
#include "ui/editor_user_interface.h"

#include <initializer_list>

namespace ui_test
{

class EditorTest : public ScreensTest
{
protected:
    EditorTest()
    {
        editor.teams.push_back(orvane::EditorUserInterface::Team{"Blue", orvane::Color(0, 0, 1)});
        editor.teams.push_back(orvane::EditorUserInterface::Team{"Red", orvane::Color(1, 0, 0)});
    }

    // An item of kind and team at the given level points.
    orvane::WorldItem& add(int32_t kind, int32_t team, std::initializer_list<orvane::vec2> points,
                           bool selected = false)
    {
        orvane::WorldItem item;
        item.kind = kind;
        item.team = team;
        item.width = kind == orvane::ItemBarrierMaker ? 50 : 0;
        for(const orvane::vec2& p : points)
            item.addVertex(p);
        item.selected = selected;
        editor.items.push_back(item);
        editor.undoItems = editor.items;
        return editor.items.last();
    }

    // Window pixels of a level point in the editor's view.
    static orvane::vec2 windowOf(const orvane::EditorUserInterface& e, const orvane::vec2& level)
    {
        return e.convertLevelToCanvasCoord(level) * 2.0f;
    }
    void moveTo(const orvane::vec2& level)
    {
        const orvane::vec2 w = windowOf(editor, level);
        editor.onMouseMoved(int(w.x), int(w.y), 0, 0);
    }
    void leftClick(const orvane::vec2& level)
    {
        const orvane::vec2 w = windowOf(editor, level);
        editor.onMouseDown(int(w.x), int(w.y));
        editor.onMouseUp(int(w.x), int(w.y));
    }
    void rightClick(const orvane::vec2& level)
    {
        const orvane::vec2 w = windowOf(editor, level);
        editor.onRightMouseDown(int(w.x), int(w.y));
    }
    void modifiers(uint32_t mask) { rig.ui.modifierKeys = mask; }

    orvane::EditorUserInterface& editor = screens.editor;
};

} // namespace ui_test

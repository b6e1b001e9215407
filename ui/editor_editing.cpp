// The editor's editing operations on the selection, and its keys.

#include "ui/editor_user_interface.h"

#include "ui/screens.h"
#include "vantel/key_codes.h"

#include <cmath>

namespace orvane
{

namespace
{

// Letters only: other key codes (function keys, the keypad) pass unchanged.
unsigned lowerAscii(unsigned key)
{
    // Maps 'A'..'Z' to lower case, so 'R' becomes 'r'; every other code comes back unchanged.
    return key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key;
}

bool isWall(const WorldItem& item)
{
    // Only barrier makers count, so the width keys skip void items.
    return item.kind == ItemBarrierMaker;
}

} // namespace

void EditorUserInterface::clearSelection()
{
    // Clears both the whole-item flag and each vertex flag, so nothing stays partly selected.
    for(WorldItem& item : items)
    {
        item.selected = false;
        for(bool& vertex : item.vertexSelected)
            vertex = false;
    }
}

void EditorUserInterface::setCurrentTeam(int32_t team)
{
    // Remembered even when no item changes, so the next constructed item uses it.
    currentTeam = team;
    // Only selected items of kinds with a team change; -1 (neutral) is applied only where the kind
    // allows it.
    for(WorldItem& item : items)
        if(item.selected && item.rec().hasTeam && (team != -1 || item.rec().mayBeNeutral))
            item.team = team;
}

void EditorUserInterface::constructItem(int32_t kind)
{
    // Everything is deselected first, and the new item is placed at the mouse, snapped to the
    // level grid.
    clearSelection();
    WorldItem item;
    item.kind = kind;
    setInitialShape(item, snapToLevelGrid(convertCanvasToLevelCoord(mousePos)));
    // A neutral current team falls back to team 0 for kinds that can't be neutral.
    if(item.rec().hasTeam)
        item.team = currentTeam == -1 && !item.rec().mayBeNeutral ? 0 : currentTeam;
    items.push_back(item);
}

void EditorUserInterface::duplicateSelection()
{
    saveUndoState();
    // Captured before the loop, so the copies pushed onto items are not visited and copied again.
    const uint32_t count = items.size();
    for(uint32_t i = 0; i < count; i++)
    {
        if(!items[i].selected)
            continue;
        // Copied while still selected, then the original is deselected. The selection thus moves
        // to the copies, each offset by half a unit on both axes.
        WorldItem copy = items[i];
        for(vec2& v : copy.vertices)
            v += vec2(0.5f, 0.5f);
        items[i].selected = false;
        items.push_back(copy);
    }
}

void EditorUserInterface::computeSelectionMinMax(vec2& min, vec2& max) const
{
    // With no selected vertex, min stays above max; the callers then change nothing, since they
    // only visit selected vertices.
    min = vec2(1000000, 1000000);
    max = vec2(-1000000, -1000000);
    for(const WorldItem& item : items)
        if(item.selected)
            for(const vec2& v : item.vertices)
            {
                min = vec2(std::fmin(min.x, v.x), std::fmin(min.y, v.y));
                max = vec2(std::fmax(max.x, v.x), std::fmax(max.y, v.y));
            }
}

// Each selected vertex mirrored within the selection's bounds, along x or y.
void EditorUserInterface::mirrorSelection(bool horizontal)
{
    saveUndoState();
    vec2 min, max;
    computeSelectionMinMax(min, max);
    for(WorldItem& item : items)
        if(item.selected)
            for(vec2& v : item.vertices)
            {
                // Reflects within the bounds: with min.x 0 and max.x 10, an x of 2 becomes 8 and
                // the bounds stay the same.
                if(horizontal)
                    v.x = min.x + (max.x - v.x);
                else
                    v.y = min.y + (max.y - v.y);
            }
}

void EditorUserInterface::flipSelectionHorizontal()
{
    mirrorSelection(true);
}

void EditorUserInterface::flipSelectionVertical()
{
    mirrorSelection(false);
}

// About the level origin, not about the selection.
void EditorUserInterface::rotateSelection(float degrees)
{
    saveUndoState();
    // Takes the snapshot first, then turns; key repeat calls turnSelection alone, so a held key
    // adds no snapshots.
    turnSelection(degrees);
}

void EditorUserInterface::turnSelection(float degrees)
{
    // Converts degrees to radians through 2π as a float. The formula below turns (1, 0) by 90
    // degrees to (0, -1).
    const float a = degrees * 6.2831855f / 360.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    for(WorldItem& item : items)
        if(item.selected)
            for(vec2& v : item.vertices)
                v = vec2(v.x * c + v.y * s, v.y * c - v.x * s);
}

// An item left with fewer vertices than its kind needs goes as a whole.
void EditorUserInterface::deleteSelection()
{
    // Walks backwards so that erasing index i never shifts an item not yet visited; vertices are
    // removed the same way.
    for(uint32_t i = items.size(); i-- > 0;)
    {
        WorldItem& item = items[i];
        if(!item.selected)
        {
            for(uint32_t j = item.vertices.size(); j-- > 0;)
                if(item.vertexSelected[j])
                    item.removeVertex(j);
            // The empty check also drops items whose kind sets a minimum of zero vertices.
            if(item.vertices.size() >= item.rec().minVertices && !item.vertices.is_empty())
                continue;
        }
        items.erase(i);
    }
}

void EditorUserInterface::incBarrierWidth()
{
    for(WorldItem& item : items)
        if(item.selected && isWall(item))
            item.width += 5;
}

void EditorUserInterface::decBarrierWidth()
{
    // Narrows by 5 only from a width of 9 up, so a width of 4 to 8 stays where it is.
    for(WorldItem& item : items)
        if(item.selected && isWall(item) && item.width >= 9)
            item.width -= 5;
}

void EditorUserInterface::cycle_barrier_type()
{
    for(WorldItem& item : items)
    {
        if(!item.selected)
            continue;
        // Swaps barriers and voids; other selected kinds are left as they are.
        if(item.kind == ItemBarrierMaker)
            item.kind = ItemVoid;
        else if(item.kind == ItemVoid)
            item.kind = ItemBarrierMaker;
    }
}

void EditorUserInterface::undo()
{
    // Swaps rather than copies back, so a second undo redoes; only one level is kept.
    array<WorldItem> taken = items;
    items = undoItems;
    undoItems = taken;
}

Color EditorUserInterface::teamColor(int32_t team) const
{
    if(team >= 0 && uint32_t(team) < teams.size())
        return teams[uint32_t(team)].color;
    // Any team outside the list, -1 included, draws magenta.
    return Color(1, 0, 1);
}

void EditorUserInterface::onKeyDown(unsigned key)
{
    // With two teams, '0', '1' and '2' pick neutral (-1), team 0 and team 1; '3' falls through to
    // the switch.
    noteInput();
    // The team keys, on the code as it came: "0" neutral, "1" the first
    // team, up to the last team's key, "9" at most: the codes after it are
    // the editor's own keys (';', '<', '=').
    if(key >= '0' && key <= '9' && key - '0' <= teams.size())
        return setCurrentTeam(int32_t(key) - '1');

    // Tested before lowering, so 'R' turns by +15 and 'r' by -15.
    const bool shifted = key >= 'A' && key <= 'Z';
    key = lowerAscii(key);
    // Ctrl+D and Ctrl+Z are caught here before the switch, where plain 'd' scrolls right and 'z'
    // resets the pan.
    if(isCtrlKeyDown() && (key == 'd' || key == 'z'))
        return key == 'd' ? duplicateSelection() : undo();

    switch(key)
    {
    case key_backspace:
    case key_delete: deleteSelection(); break;
    case key_escape: screens.editorMenu.activate(); break;
    case '+':
    case '=': incBarrierWidth(); break;
    case '-':
    case '_': decBarrierWidth(); break;
    case 'r': rotateSelection(shifted ? 15 : -15); break;
    case 'f': flipSelectionHorizontal(); break;
    case 'v': flipSelectionVertical(); break;
    case 'b': cycle_barrier_type(); break;
    case 'z': pan = vec2(0, 0); break;
    // These view flags stay set until onKeyUp clears them for the same key.
    case 'w': scrollUp = true; break;
    case 's': scrollDown = true; break;
    case 'a': scrollLeft = true; break;
    case 'd': scrollRight = true; break;
    case 'e': zoomIn = true; break;
    case 'c': zoomOut = true; break;
    case 'g': constructItem(ItemSpawn); break;
    case 'h': constructItem(ItemRepair); break;
    case 'i': constructItem(ItemLoadoutZone); break;
    case 'j': constructItem(ItemSpaceAnomaly); break;
    case 'k': constructItem(ItemGoalZone); break;
    case 'l': constructItem(ItemForceFieldProjector); break;
    case 'm': constructItem(ItemFlag); break;
    case 'o': constructItem(ItemAttackPoint); break;
    case 'p': constructItem(ItemNexus); break;
    case 't': constructItem(ItemTeleporter); break;
    case 'u': constructItem(ItemTest); break;
    case 'y': constructItem(ItemTurret); break;
    case ',': constructItem(ItemTrigger); break;
    case ';': constructItem(ItemPathObject); break;
    case '[': constructItem(ItemFlagHomePoint); break;
    default: break;
    }
}

// The turn's snapshot was taken at the press, so one undo takes back the
// whole hold. Widths take no snapshot, pressed or held.
void EditorUserInterface::onKeyRepeat(unsigned key)
{
    // Codes are matched as they come, not lowered, so 'R' and 'r' keep their opposite directions.
    switch(key)
    {
    case 'r':
    case 'R': turnSelection(key == 'R' ? 15 : -15); break;
    case '+':
    case '=': incBarrierWidth(); break;
    case '-':
    case '_': decBarrierWidth(); break;
    default: break;
    }
}

void EditorUserInterface::onKeyUp(unsigned key)
{
    // Lowered so that a release counts whether or not shift is still held.
    switch(lowerAscii(key))
    {
    case 'a': scrollLeft = false; break;
    case 'c': zoomOut = false; break;
    case 'd': scrollRight = false; break;
    case 'e': zoomIn = false; break;
    case 's': scrollDown = false; break;
    case 'w': scrollUp = false; break;
    default: break;
    }
}

namespace
{

// The view keys the arrows and page keys stand for; 0 for any other.
unsigned viewKeyFor(unsigned special)
{
    switch(special)
    {
    case key_page_up: return 'e';
    case key_page_down: return 'c';
    case key_right: return 'd';
    case key_left: return 'a';
    case key_down: return 's';
    case key_up: return 'w';
    default: return 0;
    }
}

} // namespace

void EditorUserInterface::onSpecialKeyDown(unsigned key)
{
    noteInput();
    // Arrows and page keys act as their letters, so their releases clear the same flags through
    // onSpecialKeyUp.
    if(const unsigned view_key = viewKeyFor(key))
        onKeyDown(view_key);
}

void EditorUserInterface::onSpecialKeyUp(unsigned key)
{
    if(const unsigned view_key = viewKeyFor(key))
        onKeyUp(view_key);
}

} // namespace orvane

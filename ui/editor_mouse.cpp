// The editor's mouse: the left button selects, drags and opens a selection
// rectangle; the right button draws walls and puts vertices on edges. Every
// handler first takes the pointer's canvas position.

#include "ui/editor_user_interface.h"

#include "core/rect.h"

namespace orvane
{

// A wall of one vertex is dropped.
void EditorUserInterface::finishWall()
{
    saveUndoState();
    if(newWall.vertices.size() > 1)
        items.push_back(newWall);
    newWall = WorldItem();
    creatingWall = false;
}

void EditorUserInterface::onMouseDown(int x, int y)
{
    noteInput();
    setMouse(x, y);
    if(creatingWall)
        finishWall();
    dragStart = convertCanvasToLevelCoord(mousePos);

    int32_t vertex_item, vertex, item, edge;
    findHitVertex(mousePos, vertex_item, vertex);
    findHitItemAndEdge(mousePos, item, edge);
    if(isShiftKeyDown())
        pressWithShift(item, vertex_item, vertex);
    else
        pressWithoutShift(item, vertex_item, vertex);
    saveUndoState();
}

// item: the item the edge and point test hit; vertex_item and vertex: the
// vertex hit, or -1.
void EditorUserInterface::pressWithoutShift(int32_t item, int32_t vertex_item, int32_t vertex)
{
    if(vertex != -1 && items[uint32_t(vertex_item)].selected)
    {
        item = vertex_item;
        vertex = -1;
    }
    if(vertex == -1 || (item != -1 && items[uint32_t(item)].selected))
    {
        if(item == -1)
        {
            dragSelecting = true;
            clearSelection();
        }
        else if(!items[uint32_t(item)].selected)
        {
            clearSelection();
            items[uint32_t(item)].selected = true;
        }
        return;
    }
    WorldItem& owner = items[uint32_t(vertex_item)];
    if(!owner.vertexSelected[uint32_t(vertex)])
    {
        clearSelection();
        owner.vertexSelected[uint32_t(vertex)] = true;
    }
}

void EditorUserInterface::pressWithShift(int32_t item, int32_t vertex_item, int32_t vertex)
{
    if(vertex != -1)
    {
        bool& flag = items[uint32_t(vertex_item)].vertexSelected[uint32_t(vertex)];
        flag = !flag;
    }
    else if(item == -1)
        dragSelecting = true;
    else
        items[uint32_t(item)].selected = !items[uint32_t(item)].selected;
}

void EditorUserInterface::onMouseMoved(int x, int y, float dx, float dy)
{
    setMouse(x, y);
}

// Moves from the press, in steps of the snap: every vertex of a selected
// item, and every selected vertex, goes to its place in the snapshot taken at
// the press plus the snapped distance.
void EditorUserInterface::dragSelection()
{
    const vec2 delta = snapToLevelGrid(convertCanvasToLevelCoord(mousePos) - dragStart);
    for(uint32_t i = 0; i < items.size() && i < undoItems.size(); i++)
    {
        WorldItem& item = items[i];
        const WorldItem& base = undoItems[i];
        for(uint32_t j = 0; j < item.vertices.size() && j < base.vertices.size(); j++)
            if(item.selected || item.vertexSelected[j])
                item.vertices[j] = base.vertices[j] + delta;
    }
}

void EditorUserInterface::onMouseDragged(int x, int y, float dx, float dy)
{
    setMouse(x, y);
    if(!creatingWall && !dragSelecting)
        dragSelection();
}

void EditorUserInterface::selectRectangle()
{
    const Rect box(dragStart, convertCanvasToLevelCoord(mousePos));
    for(WorldItem& item : items)
    {
        bool inside = !item.vertices.is_empty();
        for(const vec2& v : item.vertices)
            inside = inside && box.contains(v);
        if(inside)
            item.selected = true;
    }
}

void EditorUserInterface::onMouseUp(int x, int y)
{
    setMouse(x, y);
    if(!dragSelecting)
        return;
    selectRectangle();
    dragSelecting = false;
}

// On an edge of a line or polygon (not a teleporter or speed zone): a new
// selected vertex after the edge's first, ready to be dragged.
bool EditorUserInterface::insertVertexOnEdge()
{
    int32_t item, edge;
    findHitItemAndEdge(mousePos, item, edge);
    if(item == -1 || edge == -1)
        return false;
    WorldItem& target = items[uint32_t(item)];
    if(!target.rec().multiVertex || target.kind == ItemTeleporter || target.kind == ItemSpeedZone)
        return false;
    clearSelection();
    const vec2 p = snapToLevelGrid(convertCanvasToLevelCoord(mousePos));
    target.vertices.insert(uint32_t(edge) + 1, p);
    target.vertexSelected.insert(uint32_t(edge) + 1, true);
    dragStart = p;
    saveUndoState();
    return true;
}

void EditorUserInterface::onRightMouseDown(int x, int y)
{
    noteInput();
    setMouse(x, y);
    const vec2 p = snapToLevelGrid(convertCanvasToLevelCoord(mousePos));
    if(creatingWall)
        return newWall.addVertex(p);
    if(insertVertexOnEdge())
        return;
    creatingWall = true;
    newWall = WorldItem();
    newWall.kind = ItemBarrierMaker;
    newWall.width = new_wall_width;
    newWall.team = -1;
    newWall.addVertex(p);
}

} // namespace orvane

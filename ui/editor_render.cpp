// Drawing the editor: the grids and axes, every item by its kind, the wall
// being drawn, the width of the first selected wall, the selection
// rectangle and the last message about saving or testing. Canvas units
// throughout; level positions go through convertLevelToCanvasCoord.

#include "ui/editor_user_interface.h"

#include "game/flag_drawing.h"
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "sim_objects/barrier.h"
#include "vantel/ui_globals.h"

#include <cmath>

namespace orvane
{

namespace
{

canvas& theCanvas()
{
    // Every drawing helper in this file goes through this one global canvas.
    return UIGlobals::get().C;
}

void lineWidth(float width)
{
    gl().glLineWidth(width);
}

// Lines every spacing across the canvas, starting where the origin's lines
// fall modulo the spacing.
void renderGrid(const vec2& pan, float spacing, float r)
{
    const UIGlobals& ui = UIGlobals::get();
    const float width = float(ui.canvasWidth);
    const float height = float(ui.canvasHeight);
    canvas& C = theCanvas();
    C.colorf(r, r, r, 1);
    // fmod keeps the sign of pan, so lines start where the origin's lines fall: pan.y = 250 with
    // spacing 100 draws lines at 50, 150 and 250.
    for(float y = std::fmod(pan.y, spacing); y < height; y += spacing)
        C.draw_line(vec2(0, y), vec2(width, y));
    for(float x = std::fmod(pan.x, spacing); x < width; x += spacing)
        C.draw_line(vec2(x, 0), vec2(x, height));
}

void fillBox(const vec2& p, float r)
{
    vec2 box[4];
    // The corners are r away from p on each axis, so the box is 2r wide.
    EditorUserInterface::pointToBox(p, box, r);
    theCanvas().draw_poly(box, 4);
}

void outlineBox(const vec2& p, float r)
{
    vec2 box[4];
    EditorUserInterface::pointToBox(p, box, r);
    theCanvas().draw_line_loop(box, 4);
}

void drawLabel(const char* label, const vec2& at)
{
    // An empty label draws nothing. Only the first character is drawn, so "Nexus" shows as "N".
    if(!label[0])
        return;
    const char first[2] = {label[0], 0};
    theCanvas().colorf(1, 1, 1, 1);
    UserInterface::drawString(int(at.x - 5), int(at.y - 8), 15, first);
}

Color anomalyColor(int32_t type)
{
    switch(type)
    {
    case 0: return Color(1, 0, 0);
    case 1: return Color(1, 0.5f, 0);
    case 2: return Color(0, 0, 1);
    case 3: return Color(0.7f, 0.5f, 0.5f);
    // Team values other than 0 to 3 give white.
    default: return Color(1, 1, 1);
    }
}

} // namespace

void EditorUserInterface::pointToBox(const vec2& p, vec2 box[4], float r)
{
    // The corners go (-,-), (+,-), (+,+), (-,+), so box[0]–box[2] and box[1]–box[3] are the
    // diagonals, used for the cross at a second point.
    box[0] = vec2(p.x - r, p.y - r);
    box[1] = vec2(p.x + r, p.y - r);
    box[2] = vec2(p.x + r, p.y + r);
    box[3] = vec2(p.x - r, p.y + r);
}

void EditorUserInterface::levelToCanvasPoly(const array<vec2>& from, array<vec2>& to) const
{
    // Reuses the caller's array, here the canvasPoly member, rather than building a new one on
    // each draw.
    to.resize(from.size());
    for(uint32_t i = 0; i < from.size(); i++)
        to[i] = convertLevelToCanvasCoord(from[i]);
}

void EditorUserInterface::renderPoly(const WorldItem& item)
{
    if(item.vertices.is_empty())
        return;
    levelToCanvasPoly(item.vertices, canvasPoly);
    // A line strip, so the first and last vertices are not joined.
    theCanvas().draw_line_strip(canvasPoly.begin(), canvasPoly.size());
}

void EditorUserInterface::render()
{
    const UIGlobals& ui = UIGlobals::get();
    canvas& C = ui.C;
    // The coarse grid is drawn every zoom canvas units. The fine grid, every tenth of that, is
    // drawn only from zoom 100 up, so its lines are never closer than 10 units.
    if(zoom >= 100)
        renderGrid(pan, zoom * 0.1f, 0.2f);
    renderGrid(pan, zoom, 0.4f);

    C.colorf(0.7f, 0.7f, 0.7f, 1);
    lineWidth(3);
    // The axes cross at pan, the canvas position of the level origin.
    C.draw_line(vec2(0, pan.y), vec2(float(ui.canvasWidth), pan.y));
    C.draw_line(vec2(pan.x, 0), vec2(pan.x, float(ui.canvasHeight)));
    lineWidth(1);

    for(uint32_t i = 0; i < items.size(); i++)
        renderItem(int32_t(i));

    if(creatingWall)
    {
        // The snapped mouse point becomes a temporary last vertex to show the segment being drawn,
        // and it is removed right after drawing.
        newWall.addVertex(snapToLevelGrid(convertCanvasToLevelCoord(mousePos)));
        C.colorf(1, 1, 0, 1);
        lineWidth(3);
        renderPoly(newWall);
        lineWidth(1);
        newWall.removeVertex(newWall.vertices.size() - 1);
    }
    else
    {
        for(const WorldItem& item : items)
            if(item.selected && item.kind == ItemBarrierMaker)
            {
                C.colorf(1, 1, 1, 1);
                drawStringf(680, 5, 20, "Width: %g", double(item.width));
                break;
            }
    }

    if(dragSelecting)
    {
        C.colorf(1, 1, 1, 1);
        const vec2 corner = convertLevelToCanvasCoord(dragStart);
        C.draw_rect(corner, mousePos - corner);
    }

    if(messageTimeLeft)
    {
        if(messageSaysDone)
            C.colorf(0.4f, 1, 0.4f, 1);
        else
            C.colorf(1, 0.4f, 0.4f, 1);
        drawCenteredString(570, 15, message.c_str());
    }
}

void EditorUserInterface::renderItem(int32_t index)
{
    const WorldItem& item = items[uint32_t(index)];
    if(item.vertices.is_empty())
        return;
    canvas& C = theCanvas();
    const GameItemRec& rec = item.rec();
    const vec2 first = convertLevelToCanvasCoord(item.vertices[0]);

    if(item.kind == ItemTeleporter || item.kind == ItemSpeedZone)
    {
        // Green marks a teleporter and orange a speed zone. A box marks the first point, a line
        // runs to the second, and a cross marks the second.
        if(item.kind == ItemTeleporter)
            C.colorf(0, 1, 0, 1);
        else
            C.colorf(1, 0.7f, 0, 1);
        if(item.selected)
            lineWidth(3);
        fillBox(first, 5);
        if(item.vertices.size() > 1)
        {
            const vec2 second = convertLevelToCanvasCoord(item.vertices[1]);
            C.draw_line(first, second);
            vec2 box[4];
            pointToBox(second, box, 5);
            C.draw_line(box[0], box[2]);
            C.draw_line(box[1], box[3]);
        }
        // Resets the width raised for a selected item.
        lineWidth(1);
        C.colorf(1, 1, 1, 1);
        for(uint32_t j = 0; j < item.vertices.size(); j++)
            if(item.vertexSelected[j])
                outlineBox(convertLevelToCanvasCoord(item.vertices[j]), 5);
        return;
    }

    if(item.kind == ItemSpaceAnomaly)
    {
        // A space anomaly takes its colour from its team field, through anomalyColor.
        C.color(anomalyColor(item.team), 1);
        fillBox(first, 8);
        if(item.selected)
        {
            C.colorf(1, 1, 1, 1);
            outlineBox(first, 10);
        }
        drawLabel(rec.label, first);
        return;
    }

    if(rec.multiVertex)
    {
        // Selected items are always yellow. Otherwise walls are blue, items with team -1 are grey,
        // and the rest take their team's colour.
        const Color colour = item.selected                  ? Color(1, 1, 0)
                             : item.kind == ItemBarrierMaker ? Color(0, 0, 1)
                             : item.team == -1               ? Color(0.7f, 0.7f, 0.7f)
                                                             : teamColor(item.team);
        if(rec.openLine)
        {
            if(item.kind == ItemBarrierMaker)
            {
                array<vec2> ends;
                // The width is divided by gridSize to get level units before the segment ends are
                // built; the ends come in pairs, one pair per segment.
                Barrier::constructBarrierPoints(item.vertices, item.width / gridSize, ends);
                C.colorf(0.5f, 0.5f, 1, 1);
                for(uint32_t j = 0; j + 1 < ends.size(); j += 2)
                {
                    const vec2 a = convertLevelToCanvasCoord(ends[j]);
                    const vec2 b = convertLevelToCanvasCoord(ends[j + 1]);
                    // n is perpendicular to the segment. A zero-length segment has no direction
                    // and is skipped.
                    vec2 n(b.y - a.y, -(b.x - a.x));
                    if(n.len() == 0)
                        continue;
                    // Half the width in canvas units: width 50, gridSize 100 and zoom 100 give 25
                    // units on each side.
                    n.normalize(item.width * 0.5f / gridSize * zoom);
                    const vec2 quad[4] = {a + n, a - n, b - n, b + n};
                    C.draw_poly(quad, 4);
                }
            }
            else if(item.kind == ItemVoid)
            {
                C.colorf(0.2f, 1, 0.2f, 1);
                // A wide green line is drawn under the normal line drawn just below.
                lineWidth(7);
                renderPoly(item);
            }
            C.color(colour, 1);
            lineWidth(3);
            renderPoly(item);
            lineWidth(1);
        }
        else
        {
            levelToCanvasPoly(item.vertices, canvasPoly);
            // Blending is on only for the half-transparent fill.
            C.set_blend_mode(blend_mode_alpha);
            C.color(colour, 0.5f);
            C.draw_poly(canvasPoly.begin(), canvasPoly.size());
            C.set_blend_mode(blend_mode_off);
            vec2 mean(0, 0);
            for(const vec2& p : canvasPoly)
                mean += p;
            // The label is centred on the mean of the vertices. canvasPoly is not empty, because
            // an item with no vertices returned at the top.
            mean *= 1.0f / float(canvasPoly.size());
            C.colorf(1, 1, 1, 1);
            drawString(int(mean.x) - int(getStringWidth(15, rec.label) / 2), int(mean.y - 8), 15, rec.label);
        }
        for(uint32_t j = 0; j < item.vertices.size(); j++)
        {
            const vec2 p = convertLevelToCanvasCoord(item.vertices[j]);
            if(item.vertexSelected[j])
                C.colorf(1, 1, 0, 1);
            else
                C.colorf(1, 0, 0, 1);
            outlineBox(p, 5);
            // Path vertices are numbered by index, starting at 0.
            if(item.kind == ItemGraphPath)
            {
                C.colorf(1, 1, 1, 1);
                drawStringf(int(p.x - 4), int(p.y - 4), 15, "%u", j);
            }
        }
        return;
    }

    // Single-point items with team -1 are grey, a shade darker than neutral polygons.
    const Color colour = item.team == -1 ? Color(0.5f, 0.5f, 0.5f) : teamColor(item.team);
    C.color(colour, 1);
    if(item.kind == ItemFlag)
    {
        // The flag is drawn at 0.6 scale around the first vertex; push and pop leave the model
        // view as it was.
        C.modelView.push();
        C.modelView.translate(first.x, first.y, 0);
        C.modelView.scale(0.6f, 0.6f, 1);
        renderFlag(vec2(0, 0), colour, 1, true);
        C.modelView.pop();
    }
    else
        fillBox(first, 8);
    if(item.selected)
    {
        C.colorf(1, 1, 1, 1);
        outlineBox(first, 10);
    }
    drawLabel(rec.label, first);
}

} // namespace orvane

// The editor's view: the three coordinate spaces, snapping, scrolling and
// zooming around the pointer, the hit tests, and the screen's activation.

#include "ui/editor_user_interface.h"

#include "vantel/ui_globals.h"

#include <cmath>

namespace orvane
{

// Converts between the three coordinate spaces and snaps level points to the grid. On each idle
// tick it scrolls and zooms, keeping the level point under the pointer fixed. It also runs the hit
// tests the mouse handlers use, and locks or unlocks the mouse as the screen gains or loses focus.
// The constructor only stores the screens reference.
EditorUserInterface::EditorUserInterface(Screens& screens_) : screens(screens_) {}

void EditorUserInterface::onActivate()
{
    UserInterface::onActivate();
    hasBeenActive = true;
    // The pointer is free while the editor shows; onDeactivate locks it again for the other
    // screens.
    UIGlobals::get().window.set_mouse_lock(false);
}

// The releases of keys and the button held now reach another screen: the
// view keys let go, and a selection rectangle closes without selecting.
void EditorUserInterface::onDeactivate()
{
    UserInterface::onDeactivate();
    UIGlobals::get().window.set_mouse_lock(true);
    // Without this, a scroll or zoom key released on another screen would leave the view moving
    // when the editor returns.
    scrollUp = scrollDown = scrollLeft = scrollRight = zoomIn = zoomOut = false;
    dragSelecting = false;
}

vec2 EditorUserInterface::convertWindowToCanvasCoord(const vec2& p) const
{
    const UIGlobals& ui = UIGlobals::get();
    float x, y, w, h;
    getViewport(x, y, w, h);
    // A window with no area, such as a minimized one, would otherwise divide by zero.
    if(w <= 0 || h <= 0)
        return vec2(0, 0);
    // The bars are symmetric, so the top bar is as high as the bottom one.
    return vec2((p.x - x) * float(ui.canvasWidth) / w, (p.y - y) * float(ui.canvasHeight) / h);
}

vec2 EditorUserInterface::snapToLevelGrid(const vec2& p) const
{
    // floor(x + 0.5) rounds half up. At zoom 100, 1.23 becomes floor(12.8)/10 = 1.2. At zoom 50,
    // 1.23 becomes floor(2.96)/2 = 1.0.
    const double steps = zoom >= 100 ? 10 : 2;
    return vec2(float(floor(double(p.x) * steps + 0.5) / steps), float(floor(double(p.y) * steps + 0.5) / steps));
}

void EditorUserInterface::setMouse(int x, int y)
{
    mousePos = convertWindowToCanvasCoord(vec2(float(x), float(y)));
}

void EditorUserInterface::idle(unsigned ms)
{
    // Scrolls 0.5 canvas units per millisecond, which is 500 per second.
    const float step = float(ms) * 0.5f;
    // With both keys of a pair held, or neither, the view does not move on that axis.
    if(scrollLeft != scrollRight)
        pan.x += scrollLeft ? step : -step;
    if(scrollUp != scrollDown)
        pan.y += scrollUp ? step : -step;

    // The level point under the pointer is taken before the zoom changes; the pan correction below
    // puts it back under the pointer. Example: pan 0, zoom 100, pointer at x 400 gives level 4. At
    // zoom 110 that point would sit at 440, so pan.x drops by 40.
    const vec2 under_mouse = convertCanvasToLevelCoord(mousePos);
    if(zoomIn != zoomOut)
        zoom = float(double(zoom) * (zoomIn ? 1 + ms * 0.002 : 1 - ms * 0.002));
    zoom = std::fmin(std::fmax(zoom, min_zoom), max_zoom);
    pan += mousePos - convertLevelToCanvasCoord(under_mouse);

    // Saturating subtraction, so the time never wraps below zero.
    if(!messageHeld)
        messageTimeLeft = ms < messageTimeLeft ? messageTimeLeft - ms : 0;
}

void EditorUserInterface::findHitVertex(const vec2& p, int32_t& item, int32_t& vertex) const
{
    item = -1;
    vertex = -1;
    // Items are walked from last to first, so the one drawn on top wins. Only multi-vertex items
    // offer vertices, each inside a 10 x 10 canvas box.
    for(int32_t i = int32_t(items.size()) - 1; i >= 0; i--)
    {
        const WorldItem& candidate = items[uint32_t(i)];
        if(!candidate.rec().multiVertex)
            continue;
        for(int32_t j = int32_t(candidate.vertices.size()) - 1; j >= 0; j--)
        {
            const vec2 v = convertLevelToCanvasCoord(candidate.vertices[uint32_t(j)]);
            if(std::fabs(v.x - p.x) < 5 && std::fabs(v.y - p.y) < 5)
            {
                item = i;
                vertex = j;
                return;
            }
        }
    }
}

void EditorUserInterface::findHitItemAndEdge(const vec2& p, int32_t& item, int32_t& edge) const
{
    item = -1;
    edge = -1;
    for(int32_t i = int32_t(items.size()) - 1; i >= 0; i--)
    {
        const WorldItem& candidate = items[uint32_t(i)];
        if(candidate.vertices.is_empty())
            continue;
        // A single-point item is hit within an 8-unit box around its point; it has no edges for
        // the loop below.
        if(!candidate.rec().multiVertex)
        {
            const vec2 v = convertLevelToCanvasCoord(candidate.vertices[0]);
            if(std::fabs(v.x - p.x) < 8 && std::fabs(v.y - p.y) < 8)
            {
                item = i;
                return;
            }
        }
        // Edge j joins vertex j to j + 1, with no edge closing the last vertex back to the first.
        // The hit test projects p onto the edge: t / l is the fraction along it, which must lie
        // strictly inside (0, 1), and p must be within 5 units of that foot. A zero-length edge
        // fails because t is then 0.
        for(uint32_t j = 0; j + 1 < candidate.vertices.size(); j++)
        {
            const vec2 a = convertLevelToCanvasCoord(candidate.vertices[j]);
            const vec2 e = convertLevelToCanvasCoord(candidate.vertices[j + 1]) - a;
            const vec2 w = p - a;
            const float t = w.dot(e);
            const float l = e.dot(e);
            if(t > 0 && l > t && (p - (a + e * (t / l))).len() < 5)
            {
                item = i;
                edge = int32_t(j);
                return;
            }
        }
    }
}

} // namespace orvane

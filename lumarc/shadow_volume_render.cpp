// Drawing the shadow volume through the canvas: the black region behind the
// edges, and their outline.
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/shadow_volume.h"

namespace orvane
{
namespace
{
void line(canvas& C, const vec2& a, const vec2& b)
{
    C._glVertexXF(a);
    C._glVertexXF(b);
}
} // namespace

void shadow_volume::render_shadows(canvas& C, vec2 viewer, float radius) const
{
    // Colour is set before glBegin; every quad is opaque black.
    C.color(Color(0, 0, 0), 1);
    C.draw_prepare();
    gl().glBegin(GL_QUADS);
    // One quad per edge: its two near points, then the far points along the end and start
    // directions out to radius, in that order so the corners go round the quad.
    for(const shadow_edge& e : _edges)
    {
        C._glVertexXF(viewer + e.start.point);
        C._glVertexXF(viewer + e.end.point);
        C._glVertexXF(viewer + e.end.dir * radius);
        C._glVertexXF(viewer + e.start.dir * radius);
    }
    gl().glEnd();
}

void shadow_volume::render(canvas& C, vec2 viewer) const
{
    if(_edges.is_empty())
        return;
    const Color edge_colour(0.5f, 0.5f, 1), connector_colour(0.2f, 0.2f, 0.7f);
    C.draw_prepare();
    gl().glBegin(GL_LINES);
    C.color(edge_colour, 1);
    // The circle wraps: the last edge's end, at 2 pi, is compared as angle 0 with the first edge's
    // start.
    const polar_point* previous = &_edges.last().end;
    float previous_angle = previous->angle == 2 * float_pi ? 0 : previous->angle;
    for(const shadow_edge& e : _edges)
    {
        // Same angle but another distance marks a step between a nearer and a farther edge.
        if(previous_angle == e.start.angle && previous->length != e.start.length)
        {
            C.color(connector_colour, 1);
            line(C, viewer + previous->point, viewer + e.start.point);
            C.color(edge_colour, 1);
        }
        line(C, viewer + e.start.point, viewer + e.end.point);
        previous = &e.end;
        previous_angle = e.end.angle;
    }
    gl().glEnd();
}

} // namespace orvane

#pragma once
// Line-of-sight shadows. A shadow_volume holds, for every direction around
// the viewer, the nearest edge among the view's border and the walls near
// the view: a list of edges sorted by angle. Everything beyond those edges,
// as seen from the viewer, is hidden.
//
// Points are relative to the viewer. Angles are radians in [0, 2 pi), with
// an edge that ends on the positive x axis ending at 2 pi. Invariant of the
// list: edges in increasing angle, each starting at a smaller angle than it
// ends, neighbours not overlapping; once the border is in, the edges cover
// the whole circle from 0 to 2 pi, each starting where the one before ends.
//
// Lifetime: one per frame. The client's drawing builds it empty, adds the
// border (the visible rectangle widened by 10 units) and then the edges of
// the walls in view, draws the shadows after the background and the outline
// after the objects, and drops it at the end of the frame.
//
// Numerical trouble while merging (an edge clipped to a reversed angle range,
// a crossing outside both edges) is reported on the log channel
// "shadow_volume", which is on from the start, and the merge goes on with the
// values it has.

#include "core/array.h"
#include "core/vector_math.h"

namespace orvane
{

class canvas;

class shadow_volume
{
public:
    struct shadow_edge
    {
        polar_point start;
        polar_point end;

        // Leaves both points unset.
        shadow_edge() {}
        shadow_edge(const polar_point& start_, const polar_point& end_) : start(start_), end(end_) {}
    };

    // Adds the segment from a to b. An edge that faces away from the viewer
    // (with x right and y up, the viewer on its right going from a to b, or
    // on its line) is dropped; one that faces it goes counter-clockwise
    // around the viewer, and is split where it crosses the positive x axis.
    // border is true for the sides of the view, false for walls: a wall edge
    // only ever replaces a farther edge already in the list, a border edge
    // also fills the gaps.
    void add_edge(vec2 a, vec2 b, bool border);

    // Merges an edge with a.angle < b.angle into the list; a and b are
    // changed while it works.
    void add_shadow_edge(polar_point& a, polar_point& b, bool border);

    // out = the point of the segment p-q in the direction of ray, with its
    // angle set to ray's exactly. The segment must cross the ray's line.
    static void clip_intersect(const polar_point& p, const polar_point& q, const polar_point& ray,
                               polar_point& out);

    // Paints black, through C as one run of GL_QUADS, the region behind each
    // edge: its four corners are viewer + start, viewer + end, and the same
    // two directions out to radius. The caller passes for radius the
    // distance from the view centre to a corner of the view, so the quads
    // reach the edge of the view.
    void render_shadows(canvas& C, vec2 viewer, float radius) const;
    // Draws the edges as GL_LINES through C in (0.5, 0.5, 1); where an edge
    // starts at the angle at which the one before it ends but at another
    // distance, a connecting line in (0.2, 0.2, 0.7) joins the two first.
    // The last edge comes before the first, its end at 2 pi meeting 0.
    void render(canvas& C, vec2 viewer) const;

    const array<shadow_edge>& edges() const { return _edges; }
    // Empties the list and keeps its storage, for the next frame's edges.
    void clear() { _edges.resize(0); }

private:
    // Merges the part a-b of a new edge, which lies within the angles of e,
    // the edge at index i; returns the index of the last edge it placed.
    uint32_t merge_overlap(uint32_t i, const shadow_edge& e, const polar_point& a, const polar_point& b);

    array<shadow_edge> _edges; // sorted by angle; see the invariant above
};

// Edges are plain floats: the list moves them as bytes.
template<>
struct is_trivial_type<shadow_volume::shadow_edge>
{
    using type = true_type;
};

} // namespace orvane

#pragma once
// A level's walls on a client: the polygon set the level's barrier and void
// records fill, and the wall mesh built from it once the level is complete.
//
// Records arrive as point lists in world units with a width: a void (width
// below 0) is an open region cut out of solid rock; a wall (width 0 or more)
// is a closed loop (first point equal to last) or an open polyline.
// - The first void also adds the void rectangle: four points, placed around
//   the level when the mesh is built, and the polygon 0, 3, 2, 1, 0 (winding
//   +1), the solid rock. A void's outline is closed by its first point,
//   brought to winding -1 and added as it is, so it cuts a hole in the rock.
// - A closed wall is brought to winding +1 and grown outward by half its width
//   with mitred corners; its border loop (first index repeated) is added.
// - An open wall becomes the outline of a band half its width to each side,
//   flat at both ends: one polygon per band loop, along one side and back
//   along the other.
// Solid is therefore wherever the windings sum to more than 0: the rock (+1)
// less the voids (-1), plus the walls (+1). A wall that runs out of a void
// into the rock sums to 2 there and stays solid; the floor is exactly where
// the sum is 0.
//
// When the level's initial state is complete, construct_polytron_barriers()
// builds the mesh, the wall sides (a skirt from height -100 to 0 and a side
// from 0 to 35 along every border loop, with vertical edge lines), the glow
// band along the borders and the wall tops; render_barriers() draws them
// through the canvas.
//
// Lifetime: one per client game, for the client game's life; clear() when a
// level's transfer starts (an empty void list), construct_polytron_barriers()
// when its initial state is complete.

#include "core/array.h"
#include "core/vector_math.h"
#include "lumarc/polytron.h"
#include "lumarc/polytron_outline.h"
#include "lumarc/render_vertex.h"

#include <GL/gl.h>

namespace orvane
{
class canvas;
}

namespace orvane
{

class level_walls
{
public:
    poly_tree tree;
    polytron mesh;
    bool has_voids = false; // set by the first void; the void rectangle is then points 0 to 3

    polytron_outline<RenderVertex2CT> outline; // the glow band: widths 0 and 25
    polytron_fill<RenderVertex3T> fill;        // the wall tops at height 35
    array<RenderVertex3C> side_vertices;       // six per point of a border loop
    array<uint32_t> upper_indices;             // triangles of the sides, 0 to 35
    array<uint32_t> lower_indices;             // triangles of the skirts, -100 to 0
    array<uint32_t> upper_line_indices;        // vertical edge lines of the sides
    array<uint32_t> lower_line_indices;        // vertical edge lines of the skirts

    // How far the void rectangle reaches past the level's points on each side.
    static constexpr float void_margin_x = 1060.0f;
    static constexpr float void_margin_y = 795.0f;

    // Empties the set and forgets the voids.
    void clear();
    // Adds the polygons of one barrier (width >= 0) or void (width < 0)
    // record, its repeated neighbouring points dropped. A void or closed wall
    // of fewer than three distinct corners, or an open wall of fewer than two
    // distinct points, adds nothing (one "level_geometry" line).
    void add_barrier(const array<vec2>& points, float width);
    // Places the void rectangle around the level (when it has voids), then
    // builds the mesh from the set; the set is decomposed once.
    void build_mesh();
    // The void rectangle's corners: the box of every point from index 4 on,
    // widened by the margins. Only when there are voids.
    void place_void_rectangle();
    // build_mesh, then the wall sides, the glow band (t scaled to the loop's
    // length / 256, coloured from s) and the wall tops (texture coordinates
    // x / 512, y / 512, height 35).
    void construct_polytron_barriers();
    // Draws the tops with `top_texture` (replace), the sides and skirts, and
    // the glow band with `beam_texture` (modulate), using the depth test as a
    // mask: depth never reaches GL, so with writes on the first thing drawn
    // at a pixel keeps it. A texture of 0 draws untextured. Leaves texturing,
    // blending and the depth test off and the depth comparison at always.
    void render_barriers(canvas& C, GLuint top_texture, GLuint beam_texture) const;

    // The winding test over a closed list (its last point equal to its first):
    // the sum over i of (x[i+1] - x[i])·(y[i] + y[i+1]) is at least 0.
    static bool is_clockwise(const array<vec2>& points);
    static void reverse_winding(array<vec2>& points);

private:
    void build_sides();
    // Numbers the points the border loops use in order of first use and
    // appends the six side vertices of each (number n: vertices 6n to
    // 6n + 5); returns every mesh point's number, 0xFFFFFFFF for a point no
    // loop uses.
    array<uint32_t> number_border_points();
    // The triangles and edge lines of the sides and skirts along every border
    // loop, between the side vertices of its numbered points.
    void index_sides(const array<uint32_t>& number);
    // The passes of render_barriers: the tops, which take every pixel they
    // cover; the sides, then the skirts behind them without taking their
    // pixels; the glow band.
    void draw_tops(canvas& C, GLuint top_texture) const;
    void draw_sides(canvas& C) const;
    void draw_glow(canvas& C, GLuint beam_texture) const;
    void build_outline();
    void build_fill();
    void add_void(array<vec2> points);
    void add_closed_wall(array<vec2> points, float width);
    void add_open_wall(const array<vec2>& points, float width);
};

} // namespace orvane

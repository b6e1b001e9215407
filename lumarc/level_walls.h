#pragma once
// A level's walls on a client: the polygon set the level's barrier and void
// records fill, and the wall mesh built from it once the level is complete.
//
// Records arrive as point lists in world units with a width: a void (width
// below 0) is an open region cut out of solid rock; a wall (width 0 or more)
// is a closed loop (first point equal to last) or an open polyline.
// - The first void also adds the void rectangle: four points, placed around
//   the level when the mesh is built, and the polygon 0, 1, 2, 3, 0, so every
//   void becomes a hole in solid rock. A void's outline is closed by its first
//   point, brought to winding +1 and added as it is.
// - A closed wall is brought to winding +1 and grown outward by half its width
//   with mitred corners; its border loop (first index repeated) is added.
// - An open wall becomes the outline of a band half its width to each side,
//   flat at both ends: one polygon per band loop, along one side and back
//   along the other.
//
// Lifetime: one per client game, for the client game's life; clear() when a
// level's transfer starts (an empty void list), build_mesh() when its initial
// state is complete.

#include "core/array.h"
#include "core/vector_math.h"
#include "lumarc/polytron.h"

namespace orvane
{

class level_walls
{
public:
    poly_tree tree;
    polytron mesh;
    bool has_voids = false; // set by the first void; the void rectangle is then points 0 to 3

    // How far the void rectangle reaches past the level's points on each side.
    static constexpr float void_margin_x = 1060.0f;
    static constexpr float void_margin_y = 795.0f;

    // Empties the set and forgets the voids.
    void clear();
    // Adds the polygons of one barrier (width >= 0) or void (width < 0)
    // record; fewer than two points add nothing.
    void add_barrier(const array<vec2>& points, float width);
    // Places the void rectangle around the level (when it has voids), then
    // builds the mesh from the set; the set is decomposed once.
    void build_mesh();
    // The void rectangle's corners: the box of every point from index 4 on,
    // widened by the margins. Only when there are voids.
    void place_void_rectangle();

    // The winding test over a closed list (its last point equal to its first):
    // the sum over i of (x[i+1] - x[i])·(y[i] + y[i+1]) is at least 0.
    static bool is_clockwise(const array<vec2>& points);
    static void reverse_winding(array<vec2>& points);

private:
    void add_void(array<vec2> points);
    void add_closed_wall(array<vec2> points, float width);
    void add_open_wall(const array<vec2>& points, float width);
};

} // namespace orvane

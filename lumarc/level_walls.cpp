// The polygons that barrier and void records add to a client's level polygon
// set, and the wall mesh built from the set.
#include "lumarc/level_walls.h"

#include "decomposition/progress-log.h"
#include "lumarc/polytron_outline.h"

#include <glm/common.hpp>

#include <cfloat>

namespace orvane
{

void level_walls::clear()
{
    tree.clear();
    has_voids = false;
}

bool level_walls::is_clockwise(const array<vec2>& points)
{
    float sum = 0.0f;
    for(uint32_t i = 0; i + 1 < points.size(); i++)
        sum += (points[i + 1].x - points[i].x) * (points[i].y + points[i + 1].y);
    return sum >= 0.0f;
}

void level_walls::reverse_winding(array<vec2>& points)
{
    const uint32_t n = points.size();
    for(uint32_t i = 0; i < n / 2; i++)
    {
        const vec2 swap = points[i];
        points[i] = points[n - 1 - i];
        points[n - 1 - i] = swap;
    }
}

void level_walls::add_barrier(const array<vec2>& points, float width)
{
    if(points.size() < 2)
        return;
    const bool closed = points[0] == points[points.size() - 1];
    // A repeated neighbour makes an edge of no length and no direction.
    array<vec2> distinct;
    for(const vec2& point : points)
        if(distinct.is_empty() || !(distinct.last() == point))
            distinct.push_back(point);
    // A loop (a void, or a closed wall) needs three corners to hold an area,
    // an open wall two points.
    const uint32_t corners = distinct.size() - (closed && distinct.size() > 1 ? 1 : 0);
    if(corners < ((width < 0.0f || closed) ? 3u : 2u))
    {
        decomposition::faultLine("A wall or void outline of %u distinct points has no area; it is not added", corners);
        return;
    }
    if(width < 0.0f)
        add_void(distinct);
    else if(closed)
        add_closed_wall(distinct, width);
    else
        add_open_wall(distinct, width);
}

void level_walls::add_void(array<vec2> points)
{
    if(tree.verts.empty())
    {
        has_voids = true;
        const vec2 frame[4];
        tree.add_vertices(frame, 4);
        // Corners 0 to 3 go round the box so that this order winds +1.
        const unsigned rectangle[5] = {0, 3, 2, 1, 0};
        tree.add_indexed_poly(rectangle, 5, 0);
    }
    if(!(points[0] == points[points.size() - 1]))
        points.push_back(points[0]);
    if(is_clockwise(points))
        reverse_winding(points);
    tree.add_poly(&points[0], points.size());
}

void level_walls::add_closed_wall(array<vec2> points, float width)
{
    points.pop_back(); // the repeated last point
    array<vec2> loop = points;
    loop.push_back(points[0]); // the winding test covers the closing edge
    if(!is_clockwise(loop))
        reverse_winding(points);

    polytron outline;
    outline.convex_poly(points, true);
    if(outline.prims.size() == 0)
        return; // fewer than two points: no wall
    const polytron::primitive& border = outline.prims[0];
    for(uint32_t k = 0; k + 1 < border.vertex_count; k++)
    {
        const uint32_t point = outline.indices[border.first + k];
        outline.verts[point] += outline.props[border.first + k].corner * (width * 0.5f);
    }
    const unsigned base = tree.add_vertices(&outline.verts[0], outline.verts.size());
    tree.add_indexed_poly(&outline.indices[border.first], border.vertex_count, base);
}

void level_walls::add_open_wall(const array<vec2>& points, float width)
{
    polytron path;
    path.convex_poly(points, false);
    polytron_outline<vec2> band;
    band.set(path, width * 0.5f, width * 0.5f);
    if(band.verts.size() == 0)
        return; // a wall of width 0 has no area
    const unsigned base = tree.add_vertices(&band.verts[0], band.verts.size());
    for(uint32_t b = 0; b < band.beams.size(); b++)
    {
        const polytron_outline<vec2>::beam& beam = band.beams[b];
        const uint32_t* quads = band.indices.size() ? &band.indices[beam.index_start] : nullptr;
        const uint32_t count = beam.index_count / 4;
        array<unsigned> loop;
        for(uint32_t q = 0; q < count; q++) // along one side ...
        {
            if(loop.size() == 0 || loop[loop.size() - 1] != quads[4 * q + 1])
                loop.push_back(quads[4 * q + 1]);
            loop.push_back(quads[4 * q + 2]);
        }
        for(uint32_t q = count; q > 0; q--) // ... and back along the other
        {
            if(loop.size() == 0 || loop[loop.size() - 1] != quads[4 * (q - 1) + 3])
                loop.push_back(quads[4 * (q - 1) + 3]);
            loop.push_back(quads[4 * (q - 1)]);
        }
        if(loop.size())
            tree.add_indexed_poly(&loop[0], loop.size(), base);
    }
}

void level_walls::place_void_rectangle()
{
    if(!has_voids || tree.verts.size() < 4)
        return;
    glm::dvec2 low(DBL_MAX, DBL_MAX), high(-DBL_MAX, -DBL_MAX);
    for(size_t i = 4; i < tree.verts.size(); i++)
    {
        low = glm::min(low, tree.verts[i]);
        high = glm::max(high, tree.verts[i]);
    }
    if(tree.verts.size() == 4)
        low = high = glm::dvec2(0.0, 0.0);
    low -= glm::dvec2(void_margin_x, void_margin_y);
    high += glm::dvec2(void_margin_x, void_margin_y);
    tree.verts[0] = glm::dvec2(low.x, low.y);
    tree.verts[1] = glm::dvec2(high.x, low.y);
    tree.verts[2] = glm::dvec2(high.x, high.y);
    tree.verts[3] = glm::dvec2(low.x, high.y);
}

void level_walls::build_mesh()
{
    place_void_rectangle();
    mesh.poly_tree(tree);
}

} // namespace orvane

// The level polygon set: additions, refusals, and the one decomposition run.
#include "decomposition/progress-log.h"
#include "lumarc/polytron.h"

#include <cmath>

namespace orvane
{
namespace
{
// NaN or infinity in either coordinate refuses every polygon that uses the point.
bool finite(const glm::dvec2& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
} // namespace

unsigned poly_tree::add_vertices(const float* xy, unsigned n)
{
    // The new points start at the count held before appending: with 10 points held, adding 3
    // returns 10 for points 10..12.
    const unsigned first = unsigned(verts.size());
    for(unsigned i = 0; i < n; i++)
        verts.push_back(glm::dvec2(xy[2 * i], xy[2 * i + 1]));
    return first;
}

unsigned poly_tree::add_vertices(const vec2* points, unsigned n)
{
    const unsigned first = unsigned(verts.size());
    for(unsigned i = 0; i < n; i++)
        verts.push_back(glm::dvec2(points[i].x, points[i].y));
    return first;
}

void poly_tree::add_indexed_poly(const unsigned* idx, unsigned n, unsigned base)
{
    std::vector<int32_t> polygon;
    polygon.reserve(n);
    for(unsigned i = 0; i < n; i++)
    {
        // Summed in 64 bits, so a large base plus index cannot wrap to a small in-range value
        // before the bounds test.
        const uint64_t index = uint64_t(base) + idx[i];
        if(index >= verts.size() || !finite(verts[size_t(index)]))
        {
            decomposition::faultLine("Refused a wall polygon of %u points: point %llu is %s", n,
                                     (unsigned long long)index, index >= verts.size() ? "missing" : "not finite");
            // A refused polygon adds nothing, but points appended earlier stay, so indices from
            // earlier add_vertices calls remain valid.
            return;
        }
        polygon.push_back(int32_t(index));
    }
    polys.push_back(std::move(polygon));
}

void poly_tree::add_poly(const vec2* points, unsigned n)
{
    // Every point is checked before any is appended, so a refusal leaves verts unchanged.
    for(unsigned i = 0; i < n; i++)
    {
        if(!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
        {
            decomposition::faultLine("Refused a wall polygon of %u points: point %u is not finite", n, i);
            return;
        }
    }
    const int32_t first = int32_t(add_vertices(points, n));
    std::vector<int32_t> polygon(n);
    for(unsigned i = 0; i < n; i++)
        polygon[i] = first + int32_t(i);
    polys.push_back(std::move(polygon));
}

// Points go too, so indices returned before the call refer to nothing afterwards.
void poly_tree::clear()
{
    polys.clear();
    tris.clear();
    verts.clear();
    trees.clear();
}

void poly_tree::compute_trees_and_tris()
{
    // Only a non-empty trees stops the work, so a set whose computation yields no areas recomputes
    // on each call.
    if(!trees.empty())
        return;
    std::vector<decomposition::VertexLinkage> links = decomposition::insertSteinerVerticesForPolygons(verts, polys);
    std::vector<decomposition::Polygon> loops = decomposition::decomposePolygonGraph(verts, std::move(links));
    std::vector<decomposition::PolygonTree> nesting = decomposition::buildPolygonTrees(verts, std::move(loops));
    trees = decomposition::buildPolygonAreaTrees(std::move(nesting));
    // Emptied first so tris holds exactly one triangle list per area, entry k belonging to
    // trees[k].
    tris.clear();
    tris.reserve(trees.size());
    for(const decomposition::PolygonWithHolesTree& area : trees)
        tris.push_back(decomposition::triangulatePolygonWithHoles(verts, area));
}

} // namespace orvane

// The ring graph of an area with holes: one ring of corners per boundary, each
// corner keyed by its turn in the frame of the edge arriving at it.
#include "decomposition/triangulation-internal.h"

#include <glm/geometric.hpp>

namespace decomposition::internal
{
namespace
{
constexpr double samePlace = 1e-6;

glm::dvec2 pointOf(const Points& points, const std::vector<Vertex>& corners, int32_t corner)
{
    return points[size_t(corners[size_t(corner)].index)];
}
} // namespace

// The columns are (s·n.y, n.x) and (−s·n.x, n.y), so v maps to (s·(n.y·v.x − n.x·v.y), n·v). For
// example, with d=(1,0) and w=1, v=(0,1) maps to (−1,0). A zero-length d gives NaN entries.
glm::dmat2 createDirectionTransformationMatrix(glm::dvec2 d, int32_t w)
{
    const glm::dvec2 n = d / glm::length(d);
    const double s = double(w);
    return glm::dmat2(glm::dvec2(s * n.y, n.x), glm::dvec2(-s * n.x, n.y));
}

bool compareDirections(glm::dvec2 a, glm::dvec2 b, bool uTurnLast)
{
    // A key with |x| ≤ 1e-6 and negative forward part counts as a reversal. Because a is tested
    // first, two reversals compare as !uTurnLast.
    if(std::abs(a.x) <= samePlace && a.y < 0.0)
        return !uTurnLast;
    if(std::abs(b.x) <= samePlace && b.y < 0.0)
        return uTurnLast;
    // When both turns are convex, the one with the larger forward part comes first, i.e. the
    // straighter turn.
    if(a.x > 0.0 && b.x > 0.0)
        return b.y < a.y;
    if(a.x < 0.0 && b.x < 0.0)
        return b.y > a.y;
    // When the signs differ, the key with the smaller sideways part comes first, so concave keys
    // come before convex ones.
    return b.x > a.x;
}

int32_t buildVertexGraph(const Points& points, std::vector<Vertex>& corners, const Polygon& polygon, int32_t w)
{
    if(polygon.indices.empty())
        return -1;
    const int32_t first = int32_t(corners.size());
    int32_t rightmost = -1;
    glm::dvec2 prevPoint = points[size_t(polygon.indices.back())];
    for(size_t k = 0; k < polygon.indices.size(); k++)
    {
        const glm::dvec2 p = points[size_t(polygon.indices[k])];
        // prevPoint starts at the last index, so the first point is compared against the last, but
        // it is kept regardless. Example: indices placing points at (0,0), (0,0), (1,0) keep only
        // the first and third.
        const bool keep = k == 0 || std::abs(p.x - prevPoint.x) > samePlace || std::abs(p.y - prevPoint.y) > samePlace;
        prevPoint = p;
        if(!keep)
            continue;
        const int32_t corner = int32_t(corners.size());
        Vertex vertex;
        vertex.index = polygon.indices[k];
        vertex.next = corner + 1;
        corners.push_back(vertex);
        // The strict > keeps the earliest corner when several share the largest x.
        if(rightmost == -1 || p.x > pointOf(points, corners, rightmost).x)
            rightmost = corner;
    }
    corners.back().next = first; // the ring closes

    const int32_t end = int32_t(corners.size());
    for(int32_t c = first; c < end; c++)
    {
        // The ring's first corner takes its arriving edge from the last kept corner.
        const int32_t before = c == first ? end - 1 : c - 1;
        const glm::dvec2 cur = pointOf(points, corners, c);
        const glm::dvec2 leaving = pointOf(points, corners, corners[size_t(c)].next) - cur;
        corners[size_t(c)].direction = createDirectionTransformationMatrix(cur - pointOf(points, corners, before), w) *
                                       (leaving / glm::length(leaving));
    }
    return rightmost;
}

VertexGraph buildVertexGraph(const Points& points, const PolygonWithHoles& area)
{
    const int32_t w = area.getWinding();
    VertexGraph graph;
    size_t corners = area.indices.size();
    for(const Polygon& hole : area.holes)
        corners += hole.indices.size() + 2;
    graph.vertices.reserve(corners);
    graph.polygons.reserve(area.holes.size() + 1);

    auto addRing = [&](const Polygon& polygon) {
        const int32_t first = int32_t(graph.vertices.size());
        const int32_t rightmost = buildVertexGraph(points, graph.vertices, polygon, w);
        // A polygon without points adds no corners and no ring entry.
        if(rightmost == -1)
            return false;
        graph.polygons.push_back(VertexGraph::Polygon{rightmost, first, polygon.aabb});
        return true;
    };
    for(const Polygon& hole : area.holes)
        addRing(hole);
    // An outer boundary without points clears every ring entry, even though hole corners remain in
    // vertices. buildSimplePolygon then treats the empty polygons list as nothing to walk.
    if(!addRing(area))
        graph.polygons.clear();
    return graph;
}

} // namespace decomposition::internal

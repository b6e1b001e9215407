// Ear clipping of the simple polygon an area's ring graph was walked into: the
// corners are kept sorted by their turn, and the ear cut next is the corner
// latest in that order that no reflex corner lies inside.
#include "decomposition/progress-log.h"
#include "decomposition/triangulation-internal.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace decomposition::internal
{
namespace
{
constexpr double margin = 1e-6;

void insertByDirection(std::vector<int32_t>& order, const VertexGraph& graph, int32_t corner)
{
    const size_t at = binarySearchVertexByDirection(order, graph, graph.vertices[size_t(corner)].direction);
    order.insert(order.begin() + ptrdiff_t(at), corner);
}

bool removeFromEnd(std::vector<int32_t>& order, int32_t corner)
{
    const auto found = std::find(order.rbegin(), order.rend(), corner);
    if(found == order.rend())
        return false;
    order.erase(std::next(found).base());
    return true;
}

// The ear latest in the order; -1 when there is none, -2 when the polygon is
// broken (a corner's neighbours do not lead around it).
int32_t findEar(const Points& points, const VertexGraph& graph, const std::vector<int32_t>& order, int32_t w)
{
    for(size_t i = order.size(); i > 0; i--)
    {
        const std::optional<bool> ear = isEar(points, graph, w, order[i - 1]);
        if(!ear)
            return -2;
        if(*ear)
            return order[i - 1];
    }
    return -1;
}
} // namespace

size_t binarySearchVertexByDirection(const std::vector<int32_t>& order, const VertexGraph& graph, glm::dvec2 key)
{
    size_t low = 0, high = order.size();
    while(low < high)
    {
        const size_t middle = (low + high) / 2;
        if(compareDirections(graph.vertices[size_t(order[middle])].direction, key, true))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::optional<std::vector<int32_t>> sortVerticesByDirections(VertexGraph& graph)
{
    std::vector<int32_t> order;
    const int32_t first = graph.polygons.back().firstVertex;
    int32_t corner = first;
    for(size_t steps = 0; steps <= graph.vertices.size(); steps++)
    {
        const int32_t next = graph.vertices[size_t(corner)].next;
        if(next < 0)
            return std::nullopt;
        graph.vertices[size_t(next)].prev = corner;
        insertByDirection(order, graph, corner);
        corner = next;
        if(corner == first)
            return order;
    }
    return std::nullopt;
}

std::optional<bool> isEar(const Points& points, const VertexGraph& graph, int32_t w, int32_t V)
{
    const Vertex& v = graph.vertices[size_t(V)];
    const glm::dvec2 a = pointOf(points, graph, v.prev), b = pointOf(points, graph, V), c = pointOf(points, graph, v.next);
    const double s = double(w);
    const glm::dvec2 ab = b - a, bc = c - b, ca = a - c;
    const glm::dvec2 nab = s * glm::dvec2(ab.y, -ab.x), nbc = s * glm::dvec2(bc.y, -bc.x), nca = s * glm::dvec2(ca.y, -ca.x);
    auto atCorner = [&](glm::dvec2 p) { return atOnePlace(p, a) || atOnePlace(p, b) || atOnePlace(p, c); };
    // A reflex corner on an edge of the triangle blocks it as well as one
    // inside: the polygon may fold back out of the triangle there (Steiner
    // points and grid corners often lie exactly on such a line). Corners at
    // the triangle's own places (bridge copies) do not.
    auto blocks = [&](glm::dvec2 p) {
        return glm::dot(p - a, nab) >= -margin && glm::dot(p - b, nbc) >= -margin && glm::dot(p - c, nca) >= -margin &&
               !atCorner(p);
    };
    int32_t x = graph.vertices[size_t(v.next)].next;
    for(size_t steps = 0; x != v.prev; steps++)
    {
        if(x < 0 || steps > graph.vertices.size())
            return std::nullopt;
        const Vertex& corner = graph.vertices[size_t(x)];
        if(!corner.isConvex() && blocks(points[size_t(corner.index)]))
            return false;
        x = corner.next;
    }
    return true;
}

void cutTriangle(const Points& points, VertexGraph& graph, std::vector<Triangle>& triangles, int32_t V, int32_t w)
{
    const int32_t P = graph.vertices[size_t(V)].prev, N = graph.vertices[size_t(V)].next;
    Vertex& p = graph.vertices[size_t(P)];
    Vertex& n = graph.vertices[size_t(N)];
    progressLine("Cut triangle: %d %d %d", p.index, graph.vertices[size_t(V)].index, n.index);
    triangles.push_back(Triangle(p.index, graph.vertices[size_t(V)].index, n.index));
    p.next = N;
    n.prev = P;
    const glm::dvec2 pp = pointOf(points, graph, P), np = pointOf(points, graph, N);
    // The leaving vectors are not normalised here: y is scaled by the edge length.
    p.direction = createDirectionTransformationMatrix(pp - pointOf(points, graph, p.prev), w) * (np - pp);
    n.direction = createDirectionTransformationMatrix(np - pp, w) * (pointOf(points, graph, n.next) - np);
}

std::optional<std::vector<Triangle>> triangulatePolygonGraph(const Points& points, VertexGraph& graph, int32_t w,
                                                             TriangulationFault& fault)
{
    std::vector<Triangle> triangles;
    if(graph.vertices.size() <= 2 || graph.polygons.empty())
        return triangles;
    std::optional<std::vector<int32_t>> sorted = sortVerticesByDirections(graph);
    if(!sorted)
    {
        fault = {"the simple polygon does not close", -1};
        return std::nullopt;
    }
    std::vector<int32_t>& order = *sorted;
    triangles.reserve(order.size());
    while(order.size() > 2)
    {
        const int32_t ear = findEar(points, graph, order, w);
        if(ear < 0)
        {
            fault = {ear == -1 ? "no ear left to cut" : "the simple polygon does not close", -1};
            return std::nullopt;
        }
        const int32_t P = graph.vertices[size_t(ear)].prev, N = graph.vertices[size_t(ear)].next;
        if(!removeFromEnd(order, ear) || !removeFromEnd(order, P) || !removeFromEnd(order, N))
        {
            fault = {"the corner order lost a corner", graph.vertices[size_t(ear)].index};
            return std::nullopt;
        }
        cutTriangle(points, graph, triangles, ear, w);
        insertByDirection(order, graph, P);
        insertByDirection(order, graph, N);
    }
    return triangles;
}

} // namespace decomposition::internal

namespace decomposition
{

std::vector<Triangle> triangulatePolygonWithHoles(const Points& points, const PolygonWithHoles& area)
{
    const int32_t w = area.getWinding();
    internal::VertexGraph graph = internal::buildVertexGraph(points, area);
    internal::progressBlankLine();
    internal::progressLine("Cutting polygon into simple");
    internal::TriangulationFault fault;
    std::optional<std::vector<Triangle>> triangles;
    if(internal::cutPolygonGraphIntoSimple(points, graph, w, fault) && internal::buildSimplePolygon(points, graph, w, fault))
    {
        internal::progressBlankLine();
        internal::progressLine("Triangulating polygon");
        triangles = internal::triangulatePolygonGraph(points, graph, w, fault);
    }
    if(triangles)
        return std::move(*triangles);
    faultLine("Area of %zu points and %zu holes left without triangles: %s (point %d)", area.indices.size(),
                        area.holes.size(), fault.what, fault.point);
    return {};
}

} // namespace decomposition

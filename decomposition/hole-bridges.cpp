// Bridges from every hole of an area to a corner it can see on another ring:
// a ray from the hole's rightmost corner in +x finds the nearest edge, whose
// farther end is the candidate unless a reflex corner blocks the view.
#include "decomposition/progress-log.h"
#include "decomposition/triangulation-internal.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace decomposition::internal
{
namespace
{
// Slack for the same-height checks on the bridge ends and for the triangle and slope tests of
// findVisibleVertex.
constexpr double tolerance = 1e-6;

int32_t indexOf(const VertexGraph& graph, int32_t corner)
{
    return graph.vertices[size_t(corner)].index;
}

// The number of corners of ring i (they run from its first corner to the
// next ring's, or to the end of the list).
int32_t ringSize(const VertexGraph& graph, size_t i)
{
    const int32_t end = i + 1 < graph.polygons.size() ? graph.polygons[i + 1].firstVertex : int32_t(graph.vertices.size());
    return end - graph.polygons[i].firstVertex;
}

// Calls visit(corner) for every corner of ring i, following `next` from its
// first corner (at most once around; the rings are not yet bridged).
template <typename Visit>
void forEachCorner(const VertexGraph& graph, size_t i, Visit visit)
{
    int32_t corner = graph.polygons[i].firstVertex;
    // The step count stops a next chain that never returns to the first corner; a corner of -1
    // stops at a corner whose next was cleared.
    for(int32_t step = ringSize(graph, i); step > 0 && corner >= 0; step--)
    {
        visit(corner);
        corner = graph.vertices[size_t(corner)].next;
        if(corner == graph.polygons[i].firstVertex)
            break;
    }
}
} // namespace

std::optional<MutualVisibilityCandidate> findVisibilityCandidate(const Points& points, const VertexGraph& graph,
                                                                 size_t h, int32_t w)
{
    const int32_t m = graph.polygons[h].rightmostVertex;
    const glm::dvec2 mp = pointOf(points, graph, m);
    progressBlankLine();
    progressLine("Lookup vertex:  %d", indexOf(graph, m));

    // best.x starts infinite so that any crossing at or right of m replaces it.
    glm::dvec2 best(INFINITY, mp.y);
    int32_t edge = -1;
    for(size_t i = 0; i < graph.polygons.size(); i++)
    {
        const Polygon::AABB& box = graph.polygons[i].aabb;
        // Rings whose box lies wholly left of m, or does not span m's height, cannot hold a
        // crossing of the ray.
        if(i == h || box.max.x < mp.x || box.min.y > mp.y || mp.y > box.max.y)
            continue;
        forEachCorner(graph, i, [&](int32_t a) {
            const glm::dvec2 ap = pointOf(points, graph, a);
            const glm::dvec2 bp = pointOf(points, graph, graph.vertices[size_t(a)].next);
            if(ap.x < mp.x && bp.x < mp.x)
                return;
            // The second test drops edges with both ends strictly on one side of the ray's line.
            // The first keeps only edges whose end B is on the side the winding w allows: with w
            // positive, B must not be above m. An edge ending exactly at m's height passes both
            // tests.
            if((bp.y - mp.y) * double(w) > 0.0 || (ap.y - mp.y) * (bp.y - mp.y) > 0.0)
                return;
            // t is the fraction from A to B where the edge reaches m's height. An edge lying along
            // the ray gives 0/0, so x is NaN and the comparison below never picks it.
            const double t = (ap.y - mp.y) / (ap.y - bp.y);
            // At t = 1 the crossing is B itself; A + (B - A) could round off it.
            const glm::dvec2 x = t == 1.0 ? bp : ap + (bp - ap) * t;
            progressLine("  Candidate edge: %d %d", indexOf(graph, a), indexOf(graph, graph.vertices[size_t(a)].next));
            // The nearest crossing at or right of m wins; an equal one found later does not
            // replace it.
            if(x.x >= mp.x && x.x < best.x)
            {
                best = x;
                edge = a;
            }
        });
    }
    if(edge == -1)
        return std::nullopt;

    const int32_t e0 = edge, e1 = graph.vertices[size_t(edge)].next;
    progressLine("  Closest edge: %d %d", indexOf(graph, e0), indexOf(graph, e1));
    // The end of the edge with the larger x is the candidate; equal x picks e0.
    const bool firstIsFarther = pointOf(points, graph, e0).x >= pointOf(points, graph, e1).x;
    const int32_t p = firstIsFarther ? e0 : e1, q = firstIsFarther ? e1 : e0;
    progressLine("  Visibility candidate: %d", indexOf(graph, p));
    return MutualVisibilityCandidate{mp, best, pointOf(points, graph, p), pointOf(points, graph, q), m, p, q};
}

int32_t findVisibleVertex(const Points& points, const VertexGraph& graph, size_t h,
                          const MutualVisibilityCandidate& candidate)
{
    const glm::dvec2 m = candidate.vertexPoint, x = candidate.intersectionPoint, p = candidate.candidatePoint;
    // p at m's height lies on the ray itself, so nothing can stand between them.
    if(p.y == m.y)
        return candidate.candidateVertex;
    // s mirrors the tests so the triangle m, x, p is handled alike whether p lies above or below
    // the ray.
    const double s = p.y > m.y ? 1.0 : -1.0;
    const glm::dvec2 mp = p - m, pq = candidate.otherPoint - p;
    const glm::dvec2 nMP = s * glm::dvec2(mp.y, -mp.x), nPQ = s * glm::dvec2(pq.y, -pq.x);
    Polygon::AABB triangle(m);
    triangle.expand(x);
    triangle.expand(p);

    int32_t winner = -1;
    double winnerSlope = 0.0, winnerDistance = 0.0;
    for(size_t i = 0; i < graph.polygons.size(); i++)
    {
        const Polygon::AABB& box = graph.polygons[i].aabb;
        if(i == h || box.max.x < triangle.min.x - tolerance || box.min.x > triangle.max.x + tolerance ||
           box.max.y < triangle.min.y - tolerance || box.min.y > triangle.max.y + tolerance)
            continue;
        forEachCorner(graph, i, [&](int32_t corner) {
            if(graph.vertices[size_t(corner)].isConvex())
                return;
            const glm::dvec2 c = pointOf(points, graph, corner), r = c - m;
            // A corner is kept when it lies, within tolerance, on p's side of the ray, on the
            // inner side of line m-p, and on the inner side of the edge line through p and q;
            // corners on these lines count as inside.
            if(r.y * s < -tolerance || glm::dot(r, nMP) < -tolerance || glm::dot(c - p, nPQ) < -tolerance)
                return;
            progressLine("  New candidate: %d", indexOf(graph, corner));
            // slope measures the corner's angle off the ray; the smallest angle wins and ties
            // within tolerance go to the nearer corner. Corners at r = (4, 1) and (2, 0.5) both
            // have slope 0.25, so (2, 0.5) wins.
            const double slope = r.y * s / (c.x - m.x), distance = glm::length(r);
            if(winner == -1 || slope < winnerSlope - tolerance ||
               (std::abs(slope - winnerSlope) <= tolerance && distance < winnerDistance))
            {
                winner = corner;
                winnerSlope = slope;
                winnerDistance = distance;
            }
        });
    }
    // With no reflex corner in the triangle, p itself is visible from m.
    return winner != -1 ? winner : candidate.candidateVertex;
}

void cutGraph(VertexGraph& graph, int32_t a, int32_t b)
{
    // Each end's next, if set, is moved into its links and cleared to -1 before the two ends are
    // linked both ways.
    for(const int32_t end : {a, b})
    {
        Vertex& corner = graph.vertices[size_t(end)];
        if(corner.next != -1)
        {
            corner.links.push_back(corner.next);
            corner.next = -1;
        }
    }
    graph.vertices[size_t(a)].links.push_back(b);
    graph.vertices[size_t(b)].links.push_back(a);
}

bool cutPolygonGraphIntoSimple(const Points& points, VertexGraph& graph, int32_t w, TriangulationFault& fault)
{
    // Every ring but the last gets a bridge from its rightmost corner; with no rings there are
    // none.
    const size_t holes = graph.polygons.empty() ? 0 : graph.polygons.size() - 1;
    std::vector<std::pair<int32_t, int32_t>> bridges;
    bridges.reserve(holes);
    for(size_t h = 0; h < holes; h++)
    {
        const std::optional<MutualVisibilityCandidate> c = findVisibilityCandidate(points, graph, h, w);
        if(!c)
        {
            fault = {"no edge to the right of a hole's rightmost corner", indexOf(graph, graph.polygons[h].rightmostVertex)};
            return false;
        }
        int32_t target;
        // When either end of the crossed edge is at m's height within tolerance, that end is taken
        // without the triangle search.
        if(std::abs(c->vertexPoint.y - c->candidatePoint.y) <= tolerance)
            target = c->candidateVertex;
        else if(std::abs(c->vertexPoint.y - c->otherPoint.y) <= tolerance)
            target = c->otherVertex;
        else
            target = findVisibleVertex(points, graph, h, *c);
        progressLine("Visible vertex: %d", indexOf(graph, target));
        bridges.push_back({c->vertex, target});
    }
    // All bridges are found before any is cut: cutGraph clears next links, which forEachCorner
    // follows, so cutting earlier would change later searches.
    for(const auto& [hole, target] : bridges)
        cutGraph(graph, hole, target);
    return true;
}

} // namespace decomposition::internal

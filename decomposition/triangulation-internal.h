#pragma once
// The internal steps of the triangulation, declared for the library's own
// files and for the tests; callers use decomposition/triangulation.h.

#include "decomposition/triangulation.h"

#include <glm/mat2x2.hpp>

#include <cmath>
#include <cstddef>
#include <optional>

namespace decomposition::internal
{

// One corner of the ring graph of an area.
struct Vertex
{
    int32_t index = 0;                 // point index
    int32_t prev = -1;                 // graph index of the previous corner on the final polygon
    int32_t next = -1;                 // graph index of the next corner; -1 while onward links are in `links`
    glm::dvec2 direction{0.0, 0.0};    // the leaving edge in the frame of the arriving edge
    std::vector<int32_t> links;        // a bridge corner's onward links: its former next and its bridge partners

    bool isConvex() const { return direction.x > 0.0; }
};

// The corners of every ring of an area; the corners of one ring occupy
// consecutive graph indices from its `firstVertex` to the next ring's.
struct VertexGraph
{
    struct Polygon
    {
        int32_t rightmostVertex = -1;  // graph index of the corner with the largest x
        int32_t firstVertex = -1;      // graph index of the ring's first corner
        decomposition::Polygon::AABB aabb;
    };

    std::vector<Vertex> vertices;
    std::vector<Polygon> polygons;     // the holes in their order, then the outer boundary
};

// The place of graph corner `corner`.
inline glm::dvec2 pointOf(const Points& points, const VertexGraph& graph, int32_t corner)
{
    return points[size_t(graph.vertices[size_t(corner)].index)];
}

// Whether two places are one, within 1e-6 on each axis.
inline bool atOnePlace(glm::dvec2 a, glm::dvec2 b)
{
    constexpr double tolerance = 1e-6;
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

// A hole's rightmost corner M, where a ray from it in +x first meets another
// ring (X), that edge's end with the larger x (P) and its other end (Q).
struct MutualVisibilityCandidate
{
    glm::dvec2 vertexPoint{0.0, 0.0};
    glm::dvec2 intersectionPoint{0.0, 0.0};
    glm::dvec2 candidatePoint{0.0, 0.0};
    glm::dvec2 otherPoint{0.0, 0.0};
    int32_t vertex = -1;
    int32_t candidateVertex = -1;
    int32_t otherVertex = -1;
};

// Why an area got no triangles; nothing while all went well.
struct TriangulationFault
{
    const char* what = nullptr;
    int32_t point = -1; // the point index concerned, -1 for none
};

// The frame of an edge d for winding w: maps v to (w·(n.y·v.x − n.x·v.y), n·v)
// with n = d/|d|: the sideways turn (positive toward the inside of a ring of
// winding w) and the forward component.
glm::dmat2 createDirectionTransformationMatrix(glm::dvec2 d, int32_t w);

// Whether key a comes before key b: from the sharpest turn to the outside
// through straight on to the sharpest convex turn, exact reversals last when
// uTurnLast, first otherwise.
bool compareDirections(glm::dvec2 a, glm::dvec2 b, bool uTurnLast);

// The ring graph of an area: each hole's ring, then the outer ring.
VertexGraph buildVertexGraph(const Points& points, const PolygonWithHoles& area);

// Appends the ring of one polygon to `corners` (consecutive repeats within
// 1e-6 dropped, the first point always kept) with every corner's key; returns
// the graph index of its rightmost corner, -1 for a polygon without points.
int32_t buildVertexGraph(const Points& points, std::vector<Vertex>& corners, const Polygon& polygon, int32_t w);

// Bridges every hole to a visible corner of another ring.
bool cutPolygonGraphIntoSimple(const Points& points, VertexGraph& graph, int32_t w, TriangulationFault& fault);

// The nearest edge that a ray in +x from hole h's rightmost corner meets.
std::optional<MutualVisibilityCandidate> findVisibilityCandidate(const Points& points, const VertexGraph& graph,
                                                                 size_t h, int32_t w);

// The corner that M sees: P, unless a reflex corner of another ring lies in
// the triangle M, X, P; then the one of smallest slope (then nearest).
int32_t findVisibleVertex(const Points& points, const VertexGraph& graph, size_t h,
                          const MutualVisibilityCandidate& candidate);

// Joins corners a and b by a bridge.
void cutGraph(VertexGraph& graph, int32_t a, int32_t b);

// Walks the bridged graph into one ring, duplicating bridge corners.
bool buildSimplePolygon(const Points& points, VertexGraph& graph, int32_t w, TriangulationFault& fault);

// The link to take at bridge corner C reached from P (an index into C's
// links); merges bridge partners at C's place on the way; -1 when none is left.
int32_t choosePath(const Points& points, int32_t P, int32_t C, VertexGraph& graph, int32_t w);

// Clips ears from the simple polygon; nothing when no ear is left.
std::optional<std::vector<Triangle>> triangulatePolygonGraph(const Points& points, VertexGraph& graph, int32_t w,
                                                             TriangulationFault& fault);

// Sets every corner's `prev` along the polygon and returns the corners in key
// order; nothing when the walk from the outer ring's first corner does not close.
std::optional<std::vector<int32_t>> sortVerticesByDirections(VertexGraph& graph);

// Where a key goes in the order (before the entries it compares equal to).
size_t binarySearchVertexByDirection(const std::vector<int32_t>& order, const VertexGraph& graph, glm::dvec2 key);

// Whether no reflex corner of the rest of the polygon lies inside the triangle
// V.prev, V, V.next or on its edges (within 1e-6), corners at the triangle's
// own three places aside; nothing when the polygon does not lead back to V.prev.
std::optional<bool> isEar(const Points& points, const VertexGraph& graph, int32_t w, int32_t V);

// Appends the triangle at V, takes V out of the polygon and renews the keys of
// its two neighbours.
void cutTriangle(const Points& points, VertexGraph& graph, std::vector<Triangle>& triangles, int32_t V, int32_t w);

} // namespace decomposition::internal

#pragma once
// The internal steps of the first four decomposition steps, declared for the library's own
// files and for the tests; the pipeline's callers use
// decomposition/polygon-decomposition.h only.

#include "decomposition/polygon-decomposition.h"

#include <cstddef>
#include <map>
#include <optional>

namespace decomposition::internal
{

// ---- Steiner vertices -------------------------------------------------------

// A point on an edge and its parameter along it (0 <= parameter < 1).
struct IntersectionPoint
{
    int32_t vertex = 0;
    double parameter = 0.0;
};

// A crossing of edge A and edge B: the point, its parameter along A and B.
struct Intersection
{
    glm::dvec2 point{0.0, 0.0};
    double parameterA = 0.0;
    double parameterB = 0.0;
};

// The crossing points of one edge, sorted by parameter.
using EdgeIntersections = std::vector<IntersectionPoint>;
// One list per edge of one polygon (edge e runs from idx[e] to idx[(e+1) mod n]).
using PolygonIntersections = std::vector<EdgeIntersections>;

// The crossing of edge A = p0 -> p1 with edge B = q0 -> q1 on half-open edges
// (start included, end excluded), exact arithmetic without tolerance.
// Collinear edges and a zero-length A never intersect.
std::optional<Intersection> findIntersectionPoint(glm::dvec2 p0, glm::dvec2 p1, glm::dvec2 q0, glm::dvec2 q1);

// The index of the entry with exactly `parameter`, else where it would be
// inserted to keep the list sorted.
size_t binarySearchInIntersectionPoints(const EdgeIntersections& list, double parameter);

// How far apart, relative to their magnitude, two points may be and still be
// one place: the rounding error of one crossing computed from two pairs of
// edges through one point, far below any distance level geometry holds.
constexpr double onePlaceTolerance = 1e-12;

// Whether two points are one place: each coordinate within onePlaceTolerance
// times (1 + the largest magnitude of the four).
bool atOnePlace(glm::dvec2 a, glm::dvec2 b);

// The points of one decomposition by place: a crossing at a place that
// already holds a point (another polygon's corner, a crossing found before
// from another pair of edges) takes that point instead of a new one, so that
// every edge through the place meets the others at one point. Lives for one
// insertSteinerVertices run.
class PlaceIndex
{
public:
    // Every finite point of the list, by place.
    explicit PlaceIndex(const Points& points);
    // The lowest-numbered point at p's place (atOnePlace), or -1.
    int32_t find(const Points& points, glm::dvec2 p) const;
    void add(const Points& points, int32_t index);

private:
    std::multimap<double, int32_t> _byX; // x of a point, the point
};

// Records the crossing of edge a0 -> a1 (list A) with edge b0 -> b1 (list B),
// reusing a point already listed or an edge's start point, then a point of
// either edge (an end, a listed crossing) a rounding error away, then any
// point at the place (`places`, when given), otherwise appending a Steiner
// vertex to `points` (and to `places`). An edge is given no entry for a point
// it already passes: its end, or the same point listed beside.
void addEdgesIntersectionToList(EdgeIntersections& listA, EdgeIntersections& listB, Points& points,
                                int32_t a0, int32_t a1, int32_t b0, int32_t b1, PlaceIndex* places = nullptr);

// Crossings of one polygon with itself (edges not adjacent along the loop).
void addPolygonSelfIntersectionsToList(Points& points, const IndexList& polygon, PolygonIntersections& lists,
                                       PlaceIndex* places = nullptr);

// Crossings between two polygons, every edge of j (as A) against every edge of k.
void addPolygonsIntersectionsToList(Points& points, const IndexList& polygonJ, PolygonIntersections& listsJ,
                                    const IndexList& polygonK, PolygonIntersections& listsK,
                                    PlaceIndex* places = nullptr);

// Whether a polygon may enter the graph: at least two points, every index in
// the point list, every point finite. A refused polygon is logged once with
// its position in the list and then treated as absent.
bool isUsablePolygon(const Points& points, const IndexList& polygon, size_t position);

// One list of crossing points per edge of every polygon (empty lists for a
// refused polygon); appends the Steiner vertices to `points`.
std::vector<PolygonIntersections> insertSteinerVertices(Points& points, const std::vector<IndexList>& polygons);

// Chains one polygon through its crossing points into `linkages`.
void restoreLinkage(const Points& points, const IndexList& polygon, const PolygonIntersections& lists,
                    std::vector<VertexLinkage>& linkages);

// ---- loop extraction --------------------------------------------------------

// The links of the graph numbered flat (link i of point v is firstLink[v] + i)
// and paired at their points by angle: every link that arrives at a point is
// paired with one that leaves it, and around the point no two pairs
// interleave. Points at one place joined by links of no length form one group
// and are paired together. Built once per decomposition, before the walks;
// a walk that ends at its start point swaps two pairs there (see traverseGraph).
struct LinkPairing
{
    std::vector<size_t> firstLink;    // per point, plus the total at the end
    std::vector<int32_t> source;      // per link
    std::vector<int32_t> target;      // per link, as linked before any walk
    std::vector<bool> zeroLength;     // per link: both ends at one place
    std::vector<int32_t> group;       // per point: the representative of its group
    std::vector<int64_t> pairedOut;   // per arriving link: the leaving link it continues with, or -1
    std::vector<int64_t> pairedIn;    // per leaving link: the arriving link that continues with it, or -1
    std::vector<size_t> firstArrival; // per point, plus the total at the end: its range in `arrivals`
    std::vector<int64_t> arrivals;    // the links of non-zero length arriving at each point, point by point

    int64_t linkOf(int32_t vertex, int32_t path) const { return int64_t(firstLink[size_t(vertex)]) + path; }
};

// Pairs every point's (every group's) arriving links with its leaving links:
// sorted counter-clockwise, an arriving link opens a bracket and a leaving
// link closes the innermost open one. Links of no length take no part; they
// carry a walk between the points of a group.
LinkPairing pairLinksByAngle(const Points& points, const std::vector<VertexLinkage>& linkages);

// x of a point and its index: the sort record of the walk's start order.
struct SortableVertex
{
    double x = 0.0;
    int32_t index = 0;
};

// A point on the walk's stack and the signed area accumulated up to it.
struct VisitedVertex
{
    int32_t vertex = 0;
    double area = 0.0;
};

// The points by x, ascending (quicksort, ties in no defined order). Points
// with a non-finite x (never part of a usable polygon) come last, so the
// comparison stays a strict weak order.
std::vector<SortableVertex> sortVertices(const Points& points);

// One walk from point `start` along its link k; appends the loops it cuts. At
// each point the walk continues the link it arrived by with the link paired
// with it (through the links of no length of the point's group when that link
// leaves from another point of it), or, where the pairing has none left, by
// the turn rule (choosePath). A walk that ends at its start along another link
// than the one paired with k leaves that link's partner to the link paired
// with k, so later walks through the start point still find a pair.
void traverseGraph(const Points& points, std::vector<Polygon>& loops, std::vector<VertexLinkage>& linkages,
                   LinkPairing& pairing, std::vector<int32_t>& visited, int32_t loopId, int32_t start, int32_t k);

// Cuts the loop that ends at point v off the top of the stack; nothing when v
// is not on the stack.
std::optional<Polygon> cutLoop(const Points& points, std::vector<VisitedVertex>& stack, int32_t v);

// (b.x - a.x)·(a.y + b.y)/2.
double calculateTrapezoidAreaByEdge(glm::dvec2 a, glm::dvec2 b);

// The link to walk on from a point reached along `dir`: the unwalked link that
// turns furthest toward (dir.y, -dir.x), then straight on, then least toward
// the other side; ties keep the lower index; a NaN direction never wins. A
// single link is returned walked or not. -1 when there is no link or no
// unwalked link can be chosen (states that level data can reach).
int32_t choosePath(const VertexLinkage& linkage, glm::dvec2 dir, int32_t w);

// Whether transformed direction c is preferred to the best so far, b.
bool comparePathDirections(glm::dvec2 b, glm::dvec2 c);

// ---- nesting trees and areas with holes -------------------------------------

// The deepest node of tree T that contains loop P, or null.
PolygonTree* findSubtreeForPolygon(const Points& points, PolygonTree& tree, const Polygon& polygon);

// Inserts one loop below the deepest root or node that contains it, or as a
// new root.
void appendPolygonToTree(const Points& points, std::vector<PolygonTree>& roots, Polygon&& loop);

// Whether `inner` lies inside `outer` (boxes, then points, then the directions
// at shared points; undecided counts as nested).
bool arePolygonsNested(const Points& points, const Polygon& outer, const Polygon& inner);

// +1 when p is inside the loop, -1 outside, 0 on its boundary (a winding count
// with a tolerance of 1e-6 on the cross product).
int32_t calculatePointToPolygonNesting(const Points& points, const Polygon& loop, glm::dvec2 p);

// Places point q against the corner prev -> cur -> next of a loop of winding w:
// +1 inside, -1 outside, 0 undecided.
int32_t calculateEdgeToPolygonNestingByDirections(glm::dvec2 prev, glm::dvec2 cur, glm::dvec2 next, int32_t w,
                                                 glm::dvec2 q);

// One area read off a nesting node; loops inside its holes go to `pending`.
PolygonWithHolesTree transformPolygonTreeIntoPolygonWithHolesTree(std::vector<PolygonTree>& pending,
                                                                  PolygonTree&& node);

} // namespace decomposition::internal

#pragma once
// The internal steps of the first four decomposition steps, declared for the library's own
// files and for the tests; the pipeline's callers use
// decomposition/polygon-decomposition.h only.

#include "decomposition/polygon-decomposition.h"

#include <cstddef>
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

// Records the crossing of edge a0 -> a1 (list A) with edge b0 -> b1 (list B),
// reusing a point already listed or an edge's start point, otherwise appending
// a Steiner vertex to `points`.
void addEdgesIntersectionToList(EdgeIntersections& listA, EdgeIntersections& listB, Points& points,
                                int32_t a0, int32_t a1, int32_t b0, int32_t b1);

// Crossings of one polygon with itself (edges not adjacent along the loop).
void addPolygonSelfIntersectionsToList(Points& points, const IndexList& polygon, PolygonIntersections& lists);

// Crossings between two polygons, every edge of j (as A) against every edge of k.
void addPolygonsIntersectionsToList(Points& points, const IndexList& polygonJ, PolygonIntersections& listsJ,
                                    const IndexList& polygonK, PolygonIntersections& listsK);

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

// One walk from point `start` along its link k; appends the loops it cuts.
void traverseGraph(const Points& points, std::vector<Polygon>& loops, std::vector<VertexLinkage>& linkages,
                   std::vector<int32_t>& visited, int32_t loopId, int32_t start, int32_t k);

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

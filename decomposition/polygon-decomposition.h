#pragma once
// The polygon decomposition library, first four steps.
//
// A set of possibly overlapping, touching and self-crossing polygons over one
// shared point list is turned into simple loops that no other loop crosses
// (insertSteinerVerticesForPolygons, decomposePolygonGraph), the loops are
// nested by containment (buildPolygonTrees), and areas with holes are read off
// the nesting (buildPolygonAreaTrees). The fifth step, triangulation, is in
// decomposition/triangulation.h. The only caller is the level polygon set
// (poly_tree::compute_trees_and_tris); the steps run in that order.
//
// Conventions (the library's own, Overview):
// - points are glm double-precision vectors; polygons and loops are lists of
//   signed 32-bit indices into one point list, the last point joined back to
//   the first;
// - the signed area of a loop is the sum over its edges a -> b of
//   (b.x - a.x)·(a.y + b.y)/2; winding +1 when it is at least 0, else -1.
//   This is the opposite sign of the usual shoelace formula: a square listed
//   counter-clockwise in y-up axes has winding -1;
// - results are returned by value; inputs that the next step consumes are
//   taken by rvalue reference and moved from.
//
// Data from a level never reaches an assertion: polygons with fewer than two points, an index outside the point list
// or a non-finite point are skipped with a line on the "level_geometry" log
// channel; a walk that cannot go on ends without a loop, also logged.
// Assertions guard only programmer errors (a link index out of range).
//
// Progress lines go to the "decomposition" log
// channel, which is on from the start; decomposition/progress-log.h switches it.

#include <glm/vec2.hpp>

#include <cmath>
#include <cstdint>
#include <vector>

namespace decomposition
{

// +1 for a loop whose signed area is at least 0, -1 otherwise.
enum WindingOrder : int32_t
{
    WindingNegative = -1,
    WindingPositive = 1,
};

// One simple loop cut from the polygon graph: point indices in walking order
// (the last joined back to the first), its bounding box and signed area.
struct Polygon
{
    struct AABB
    {
        glm::dvec2 min{0.0, 0.0};
        glm::dvec2 max{0.0, 0.0};

        AABB() = default;
        // The box of the single point p.
        explicit AABB(glm::dvec2 p) : min(p), max(p) {}
        // Grows the box to include p (strict comparison per coordinate).
        void expand(glm::dvec2 p);
    };

    std::vector<int32_t> indices;
    AABB aabb;
    double area = 0.0; // signed

    double getArea() const { return std::abs(area); }
    WindingOrder getWinding() const { return area >= 0.0 ? WindingPositive : WindingNegative; }
};

// The outgoing links of one point of the polygon graph. The first two live in
// the record, any further ones in `overflow`; `pathsNumber` counts them all.
struct VertexLinkage
{
    struct Path
    {
        int32_t target = 0;                  // point index; -1 once walked
        glm::dvec2 direction{0.0, 0.0};      // unit direction of the input edge; NaN for a zero-length edge
    };

    Path paths[2];
    std::vector<Path> overflow;
    int32_t pathsNumber = 0;

    void linkNext(int32_t target, glm::dvec2 direction);
    // The i-th link, 0 <= i < pathsNumber (asserted: a programmer error).
    Path& getPath(int32_t i);
    const Path& getPath(int32_t i) const;
};

// A loop with the loops directly inside it. windingNumber: the sum of the
// windings of this loop and of every loop enclosing it.
struct PolygonTree : Polygon
{
    std::vector<PolygonTree> children;
    int32_t windingNumber = 0;
};

// An outer boundary and its holes (loops of the opposite winding directly
// inside it).
struct PolygonWithHoles : Polygon
{
    std::vector<Polygon> holes;
};

// An area with holes and the loops of the same winding nested directly inside
// its outer boundary, with their own holes. Only the area itself is
// triangulated; its children add nothing to the mesh.
struct PolygonWithHolesTree : PolygonWithHoles
{
    std::vector<PolygonWithHolesTree> children;
    int32_t windingNumber = 0;
};

using Points = std::vector<glm::dvec2>;
using IndexList = std::vector<int32_t>;

// Step 1: appends every crossing of two polygon edges to `points`
// as a Steiner vertex (a crossing at an existing point reuses it), then returns
// one linkage per point of the grown list, linked along every polygon.
std::vector<VertexLinkage> insertSteinerVerticesForPolygons(Points& points,
                                                            const std::vector<IndexList>& polygons);

// Step 2: walks the graph, always turning furthest to one side,
// and returns the simple loops; every link ends in exactly one loop.
std::vector<Polygon> decomposePolygonGraph(const Points& points, std::vector<VertexLinkage>&& linkages);

// Step 3: the loops arranged by containment; the roots in order
// of insertion (largest area first).
std::vector<PolygonTree> buildPolygonTrees(const Points& points, std::vector<Polygon>&& loops);

// Step 4: the areas with holes read off the nesting trees.
std::vector<PolygonWithHolesTree> buildPolygonAreaTrees(std::vector<PolygonTree>&& roots);

// The signed area (the library's convention above) of the closed loop through
// the listed points. Indices must be valid.
double signedLoopArea(const Points& points, const IndexList& loop);

} // namespace decomposition

// Third and fourth steps: the loops, which never cross, arranged by containment, and the
// areas with holes read off that arrangement.
#include "decomposition/polygon-decomposition-internal.h"
#include "decomposition/progress-log.h"

#include <glm/geometric.hpp>

#include <algorithm>

namespace decomposition
{
namespace internal
{
namespace
{
// An absolute value, not scaled to the coordinates: it widens the box test, bounds the cross
// product that puts a point on an edge, and marks an edge as having no length.
constexpr double tolerance = 1e-6;

// The sort key of a loop: its unsigned area, with a NaN area (only from
// coordinates whose products overflow) ranked last so the order stays strict.
double areaKey(const Polygon& loop)
{
    const double area = loop.getArea();
    return std::isnan(area) ? INFINITY : area;
}

// The inner box may stick out of the outer one by up to tolerance on each side, so a loop that
// shares part of its border with another still reaches the point tests.
bool boxInside(const Polygon::AABB& outer, const Polygon::AABB& inner)
{
    return inner.min.x >= outer.min.x - tolerance && inner.min.y >= outer.min.y - tolerance &&
           inner.max.x <= outer.max.x + tolerance && inner.max.y <= outer.max.y + tolerance;
}

// Positions wrap modulo the loop size. With m = 4, position e + m - 1 for e = 0 is 3 (the last
// point), and e + 1 for e = 3 is 0.
const glm::dvec2& pointAt(const Points& points, const IndexList& loop, size_t position)
{
    return points[size_t(loop[position % loop.size()])];
}

// Step 4 of arePolygonsNested: every point of inner lies on outer's boundary;
// the inner edges arriving at shared points decide against outer's corners.
int32_t nestingByDirections(const Points& points, const Polygon& outer, const Polygon& inner)
{
    // Each inner point q is tested against every position where it occurs in outer, since one
    // point may occur there more than once. The point placed is the inner point before q (the last
    // one for the first q). The first corner that decides ends the search.
    const size_t m = outer.indices.size();
    glm::dvec2 prev = points[size_t(inner.indices.back())];
    for(const int32_t q : inner.indices)
    {
        for(size_t e = 0; e < m; e++)
        {
            if(outer.indices[e] != q)
                continue;
            const int32_t o = calculateEdgeToPolygonNestingByDirections(
                pointAt(points, outer.indices, e + m - 1), points[size_t(q)], pointAt(points, outer.indices, e + 1),
                outer.getWinding(), prev);
            if(o != 0)
                return o;
        }
        prev = points[size_t(q)];
    }
    return 0;
}
} // namespace

int32_t calculatePointToPolygonNesting(const Points& points, const Polygon& loop, glm::dvec2 p)
{
    glm::dvec2 prev = points[size_t(loop.indices.back())];
    int32_t crossings = 0;
    for(const int32_t index : loop.indices)
    {
        const glm::dvec2 cur = points[size_t(index)];
        const bool below = cur.y <= p.y;
        // A point exactly at p.y counts as below, so an edge straddles only across that half-open
        // split, and a corner lying on the ray is counted once.
        if(below == (p.y < prev.y))
        {
            const glm::dvec2 e = cur - prev;
            const double s = glm::dot(p - cur, glm::dvec2(e.y, -e.x));
            if(std::abs(s) <= tolerance)
                return 0;
            if(below == (s > 0.0))
                crossings += below ? 1 : -1;
        }
        else
        {
            // An edge that does not straddle can still hold p, at its end point or as a level edge
            // at height p.y.
            if(p == cur)
                return 0;
            if(cur.y == p.y && prev.y == p.y && std::min(prev.x, cur.x) <= p.x && p.x <= std::max(prev.x, cur.x))
                return 0;
        }
        prev = cur;
    }
    return crossings != 0 ? 1 : -1;
}

// w times the right-hand normal points into the loop for either winding. In the square (0,0),
// (0,1), (1,1), (1,0), of area 1 and w = +1, edge (0,0) -> (0,1) gets (1, 0). s1 and s2 are q's
// distances, times edge length, to the inner sides of both edges.
int32_t calculateEdgeToPolygonNestingByDirections(glm::dvec2 prev, glm::dvec2 cur, glm::dvec2 next, int32_t w,
                                                 glm::dvec2 q)
{
    const glm::dvec2 e1 = cur - prev;
    const glm::dvec2 e2 = next - cur;
    if((std::abs(e1.x) < tolerance && std::abs(e1.y) < tolerance) ||
       (std::abs(e2.x) < tolerance && std::abs(e2.y) < tolerance))
        return 0;
    const glm::dvec2 nIn = double(w) * glm::dvec2(e1.y, -e1.x);
    const glm::dvec2 nOut = double(w) * glm::dvec2(e2.y, -e2.x);
    const double s1 = glm::dot(q - cur, nIn);
    const double s2 = glm::dot(q - cur, nOut);
    // At a convex corner q is inside only on the inner side of both edges; at a reflex corner the
    // inner side of either edge is enough.
    if(glm::dot(nIn, e2) >= 0.0) // convex corner
    {
        if(s1 > tolerance && s2 > tolerance)
            return 1;
        if(s1 < -tolerance || s2 < -tolerance)
            return -1;
        return 0;
    }
    if(s1 > tolerance || s2 > tolerance) // reflex corner
        return 1;
    if(s1 < -tolerance && s2 < -tolerance)
        return -1;
    return 0;
}

bool arePolygonsNested(const Points& points, const Polygon& outer, const Polygon& inner)
{
    if(!boxInside(outer.aabb, inner.aabb))
        return false;
    // The first inner point off outer's boundary decides. Directions decide only when every inner
    // point lies on that boundary.
    for(const int32_t index : inner.indices)
    {
        const int32_t c = calculatePointToPolygonNesting(points, outer, points[size_t(index)]);
        if(c != 0)
            return c == 1;
    }
    // An outer loop of at most two points has no corner to test against.
    if(outer.indices.size() <= 2)
        return false;
    const int32_t o = nestingByDirections(points, outer, inner);
    return o != -1; // undecided counts as nested
}

PolygonTree* findSubtreeForPolygon(const Points& points, PolygonTree& tree, const Polygon& polygon)
{
    if(!arePolygonsNested(points, tree, polygon))
        return nullptr;
    // Descend along the first containing child at each level; iterative, so a
    // deep nesting costs no stack.
    PolygonTree* deepest = &tree;
    for(;;)
    {
        PolygonTree* inside = nullptr;
        // The first containing child is taken, so the order of the children decides between two
        // that both contain the loop.
        for(PolygonTree& child : deepest->children)
        {
            if(arePolygonsNested(points, child, polygon))
            {
                inside = &child;
                break;
            }
        }
        if(!inside)
            return deepest;
        deepest = inside;
    }
}

void appendPolygonToTree(const Points& points, std::vector<PolygonTree>& roots, Polygon&& loop)
{
    // Loops must arrive largest first. A loop only nests under loops already in the trees, so a
    // larger loop added later would become a separate root. windingNumber adds up: a -1 loop
    // inside a +1 loop gets 0.
    const int32_t w = loop.getWinding();
    PolygonTree node;
    static_cast<Polygon&>(node) = std::move(loop);
    for(PolygonTree& root : roots)
    {
        if(PolygonTree* subtree = findSubtreeForPolygon(points, root, node))
        {
            node.windingNumber = subtree->windingNumber + w;
            subtree->children.push_back(std::move(node));
            return;
        }
    }
    node.windingNumber = w;
    roots.push_back(std::move(node));
}

PolygonWithHolesTree transformPolygonTreeIntoPolygonWithHolesTree(std::vector<PolygonTree>& pending, PolygonTree&& node)
{
    std::vector<PolygonTree> children = std::move(node.children);
    PolygonWithHolesTree result;
    // Moving only the Polygon part leaves windingNumber in node for the next line.
    static_cast<Polygon&>(result) = std::move(static_cast<Polygon&>(node));
    result.windingNumber = node.windingNumber;
    while(!children.empty())
    {
        PolygonTree child = std::move(children.back());
        children.pop_back();
        // A child of opposite winding becomes a hole. The loops inside it go to pending and are
        // later read off as areas of their own.
        if(int32_t(child.getWinding()) * int32_t(result.getWinding()) < 0)
        {
            for(PolygonTree& inside : child.children)
                pending.push_back(std::move(inside));
            result.holes.push_back(std::move(static_cast<Polygon&>(child)));
        }
        else
            result.children.push_back(transformPolygonTreeIntoPolygonWithHolesTree(children, std::move(child)));
    }
    return result;
}

} // namespace internal

std::vector<PolygonTree> buildPolygonTrees(const Points& points, std::vector<Polygon>&& loops)
{
    // A loop without points (never cut from a graph) has nothing to nest.
    const auto kept = std::remove_if(loops.begin(), loops.end(), [](const Polygon& loop) { return loop.indices.empty(); });
    if(kept != loops.end())
        faultLine("Dropped %zu loops without points before nesting", size_t(loops.end() - kept));
    loops.erase(kept, loops.end());

    // Sorted ascending, with a NaN area keyed as INFINITY, then inserted from the back. So the
    // largest loops go first, and NaN-area loops come before all of them.
    std::sort(loops.begin(), loops.end(),
              [](const Polygon& a, const Polygon& b) { return internal::areaKey(a) < internal::areaKey(b); });
    std::vector<PolygonTree> roots;
    for(size_t i = loops.size(); i > 0; i--)
        internal::appendPolygonToTree(points, roots, std::move(loops[i - 1]));
    return roots;
}

std::vector<PolygonWithHolesTree> buildPolygonAreaTrees(std::vector<PolygonTree>&& roots)
{
    std::vector<PolygonWithHolesTree> areas;
    areas.reserve(roots.size());
    while(!roots.empty())
    {
        // Roots are taken from the back. Loops found inside holes are pushed onto roots and read
        // off as further areas in later rounds, so the result can grow past the reserved size.
        PolygonTree root = std::move(roots.back());
        roots.pop_back();
        areas.push_back(internal::transformPolygonTreeIntoPolygonWithHolesTree(roots, std::move(root)));
    }
    return areas;
}

} // namespace decomposition

#pragma once
// Brute-force oracles for the decomposition library's results: links, loop
// crossings, nesting, areas with holes, triangles; a capture of log lines and
// a switch that quiets the library's channels; and a run of the first four
// steps that keeps every intermediate result. See
// tests/decomposition/polygon_harness.h.

#include "core/log.h"
#include "decomposition/polygon-decomposition.h"
#include "decomposition/progress-log.h"
#include "decomposition/triangulation.h"
#include "tests/decomposition/polygon_sets.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace decomposition_test
{

// ---- oracles ----------------------------------------------------------------

using Link = std::pair<int32_t, int32_t>;

// The graph's directed links (walked or not), sorted.
inline std::vector<Link> linksOf(const std::vector<decomposition::VertexLinkage>& linkages)
{
    std::vector<Link> links;
    for(size_t v = 0; v < linkages.size(); v++)
        for(int32_t i = 0; i < linkages[v].pathsNumber; i++)
            links.push_back({int32_t(v), linkages[v].getPath(i).target});
    std::sort(links.begin(), links.end());
    return links;
}

// The loops' directed links, each loop closed back to its first point, sorted.
inline std::vector<Link> loopLinksOf(const std::vector<Polygon>& loops)
{
    std::vector<Link> links;
    for(const Polygon& loop : loops)
        for(size_t i = 0; i < loop.indices.size(); i++)
            links.push_back({loop.indices[i], loop.indices[(i + 1) % loop.indices.size()]});
    std::sort(links.begin(), links.end());
    return links;
}

inline double signedArea(const Points& points, const IndexList& loop)
{
    return decomposition::signedLoopArea(points, loop);
}

// The sum of |coordinate| over the loop's edges' products: the scale of the
// rounding error of its signed area.
inline double areaScale(const Points& points, const IndexList& loop)
{
    double scale = 0;
    for(size_t i = 0; i < loop.size(); i++)
    {
        const dvec2 a = points[size_t(loop[i])], b = points[size_t(loop[(i + 1) % loop.size()])];
        scale += (std::abs(a.x) + std::abs(b.x)) * (std::abs(a.y) + std::abs(b.y));
    }
    return scale;
}

// The signed area of the polygons that may enter the graph (two points or
// more, every index naming a finite point); their areaScale is added to scale.
inline double inputArea(const PolygonSet& set, double& scale)
{
    double area = 0;
    for(const IndexList& polygon : set.polygons)
    {
        bool usable = polygon.size() >= 2;
        for(int32_t i : polygon)
            usable = usable && i >= 0 && size_t(i) < set.points.size() && std::isfinite(set.points[size_t(i)].x) &&
                     std::isfinite(set.points[size_t(i)].y);
        if(!usable)
            continue;
        area += signedArea(set.points, polygon);
        scale += areaScale(set.points, polygon);
    }
    return area;
}

// Which side of line a -> b point p lies on, 0 within `tolerance` (a distance).
inline int sideOf(dvec2 a, dvec2 b, dvec2 p, double tolerance)
{
    const dvec2 d = b - a;
    const double length = glm::length(d);
    if(length == 0)
        return 0;
    const double cross = (d.x * (p.y - a.y) - d.y * (p.x - a.x)) / length;
    return cross > tolerance ? 1 : cross < -tolerance ? -1 : 0;
}

// Segments that cross at a point inside both, each strictly separating the
// other's ends by more than the tolerance.
inline bool segmentsCrossProperly(dvec2 a, dvec2 b, dvec2 c, dvec2 d, double tolerance)
{
    const int c1 = sideOf(a, b, c, tolerance), c2 = sideOf(a, b, d, tolerance);
    const int c3 = sideOf(c, d, a, tolerance), c4 = sideOf(c, d, b, tolerance);
    return c1 * c2 < 0 && c3 * c4 < 0;
}

// The first pair of edges of two loops that cross properly, described, or
// nothing.
inline std::optional<std::string> loopsCrossing(const Points& points, const Polygon& p, const Polygon& q,
                                                double tolerance = 1e-7)
{
    const size_t n = p.indices.size(), m = q.indices.size();
    for(size_t i = 0; i < n; i++)
    {
        const int32_t a = p.indices[i], b = p.indices[(i + 1) % n];
        for(size_t j = 0; j < m; j++)
        {
            const int32_t c = q.indices[j], d = q.indices[(j + 1) % m];
            if(a == c || a == d || b == c || b == d)
                continue;
            if(segmentsCrossProperly(points[size_t(a)], points[size_t(b)], points[size_t(c)], points[size_t(d)],
                                     tolerance))
                return "edge " + std::to_string(a) + "-" + std::to_string(b) + " crosses edge " + std::to_string(c) +
                       "-" + std::to_string(d);
        }
    }
    return std::nullopt;
}

// Two points at one place: equal within 1e-9 (the same crossing computed from
// two pairs of edges lands a rounding error apart).
inline bool samePlace(dvec2 a, dvec2 b)
{
    return std::abs(a.x - b.x) <= 1e-9 && std::abs(a.y - b.y) <= 1e-9;
}

// Whether the two loops cross at a point they share: at a shared place (one
// index, or two indices at the same place) the arriving and leaving rays of one loop strictly separate those of the
// other in angular order. (The decomposition's walk can pair a point's links
// this way where several polygons meet at one point; segments then meet only
// at the shared point, which loopsCrossing does not see.)
inline bool loopsCrossAtAPoint(const Points& points, const Polygon& p, const Polygon& q)
{
    // The rays to the nearest points before and after position `at` that lie
    // at another place (a loop may pass one place under several indices).
    auto rays = [&](const Polygon& loop, size_t at, double& in, double& out) {
        const size_t n = loop.indices.size();
        const dvec2 here = points[size_t(loop.indices[at])];
        size_t back = 1, ahead = 1;
        while(back < n && samePlace(points[size_t(loop.indices[(at + n - back) % n])], here))
            back++;
        while(ahead < n && samePlace(points[size_t(loop.indices[(at + ahead) % n])], here))
            ahead++;
        if(back == n || ahead == n)
            return false;
        const dvec2 before = points[size_t(loop.indices[(at + n - back) % n])];
        const dvec2 after = points[size_t(loop.indices[(at + ahead) % n])];
        in = std::atan2(before.y - here.y, before.x - here.x);
        out = std::atan2(after.y - here.y, after.x - here.x);
        return in != out;
    };
    auto between = [](double from, double to, double angle) { // strictly inside the CCW arc from -> to
        const double span = std::remainder(to - from, 2 * M_PI), at = std::remainder(angle - from, 2 * M_PI);
        const double s = span <= 0 ? span + 2 * M_PI : span, a = at <= 0 ? at + 2 * M_PI : at;
        return a > 1e-12 && a < s - 1e-12;
    };
    if(p.indices.size() < 2 || q.indices.size() < 2)
        return false;
    for(size_t i = 0; i < p.indices.size(); i++)
    {
        for(size_t j = 0; j < q.indices.size(); j++)
        {
            if(!samePlace(points[size_t(p.indices[i])], points[size_t(q.indices[j])]))
                continue;
            double pIn, pOut, qIn, qOut;
            if(!rays(p, i, pIn, pOut) || !rays(q, j, qIn, qOut))
                continue;
            if(between(pIn, pOut, qIn) != between(pIn, pOut, qOut) && qIn != pIn && qIn != pOut && qOut != pIn &&
               qOut != pOut)
                return true;
        }
    }
    return false;
}

// The pairs of loops that cross at a shared point.
inline size_t pointCrossings(const Points& points, const std::vector<Polygon>& loops)
{
    size_t crossings = 0;
    for(size_t i = 0; i < loops.size(); i++)
        for(size_t j = i + 1; j < loops.size(); j++)
            crossings += loopsCrossAtAPoint(points, loops[i], loops[j]) ? 1 : 0;
    return crossings;
}

// Distance from p to segment a-b.
inline double distanceToSegment(dvec2 p, dvec2 a, dvec2 b)
{
    const dvec2 d = b - a;
    const double lengthSquared = glm::dot(d, d);
    const double t = lengthSquared == 0 ? 0 : std::clamp(glm::dot(p - a, d) / lengthSquared, 0.0, 1.0);
    return glm::length(p - (a + d * t));
}

// Even-odd ray cast: whether p lies inside the loop (p must be off its
// boundary).
inline bool insideByRayCast(const Points& points, const IndexList& loop, dvec2 p)
{
    bool inside = false;
    for(size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
    {
        const dvec2 a = points[size_t(loop[i])], b = points[size_t(loop[j])];
        if((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Whether p lies farther than `margin` from every edge of the loop.
inline bool clearOfBoundary(const Points& points, const IndexList& loop, dvec2 p, double margin)
{
    for(size_t i = 0; i < loop.size(); i++)
        if(distanceToSegment(p, points[size_t(loop[i])], points[size_t(loop[(i + 1) % loop.size()])]) <= margin)
            return false;
    return true;
}

// Up to `wanted` points strictly inside the loop, each farther than `margin`
// from its boundary, spread over its box; none for a loop without interior or
// one that passes through one place twice.
inline std::vector<dvec2> interiorSamples(const Points& points, const Polygon& loop, double margin, size_t wanted = 6)
{
    std::vector<dvec2> samples;
    if(loop.indices.size() < 3 || loop.getArea() <= margin)
        return samples;
    std::vector<dvec2> places;
    for(const int32_t index : loop.indices)
        places.push_back(points[size_t(index)]);
    for(size_t i = 0; i < places.size(); i++)
        for(size_t j = i + 1; j < places.size(); j++)
            if(samePlace(places[i], places[j]))
                return samples; // the loop touches itself: not a simple region
    constexpr size_t side = 24, cells = side * side;
    const dvec2 low = loop.aabb.min, extent = loop.aabb.max - loop.aabb.min;
    for(size_t k = 0; k < cells && samples.size() < wanted; k++)
    {
        const size_t cell = (k * 337) % cells; // a spread-out visiting order
        const dvec2 p = low + extent * dvec2((double(cell % side) + 0.37) / side, (double(cell / side) + 0.61) / side);
        if(insideByRayCast(points, loop.indices, p) && clearOfBoundary(points, loop.indices, p, margin))
            samples.push_back(p);
    }
    return samples;
}

// For every loop the brute-force test can place, the expected nesting parent:
// among the other loops whose region holds a point of this loop's interior,
// the one of smallest area (an empty list when there is none). Loops never
// cross, so for a loop O of larger area, one interior point of loop I decides
// whether I lies inside O; it is taken clear of O's boundary. Left out: loops
// without interior (points, spikes, flat loops), and loops with a container
// of equal area (a duplicated region) or two containers of equal area.
// Loops must not cross, not even at a shared point (pointCrossings): where
// two loops do, the nesting has no answer, and the caller skips the set.
inline std::map<IndexList, IndexList> expectedParents(const Points& points, const std::vector<Polygon>& loops,
                                                      double margin = 1e-4)
{
    std::map<IndexList, IndexList> expected;
    for(size_t i = 0; i < loops.size(); i++)
    {
        const std::vector<dvec2> samples = interiorSamples(points, loops[i], margin);
        if(samples.empty())
            continue;
        bool decided = true;
        const Polygon* parent = nullptr;
        for(size_t j = 0; j < loops.size() && decided; j++)
        {
            if(i == j || loops[j].indices.size() < 3)
                continue;

            const auto sample = std::find_if(samples.begin(), samples.end(), [&](dvec2 p) {
                return clearOfBoundary(points, loops[j].indices, p, margin);
            });
            if(sample == samples.end())
            {
                decided = false;
                break;
            }
            if(!insideByRayCast(points, loops[j].indices, *sample))
                continue;
            if(loops[j].getArea() <= loops[i].getArea() + margin || (parent && loops[j].getArea() == parent->getArea()))
                decided = false;
            else if(!parent || loops[j].getArea() < parent->getArea())
                parent = &loops[j];
        }
        if(decided)
            expected[loops[i].indices] = parent ? parent->indices : IndexList{};
    }
    return expected;
}

// The nesting parent of every loop as the trees hold it: the parent's point
// list, or an empty list for a root. Keyed by the loop's point list; loops
// with the same list (only from duplicated links) share an entry.
inline std::multimap<IndexList, IndexList> treeParents(const std::vector<PolygonTree>& roots)
{
    std::multimap<IndexList, IndexList> parents;
    std::vector<std::pair<const PolygonTree*, const PolygonTree*>> stack;
    for(const PolygonTree& root : roots)
        stack.push_back({&root, nullptr});
    while(!stack.empty())
    {
        auto [node, parent] = stack.back();
        stack.pop_back();
        parents.insert({node->indices, parent ? parent->indices : IndexList{}});
        for(const PolygonTree& child : node->children)
            stack.push_back({&child, node});
    }
    return parents;
}

// Checks the areas with holes against the nesting trees they were read from;
// returns the first fault found, or nothing.
//  - every loop of the trees appears exactly once, as an outer boundary or a hole;
//  - a hole has the opposite winding of its area, a child area the same;
//  - both lie below the area's outer boundary in the nesting (not always
//    directly: loops inside a hole of a same-winding child are handed back to
//    the parent);
//  - an area's holes are direct children of its outer boundary when the area
//    has no child areas.
inline std::optional<std::string> checkAreaTrees(const std::vector<PolygonTree>& roots,
                                                 const std::vector<PolygonWithHolesTree>& areas)
{
    const std::multimap<IndexList, IndexList> parents = treeParents(roots);
    std::map<IndexList, int> expectedCount, seenCount;
    for(const auto& [loop, parent] : parents)
        expectedCount[loop]++;

    auto isBelow = [&](const IndexList& loop, const IndexList& ancestor) {
        IndexList walk = loop;
        for(size_t steps = 0; steps <= parents.size(); steps++)
        {
            const auto found = parents.find(walk);
            if(found == parents.end() || found->second.empty())
                return false;
            if(found->second == ancestor)
                return true;
            walk = found->second;
        }
        return false;
    };

    std::vector<const PolygonWithHolesTree*> stack;
    for(const PolygonWithHolesTree& area : areas)
        stack.push_back(&area);
    while(!stack.empty())
    {
        const PolygonWithHolesTree* area = stack.back();
        stack.pop_back();
        seenCount[area->indices]++;
        for(const Polygon& hole : area->holes)
        {
            seenCount[hole.indices]++;
            if(int(hole.getWinding()) * int(area->getWinding()) >= 0)
                return std::string("a hole with the winding of its area");
            const auto range = parents.equal_range(hole.indices);
            bool direct = false;
            for(auto it = range.first; it != range.second; ++it)
                direct = direct || it->second == area->indices;
            if(!direct && (area->children.empty() || !isBelow(hole.indices, area->indices)))
                return std::string("a hole that is not below its area's outer boundary");
        }
        for(const PolygonWithHolesTree& child : area->children)
        {
            if(int(child.getWinding()) * int(area->getWinding()) <= 0)
                return std::string("a child area of the opposite winding");
            if(!isBelow(child.indices, area->indices))
                return std::string("a child area that is not nested below its parent");
            stack.push_back(&child);
        }
    }
    if(seenCount != expectedCount)
        return std::string("the areas do not hold every loop exactly once");
    return std::nullopt;
}

// ---- triangles ----------------------------------------------------------------

// The signed area of a triangle in the library's convention (winding +1 for
// a non-negative area).
inline double triangleArea(const Points& points, glm::ivec3 t)
{
    return signedArea(points, {t.x, t.y, t.z});
}

// Whether p lies inside the area: inside its outer boundary and in no hole
// (p must be off every boundary).
inline bool insideArea(const Points& points, const decomposition::PolygonWithHoles& area, dvec2 p)
{
    if(!insideByRayCast(points, area.indices, p))
        return false;
    for(const Polygon& hole : area.holes)
        if(hole.indices.size() >= 3 && insideByRayCast(points, hole.indices, p))
            return false;
    return true;
}

// How many triangles hold p strictly inside (p must be off their edges).
inline int coverageAt(const Points& points, const std::vector<glm::ivec3>& triangles, dvec2 p)
{
    int covered = 0;
    for(const glm::ivec3& t : triangles)
        covered += insideByRayCast(points, {t.x, t.y, t.z}, p) ? 1 : 0;
    return covered;
}

// Whether segments a-b and c-d share any point (closed segments, within a
// distance tolerance).
inline bool segmentsTouch(dvec2 a, dvec2 b, dvec2 c, dvec2 d, double tolerance)
{
    if(segmentsCrossProperly(a, b, c, d, 0.0))
        return true;
    return distanceToSegment(a, c, d) <= tolerance || distanceToSegment(b, c, d) <= tolerance ||
           distanceToSegment(c, a, b) <= tolerance || distanceToSegment(d, a, b) <= tolerance;
}

// Whether the area is what the triangulation is made for: an outer boundary
// and holes that are simple polygons (consecutive repeats aside) and touch
// neither themselves nor each other anywhere but at a ring's own neighbouring
// edges. A hole of a single point (the void rectangle's) may stand on one
// corner of the outer boundary, alone.
inline bool isSimpleArea(const Points& points, const decomposition::PolygonWithHoles& area, double tolerance = 1e-7)
{
    struct Edge
    {
        dvec2 a, b;
        size_t ring, position, ringSize;
    };
    std::vector<Edge> edges;
    auto addRing = [&](const IndexList& loop, size_t ring) {
        std::vector<dvec2> corners;
        for(const int32_t i : loop)
            if(corners.empty() || glm::length(points[size_t(i)] - corners.back()) > tolerance)
                corners.push_back(points[size_t(i)]);
        while(corners.size() > 1 && glm::length(corners.front() - corners.back()) <= tolerance)
            corners.pop_back();
        if(corners.size() < 3)
            return corners.size() <= 1 && ring > 0; // a one-point hole is allowed
        for(size_t k = 0; k < corners.size(); k++)
            edges.push_back({corners[k], corners[(k + 1) % corners.size()], ring, k, corners.size()});
        return true;
    };
    if(!addRing(area.indices, 0))
        return false;
    for(size_t h = 0; h < area.holes.size(); h++)
        if(!addRing(area.holes[h].indices, h + 1))
            return false;
    // A one-point hole (the void rectangle's) sits alone, at most on one corner.
    std::vector<dvec2> onePointHoles;
    for(const Polygon& hole : area.holes)
    {
        if(edges.empty() || hole.getArea() > 0)
            continue;
        const dvec2 p = points[size_t(hole.indices[0])];
        bool alone = true;
        for(const dvec2& q : onePointHoles)
            alone = alone && glm::length(p - q) > tolerance;
        onePointHoles.push_back(p);
        size_t corners = 0;
        for(const int32_t i : area.indices)
            corners += glm::length(points[size_t(i)] - p) <= tolerance ? 1 : 0;
        if(!alone || corners > 1)
            return false;
    }
    for(size_t i = 0; i < edges.size(); i++)
    {
        for(size_t j = i + 1; j < edges.size(); j++)
        {
            const Edge &e = edges[i], &f = edges[j];
            const bool neighbours = e.ring == f.ring && (f.position == (e.position + 1) % e.ringSize ||
                                                         e.position == (f.position + 1) % e.ringSize);
            if(neighbours)
            {
                // Neighbours share one end; they must not fold back over each other.
                const dvec2 shared = f.position == (e.position + 1) % e.ringSize ? e.b : e.a;
                const dvec2 u = (shared == e.a ? e.b : e.a) - shared, v = (shared == f.a ? f.b : f.a) - shared;
                if(std::abs(u.x * v.y - u.y * v.x) <= tolerance * glm::length(u) * glm::length(v) && glm::dot(u, v) > 0)
                    return false;
                continue;
            }
            if(segmentsTouch(e.a, e.b, f.a, f.b, tolerance))
                return false;
        }
    }
    return true;
}

// Checks the triangles of one area: valid indices, the area's winding (or
// none), total area |outer| - sum |holes|, and on a jittered grid of samples
// clear of every edge, exactly one triangle inside the area and none outside.
// Returns the first fault, or nothing.
inline std::optional<std::string> checkTriangles(const Points& points, const decomposition::PolygonWithHoles& area,
                                                 const std::vector<glm::ivec3>& triangles, int grid = 12)
{
    double expected = area.getArea(), total = 0, scale = 1 + areaScale(points, area.indices);
    for(const Polygon& hole : area.holes)
    {
        expected -= hole.getArea();
        scale += areaScale(points, hole.indices);
    }
    for(const glm::ivec3& t : triangles)
    {
        for(int i = 0; i < 3; i++)
            if(t[i] < 0 || size_t(t[i]) >= points.size())
                return std::string("a triangle index outside the points");
        const double a = triangleArea(points, t);
        if(a * double(area.getWinding()) < -1e-9 * (1 + areaScale(points, {t.x, t.y, t.z})))
            return "a triangle wound against its area (area " + std::to_string(a) + ")";
        total += std::abs(a);
    }
    if(std::abs(total - expected) > 1e-9 * scale)
        return "triangles cover " + std::to_string(total) + " instead of " + std::to_string(expected);

    const double margin = 1e-6 * (1 + glm::length(area.aabb.max - area.aabb.min));
    std::vector<std::pair<dvec2, dvec2>> edges;
    auto addLoop = [&](const IndexList& loop) {
        for(size_t i = 0; i < loop.size(); i++)
            edges.push_back({points[size_t(loop[i])], points[size_t(loop[(i + 1) % loop.size()])]});
    };
    addLoop(area.indices);
    for(const Polygon& hole : area.holes)
        addLoop(hole.indices);
    for(const glm::ivec3& t : triangles)
        addLoop({t.x, t.y, t.z});
    const dvec2 low = area.aabb.min, extent = area.aabb.max - area.aabb.min;
    for(int i = 0; i < grid; i++)
    {
        for(int j = 0; j < grid; j++)
        {
            const dvec2 p = low + extent * dvec2((i + 0.31 + 0.37 * ((i * 7 + j * 3) % 5) / 5.0) / grid,
                                                 (j + 0.53 + 0.29 * ((i * 3 + j * 5) % 7) / 7.0) / grid);
            bool clear = true;
            for(const auto& [a, b] : edges)
                clear = clear && distanceToSegment(p, a, b) > margin;
            if(!clear)
                continue;
            const int expectedCover = insideArea(points, area, p) ? 1 : 0;
            const int cover = coverageAt(points, triangles, p);
            if(cover != expectedCover)
                return "the point (" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") is covered " +
                       std::to_string(cover) + " times instead of " + std::to_string(expectedCover);
        }
    }
    return std::nullopt;
}

// ---- progress capture ---------------------------------------------------------

// Switches the library's progress channel off while it lives, and its fault
// channel too unless asked to keep it; each is then switched back to what it
// was, however the scope is left.
class QuietDecomposition
{
public:
    enum Channels
    {
        ProgressAndFaults,
        ProgressOnly,
    };

    explicit QuietDecomposition(Channels channels = ProgressAndFaults)
        : _progressWas(decomposition::progressOutputEnabled()), _faultsWere(decomposition::faultOutputEnabled())
    {
        decomposition::setProgressOutput(false);
        if(channels == ProgressAndFaults)
            decomposition::setFaultOutput(false);
    }
    ~QuietDecomposition()
    {
        decomposition::setProgressOutput(_progressWas);
        decomposition::setFaultOutput(_faultsWere);
    }
    QuietDecomposition(const QuietDecomposition&) = delete;
    QuietDecomposition& operator=(const QuietDecomposition&) = delete;

private:
    bool _progressWas;
    bool _faultsWere;
};

// ---- the pipeline, step by step ---------------------------------------------

// Everything the first four steps produce for one set, kept for the oracles.
struct DecompositionRun
{
    Points points;                                   // the set's points plus the Steiner vertices
    std::vector<decomposition::VertexLinkage> graph; // the links before the walk
    std::vector<Polygon> loops;                      // a copy of the loops before nesting
    std::vector<PolygonTree> roots;                  // a copy of the nesting before the areas
    std::vector<PolygonWithHolesTree> areas;
};

inline DecompositionRun runDecomposition(const PolygonSet& set)
{
    DecompositionRun run;
    run.points = set.points;
    std::vector<decomposition::VertexLinkage> linkages =
        decomposition::insertSteinerVerticesForPolygons(run.points, set.polygons);
    run.graph = linkages;
    run.loops = decomposition::decomposePolygonGraph(run.points, std::move(linkages));
    std::vector<Polygon> loops = run.loops;
    run.roots = decomposition::buildPolygonTrees(run.points, std::move(loops));
    std::vector<PolygonTree> roots = run.roots;
    run.areas = decomposition::buildPolygonAreaTrees(std::move(roots));
    return run;
}

} // namespace decomposition_test

#pragma once
// Polygon sets for the decomposition library's tests and benchmarks: seeded
// random sets with small integer coordinates, a hand-made table of degenerate
// sets, level-like sets laid out as a client's level fills its polygon set,
// and single loops for the steps' own tests. See
// tests/decomposition/polygon_harness.h.

#include "decomposition/polygon-decomposition.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace decomposition_test
{

using decomposition::IndexList;
using decomposition::Points;
using decomposition::Polygon;
using decomposition::PolygonTree;
using decomposition::PolygonWithHolesTree;
using glm::dvec2;

struct PolygonSet
{
    std::string name;
    Points points;
    std::vector<IndexList> polygons;

    // Appends the points as new indices and a polygon over them.
    void addPolygon(const std::vector<dvec2>& corners)
    {
        IndexList polygon;
        for(const dvec2& p : corners)
        {
            polygon.push_back(int32_t(points.size()));
            points.push_back(p);
        }
        polygons.push_back(polygon);
    }
    size_t edgeCount() const
    {
        size_t edges = 0;
        for(const IndexList& polygon : polygons)
            edges += polygon.size();
        return edges;
    }
};

// A loop over existing points, with its box and signed area as the graph
// decomposition would give them.
inline Polygon loopOf(const Points& points, IndexList indices)
{
    Polygon loop;
    loop.aabb = Polygon::AABB(points[size_t(indices[0])]);
    for(int32_t i : indices)
        loop.aabb.expand(points[size_t(i)]);
    loop.area = decomposition::signedLoopArea(points, indices);
    loop.indices = std::move(indices);
    return loop;
}

// A small, fully specified generator (splitmix64), so a seed gives the same
// set on every platform and standard library.
class SmallRandom
{
public:
    explicit SmallRandom(uint64_t seed) : _state(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next()
    {
        uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [low, high].
    int range(int low, int high) { return low + int(next() % uint64_t(high - low + 1)); }
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    bool chance(int percent) { return range(0, 99) < percent; }

private:
    uint64_t _state;
};

// ---- sets -------------------------------------------------------------------

// 1 to 4 polygons of 2 to 8 corners on a grid of 0..grid. Corners are new
// points, or (sometimes) points of earlier polygons; a corner may repeat the
// previous one, a polygon may repeat its first index at its end (as the void
// rectangle does) or turn back on itself (a spike).
//
// With `oneIndexPerPlace`, a corner that falls where a point already lies takes
// that point's index, so no two indices share a place. With `offGrid`, every
// new point moves by up to 0.3 in x and y, so no three points are collinear
// and no two coincide (points in general position; repeats and shared indices
// stay).
inline PolygonSet randomPolygonSet(uint64_t seed, int grid = 6, bool oneIndexPerPlace = false, bool offGrid = false)
{
    SmallRandom random(seed);
    PolygonSet set;
    set.name = "random seed " + std::to_string(seed);
    const int polygonCount = random.range(1, 4);
    for(int j = 0; j < polygonCount; j++)
    {
        IndexList polygon;
        const int corners = random.range(2, 8);
        for(int c = 0; c < corners; c++)
        {
            if(!polygon.empty() && random.chance(8))
                polygon.push_back(polygon.back()); // repeated point
            else if(polygon.size() >= 2 && random.chance(6))
                polygon.push_back(polygon[polygon.size() - 2]); // spike back
            else if(!set.points.empty() && random.chance(15))
                polygon.push_back(int32_t(random.range(0, int(set.points.size()) - 1))); // shared point
            else
            {
                dvec2 p(random.range(0, grid), random.range(0, grid));
                if(offGrid)
                    p += dvec2(random.unit() - 0.5, random.unit() - 0.5) * 0.6;
                const auto same = std::find(set.points.begin(), set.points.end(), p);
                if(oneIndexPerPlace && same != set.points.end())
                    polygon.push_back(int32_t(same - set.points.begin()));
                else
                {
                    polygon.push_back(int32_t(set.points.size()));
                    set.points.push_back(p);
                }
            }
        }
        if(random.chance(10))
            polygon.push_back(polygon.front()); // first index repeated at the end
        set.polygons.push_back(polygon);
    }
    return set;
}

// The convex hull of the points, listed so that its winding (the library's
// signed area) is +1; collinear points dropped.
inline std::vector<dvec2> convexHullWindingPositive(std::vector<dvec2> points)
{
    std::sort(points.begin(), points.end(), [](dvec2 a, dvec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    if(points.size() < 3)
        return points;
    auto cross = [](dvec2 o, dvec2 a, dvec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
    std::vector<dvec2> hull(2 * points.size());
    size_t k = 0;
    for(size_t i = 0; i < points.size(); i++)
    {
        while(k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            k--;
        hull[k++] = points[i];
    }
    for(size_t i = points.size() - 1, t = k + 1; i > 0; i--)
    {
        while(k >= t && cross(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            k--;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    std::reverse(hull.begin(), hull.end()); // counter-clockwise in y-up axes is winding -1 here
    return hull;
}

// Sets shaped like a level's: 1 to 6 convex polygons of winding +1 (walls and
// voids) on a grid of 0..grid, so they overlap, touch, share corners and run
// along each other; in half the sets a void rectangle of winding -1 around
// them, listed 0, 1, 2, 3, 0 as the barrier code lists it.
//
// With `oneIndexPerPlace`, a corner where a point already lies takes its index;
// with `offGrid`, every corner moves by up to 0.3 in x and y (before the hull).
inline PolygonSet randomSimpleSet(uint64_t seed, int grid = 8, bool oneIndexPerPlace = false, bool offGrid = false)
{
    SmallRandom random(seed);
    PolygonSet set;
    set.name = "simple random seed " + std::to_string(seed);
    const bool frame = random.chance(50);
    if(frame)
    {
        set.points = {{-3, -3}, {grid + 3.0, -3}, {grid + 3.0, grid + 3.0}, {-3, grid + 3.0}};
        set.polygons.push_back({0, 1, 2, 3, 0});
    }
    const int count = random.range(1, 6);
    for(int j = 0; j < count; j++)
    {
        std::vector<dvec2> corners;
        const int n = random.range(3, 6);
        for(int c = 0; c < n; c++)
        {
            corners.push_back(dvec2(random.range(0, grid), random.range(0, grid)));
            if(offGrid)
                corners.back() += dvec2(random.unit() - 0.5, random.unit() - 0.5) * 0.6;
        }
        std::vector<dvec2> hull = convexHullWindingPositive(corners);
        if(hull.size() < 3)
            continue;
        if(random.chance(30))
            hull.push_back(hull.front()); // closed by its first point, as voids are
        if(!oneIndexPerPlace)
        {
            set.addPolygon(hull);
            continue;
        }
        IndexList polygon;
        for(const dvec2& p : hull)
        {
            const auto same = std::find(set.points.begin() + (frame ? 4 : 0), set.points.end(), p);
            polygon.push_back(int32_t(same - set.points.begin()));
            if(same == set.points.end())
                set.points.push_back(p);
        }
        set.polygons.push_back(polygon);
    }
    return set;
}

inline std::vector<dvec2> square(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

inline std::vector<dvec2> reversed(std::vector<dvec2> corners)
{
    std::reverse(corners.begin(), corners.end());
    return corners;
}

// The hand-made degenerate table.
inline std::vector<PolygonSet> degenerateSets()
{
    std::vector<PolygonSet> sets;
    auto add = [&](std::string name, std::vector<std::vector<dvec2>> polygons) {
        PolygonSet set;
        set.name = std::move(name);
        for(const auto& corners : polygons)
            set.addPolygon(corners);
        sets.push_back(std::move(set));
    };
    add("single square", {square(0, 0, 4)});
    add("single square reversed", {reversed(square(0, 0, 4))});
    add("two overlapping squares", {square(0, 0, 4), square(2, 2, 4)});
    add("two overlapping squares, opposite windings", {square(0, 0, 4), reversed(square(2, 2, 4))});
    add("identical squares", {square(0, 0, 4), square(0, 0, 4)});
    add("identical squares, opposite windings", {square(0, 0, 4), reversed(square(0, 0, 4))});
    add("squares sharing an edge", {square(0, 0, 4), square(4, 0, 4)});
    add("squares sharing part of an edge", {square(0, 0, 4), square(4, 2, 4)});
    add("squares touching at a corner", {square(0, 0, 4), square(4, 4, 4)});
    add("square inside square", {square(0, 0, 8), square(2, 2, 4)});
    add("square inside square, opposite winding", {square(0, 0, 8), reversed(square(2, 2, 4))});
    add("inner square touching the outer edge", {square(0, 0, 8), square(0, 2, 4)});
    add("inner square sharing a corner", {square(0, 0, 8), square(0, 0, 4)});
    add("collinear overlapping edges", {{{0, 0}, {6, 0}, {6, 2}, {0, 2}}, {{2, 0}, {8, 0}, {8, -2}, {2, -2}}});
    add("corner on another edge", {square(0, 0, 4), {{2, 4}, {3, 6}, {1, 6}}});
    add("corner crossing another edge", {square(0, 0, 4), {{2, 4}, {4, 6}, {3, 8}, {0, 6}}});
    add("edge through a corner", {square(0, 0, 4), {{-2, -2}, {2, -1}, {6, 6}, {-1, 2}}});
    add("bow tie", {{{0, 0}, {4, 4}, {4, 0}, {0, 4}}});
    add("star", {{{0, 0}, {4, 8}, {8, 0}, {-1, 5}, {9, 5}}});
    add("spike", {{{0, 0}, {4, 0}, {4, 4}, {8, 4}, {4, 4}, {0, 4}}});
    add("collinear points", {{{0, 0}, {2, 0}, {4, 0}, {4, 4}, {2, 4}, {0, 4}}});
    add("flat polygon", {{{0, 0}, {2, 0}, {4, 0}}});
    add("two points", {{{0, 0}, {3, 1}}});
    add("all points equal", {{{1, 1}, {1, 1}, {1, 1}}});
    add("repeated corner", {{{0, 0}, {4, 0}, {4, 0}, {4, 4}, {0, 4}}});
    add("closing point repeated under another index", {{{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}}});
    add("three lines through one point", {{{0, 0}, {6, 6}, {6, 0}, {0, 6}}, {{3, -1}, {3, 7}, {4, 7}}});
    add("many crossings of one edge", {{{0, 0}, {10, 0}, {10, 1}, {0, 1}}, {{1, -1}, {2, 2}, {3, -1}, {4, 2}, {5, -1}, {6, 2}}});

    // The void rectangle as the barrier code lays it: four points, the
    // polygon 0, 1, 2, 3, 0, then voids closed by their first point again.
    {
        PolygonSet set;
        set.name = "void rectangle with two voids";
        set.points = {{-10, -10}, {20, -10}, {20, 20}, {-10, 20}};
        set.polygons.push_back({0, 1, 2, 3, 0});
        set.addPolygon({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}});
        set.addPolygon({{6, 6}, {6, 9}, {9, 9}, {9, 6}, {6, 6}});
        sets.push_back(set);
    }
    {
        PolygonSet set;
        set.name = "void rectangle, a wall through a void's first point";
        set.points = {{-10, -10}, {20, -10}, {20, 20}, {-10, 20}};
        set.polygons.push_back({0, 1, 2, 3, 0});
        set.addPolygon({{0, 0}, {0, 4}, {4, 4}, {4, 0}, {0, 0}});
        set.addPolygon({{-2, -1}, {2, 1}, {2, 2}, {-2, 0}});
        sets.push_back(set);
    }
    {
        PolygonSet set;
        set.name = "void rectangle, a wall crossing a void corner";
        set.points = {{-10, -10}, {20, -10}, {20, 20}, {-10, 20}};
        set.polygons.push_back({0, 1, 2, 3, 0});
        set.addPolygon({{0, 0}, {0, 6}, {6, 6}, {6, 0}, {0, 0}});
        set.addPolygon(square(4, 4, 4));
        sets.push_back(set);
    }
    {
        PolygonSet set;
        set.name = "void rectangle at the origin (not yet moved)";
        set.points = {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
        set.polygons.push_back({0, 1, 2, 3, 0});
        set.addPolygon(square(1, 1, 2));
        sets.push_back(set);
    }
    {
        PolygonSet set;
        set.name = "shared-index polygons";
        set.points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {2, 2}, {6, 2}};
        set.polygons = {{0, 1, 2, 3}, {4, 1, 5, 2}, {0, 4, 3}};
        sets.push_back(set);
    }
    {
        PolygonSet set;
        set.name = "refused polygons (too short, bad index, not finite)";
        set.points = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {NAN, 1}, {INFINITY, 2}};
        set.polygons = {{0}, {}, {0, 1, 9}, {0, -1, 2}, {0, 4, 2}, {5, 1, 2}, {0, 1, 2, 3}};
        sets.push_back(set);
    }
    return sets;
}

// Levels whose polygons meet at shared points, laid out as the barrier code
// lays them: the void rectangle, a void (0, 0) to (8, 8) closed by its first
// point, closed walls of winding +1 closed by their first index. Walls end on
// the void's edge, corners lie on other walls' edges, edges run along each
// other: where a walk that pairs a point's links by the turn rule alone can
// make two loops cross.
inline std::vector<PolygonSet> sharedPointLevelSets()
{
    std::vector<PolygonSet> sets;
    auto box = [](double x0, double y0, double x1, double y1) {
        return reversed({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
    };
    auto level = [&](std::string name, std::vector<std::vector<dvec2>> walls) {
        PolygonSet set;
        set.name = std::move(name);
        set.points = {{-10, -10}, {20, -10}, {20, 20}, {-10, 20}};
        set.polygons.push_back({0, 1, 2, 3, 0});
        set.addPolygon({{0, 0}, {0, 8}, {8, 8}, {8, 0}, {0, 0}});
        for(const auto& wall : walls)
        {
            const int32_t first = int32_t(set.points.size());
            set.addPolygon(wall);
            set.polygons.back().push_back(first);
        }
        sets.push_back(std::move(set));
    };
    level("a wall ending on the void's edge", {box(3, 0, 4, 3)});
    level("a wall ending in the void's corner", {box(0, 0, 2, 1)});
    level("three walls through one corner", {box(2, 2, 4, 4), box(4, 4, 6, 6), {{4, 4}, {6, 3}, {6, 2}}});
    level("two closed walls sharing an edge", {box(2, 2, 4, 4), box(4, 2, 6, 4)});
    level("walls sharing part of an edge along the void's edge", {box(1, 0, 5, 1), box(3, 0, 7, 2)});
    level("three walls through one corner, one ending on the void's edge",
          {box(3, 3, 6, 6), box(2, 5, 6, 6), box(6, 4, 8, 7)});
    level("walls sharing edges from one side of the void to another",
          {box(6, 3, 8, 5), box(0, 1, 6, 7), box(6, 1, 7, 8)});
    return sets;
}

// A level of about `edges` edges, laid out as the barrier code fills the level
// polygon set: the void rectangle, voids closed by their first
// point, closed walls as loops with the first index repeated, open walls as the
// outline of a thick polyline; walls cross each other and the voids. The void
// rectangle is moved to the bounding box widened by 1060 and 795, as the client
// game does.
inline PolygonSet levelLikeSet(uint64_t seed, size_t edges)
{
    SmallRandom random(seed);
    PolygonSet set;
    set.name = "level of about " + std::to_string(edges) + " edges, seed " + std::to_string(seed);
    set.points.assign(4, dvec2(0, 0));
    set.polygons.push_back({0, 1, 2, 3, 0});
    const double size = 8000.0 * std::sqrt(double(edges) / 2000.0);

    auto winding = [&](std::vector<dvec2>& corners) {
        double area = 0;
        for(size_t i = 0; i < corners.size(); i++)
        {
            const dvec2 a = corners[i], b = corners[(i + 1) % corners.size()];
            area += (b.x - a.x) * (a.y + b.y) / 2;
        }
        if(area < 0)
            std::reverse(corners.begin(), corners.end());
    };
    auto snap = [](double v) { return std::round(v * 4.0) / 4.0; }; // level files hold short decimals

    while(set.edgeCount() < edges)
    {
        const int kind = random.range(0, 9);
        const dvec2 centre(snap(random.unit() * size), snap(random.unit() * size));
        if(kind < 2) // a void: an irregular polygon, first point repeated
        {
            const int corners = random.range(5, 12);
            const double radius = 150 + random.unit() * 450;
            std::vector<dvec2> outline;
            for(int c = 0; c < corners; c++)
            {
                const double angle = 6.283185307179586 * c / corners;
                const double r = radius * (0.6 + 0.4 * random.unit());
                outline.push_back(dvec2(snap(centre.x + r * std::cos(angle)), snap(centre.y + r * std::sin(angle))));
            }
            winding(outline);
            outline.push_back(outline.front());
            set.addPolygon(outline);
        }
        else if(kind < 6) // a closed wall: a rotated rectangle, first index repeated
        {
            const double angle = random.unit() * 3.141592653589793;
            const double length = 100 + random.unit() * 700, width = 20 + random.unit() * 40;
            const dvec2 along(std::cos(angle) * length / 2, std::sin(angle) * length / 2);
            const dvec2 across(-std::sin(angle) * width / 2, std::cos(angle) * width / 2);
            std::vector<dvec2> outline = {centre - along - across, centre + along - across, centre + along + across,
                                          centre - along + across};
            for(dvec2& p : outline)
                p = dvec2(snap(p.x), snap(p.y));
            winding(outline);
            const int32_t first = int32_t(set.points.size());
            set.addPolygon(outline);
            set.polygons.back().push_back(first);
        }
        else // an open wall: the outline of a zig-zag polyline of 2 to 5 points
        {
            const int count = random.range(2, 5);
            std::vector<dvec2> line{centre};
            for(int i = 1; i < count; i++)
                line.push_back(dvec2(snap(line.back().x + (random.unit() - 0.5) * 800),
                                     snap(line.back().y + (random.unit() - 0.5) * 800)));
            const double half = 10 + random.unit() * 20;
            std::vector<dvec2> left, right;
            for(size_t i = 0; i < line.size(); i++)
            {
                const dvec2 d = glm::normalize(i + 1 < line.size() ? line[i + 1] - line[i] : line[i] - line[i - 1]);
                const dvec2 n(-d.y * half, d.x * half);
                left.push_back(line[i] + n);
                right.push_back(line[i] - n);
            }
            std::vector<dvec2> outline = left;
            outline.insert(outline.end(), right.rbegin(), right.rend());
            set.addPolygon(outline);
        }
    }

    dvec2 low(INFINITY, INFINITY), high(-INFINITY, -INFINITY);
    for(size_t i = 4; i < set.points.size(); i++)
    {
        low = glm::min(low, set.points[i]);
        high = glm::max(high, set.points[i]);
    }
    set.points[0] = dvec2(low.x - 1060, low.y - 795);
    set.points[1] = dvec2(high.x + 1060, low.y - 795);
    set.points[2] = dvec2(high.x + 1060, high.y + 795);
    set.points[3] = dvec2(low.x - 1060, high.y + 795);
    return set;
}

} // namespace decomposition_test

// First step of the decomposition: every crossing of two polygon edges becomes a point
// both edges pass through, and every polygon becomes a closed chain of links.
#include "decomposition/polygon-decomposition-internal.h"
#include "decomposition/progress-log.h"

#include "core/core_assert.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace decomposition
{

void VertexLinkage::linkNext(int32_t target, glm::dvec2 direction)
{
    if(pathsNumber < 2)
        paths[pathsNumber] = Path{target, direction};
    else
        overflow.push_back(Path{target, direction});
    pathsNumber++;
}

VertexLinkage::Path& VertexLinkage::getPath(int32_t i)
{
    core_assert(i >= 0 && i < pathsNumber);
    return i < 2 ? paths[i] : overflow[size_t(i - 2)];
}

const VertexLinkage::Path& VertexLinkage::getPath(int32_t i) const
{
    core_assert(i >= 0 && i < pathsNumber);
    return i < 2 ? paths[i] : overflow[size_t(i - 2)];
}

namespace internal
{

std::optional<Intersection> findIntersectionPoint(glm::dvec2 p0, glm::dvec2 p1, glm::dvec2 q0, glm::dvec2 q1)
{
    const glm::dvec2 d = p1 - p0;
    const glm::dvec2 n(d.y, -d.x);
    const double sa = glm::dot(n, q0 - p0);
    const double sb = glm::dot(n, q1 - p0);
    // sa·sb > 0, tested by signs so that no product can overflow or underflow.
    const bool sameSide = (sa > 0.0 && sb > 0.0) || (sa < 0.0 && sb < 0.0);
    if(sameSide || sb == 0.0)
        return std::nullopt;
    const double t = sa / (sa - sb);
    const glm::dvec2 x = q0 + (q1 - q0) * t;
    const double u = glm::dot(d, x - p0) / glm::dot(d, d);
    if(!(u >= 0.0 && u < 1.0))
        return std::nullopt;
    return Intersection{x, u, t};
}

size_t binarySearchInIntersectionPoints(const EdgeIntersections& list, double parameter)
{
    const auto at = std::lower_bound(list.begin(), list.end(), parameter,
                                     [](const IntersectionPoint& entry, double value) { return entry.parameter < value; });
    return size_t(at - list.begin());
}

bool atOnePlace(glm::dvec2 a, glm::dvec2 b)
{
    const double scale = 1.0 + std::max(std::max(std::abs(a.x), std::abs(a.y)), std::max(std::abs(b.x), std::abs(b.y)));
    return std::abs(a.x - b.x) <= onePlaceTolerance * scale && std::abs(a.y - b.y) <= onePlaceTolerance * scale;
}

PlaceIndex::PlaceIndex(const Points& points)
{
    for(size_t i = 0; i < points.size(); i++)
        add(points, int32_t(i));
}

void PlaceIndex::add(const Points& points, int32_t index)
{
    const glm::dvec2 p = points[size_t(index)];
    if(std::isfinite(p.x) && std::isfinite(p.y))
        _byX.emplace(p.x, index);
}

int32_t PlaceIndex::find(const Points& points, glm::dvec2 p) const
{
    if(!std::isfinite(p.x) || !std::isfinite(p.y))
        return -1; // a crossing of edges too long to compute: no place to share
    // Any point at the place lies within this reach of p in x.
    const double reach = 2.0 * onePlaceTolerance * (1.0 + std::max(std::abs(p.x), std::abs(p.y)));
    int32_t found = -1;
    for(auto it = _byX.lower_bound(p.x - reach); it != _byX.end() && it->first <= p.x + reach; ++it)
        if((found == -1 || it->second < found) && atOnePlace(points[size_t(it->second)], p))
            found = it->second;
    return found;
}

namespace
{
// Whether the list holds `point` beside position i (where a parameter a
// rounding error from its own would be inserted).
bool listsPointNear(const EdgeIntersections& list, size_t i, int32_t point)
{
    return (i < list.size() && list[i].vertex == point) || (i > 0 && list[i - 1].vertex == point);
}

// A point of either edge at the crossing's place within rounding: one of its
// ends, or a crossing listed beside where this one would go. Three edges
// through one point give such a crossing, computed once per pair of edges.
int32_t pointNearCrossing(const EdgeIntersections& listA, size_t ia, const EdgeIntersections& listB, size_t ib,
                          const Points& points, glm::dvec2 crossing, const int32_t (&ends)[4])
{
    for(const int32_t end : ends)
        if(atOnePlace(points[size_t(end)], crossing))
            return end;
    for(const auto& [list, i] : {std::pair{&listA, ia}, std::pair{&listB, ib}})
    {
        if(i < list->size() && atOnePlace(points[size_t((*list)[i].vertex)], crossing))
            return (*list)[i].vertex;
        if(i > 0 && atOnePlace(points[size_t((*list)[i - 1].vertex)], crossing))
            return (*list)[i - 1].vertex;
    }
    return -1;
}
// Gives the edge from `start` along `d` the point when it lies strictly inside
// the edge and the edge does not pass it already.
void addPointInside(EdgeIntersections& list, const Points& points, glm::dvec2 start, glm::dvec2 d, int32_t point)
{
    const double parameter = glm::dot(d, points[size_t(point)] - start) / glm::dot(d, d);
    if(!(parameter > 0.0 && parameter < 1.0))
        return;
    const size_t i = binarySearchInIntersectionPoints(list, parameter);
    for(const size_t near : {i, i - 1})
        if(near < list.size() && atOnePlace(points[size_t(list[near].vertex)], points[size_t(point)]))
            return;
    list.insert(list.begin() + ptrdiff_t(i), IntersectionPoint{point, parameter});
}

// Two edges along one line that overlap cross nowhere, but each gets the ends
// of the other that lie inside it, so that both pass those points and run
// between the same points side by side; two such edges starting at one place
// are joined there as crossing edges are (the first edge's start is listed on
// the second).
void addCollinearOverlapToLists(EdgeIntersections& listA, EdgeIntersections& listB, const Points& points,
                                int32_t a0, int32_t a1, int32_t b0, int32_t b1)
{
    const glm::dvec2 p0 = points[size_t(a0)], q0 = points[size_t(b0)];
    const glm::dvec2 d = points[size_t(a1)] - p0, e = points[size_t(b1)] - q0;
    const glm::dvec2 n(d.y, -d.x);
    if(glm::dot(d, d) == 0.0 || glm::dot(e, e) == 0.0 || glm::dot(n, q0 - p0) != 0.0 ||
       glm::dot(n, points[size_t(b1)] - p0) != 0.0)
        return;
    addPointInside(listA, points, p0, d, b0);
    addPointInside(listA, points, p0, d, b1);
    addPointInside(listB, points, q0, e, a0);
    addPointInside(listB, points, q0, e, a1);
    if(a0 != b0 && atOnePlace(p0, q0) && !(listB.size() && listB[0].parameter == 0.0))
        listB.insert(listB.begin(), IntersectionPoint{a0, 0.0});
}
} // namespace

void addEdgesIntersectionToList(EdgeIntersections& listA, EdgeIntersections& listB, Points& points,
                                int32_t a0, int32_t a1, int32_t b0, int32_t b1, PlaceIndex* places)
{
    const std::optional<Intersection> hit = findIntersectionPoint(points[a0], points[a1], points[b0], points[b1]);
    if(!hit)
    {
        addCollinearOverlapToLists(listA, listB, points, a0, a1, b0, b1);
        return;
    }
    const size_t ia = binarySearchInIntersectionPoints(listA, hit->parameterA);
    const size_t ib = binarySearchInIntersectionPoints(listB, hit->parameterB);
    const bool foundA = ia < listA.size() && listA[ia].parameter == hit->parameterA;
    const bool foundB = ib < listB.size() && listB[ib].parameter == hit->parameterB;
    if(foundA && foundB)
        return;

    int32_t point;
    if(foundA)
        point = listA[ia].vertex;
    else if(foundB)
        point = listB[ib].vertex;
    else if(hit->parameterA == 0.0)
        point = a0;
    else if(hit->parameterB == 0.0)
        point = b0;
    else
    {
        point = pointNearCrossing(listA, ia, listB, ib, points, hit->point, {a0, a1, b0, b1});
        if(point == -1 && places)
            point = places->find(points, hit->point);
        if(point == -1)
        {
            point = int32_t(points.size());
            points.push_back(hit->point); // a Steiner vertex
            if(places)
                places->add(points, point);
        }
    }

    // An edge already passes the point when it is listed beside, or is the
    // edge's end (which the next edge starts from).
    if(!foundA && point != a1 && !(point != a0 && listsPointNear(listA, ia, point)))
        listA.insert(listA.begin() + ptrdiff_t(ia), IntersectionPoint{point, hit->parameterA});
    if(!foundB && point != b1 && !(point != b0 && listsPointNear(listB, ib, point)))
        listB.insert(listB.begin() + ptrdiff_t(ib), IntersectionPoint{point, hit->parameterB});
}

namespace
{
int32_t edgeEnd(const IndexList& polygon, size_t e)
{
    return polygon[(e + 1) % polygon.size()];
}
} // namespace

void addPolygonSelfIntersectionsToList(Points& points, const IndexList& polygon, PolygonIntersections& lists,
                                       PlaceIndex* places)
{
    const size_t n = polygon.size();
    for(size_t i = 0; i + 2 < n; i++)
    {
        for(size_t l = i + 2; l < n; l++)
        {
            if(i == 0 && l == n - 1)
                continue; // neighbours through the first point
            addEdgesIntersectionToList(lists[i], lists[l], points, polygon[i], edgeEnd(polygon, i), polygon[l],
                                       edgeEnd(polygon, l), places);
        }
    }
}

void addPolygonsIntersectionsToList(Points& points, const IndexList& polygonJ, PolygonIntersections& listsJ,
                                    const IndexList& polygonK, PolygonIntersections& listsK, PlaceIndex* places)
{
    for(size_t a = 0; a < polygonJ.size(); a++)
        for(size_t b = 0; b < polygonK.size(); b++)
            addEdgesIntersectionToList(listsJ[a], listsK[b], points, polygonJ[a], edgeEnd(polygonJ, a), polygonK[b],
                                       edgeEnd(polygonK, b), places);
}

bool isUsablePolygon(const Points& points, const IndexList& polygon, size_t position)
{
    if(polygon.size() < 2)
    {
        faultLine("Refused polygon %zu: %zu points, at least 2 needed", position, polygon.size());
        return false;
    }
    for(const int32_t index : polygon)
    {
        if(index < 0 || size_t(index) >= points.size())
        {
            faultLine("Refused polygon %zu: point index %d outside the %zu points", position, index, points.size());
            return false;
        }
        if(!std::isfinite(points[size_t(index)].x) || !std::isfinite(points[size_t(index)].y))
        {
            faultLine("Refused polygon %zu: point %d is not finite", position, index);
            return false;
        }
    }
    return true;
}

std::vector<PolygonIntersections> insertSteinerVertices(Points& points, const std::vector<IndexList>& polygons)
{
    // A refused polygon keeps an empty list of edges and takes no part.
    std::vector<PolygonIntersections> lists(polygons.size());
    for(size_t j = 0; j < polygons.size(); j++)
        if(isUsablePolygon(points, polygons[j], j))
            lists[j].resize(polygons[j].size());

    PlaceIndex places(points);
    for(size_t j = 0; j < polygons.size(); j++)
        if(!lists[j].empty())
            addPolygonSelfIntersectionsToList(points, polygons[j], lists[j], &places);

    for(size_t j = 0; j < polygons.size(); j++)
    {
        if(lists[j].empty())
            continue;
        for(size_t k = j + 1; k < polygons.size(); k++)
            if(!lists[k].empty())
                addPolygonsIntersectionsToList(points, polygons[j], lists[j], polygons[k], lists[k], &places);
    }
    return lists;
}

void restoreLinkage(const Points& points, const IndexList& polygon, const PolygonIntersections& lists,
                    std::vector<VertexLinkage>& linkages)
{
    const size_t n = polygon.size();
    if(n == 0 || lists.size() != n)
        return; // a refused polygon
    int32_t last = -1;
    glm::dvec2 direction(0.0, 0.0);
    for(size_t e = 0; e < n; e++)
    {
        if(last != -1)
            linkages[size_t(last)].linkNext(polygon[e], direction);
        last = polygon[e];
        const glm::dvec2 edge = points[size_t(edgeEnd(polygon, e))] - points[size_t(polygon[e])];
        direction = edge / glm::length(edge); // NaN for a zero-length edge
        for(const IntersectionPoint& entry : lists[e])
        {
            if(entry.vertex == last)
                continue;
            linkages[size_t(last)].linkNext(entry.vertex, direction);
            last = entry.vertex;
        }
    }
    linkages[size_t(last)].linkNext(polygon[0], direction);
}

} // namespace internal

std::vector<VertexLinkage> insertSteinerVerticesForPolygons(Points& points, const std::vector<IndexList>& polygons)
{
    const std::vector<internal::PolygonIntersections> lists = internal::insertSteinerVertices(points, polygons);
    std::vector<VertexLinkage> linkages(points.size());
    for(size_t j = 0; j < polygons.size(); j++)
        internal::restoreLinkage(points, polygons[j], lists[j], linkages);
    return linkages;
}

} // namespace decomposition

// Second step of the decomposition: the linked graph is walked from its leftmost points,
// always taking the link that turns furthest to one side, and every time the
// walk meets a point already on its stack the loop ending there is cut off.
#include "decomposition/polygon-decomposition-internal.h"
#include "decomposition/progress-log.h"

#include "core/core_assert.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <string>

namespace decomposition
{

void Polygon::AABB::expand(glm::dvec2 p)
{
    if(p.x < min.x)
        min.x = p.x;
    if(p.x > max.x)
        max.x = p.x;
    if(p.y < min.y)
        min.y = p.y;
    if(p.y > max.y)
        max.y = p.y;
}

double signedLoopArea(const Points& points, const IndexList& loop)
{
    double area = 0.0;
    for(size_t i = 0; i < loop.size(); i++)
        area += internal::calculateTrapezoidAreaByEdge(points[size_t(loop[i])], points[size_t(loop[(i + 1) % loop.size()])]);
    return area;
}

namespace internal
{

double calculateTrapezoidAreaByEdge(glm::dvec2 a, glm::dvec2 b)
{
    return (b.x - a.x) * (a.y + b.y) / 2.0;
}

std::vector<SortableVertex> sortVertices(const Points& points)
{
    std::vector<SortableVertex> order(points.size());
    for(size_t i = 0; i < points.size(); i++)
        order[i] = SortableVertex{points[i].x, int32_t(i)};
    const auto finiteEnd =
        std::partition(order.begin(), order.end(), [](const SortableVertex& v) { return std::isfinite(v.x); });
    std::sort(order.begin(), finiteEnd, [](const SortableVertex& a, const SortableVertex& b) { return a.x < b.x; });
    return order;
}

bool comparePathDirections(glm::dvec2 b, glm::dvec2 c)
{
    if(b.x >= 0.0 && c.x >= 0.0)
        return c.y < b.y;
    if(b.x < 0.0 && c.x < 0.0)
        return c.y > b.y;
    return c.x >= 0.0; // mixed signs; false for a NaN c
}

int32_t choosePath(const VertexLinkage& linkage, glm::dvec2 dir, int32_t w)
{
    if(linkage.pathsNumber == 0)
        return -1;
    if(linkage.pathsNumber == 1)
        return 0;
    glm::dvec2 best(-1.0, -2.0);
    int32_t bestIndex = -1;
    for(int32_t i = 0; i < linkage.pathsNumber; i++)
    {
        const VertexLinkage::Path& path = linkage.getPath(i);
        if(path.target == -1)
            continue;
        const glm::dvec2 v = path.direction;
        const glm::dvec2 turned(double(w) * (dir.y * v.x - dir.x * v.y), glm::dot(dir, v));
        if(comparePathDirections(best, turned))
        {
            best = turned;
            bestIndex = i;
        }
    }
    return bestIndex;
}

std::optional<Polygon> cutLoop(const Points& points, std::vector<VisitedVertex>& stack, int32_t v)
{
    Polygon::AABB box(points[size_t(v)]);
    size_t i = stack.size();
    while(i > 0 && stack[i - 1].vertex != v)
    {
        box.expand(points[size_t(stack[i - 1].vertex)]);
        i--;
    }
    if(i == 0)
        return std::nullopt;
    i--; // the position of v's entry

    const VisitedVertex& top = stack.back();
    Polygon loop;
    loop.area = (top.area + calculateTrapezoidAreaByEdge(points[size_t(top.vertex)], points[size_t(v)])) - stack[i].area;
    loop.aabb = box;
    loop.indices.reserve(stack.size() - i);
    for(size_t s = i; s < stack.size(); s++)
        loop.indices.push_back(stack[s].vertex);
    progressLine("Cut loop from graph: %zu last vertices", loop.indices.size());
    stack.resize(i);
    return loop;
}

namespace
{
void printVisitedVertex(const VertexLinkage& linkage, int32_t vertex)
{
    if(!progressOutputEnabled())
        return;
    std::string line = "Visited vertex: " + std::to_string(vertex) + ", paths:";
    for(int32_t i = 0; i < linkage.pathsNumber; i++)
        line += " " + std::to_string(linkage.getPath(i).target);
    progressLine("%s", line.c_str());
}

// The link a walk takes at `vertex`: the turn rule's choice, or, when it has
// none (every unwalked link has a NaN direction, or the walk arrived with no
// finite direction yet), the first unwalked link; -1 when none is left. Level
// data can reach both, so neither may stop the program.
int32_t nextPath(const VertexLinkage& linkage, int32_t vertex, glm::dvec2 dir)
{
    const int32_t chosen = choosePath(linkage, dir, WindingPositive);
    if(chosen != -1)
        return chosen;
    for(int32_t i = 0; i < linkage.pathsNumber; i++)
    {
        if(linkage.getPath(i).target != -1)
        {
            faultLine("Graph walk at vertex %d: no preferred link, took link %d", vertex, i);
            return i;
        }
    }
    return -1;
}

bool isWalked(const std::vector<VertexLinkage>& linkages, const LinkPairing& pairing, int64_t link)
{
    const int32_t source = pairing.source[size_t(link)];
    return linkages[size_t(source)].getPath(int32_t(link - int64_t(pairing.firstLink[size_t(source)]))).target == -1;
}

// The link of `vertex` that leads to the leaving link `out`: out itself when it
// leaves from vertex, else the first link of a path of unwalked links of no
// length to out's point; -1 when there is none.
int32_t pathToward(const std::vector<VertexLinkage>& linkages, const LinkPairing& pairing, int32_t vertex,
                   int64_t out)
{
    const int32_t goal = pairing.source[size_t(out)];
    if(goal == vertex)
        return int32_t(out - int64_t(pairing.firstLink[size_t(vertex)]));
    if(pairing.group[size_t(goal)] != pairing.group[size_t(vertex)])
        return -1;
    // Breadth first through the group: each point reached, with the link of
    // `vertex` its path starts with.
    std::vector<std::pair<int32_t, int32_t>> reached{{vertex, -1}};
    for(size_t at = 0; at < reached.size(); at++)
    {
        const auto [point, firstPath] = reached[at];
        for(int32_t i = 0; i < linkages[size_t(point)].pathsNumber; i++)
        {
            const int64_t link = pairing.linkOf(point, i);
            const int32_t to = linkages[size_t(point)].getPath(i).target;
            if(!pairing.zeroLength[size_t(link)] || to == -1)
                continue;
            const int32_t start = firstPath == -1 ? i : firstPath;
            if(to == goal)
                return start;
            if(std::none_of(reached.begin(), reached.end(), [to](const auto& entry) { return entry.first == to; }))
                reached.push_back({to, start});
        }
    }
    return -1;
}

// The link a walk takes at `vertex` having arrived by the link `arrival` (-1
// when it has not yet walked a link of non-zero length): the way to the link
// paired with it while that is unwalked and reachable, else the turn rule's.
int32_t pairedPath(const std::vector<VertexLinkage>& linkages, const LinkPairing& pairing, int32_t vertex,
                   int64_t arrival, glm::dvec2 dir)
{
    const int64_t out = arrival == -1 ? -1 : pairing.pairedOut[size_t(arrival)];
    if(out != -1 && !isWalked(linkages, pairing, out))
    {
        const int32_t path = pathToward(linkages, pairing, vertex, out);
        if(path != -1)
            return path;
    }
    return nextPath(linkages[size_t(vertex)], vertex, dir);
}

// The first unwalked link of non-zero length that arrives at `vertex`, or -1:
// what a walk that starts along a link of no length continues from.
int64_t unwalkedArrival(const std::vector<VertexLinkage>& linkages, const LinkPairing& pairing, int32_t vertex)
{
    for(size_t a = pairing.firstArrival[size_t(vertex)]; a < pairing.firstArrival[size_t(vertex) + 1]; a++)
        if(!isWalked(linkages, pairing, pairing.arrivals[a]))
            return pairing.arrivals[a];
    return -1;
}

// A walk closed at its start by `arrival`, which so continues with the walk's
// first leaving link `first`: the link that was paired with `first` takes
// `arrival`'s partner instead, so that no two arriving links share one.
void swapPairsAtTheStart(LinkPairing& pairing, int64_t arrival, int64_t first)
{
    if(arrival == -1 || first == -1 || pairing.pairedOut[size_t(arrival)] == first)
        return;
    const int64_t opener = pairing.pairedIn[size_t(first)];
    const int64_t spare = pairing.pairedOut[size_t(arrival)];
    if(opener != -1)
        pairing.pairedOut[size_t(opener)] = spare;
    if(spare != -1)
        pairing.pairedIn[size_t(spare)] = opener;
    pairing.pairedOut[size_t(arrival)] = first;
    pairing.pairedIn[size_t(first)] = arrival;
}
} // namespace

void traverseGraph(const Points& points, std::vector<Polygon>& loops, std::vector<VertexLinkage>& linkages,
                   LinkPairing& pairing, std::vector<int32_t>& visited, int32_t loopId, int32_t start, int32_t k)
{
    progressBlankLine();
    progressLine("Starting graph traversing from vertex: %d", start);
    std::vector<VisitedVertex> stack{VisitedVertex{start, 0.0}};
    visited[size_t(start)] = loopId;
    int32_t from = start;
    int32_t path = k;
    // The direction the path choice turns from: the last link of non-zero
    // length: a zero-length link's NaN direction counts as going straight on.
    glm::dvec2 dir(NAN, NAN);
    // The last link of non-zero length walked, and the first.
    int64_t arrival = pairing.zeroLength[size_t(pairing.linkOf(start, k))] ? unwalkedArrival(linkages, pairing, start)
                                                                             : -1;
    int64_t first = -1;

    for(;;)
    {
        VertexLinkage::Path& current = linkages[size_t(from)].getPath(path);
        const int32_t next = current.target;
        if(next == -1)
        {
            faultLine("Graph walk from vertex %d ended without a loop: its link was already walked", start);
            return;
        }
        current.target = -1;
        const int64_t link = pairing.linkOf(from, path);
        if(!pairing.zeroLength[size_t(link)])
        {
            arrival = link;
            first = first == -1 ? link : first;
            if(std::isfinite(current.direction.x) && std::isfinite(current.direction.y))
                dir = current.direction;
        }

        if(visited[size_t(next)] == loopId)
        {
            if(std::optional<Polygon> loop = cutLoop(points, stack, next))
                loops.push_back(std::move(*loop));
            if(stack.empty())
            {
                swapPairsAtTheStart(pairing, arrival, first);
                return;
            }
        }

        printVisitedVertex(linkages[size_t(next)], next);
        visited[size_t(next)] = loopId;
        const VisitedVertex& top = stack.back();
        stack.push_back(VisitedVertex{
            next, top.area + calculateTrapezoidAreaByEdge(points[size_t(top.vertex)], points[size_t(next)])});

        path = pairedPath(linkages, pairing, next, arrival, dir);
        if(path == -1)
        {
            faultLine("Graph walk from vertex %d ended without a loop: vertex %d has no link left", start, next);
            return;
        }
        from = next;
    }
}

} // namespace internal

std::vector<Polygon> decomposePolygonGraph(const Points& points, std::vector<VertexLinkage>&& linkages)
{
    core_assert(linkages.size() == points.size()); // one linkage per point: insertSteinerVerticesForPolygons
    internal::progressBlankLine();
    internal::progressLine("Starting graph decomposition");
    std::vector<Polygon> loops;
    internal::LinkPairing pairing = internal::pairLinksByAngle(points, linkages);
    std::vector<int32_t> visited(points.size(), -1);
    int32_t loopId = 0;
    for(const internal::SortableVertex& vertex : internal::sortVertices(points))
    {
        VertexLinkage& linkage = linkages[size_t(vertex.index)];
        for(int32_t k = 0; k < linkage.pathsNumber; k++)
        {
            if(linkage.getPath(k).target == -1)
                continue;
            internal::traverseGraph(points, loops, linkages, pairing, visited, loopId, vertex.index, k);
            loopId++;
        }
    }
    return loops;
}

} // namespace decomposition

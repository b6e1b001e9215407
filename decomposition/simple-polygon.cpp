// The bridged ring graph walked into one ring: at every bridge corner the walk
// takes the link that turns most sharply to the convex side short of a
// reversal, duplicating the corner for every further visit, and drops corners
// that repeat their neighbour's place.
#include "decomposition/progress-log.h"
#include "decomposition/triangulation-internal.h"

#include <glm/geometric.hpp>

namespace decomposition::internal
{
namespace
{
const char* convexity(const Vertex& corner)
{
    return corner.isConvex() ? "convex" : "concave";
}

// The key of the edge from `from` to `to` in the frame of the edge arriving at `from`.
glm::dvec2 keyOf(const Points& points, const VertexGraph& graph, int32_t before, int32_t from, int32_t to, int32_t w)
{
    const glm::dvec2 at = pointOf(points, graph, from);
    const glm::dvec2 leaving = pointOf(points, graph, to) - at;
    return createDirectionTransformationMatrix(at - pointOf(points, graph, before), w) * (leaving / glm::length(leaving));
}

// The bridge partner T at C's place: C takes over T's onward links (or its
// next corner), and T leads to C.
void mergeCutVertex(VertexGraph& graph, int32_t C, int32_t T)
{
    Vertex& t = graph.vertices[size_t(T)];
    if(!t.links.empty())
    {
        const std::vector<int32_t> links = std::move(t.links);
        t.links.clear();
        for(const int32_t link : links)
            if(link != C)
                graph.vertices[size_t(C)].links.push_back(link);
    }
    else if(t.next != C && t.next != -1)
        graph.vertices[size_t(C)].links.push_back(t.next);
    t.next = C;
}

// The walk's step at a bridge corner C reached from P: takes one link, and
// returns the corner to continue from (C itself once its last link is taken,
// else a new copy of C), or -1 when C has no way on.
int32_t takeBridge(const Points& points, VertexGraph& graph, int32_t P, int32_t C, int32_t w)
{
    const int32_t k = choosePath(points, P, C, graph, w);
    if(k == -1)
        return -1;
    std::vector<int32_t>& links = graph.vertices[size_t(C)].links;
    const int32_t T = links[size_t(k)];
    links.erase(links.begin() + k);
    const glm::dvec2 key = keyOf(points, graph, P, C, T, w);
    int32_t from = C;
    if(links.empty())
    {
        graph.vertices[size_t(C)].direction = key;
        graph.vertices[size_t(C)].next = T;
    }
    else
    {
        Vertex copy;
        copy.index = graph.vertices[size_t(C)].index;
        copy.next = T;
        copy.direction = key;
        from = int32_t(graph.vertices.size());
        graph.vertices.push_back(copy);
        graph.vertices[size_t(P)].next = from;
    }
    progressLine("  New generated edge: %d - %d, %s", graph.vertices[size_t(C)].index, graph.vertices[size_t(T)].index,
                 convexity(graph.vertices.back()));
    return from;
}
} // namespace

int32_t choosePath(const Points& points, int32_t P, int32_t C, VertexGraph& graph, int32_t w)
{
    const glm::dvec2 c = pointOf(points, graph, C);
    const glm::dmat2 frame = createDirectionTransformationMatrix(c - pointOf(points, graph, P), w);
    int32_t winner = -1;
    glm::dvec2 winnerKey(0.0, 0.0);
    // Merging appends links; each merge also points its partner at C, so the
    // list cannot grow for ever, but the count is bounded all the same.
    size_t budget = 4 * graph.vertices.size() + 16;
    for(size_t i = 0; i < graph.vertices[size_t(C)].links.size() && budget > 0; budget--)
    {
        const int32_t T = graph.vertices[size_t(C)].links[i];
        progressLine("  Possible path: %d", graph.vertices[size_t(T)].index);
        const glm::dvec2 t = pointOf(points, graph, T);
        if(atOnePlace(t, c))
        {
            progressLine("    Merged cut vertex");
            if(T != C) // a one-point hole links its corner to itself: nothing to take over
                mergeCutVertex(graph, C, T);
            std::vector<int32_t>& links = graph.vertices[size_t(C)].links;
            links.erase(links.begin() + ptrdiff_t(i));
            continue;
        }
        const glm::dvec2 key = frame * ((t - c) / glm::length(t - c));
        if(winner == -1 || compareDirections(winnerKey, key, false))
        {
            winner = int32_t(i);
            winnerKey = key;
        }
        i++;
    }
    return budget > 0 ? winner : -1;
}

bool buildSimplePolygon(const Points& points, VertexGraph& graph, int32_t w, TriangulationFault& fault)
{
    if(graph.polygons.empty())
        return true;
    int32_t start = graph.polygons.back().firstVertex;
    while(start < int32_t(graph.vertices.size()) && !graph.vertices[size_t(start)].links.empty())
        start++;
    if(start == int32_t(graph.vertices.size()))
    {
        fault = {"every corner of the outer boundary is a bridge corner", -1};
        return false;
    }
    progressBlankLine();
    progressLine("Starting graph traversing from vertex: %d, %s", graph.vertices[size_t(start)].index,
                 convexity(graph.vertices[size_t(start)]));

    size_t links = 0;
    for(const Vertex& corner : graph.vertices)
        links += corner.links.size();
    size_t budget = 4 * (graph.vertices.size() + links) + 16;
    int32_t cur = start;
    bool ending = false;
    for(; budget > 0; budget--)
    {
        const int32_t P = cur;
        const int32_t C = graph.vertices[size_t(P)].next;
        if(C < 0)
            break;
        ending = ending || C == start;
        const Vertex& c = graph.vertices[size_t(C)];
        progressLine("Visited vertex: %d, %s", c.index, c.links.empty() ? convexity(c) : "cutting point");

        if(!c.links.empty())
        {
            cur = takeBridge(points, graph, P, C, w);
            if(cur == -1)
            {
                fault = {"no way on at a bridge corner", graph.vertices[size_t(C)].index};
                return false;
            }
            continue;
        }
        const int32_t N = c.next;
        if(N >= 0 && atOnePlace(pointOf(points, graph, C), pointOf(points, graph, N)))
        {
            ending = ending || N == start;
            graph.vertices[size_t(P)].next = N; // C leaves the ring
            if(graph.vertices[size_t(N)].next != -1)
                graph.vertices[size_t(N)].direction = keyOf(points, graph, P, N, graph.vertices[size_t(N)].next, w);
            progressLine("  Deleted repeating vertex");
            if(graph.vertices[size_t(P)].next == graph.vertices[size_t(N)].next)
                return true;
            cur = P;
            continue;
        }
        if(ending)
            return true;
        cur = C;
    }
    fault = {"the walk around the bridged boundary does not close", graph.vertices[size_t(start)].index};
    return false;
}

} // namespace decomposition::internal

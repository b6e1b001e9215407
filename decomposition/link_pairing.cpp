// Pairs the links that arrive at a point with the links that leave it, by
// angle, before the graph walk: at a point shared by several polygons the walk
// then continues every arriving link with a leaving link whose pair separates
// no other pair, so the loops it cuts touch there but never cross.
#include "decomposition/polygon-decomposition-internal.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace decomposition::internal
{

namespace
{
// Points joined by links of no length (or of a rounding error) (a polygon's closing point repeated
// under another index, a corner that another polygon's corner lies on) form
// one group: a walk passes between them without turning.
class GroupFinder
{
public:
    explicit GroupFinder(size_t count) : _parent(count) { std::iota(_parent.begin(), _parent.end(), int32_t(0)); }
    int32_t find(int32_t v)
    {
        while(_parent[size_t(v)] != v)
            v = _parent[size_t(v)] = _parent[size_t(_parent[size_t(v)])];
        return v;
    }
    void join(int32_t a, int32_t b) { _parent[size_t(find(a))] = find(b); }

private:
    std::vector<int32_t> _parent;
};

// One link as seen from a group: arriving (its angle points back along it) or
// leaving (its angle points along it).
struct Ray
{
    double angle = 0.0;
    bool arriving = false;
    int64_t link = 0;
};

glm::dvec2 rayDirection(const Points& points, const LinkPairing& pairing, int64_t link, glm::dvec2 label)
{
    if(std::isfinite(label.x) && std::isfinite(label.y))
        return label;
    return points[size_t(pairing.target[size_t(link)])] - points[size_t(pairing.source[size_t(link)])];
}

// In (-pi, pi]: a direction along -x is pi whatever the sign of its zero y.
double angleOf(glm::dvec2 d)
{
    const double angle = std::atan2(d.y, d.x);
    return angle == -M_PI ? M_PI : angle;
}

// Counter-clockwise (the side the walk turns to) by angle. At one angle an
// arriving ray comes before a leaving one, so a link straight back pairs
// first, as the turn rule prefers it. Links along one line in one direction
// (overlapping edges) stand side by side: the one of lower number to the right
// of the other, which puts it first where it leaves and last where it
// arrives, so each keeps its side along the whole line.
bool rayBefore(const Ray& a, const Ray& b)
{
    if(a.angle != b.angle)
        return a.angle < b.angle;
    if(a.arriving != b.arriving)
        return a.arriving;
    return a.arriving ? a.link > b.link : a.link < b.link;
}

// Matches the rays of one group as brackets around the circle, an arriving
// ray opening and a leaving ray closing: the pairs nest and never interleave,
// and each arriving ray meets the first leaving ray counter-clockwise that no
// nearer pair holds.
void pairRays(std::vector<Ray>& rays, LinkPairing& pairing)
{
    std::sort(rays.begin(), rays.end(), rayBefore);
    // Start after the lowest running balance, so that no closing ray comes
    // before its opening one.
    int64_t balance = 0, lowest = 0;
    size_t start = 0;
    for(size_t i = 0; i < rays.size(); i++)
    {
        balance += rays[i].arriving ? 1 : -1;
        if(balance < lowest)
        {
            lowest = balance;
            start = i + 1;
        }
    }
    std::vector<int64_t> open;
    for(size_t n = 0; n < rays.size(); n++)
    {
        const Ray& ray = rays[(start + n) % rays.size()];
        if(ray.arriving)
            open.push_back(ray.link);
        else if(!open.empty())
        {
            pairing.pairedOut[size_t(open.back())] = ray.link;
            pairing.pairedIn[size_t(ray.link)] = open.back();
            open.pop_back();
        }
    }
}
// The links of non-zero length that arrive at each point, grouped by point.
void listArrivals(LinkPairing& pairing, size_t pointCount)
{
    pairing.firstArrival.assign(pointCount + 1, 0);
    for(size_t link = 0; link < pairing.target.size(); link++)
        if(!pairing.zeroLength[link] && pairing.target[link] >= 0 && size_t(pairing.target[link]) < pointCount)
            pairing.firstArrival[size_t(pairing.target[link]) + 1]++;
    for(size_t v = 0; v < pointCount; v++)
        pairing.firstArrival[v + 1] += pairing.firstArrival[v];
    pairing.arrivals.assign(pairing.firstArrival.back(), -1);
    std::vector<size_t> filled(pairing.firstArrival.begin(), pairing.firstArrival.end() - 1);
    for(size_t link = 0; link < pairing.target.size(); link++)
        if(!pairing.zeroLength[link] && pairing.target[link] >= 0 && size_t(pairing.target[link]) < pointCount)
            pairing.arrivals[filled[size_t(pairing.target[link])]++] = int64_t(link);
}
} // namespace

LinkPairing pairLinksByAngle(const Points& points, const std::vector<VertexLinkage>& linkages)
{
    LinkPairing pairing;
    pairing.firstLink.assign(linkages.size() + 1, 0);
    for(size_t v = 0; v < linkages.size(); v++)
        pairing.firstLink[v + 1] = pairing.firstLink[v] + size_t(linkages[v].pathsNumber);
    const size_t links = pairing.firstLink.back();
    pairing.source.resize(links);
    pairing.target.resize(links);
    pairing.zeroLength.assign(links, false);
    pairing.pairedOut.assign(links, -1);
    pairing.pairedIn.assign(links, -1);

    GroupFinder groups(linkages.size());
    for(size_t v = 0; v < linkages.size(); v++)
    {
        for(int32_t i = 0; i < linkages[v].pathsNumber; i++)
        {
            const size_t link = pairing.firstLink[v] + size_t(i);
            pairing.source[link] = int32_t(v);
            pairing.target[link] = linkages[v].getPath(i).target;
            const int32_t t = pairing.target[link];
            if(t >= 0 && size_t(t) < points.size() && atOnePlace(points[v], points[size_t(t)]))
            {
                pairing.zeroLength[link] = true;
                groups.join(int32_t(v), t);
            }
        }
    }
    pairing.group.resize(linkages.size());
    for(size_t v = 0; v < linkages.size(); v++)
        pairing.group[v] = groups.find(int32_t(v));

    std::vector<std::vector<Ray>> rays(linkages.size());
    for(size_t v = 0; v < linkages.size(); v++)
    {
        for(int32_t i = 0; i < linkages[v].pathsNumber; i++)
        {
            const int64_t link = int64_t(pairing.firstLink[v]) + i;
            const int32_t t = pairing.target[size_t(link)];
            if(pairing.zeroLength[size_t(link)] || t < 0 || size_t(t) >= points.size())
                continue;
            const glm::dvec2 d = rayDirection(points, pairing, link, linkages[v].getPath(i).direction);
            rays[size_t(pairing.group[v])].push_back(Ray{angleOf(d), false, link});
            rays[size_t(pairing.group[size_t(t)])].push_back(Ray{angleOf(-d), true, link});
        }
    }
    for(std::vector<Ray>& groupRays : rays)
        if(!groupRays.empty())
            pairRays(groupRays, pairing);
    listArrivals(pairing, linkages.size());
    return pairing;
}

} // namespace decomposition::internal

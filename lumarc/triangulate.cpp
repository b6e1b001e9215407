/*
 * Cuts a simple polygon outline into triangles by ear clipping: Process orders the corners
 * counter-clockwise by the sign of Area, then walks round the remaining corners, asking Snip
 * whether each is a convex corner with no other remaining point inside it, and cuts it off.
 */
#include "lumarc/triangulate.h"

namespace orvane
{

namespace
{
// Below this doubled area a corner counts as not convex.
constexpr float ear_epsilon = 1e-10f;
} // namespace

float Triangulate::Area(const vec2* contour, uint32_t count)
{
    float area = 0;
    // p trails q by one, starting at the last point, so the edge from the last point back to the
    // first is counted.
    for(uint32_t p = count - 1, q = 0; q < count; p = q++)
        area += contour[p].x * contour[q].y - contour[q].x * contour[p].y;
    return area * 0.5f;
}

bool Triangulate::InsideTriangle(const vec2& A, const vec2& B, const vec2& C, const vec2& P)
{
    return (C - B).cross(P - B) >= 0 && (A - C).cross(P - C) >= 0 && (B - A).cross(P - A) >= 0;
}

bool Triangulate::Snip(const vec2* contour, uint32_t u, uint32_t v, uint32_t w, uint32_t m, const uint32_t* V)
{
    const vec2 A = contour[V[u]], B = contour[V[v]], C = contour[V[w]];
    // This is twice the signed area of A, B, C; a reflex corner gives a negative value and a
    // straight one about zero, so both are refused.
    if((B.x - A.x) * (C.y - A.y) - (B.y - A.y) * (C.x - A.x) < ear_epsilon)
        return false;
    for(uint32_t p = 0; p < m; p++)
        if(p != u && p != v && p != w && InsideTriangle(A, B, C, contour[V[p]]))
            return false;
    return true;
}

bool Triangulate::Process(const array<vec2>& contour, array<vec2>& result)
{
    uint32_t n = contour.size();
    if(n < 3)
        return false;
    if(contour[0] == contour[n - 1])
        n--;
    const vec2* points = contour.begin();

    // The remaining corners, counter-clockwise.
    array<uint32_t> V;
    V.resize(n);
    const bool counter_clockwise = Area(points, n) > 0;
    for(uint32_t i = 0; i < n; i++)
        V[i] = counter_clockwise ? i : n - 1 - i;

    uint32_t m = n;
    // After each cut the walk may try every remaining corner twice without an ear before giving
    // up, e.g. 8 tries for 4 corners.
    int64_t budget = 2 * int64_t(m);
    uint32_t v = m - 1;
    while(m > 2)
    {
        if(budget <= 0)
            return false;
        const uint32_t u = v < m ? v : 0;
        v = u + 1 < m ? u + 1 : 0;
        const uint32_t w = v + 1 < m ? v + 1 : 0;
        if(Snip(points, u, v, w, m, V.begin()))
        {
            result.push_back(points[V[u]]);
            result.push_back(points[V[v]]);
            result.push_back(points[V[w]]);
            // Erasing the tip leaves index v on the corner after it, so the next try starts there.
            V.erase(v);
            m--;
            budget = 2 * int64_t(m);
        }
        else
            budget--;
    }
    return true;
}

} // namespace orvane

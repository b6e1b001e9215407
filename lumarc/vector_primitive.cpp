/*
 * Builds each primitive's outline by appending points to a caller's array, and maps field codes to
 * member addresses for animation keys. buildPath never clears the array. Each shape notes the size
 * before it appends, so close_path repeats that shape's own first point and not an earlier one.
 * getFieldAddr returns the member whose type matches the code's first letter, which addKey casts
 * to: p is vec2, f is float, i is int32_t.
 */
#include "lumarc/vector_primitive.h"

#include "lumarc/poly_builder.h"

namespace orvane
{

namespace
{
// Appends the first of the points appended since index start once more.
void close_path(array<vec2>& points, uint32_t start)
{
    // An empty append, such as a polygon with no points, gets no closing point.
    if(points.size() > start)
        points.push_back(points[start]);
}
} // namespace

void* LinePrimitive::getFieldAddr(uint32_t code)
{
    switch(code)
    {
    case four_cc("pSTA"):
        return &start;
    case four_cc("pEND"):
        return &end;
    }
    return nullptr;
}

void LinePrimitive::buildPath(array<vec2>& points) const
{
    points.push_back(start);
    points.push_back(end);
}

void* RectPrimitive::getFieldAddr(uint32_t code)
{
    switch(code)
    {
    case four_cc("pPOS"):
        return &position;
    case four_cc("pEXT"):
        return &extent;
    }
    return nullptr;
}

void RectPrimitive::buildPath(array<vec2>& points) const
{
    points.push_back(position);
    points.push_back(position + vec2(extent.x, 0));
    points.push_back(position + extent);
    points.push_back(position + vec2(0, extent.y));
    // Closes by pushing position again directly, since the rectangle always has four corners.
    points.push_back(position);
}

void* CirclePrimitive::getFieldAddr(uint32_t code)
{
    switch(code)
    {
    case four_cc("pPOS"):
        return &position;
    case four_cc("fRAD"):
        return &radius;
    }
    return nullptr;
}

void CirclePrimitive::buildPath(array<vec2>& points) const
{
    const uint32_t start = points.size();
    // The vertex count 32 comes before the radius here, while the ellipse call takes its radii
    // before its count of 33.
    PolyBuilder::createRegularPolygon(points, 32, radius);
    close_path(points, start);
}

void* EllipsePrimitive::getFieldAddr(uint32_t code)
{
    switch(code)
    {
    case four_cc("pPOS"):
        return &position;
    case four_cc("pRAD"):
        return &radii;
    }
    return nullptr;
}

void EllipsePrimitive::buildPath(array<vec2>& points) const
{
    const uint32_t start = points.size();
    PolyBuilder::createEllipsePolygon(points, radii, 33);
    close_path(points, start);
}

void* StarPrimitive::getFieldAddr(uint32_t code)
{
    switch(code)
    {
    case four_cc("pPOS"):
        return &position;
    case four_cc("iSID"):
        return &pointCount;
    case four_cc("fRAD"):
        return &radius;
    case four_cc("fIRD"):
        return &innerRadius;
    case four_cc("fRST"):
        return &innerOffset;
    }
    return nullptr;
}

void StarPrimitive::buildPath(array<vec2>& points) const
{
    const uint32_t start = points.size();
    PolyBuilder::createStarPolygon(points, pointCount, radius, innerRadius, innerOffset);
    close_path(points, start);
}

void PolygonPrimitive::buildPath(array<vec2>& points_out) const
{
    const uint32_t start = points_out.size();
    for(const vec2& point : points)
        points_out.push_back(point);
    // An open polygon gets no closing point; the closed flag comes from the record.
    if(closed)
        close_path(points_out, start);
}

} // namespace orvane

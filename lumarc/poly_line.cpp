#include "lumarc/poly_line.h"

#include "core/scalar_math.h"
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"

namespace orvane
{

void PolyLine::setSource(const array<vec2>& source, bool closed)
{
    points = source;
    offsets.clear();
    cornerMarks.clear();
    arcLengths.clear();
    strokeVertices.clear();
    strokeTexCoords.clear();
    lastWidth = 0;
    // A new source is never drawn with the old extrusion, whatever the width.
    needsExtrusion = true;
    if(closed && points.size() > 2)
        points.push_back(points[0]);
    createPolyLineProgram(points, offsets, cornerMarks, arcLengths, cornerAngle);
}

const array<vec2>& PolyLine::extrudeTriangleList(float width)
{
    if(width != lastWidth || needsExtrusion)
    {
        extrudePolyLineProgram_TriangleList(points, width, offsets, cornerMarks, arcLengths, strokeVertices,
                                            strokeTexCoords);
        lastWidth = width;
        needsExtrusion = false;
    }
    return strokeVertices;
}

// ---- The stroke program ----

namespace
{
// One unit direction per segment, and each point's distance along the path
// as a fraction of the whole (all 0 for a path of length 0).
void measure_segments(const array<vec2>& points, array<vec2>& directions, array<float>& arcLengths)
{
    const uint32_t n = points.size();
    arcLengths.resize(n);
    arcLengths[0] = 0;
    float total = 0;
    for(uint32_t i = 0; i + 1 < n; i++)
    {
        vec2 d = points[i + 1] - points[i];
        const float length = d.len();
        total += length;
        d.normalize();
        directions.push_back(d);
        arcLengths[i + 1] = arcLengths[i] + length;
    }
    if(total != 0)
        for(float& arc : arcLengths)
            arc /= total;
}

// The mitre offset of a point where the path turns from previous to
// direction: direction turned back by half the inner angle, lengthened to
// reach the band's edge.
vec2 mitre_offset(const vec2& direction, const vec2& previous)
{
    const float turn = direction.getAngleBetween(previous);
    const float half = (180 - turn) / 2;
    const float sine = mSin(DegToRad(half));
    // A reversal (turn +-180) has no mitre: take the perpendicular.
    if(mFabs(sine) < 1e-6f)
        return vec2(direction.y, -direction.x);
    vec2 offset = direction;
    offset.rotate(-half);
    return offset / sine;
}
} // namespace

void createPolyLineProgram(const array<vec2>& points, array<vec2>& offsets, array<uint8_t>& marks,
                           array<float>& arcLengths, float cornerAngle)
{
    offsets.clear();
    marks.clear();
    arcLengths.clear();
    const uint32_t n = points.size();
    if(n < 2)
        return;
    array<vec2> directions;
    directions.reserve(n);
    offsets.reserve(n);
    marks.reserve(n);
    measure_segments(points, directions, arcLengths);

    // One direction per point: a closed path wraps its first segment round
    // to the end, an open one repeats its end segments.
    const bool closed = points[0] == points[n - 1];
    vec2 previous = closed ? directions.last() : directions.first();
    directions.push_back(closed ? directions.first() : directions.last());

    for(uint32_t i = 0; i < n; i++)
    {
        offsets.push_back(mitre_offset(directions[i], previous));
        previous = directions[i];
        marks.push_back(0);
    }
}

// ---- Extrusion ----

namespace
{
// The corners and u coordinates of one side of a segment's band.
struct band_side
{
    vec2 start, end;
    float u;
};

// When the side runs backwards along the segment, pulls both its corners in
// toward the path so it ends where it would cross over, with u moved toward
// the middle (0.5) to match.
void pull_in_backward_side(band_side& side, const vec2& p0, const vec2& p1, const vec2& a, const vec2& b, float h,
                           float sign, const vec2& direction, float length)
{
    const float along = (side.end - side.start).dot(direction);
    if(!(along < 0))
        return;
    const float t = length / (length - along);
    side.start = p0 + a * (sign * h * t);
    side.end = p1 + b * (sign * h * t);
    side.u = 0.5f + sign * 0.5f * t;
}
} // namespace

void extrudePolyLineProgram_TriangleList(const array<vec2>& points, float width, const array<vec2>& offsets,
                                         const array<uint8_t>& marks, const array<float>& arcLengths,
                                         array<vec2>& vertices, array<vec2>& texCoords)
{
    // Emptied but kept: a stroke re-extruded at every width change reuses
    // its blocks.
    const uint32_t most = points.size() > 1 ? 6 * (points.size() - 1) : 0;
    vertices.resize(0);
    texCoords.resize(0);
    vertices.reserve(most);
    texCoords.reserve(most);
    const float h = width / 2;
    for(uint32_t i = 0; i + 1 < points.size() && marks[i] == 0; i++)
    {
        const vec2 p0 = points[i], p1 = points[i + 1];
        const vec2 a = offsets[i], b = offsets[i + 1];
        const float l0 = arcLengths[i], l1 = arcLengths[i + 1];

        band_side A = {p0 - a * h, p1 - b * h, 0};
        band_side B = {p0 + a * h, p1 + b * h, 1};
        vec2 direction = p1 - p0;
        const float length = direction.len();
        direction.normalize();
        pull_in_backward_side(B, p0, p1, a, b, h, +1, direction, length);
        pull_in_backward_side(A, p0, p1, a, b, h, -1, direction, length);

        const vec2 triangles[6] = {A.start, B.start, B.end, A.start, B.end, A.end};
        const vec2 coordinates[6] = {vec2(A.u, l0), vec2(B.u, l0), vec2(B.u, l1),
                                     vec2(A.u, l0), vec2(B.u, l1), vec2(A.u, l1)};
        for(int k = 0; k < 6; k++)
        {
            vertices.push_back(triangles[k]);
            texCoords.push_back(coordinates[k]);
        }
    }
}

// ---- Drawing ----

void renderPolyLine(canvas& C, const PolyLine& polyLine, const ColorI& colour, const Matrix2D& texTransform,
                    bool alongPath)
{
    if(colour.a == 0)
        return;
    const gl_api& g = gl();
    g.glColor4ub(colour.r, colour.g, colour.b, colour.a);
    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    C.set_blend_mode(blend_mode_alpha);
    C.draw_prepare();
    g.glBegin(GL_TRIANGLES);
    const array<vec2>& vertices = polyLine.strokeVertices;
    for(uint32_t k = 0; k < vertices.size(); k++)
    {
        const vec2 tex = alongPath ? polyLine.strokeTexCoords[k] : texTransform * vertices[k];
        g.glTexCoord2f(tex.x, tex.y);
        C._glVertexXF(vertices[k]);
    }
    g.glEnd();
    C.set_blend_mode(blend_mode_off);
}

void renderPolyLine(canvas& C, const PolyLine& polyLine, const ColorI& colour, bool)
{
    if(colour.a == 0)
        return;
    C.color(colour);
    // Blended, so a faded stroke (a cloaking ship, a hull side) shows its
    // alpha rather than full ink.
    C.set_blend_mode(blend_mode_alpha);
    C.draw_prepare();
    const gl_api& g = gl();
    g.glBegin(GL_LINES);
    const array<vec2>& v = polyLine.strokeVertices;
    for(uint32_t i = 0; i + 2 < v.size(); i += 3)
    {
        const vec2 edges[6] = {v[i], v[i + 1], v[i + 1], v[i + 2], v[i + 2], v[i]};
        for(const vec2& end : edges)
            C._glVertexXF(end);
    }
    g.glEnd();
    C.set_blend_mode(blend_mode_off);
}

} // namespace orvane

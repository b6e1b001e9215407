#pragma once
// PolyLine: the stroke of a model shape, a path extruded into a band of
// triangles of a given width with texture coordinates.
//
// The stroke program (createPolyLineProgram) gives each point an offset
// vector: the mitre direction, scaled so that a half-width of 1 reaches the
// band's edge (length 1 on a straight run, 1 / sin(half the turn) at a
// corner, with no mitre limit). An exact reversal of direction has no mitre;
// its point takes the perpendicular of length 1 instead. Arc lengths run
// from 0 to 1 along the path; a path of length 0 has every arc length 0. So
// no vertex or texture coordinate is ever NaN for finite points.
//
// Extrusion (extrudePolyLineProgram_TriangleList) makes two triangles per
// segment between the A side (point - offset * width / 2, u = 0) and the B
// side (point + offset * width / 2, u = 1), v being the arc length; an edge
// that would run backwards (sharp corners of short segments) is pulled in
// toward the path.
//
// Lifetime: owned by the model node whose stroke it is; built at load and
// rebuilt in place.

#include "core/array.h"
#include "core/color.h"
#include "core/matrix.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class canvas;

class PolyLine
{
public:
    // Copies source (plus its first point again when closed and it has more
    // than two points), clears the extrusion, and builds the stroke program.
    void setSource(const array<vec2>& source, bool closed);
    // The stroke triangles (three vertices each) at width, extruded again
    // only when the width changed or the source was set since.
    const array<vec2>& extrudeTriangleList(float width);

    array<vec2> points;
    array<vec2> offsets;        // one per point
    array<uint8_t> cornerMarks; // one per point, all 0
    array<float> arcLengths;    // one per point, 0..1 along the path
    array<vec2> strokeVertices; // six per segment, a triangle list
    array<vec2> strokeTexCoords; // one per stroke vertex
    float lastWidth = 0;        // the width of strokeVertices
    float cornerAngle = 22.5f;  // degrees, from the node; no effect on the geometry
    bool needsExtrusion = true;
};

// Fills offsets, marks and arcLengths (emptied first) for points; nothing
// for fewer than two points. The path is closed when its first and last
// points are exactly equal: then the first point is mitred between the last
// segment and the first.
void createPolyLineProgram(const array<vec2>& points, array<vec2>& offsets, array<uint8_t>& marks,
                           array<float>& arcLengths, float cornerAngle);

// Fills vertices and texCoords (emptied first) with the stroke of width,
// stopping at the first point whose mark is not 0.
void extrudePolyLineProgram_TriangleList(const array<vec2>& points, float width, const array<vec2>& offsets,
                                         const array<uint8_t>& marks, const array<float>& arcLengths,
                                         array<vec2>& vertices, array<vec2>& texCoords);

// A textured stroke, the texture already bound: nothing when colour's alpha
// is 0; else GL's colour from colour's bytes, GL_MODULATE, alpha blending,
// and the stroke triangles, each vertex with its extrusion coordinate when
// alongPath, else with texTransform applied to its position. Leaves the
// canvas's blend mode off for the next draw.
void renderPolyLine(canvas& C, const PolyLine& polyLine, const ColorI& colour, const Matrix2D& texTransform,
                    bool alongPath);
// An untextured stroke: nothing when colour's alpha is 0; else the canvas's
// colour, and the three edges of every stroke triangle as GL_LINES (two
// parallel outlines joined by the segments' diagonals and end lines),
// alpha-blended; leaves the blend mode off for the next draw. The last
// argument has no effect.
void renderPolyLine(canvas& C, const PolyLine& polyLine, const ColorI& colour, bool);

} // namespace orvane

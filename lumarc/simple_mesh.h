#pragma once
// SimpleMesh: the fill of a model shape. Polygons are cut into a triangle
// list by ear clipping; every other shape, being convex and centred, is a
// fan around the centre of its bounding box. Each vertex has a texture
// coordinate: a texture transform applied to its position.
//
// Lifetime: owned by the model node whose fill it is; built at load and
// rebuilt in place.

#include "core/array.h"
#include "core/color.h"
#include "core/matrix.h"
#include "core/vector_math.h"

#include <cstdint>

namespace orvane
{

class canvas;

class SimpleMesh
{
public:
    enum PrimitiveKind : uint32_t
    {
        TriangleList = 0,
        TriangleStrip = 1, // never built
        TriangleFan = 2,
    };

    // Rebuilds from a path: empty for two points or fewer; with fan, the
    // bounding box's centre followed by every point as a fan; otherwise the
    // triangles of Triangulate::Process (those cut before it gives up, if it
    // does).
    void buildFromPath(const array<vec2>& points, const Matrix2D& texTransform, bool fan);
    // Every texture coordinate becomes texTransform applied to its vertex.
    void applyTexCoords(const Matrix2D& texTransform);
    // Nothing when colour's alpha is 0 or the mesh is empty; else GL's colour
    // from colour's bytes and the vertices (with their texture coordinates
    // when textured) as the mesh's primitive. The blend mode is the caller's.
    void render(canvas& C, const ColorI& colour, bool textured) const;

    array<vec2> vertices;
    array<vec2> texCoords; // one per vertex
    uint32_t primitiveKind = TriangleList;
};

} // namespace orvane

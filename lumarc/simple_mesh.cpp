/*
 * Builds and draws a filled shape. buildFromPath turns a path into vertices: either a fan around a
 * centre point, or the triangles from Triangulate::Process. It then fills texCoords through
 * applyTexCoords, so the two arrays keep the same length. render sends them in immediate mode as
 * the primitive chosen by primitiveKind.
 */
#include "lumarc/simple_mesh.h"

#include "core/rect.h"
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/triangulate.h"

namespace orvane
{

namespace
{
vec2 bounding_box_centre(const array<vec2>& points)
{
    // Callers pass more than two points, so points[0] exists; the Rect starts as that single
    // point.
    Rect box(points[0], points[0]);
    for(const vec2& point : points)
        box.intersect(point);
    return box.getCenter();
}

GLenum gl_primitive(uint32_t kind)
{
    switch(kind)
    {
    case SimpleMesh::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case SimpleMesh::TriangleFan:
        return GL_TRIANGLE_FAN;
    default:
        // TriangleList, and any unknown value, draws as separate triangles.
        return GL_TRIANGLES;
    }
}
} // namespace

void SimpleMesh::buildFromPath(const array<vec2>& points, const Matrix2D& texTransform, bool fan)
{
    vertices.clear();
    texCoords.clear();
    // Two points or fewer leave both arrays empty, which render treats as nothing to draw.
    if(points.size() <= 2)
        return;
    if(fan)
    {
        primitiveKind = TriangleFan;
        vertices.push_back(bounding_box_centre(points));
        for(const vec2& point : points)
            vertices.push_back(point);
    }
    else
    {
        primitiveKind = TriangleList;
        Triangulate::Process(points, vertices);
    }
    applyTexCoords(texTransform);
}

void SimpleMesh::applyTexCoords(const Matrix2D& texTransform)
{
    texCoords.resize(vertices.size());
    for(uint32_t i = 0; i < vertices.size(); i++)
        texCoords[i] = texTransform * vertices[i];
}

void SimpleMesh::render(canvas& C, const ColorI& colour, bool textured) const
{
    if(colour.a == 0 || vertices.is_empty())
        return;
    const gl_api& g = gl();
    g.glColor4ub(colour.r, colour.g, colour.b, colour.a);
    C.draw_prepare();
    g.glBegin(gl_primitive(primitiveKind));
    for(uint32_t i = 0; i < vertices.size(); i++)
    {
        if(textured)
            g.glTexCoord2f(texCoords[i].x, texCoords[i].y);
        C._glVertexXF(vertices[i]);
    }
    g.glEnd();
}

} // namespace orvane

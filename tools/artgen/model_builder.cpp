/*
 * Builds model-file records in memory. The style helpers return ShapeData by value, so they chain,
 * as in viewportScaled(outline(...)). Each primitive helper heap-allocates one VectorPrimitive,
 * and shape and group wrap primitives and other nodes into ModelFileNode trees. add appends a
 * finished node to a ModelFile's top level, while the caller pushes the TextureData records from
 * falloff and image into the file itself. Every name passes through setName, which ends the
 * process rather than truncate it.
 */
#include "tools/artgen/model_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace artgen
{

using namespace orvane;

namespace
{
// Ends the program with status 1 instead of writing past the buffer; a name exactly
// max_string_length long is still accepted.
void setName(char* buffer, const char* name)
{
    if(strlen(name) > Stream::max_string_length)
    {
        fprintf(stderr, "artgen: name \"%s\" is longer than a model file holds\n", name);
        exit(1);
    }
    strcpy(buffer, name);
}
} // namespace

ShapeData outline(float width, ColorI colour)
{
    // Same as filled with the fully transparent none as its fill, so only the stroke shows.
    return filled(width, colour, none);
}

ShapeData filled(float width, ColorI stroke, ColorI fill)
{
    ShapeData style;
    style.strokeWidth = width;
    // Every style built here gets this corner angle; these helpers offer no way to change it.
    style.cornerAngle = 22.5f;
    style.strokeColor = stroke;
    style.fillColor = fill;
    return style;
}

ShapeData viewportScaled(ShapeData style)
{
    style.viewportScaledStroke = true;
    return style;
}

ShapeData strokeTexture(ShapeData style, int32_t id, const Matrix2D& texTransform)
{
    style.strokeTextureId = id;
    style.strokeTextureTransform = texTransform;
    return style;
}

ShapeData fillTexture(ShapeData style, int32_t id, const Matrix2D& texTransform)
{
    style.fillTextureId = id;
    style.fillTextureTransform = texTransform;
    return style;
}

VectorPrimitive* line(vec2 start, vec2 end)
{
    // Allocated with the file and line tagged; shape stores the returned pointer in its node.
    auto* primitive = new(__FILE__, __LINE__) LinePrimitive;
    primitive->start = start;
    primitive->end = end;
    return primitive;
}

VectorPrimitive* rect(vec2 position, vec2 extent)
{
    auto* primitive = new(__FILE__, __LINE__) RectPrimitive;
    primitive->position = position;
    primitive->extent = extent;
    return primitive;
}

VectorPrimitive* circle(float radius)
{
    auto* primitive = new(__FILE__, __LINE__) CirclePrimitive;
    primitive->radius = radius;
    return primitive;
}

VectorPrimitive* ellipse(vec2 radii)
{
    auto* primitive = new(__FILE__, __LINE__) EllipsePrimitive;
    primitive->radii = radii;
    return primitive;
}

VectorPrimitive* star(int32_t points, float radius, float innerRadius, float innerOffset)
{
    auto* primitive = new(__FILE__, __LINE__) StarPrimitive;
    primitive->pointCount = points;
    primitive->radius = radius;
    primitive->innerRadius = innerRadius;
    primitive->innerOffset = innerOffset;
    return primitive;
}

VectorPrimitive* polygon(bool closed, std::initializer_list<vec2> points)
{
    // Forwards to the pointer form; the points are copied in list order.
    return polygon(closed, points.begin(), uint32_t(points.size()));
}

VectorPrimitive* polygon(bool closed, const vec2* points, uint32_t count)
{
    auto* primitive = new(__FILE__, __LINE__) PolygonPrimitive;
    primitive->closed = closed;
    for(uint32_t i = 0; i < count; i++)
        primitive->points.push_back(points[i]);
    return primitive;
}

ModelFileNode* shape(const char* name, VectorPrimitive* primitive, const ShapeData& style, const Matrix2D& placement)
{
    auto* node = new(__FILE__, __LINE__) ModelFileNode;
    // The node's tag comes from the primitive, so a shape node's kind matches what it holds.
    node->tag = primitive->getTag();
    setName(node->object.name, name);
    node->object.transform = placement;
    node->shape = style;
    node->primitive = primitive;
    return node;
}

ModelFileNode* group(const char* name, std::initializer_list<ModelFileNode*> children, const Matrix2D& placement)
{
    auto* node = new(__FILE__, __LINE__) ModelFileNode;
    // Groups take the fixed GRUP tag and keep their children in the order listed.
    node->tag = model_tag::GRUP;
    setName(node->object.name, name);
    node->object.transform = placement;
    for(ModelFileNode* child : children)
        node->children.push_back(child);
    return node;
}

Matrix2D translated(vec2 offset)
{
    return Matrix2D::fromTranslation(offset);
}

Matrix2D scaledBy(float scale, vec2 offset)
{
    // The same scale on both axes, so a positive scale never skews or mirrors the placement.
    return Matrix2D::fromScaleTranslate(vec2(scale, scale), offset);
}

TextureData falloff(int32_t id, int32_t ramp, int32_t size, float parameter, bool radial)
{
    TextureData texture;
    texture.id = id;
    texture.rampType = ramp;
    texture.size = size;
    texture.rampParameter = parameter;
    texture.radial = radial;
    return texture;
}

TextureData image(int32_t id, const char* fileName)
{
    TextureData texture;
    texture.id = id;
    setName(texture.fileName, fileName);
    // Counted after setName has checked the length, so it never exceeds max_string_length.
    texture.fileNameLength = uint32_t(strlen(fileName));
    return texture;
}

void add(ModelFile& file, ModelFileNode* node)
{
    // Top-level nodes land in the file in the order add is called.
    file.children.push_back(node);
}

} // namespace artgen

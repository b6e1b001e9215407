/*
 * Builds model-file trees in memory for tests and turns them into bytes and loaded models. The
 * node and primitive builders allocate with new and return raw pointers that callers hang into a
 * ModelFile's children or a group's children. bytes_of writes a ModelFile through writeModelFile
 * into a memory_stream and returns its bytes, and load_bytes feeds such bytes to
 * VectorModel::load. Tests therefore build nodes, collect them in a ModelFile, take its bytes and
 * load them.
 */
#pragma once
// Model files built in memory for tests: nodes with their styles, the bytes
// the writer makes of them, and loading those bytes.

#include "lumarc/model_file.h"
#include "lumarc/vector_model.h"
#include "lumarc/vector_primitive.h"
#include "tests/lumarc/memory_stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

namespace orvane::test
{

inline void set_name(char* buffer, const char* name)
{
    // strncpy leaves the buffer unterminated when the name has max_string_length characters or
    // more, so the explicit zero is needed; the buffer must hold max_string_length + 1 chars, and
    // longer names are cut.
    strncpy(buffer, name, Stream::max_string_length);
    buffer[Stream::max_string_length] = 0;
}

// A shape that strokes in white and fills in a colour of alpha 0 unless
// given a style.
inline ShapeData stroke_only(float width = 1)
{
    ShapeData style;
    // All other ShapeData fields keep their defaults.
    style.strokeWidth = width;
    style.fillColor = ColorI(0, 0, 0, 0);
    return style;
}

inline ModelFileNode* shape_node(const char* name, VectorPrimitive* primitive, const ShapeData& style = stroke_only(),
                                 const Matrix2D& placement = Matrix2D(true))
{
    auto* node = new ModelFileNode;
    // The tag comes from the primitive, so the node's tag always names the primitive the reader
    // would build back from it.
    node->tag = primitive->getTag();
    set_name(node->object.name, name);
    node->object.transform = placement;
    node->shape = style;
    node->primitive = primitive;
    return node;
}

inline ModelFileNode* group_node(const char* name, std::initializer_list<ModelFileNode*> children,
                                 const Matrix2D& placement = Matrix2D(true))
{
    auto* node = new ModelFileNode;
    // A group carries no shape or primitive; its children keep the order of the list.
    node->tag = model_tag::GRUP;
    set_name(node->object.name, name);
    node->object.transform = placement;
    for(ModelFileNode* child : children)
        node->children.push_back(child);
    return node;
}

inline VectorPrimitive* line_primitive(vec2 start, vec2 end)
{
    auto* line = new LinePrimitive;
    line->start = start;
    line->end = end;
    return line;
}

inline VectorPrimitive* rect_primitive(vec2 position, vec2 extent)
{
    auto* rect = new RectPrimitive;
    rect->position = position;
    rect->extent = extent;
    return rect;
}

inline VectorPrimitive* circle_primitive(float radius)
{
    auto* circle = new CirclePrimitive;
    circle->radius = radius;
    return circle;
}

inline VectorPrimitive* star_primitive(int32_t points, float radius, float inner, float offset)
{
    auto* star = new StarPrimitive;
    star->pointCount = points;
    star->radius = radius;
    star->innerRadius = inner;
    star->innerOffset = offset;
    return star;
}

inline VectorPrimitive* polygon_primitive(bool closed, std::initializer_list<vec2> points)
{
    auto* polygon = new PolygonPrimitive;
    polygon->closed = closed;
    for(const vec2& point : points)
        polygon->points.push_back(point);
    return polygon;
}

// With no arguments other than id, the record gets ramp 0, size 16 and radial set.
inline TextureData falloff_record(int32_t id, int32_t ramp = 0, int32_t size = 16, bool radial = true)
{
    TextureData record;
    record.id = id;
    record.rampType = ramp;
    record.size = size;
    record.radial = radial;
    return record;
}

inline TextureData image_record(int32_t id, const char* file_name)
{
    TextureData record;
    record.id = id;
    set_name(record.fileName, file_name);
    // The length is taken after set_name, so it counts the possibly shortened name actually
    // stored.
    record.fileNameLength = uint32_t(strlen(record.fileName));
    return record;
}

inline std::vector<uint8_t> bytes_of(const ModelFile& file)
{
    memory_stream stream;
    // EXPECT rather than ASSERT: a failed write marks the test failed but still returns whatever
    // bytes were written.
    EXPECT_TRUE(writeModelFile(file, stream));
    return stream.bytes;
}

inline bool load_bytes(VectorModel& root, const std::vector<uint8_t>& bytes)
{
    memory_stream stream(bytes);
    return root.load(stream);
}

} // namespace orvane::test

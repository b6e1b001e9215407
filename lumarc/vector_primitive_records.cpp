// The primitives' records in model files, read and written field by field:
//   LINE 16: vec2 start, vec2 end          RECT 16: vec2 position, vec2 extent
//   CIRC 12: vec2 position, f32 radius     ELIP 16: vec2 position, vec2 radii
//   STAR 24: vec2 position, i32 point count, f32 outer radius, f32 inner
//            radius, f32 inner-point angle offset (radians)
//   POLY 5 + 8n: flag closed, i32 n, n x vec2
#include "lumarc/model_records.h"
#include "lumarc/vector_primitive.h"

namespace orvane
{

VectorPrimitive* VectorPrimitive::construct(uint32_t tag)
{
    switch(tag)
    {
    case LinePrimitive::tag:
        return new(__FILE__, __LINE__) LinePrimitive;
    case PolygonPrimitive::tag:
        return new(__FILE__, __LINE__) PolygonPrimitive;
    case RectPrimitive::tag:
        return new(__FILE__, __LINE__) RectPrimitive;
    case StarPrimitive::tag:
        return new(__FILE__, __LINE__) StarPrimitive;
    case CirclePrimitive::tag:
        return new(__FILE__, __LINE__) CirclePrimitive;
    case EllipsePrimitive::tag:
        return new(__FILE__, __LINE__) EllipsePrimitive;
    }
    return nullptr;
}

bool LinePrimitive::read(Stream& stream)
{
    return read_vec2(stream, start) && read_vec2(stream, end);
}

bool LinePrimitive::write(Stream& stream) const
{
    return write_vec2(stream, start) && write_vec2(stream, end);
}

bool RectPrimitive::read(Stream& stream)
{
    return read_vec2(stream, position) && read_vec2(stream, extent);
}

bool RectPrimitive::write(Stream& stream) const
{
    return write_vec2(stream, position) && write_vec2(stream, extent);
}

bool CirclePrimitive::read(Stream& stream)
{
    return read_vec2(stream, position) && stream.read(&radius);
}

bool CirclePrimitive::write(Stream& stream) const
{
    return write_vec2(stream, position) && write_f32(stream, radius);
}

bool EllipsePrimitive::read(Stream& stream)
{
    return read_vec2(stream, position) && read_vec2(stream, radii);
}

bool EllipsePrimitive::write(Stream& stream) const
{
    return write_vec2(stream, position) && write_vec2(stream, radii);
}

bool StarPrimitive::read(Stream& stream)
{
    return read_vec2(stream, position) && stream.read(&pointCount) && stream.read(&radius) &&
           stream.read(&innerRadius) && stream.read(&innerOffset);
}

bool StarPrimitive::write(Stream& stream) const
{
    return write_vec2(stream, position) && write_i32(stream, pointCount) && write_f32(stream, radius) &&
           write_f32(stream, innerRadius) && write_f32(stream, innerOffset);
}

bool PolygonPrimitive::read(Stream& stream)
{
    int32_t count = 0;
    if(!stream.read(&closed) || !stream.read(&count))
        return false;
    points.clear();
    if(count <= 0)
        return true;
    if(count > max_points || uint64_t(count) * 8 > bytes_left(stream))
        return false;
    points.resize(uint32_t(count));
    for(vec2& point : points)
        if(!read_vec2(stream, point))
            return false;
    return true;
}

bool PolygonPrimitive::write(Stream& stream) const
{
    if(!write_flag(stream, closed) || !write_i32(stream, int32_t(points.size())))
        return false;
    for(const vec2& point : points)
        if(!write_vec2(stream, point))
            return false;
    return true;
}

} // namespace orvane

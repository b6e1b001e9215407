// The records of model files, each read and written field by field in the
// order of its layout (model_records.h).
#include "lumarc/model_records.h"

#include "core/byte_order.h"

#include <cstring>

namespace orvane
{

bool model_tag::isShape(uint32_t tag)
{
    // Only these six tags mark shapes; GRUP and any unknown tag give false.
    switch(tag)
    {
    case LINE:
    case POLY:
    case RECT:
    case STAR:
    case CIRC:
    case ELIP:
        return true;
    }
    return false;
}

uint32_t bytes_left(Stream& stream)
{
    const uint32_t position = stream.getPosition();
    const uint32_t size = stream.getStreamSize();
    // Clamped to 0 so that a position past the end does not wrap around: size 10 with position 12
    // gives 0, not 4294967294.
    return size > position ? size - position : 0;
}

// A string is one count byte followed by that many bytes, so the buffer needs room for 256 bytes
// including the terminator; after a failed read it is left empty with a length of 0.
bool read_string(Stream& stream, char* buffer, uint32_t& length)
{
    unsigned char count = 0;
    buffer[0] = 0;
    length = 0;
    if(!stream.read(&count) || !stream.read(count, buffer))
    {
        buffer[0] = 0;
        return false;
    }
    buffer[count] = 0;
    length = count;
    return true;
}

bool read_vec2(Stream& stream, vec2& value)
{
    return stream.read(&value.x) && stream.read(&value.y);
}

bool write_i32(Stream& stream, int32_t value)
{
    // The bytes are put in little-endian order before writing so that files match on any host;
    // only the local copy changes.
    host_to_little_endian(value);
    return stream.write(4, &value);
}

bool write_f32(Stream& stream, float value)
{
    host_to_little_endian(value);
    return stream.write(4, &value);
}

bool write_flag(Stream& stream, bool value)
{
    // A flag is written as one byte, 1 or 0.
    return stream.write((unsigned char)(value ? 1 : 0));
}

bool write_vec2(Stream& stream, const vec2& value)
{
    return write_f32(stream, value.x) && write_f32(stream, value.y);
}

bool write_color(Stream& stream, const ColorI& value)
{
    // Colours are four single bytes in r, g, b, a order, so no byte swapping is needed.
    const unsigned char channels[4] = {value.r, value.g, value.b, value.a};
    return stream.write(4, channels);
}

bool write_matrix(Stream& stream, const Matrix2D& value)
{
    // The six entries are written in index order, 0 to 5.
    for(unsigned i = 0; i < 6; i++)
        if(!write_f32(stream, value[i]))
            return false;
    return true;
}

bool ObjectData::read(Stream& stream)
{
    uint32_t length;
    // Name, transform, visibility: the same order as write below, so the two must change together.
    return read_string(stream, name, length) && transform.read(stream) && stream.read(&visible);
}

bool ObjectData::write(Stream& stream) const
{
    return stream.writeString(name) && write_matrix(stream, transform) && write_flag(stream, visible);
}

bool ShapeData::read(Stream& stream)
{
    // Each field is read in the order ShapeData::write writes it; reordering either side shifts
    // every later field of the file.
    return stream.read(&strokeWidth) && stream.read(&cornerAngle) && stream.read(&strokeColor) &&
           stream.read(&viewportScaledStroke) && stream.read(&strokeTextureId) &&
           strokeTextureTransform.read(stream) && stream.read(&strokeTextureAlongPath) &&
           stream.read(&fillColor) && stream.read(&fillTextureId) && fillTextureTransform.read(stream);
}

bool ShapeData::write(Stream& stream) const
{
    return write_f32(stream, strokeWidth) && write_f32(stream, cornerAngle) && write_color(stream, strokeColor) &&
           write_flag(stream, viewportScaledStroke) && write_i32(stream, strokeTextureId) &&
           write_matrix(stream, strokeTextureTransform) && write_flag(stream, strokeTextureAlongPath) &&
           write_color(stream, fillColor) && write_i32(stream, fillTextureId) &&
           write_matrix(stream, fillTextureTransform);
}

bool TextureData::read(Stream& stream)
{
    // Reading stops at the first field that fails, and the later fields keep the values they had.
    return stream.read(&id) && read_string(stream, fileName, fileNameLength) && stream.read(&rampType) &&
           stream.read(&size) && stream.read(&rampParameter) && stream.read(&radial);
}

bool TextureData::write(Stream& stream) const
{
    return write_i32(stream, id) && stream.writeString(fileName) && write_i32(stream, rampType) &&
           write_i32(stream, size) && write_f32(stream, rampParameter) && write_flag(stream, radial);
}

} // namespace orvane

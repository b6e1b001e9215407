#pragma once
// The records of vector-model files ("models/*.kvm") and the byte-level
// helpers their readers and writers share.
//
// Encoding, all little-endian: i32; f32; flag = one byte, non-zero is true;
// string = one length byte L and L characters, no terminator; vec2 = two
// f32; colour = four bytes r, g, b, a; matrix = six f32 a, b, c, d, tx, ty.
// Tags are four-character codes (four_cc) written as i32, so their bytes
// stand reversed on disk ("NECS" for SCEN).
//
//   file  := i32 SCEN, ObjectData root, i32 N, N x entry
//   entry := i32 TGRP, i32 M, M x (i32 TXTR, TextureData)   top level only
//          | i32 node tag, body                              a child of the root
//   body  := ObjectData, then
//            GRUP:      i32 K, K x (i32 node tag, body)
//            shape tag: ShapeData, the primitive's record (vector_primitive.h)
//
// A model file is outside input: its readers check every count against the
// limits below and against the bytes left before reading what it counts.

#include "core/color.h"
#include "core/matrix.h"
#include "core/vector_math.h"
#include "lumarc/field_code.h"
#include "lumarc/stream.h"

#include <cstdint>

namespace orvane
{

namespace model_tag
{
constexpr uint32_t SCEN = four_cc("SCEN"); // file header
constexpr uint32_t TGRP = four_cc("TGRP"); // texture group
constexpr uint32_t TXTR = four_cc("TXTR"); // one texture of a group
constexpr uint32_t GRUP = four_cc("GRUP"); // group node
constexpr uint32_t LINE = four_cc("LINE");
constexpr uint32_t POLY = four_cc("POLY");
constexpr uint32_t RECT = four_cc("RECT");
constexpr uint32_t STAR = four_cc("STAR");
constexpr uint32_t CIRC = four_cc("CIRC");
constexpr uint32_t ELIP = four_cc("ELIP");

// LINE, POLY, RECT, STAR, CIRC or ELIP.
bool isShape(uint32_t tag);
} // namespace model_tag

// What a model file may hold. Deeper nesting, more children or textures, or
// larger falloff textures are refused (polygon points: PolygonPrimitive).
namespace model_limits
{
constexpr uint32_t max_depth = 32;           // groups nested inside a child of the root
constexpr uint32_t max_children = 4096;      // per group, the root included
constexpr uint32_t max_textures = 1024;      // texture records per file
constexpr int32_t max_falloff_size = 1024;   // texels per side
// The fewest bytes each counted item takes, to test a count against the
// bytes left: a node (tag, object record with an empty name), a texture
// entry (tag, record with an empty name), a top-level entry (tag, count).
constexpr uint32_t min_node_bytes = 4 + 26;
constexpr uint32_t min_texture_bytes = 4 + 18;
constexpr uint32_t min_entry_bytes = 4 + 4;
} // namespace model_limits

// Object record, 26 bytes plus the name: name string | matrix transform |
// flag visible.
struct ObjectData
{
    char name[Stream::string_buffer_size] = {}; // zero-terminated
    Matrix2D transform = Matrix2D(true);       // placement relative to the parent
    bool visible = true;

    bool read(Stream& stream);
    bool write(Stream& stream) const;
};

// Shape record, 74 bytes: 0 f32 stroke width | 4 f32 corner angle (degrees)
// | 8 colour stroke | 12 flag viewport-scaled stroke | 13 i32 stroke texture
// id (-1 none) | 17 matrix stroke texture transform | 41 flag stroke texture
// along path | 42 colour fill | 46 i32 fill texture id (-1 none) | 50 matrix
// fill texture transform.
struct ShapeData
{
    float strokeWidth = 1;
    float cornerAngle = 22.5f;
    ColorI strokeColor = ColorI(255, 255, 255, 255);
    bool viewportScaledStroke = false;
    int32_t strokeTextureId = -1;
    Matrix2D strokeTextureTransform = Matrix2D(true);
    bool strokeTextureAlongPath = false;
    ColorI fillColor = ColorI(255, 255, 255, 255);
    int32_t fillTextureId = -1;
    Matrix2D fillTextureTransform = Matrix2D(true);

    static constexpr uint32_t size = 74;

    bool read(Stream& stream);
    bool write(Stream& stream) const;
};

// Texture record, 18 bytes plus the name: i32 id | string file name (an
// image in "./images/"; empty for a generated falloff texture) | i32 ramp
// type 0..6 | i32 size (side of the falloff texture) | f32 ramp parameter |
// flag radial.
struct TextureData
{
    int32_t id = 0;
    char fileName[Stream::string_buffer_size] = {}; // zero-terminated
    uint32_t fileNameLength = 0; // as read; strlen differs when it holds a zero byte
    int32_t rampType = 0;
    int32_t size = 0;
    float rampParameter = 0;
    bool radial = false;

    bool read(Stream& stream);
    // Writes fileName up to its first zero byte.
    bool write(Stream& stream) const;
};

// The bytes between the stream's position and its end.
uint32_t bytes_left(Stream& stream);

// A string into buffer (string_buffer_size bytes, zero-terminated), with
// its length byte in length; false when the stream ends inside it.
bool read_string(Stream& stream, char* buffer, uint32_t& length);
bool read_vec2(Stream& stream, vec2& value);

bool write_i32(Stream& stream, int32_t value);
bool write_f32(Stream& stream, float value);
bool write_flag(Stream& stream, bool value);
bool write_vec2(Stream& stream, const vec2& value);
bool write_color(Stream& stream, const ColorI& value);
bool write_matrix(Stream& stream, const Matrix2D& value);

} // namespace orvane

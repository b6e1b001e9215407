#pragma once
// Shorthand for describing vector models as model-file records: shapes with
// their styles, groups, placements and falloff textures.
//
// Units are the ones the drawing code places the model in (world units for
// ships, turrets, items and asteroids; canvas units for the reticles; the
// nexus's root spans -1..1). Every node is placed by a translation or a
// positive uniform scale, never a shear, a mirror or a zero in the matrix's
// a: the loader keeps only translation, scale and rotation, so rotations go
// into the geometry.

#include "core/color.h"
#include "core/matrix.h"
#include "core/vector_math.h"
#include "lumarc/model_file.h"
#include "lumarc/vector_primitive.h"

#include <cstdint>
#include <initializer_list>

namespace artgen
{

using orvane::ColorI;
using orvane::Matrix2D;
using orvane::ModelFile;
using orvane::ModelFileNode;
using orvane::ShapeData;
using orvane::TextureData;
using orvane::vec2;
using orvane::VectorPrimitive;

// Colours without alpha draw nothing, so outline-only shapes get a fill of
// alpha 0 and fill-only shapes a stroke of alpha 0.
const ColorI none(0, 0, 0, 0);

// A stroke of width in colour and no fill.
ShapeData outline(float width, ColorI colour);
// A stroke of width in stroke and a fill in fill.
ShapeData filled(float width, ColorI stroke, ColorI fill);
// The stroke's width follows the viewport (the drawing code caps it).
ShapeData viewportScaled(ShapeData style);
// A stroke textured with texture id, coordinates = texTransform x point.
ShapeData strokeTexture(ShapeData style, int32_t id, const Matrix2D& texTransform);
// A fill textured with texture id, coordinates = texTransform x point.
ShapeData fillTexture(ShapeData style, int32_t id, const Matrix2D& texTransform);

VectorPrimitive* line(vec2 start, vec2 end);
VectorPrimitive* rect(vec2 position, vec2 extent);
VectorPrimitive* circle(float radius);
VectorPrimitive* ellipse(vec2 radii);
VectorPrimitive* star(int32_t points, float radius, float innerRadius, float innerOffset);
VectorPrimitive* polygon(bool closed, std::initializer_list<vec2> points);
VectorPrimitive* polygon(bool closed, const vec2* points, uint32_t count);

// A shape node named name ("" for none) holding primitive, placed by
// placement.
ModelFileNode* shape(const char* name, VectorPrimitive* primitive, const ShapeData& style,
                     const Matrix2D& placement = Matrix2D(true));
// A group node of children, placed by placement.
ModelFileNode* group(const char* name, std::initializer_list<ModelFileNode*> children,
                     const Matrix2D& placement = Matrix2D(true));

Matrix2D translated(vec2 offset);
Matrix2D scaledBy(float scale, vec2 offset = vec2());

// A falloff texture record (ramp type 0..6, size a power of two).
TextureData falloff(int32_t id, int32_t ramp, int32_t size, float parameter, bool radial);
// An image texture record: a file of the game's images folder.
TextureData image(int32_t id, const char* fileName);

void add(ModelFile& file, ModelFileNode* node);

} // namespace artgen

#pragma once
// Vertex records of the canvas. Positions and texture
// coordinates are 32-bit floats, colours four bytes r, g, b, a; records are
// tightly packed and a record's size is the stride of the client arrays.
// A default-constructed record has zero position and texture coordinates and
// an unset colour.

#include "core/color.h"
#include "core/vector_math.h"

#include <cstddef>

namespace orvane
{

// In immediate mode: glColor4ub of its colour. Client arrays: colour.
struct RenderVertex2C
{
    vec2 pos;
    ColorI color;
};

// In immediate mode: glTexCoord2f. Client arrays: none (immediate mode only).
struct RenderVertex2T
{
    vec2 pos;
    vec2 tex;
};

// In immediate mode: glTexCoord2f for unit 0, glMultiTexCoord2f(GL_TEXTURE1)
// for unit 1.
struct RenderVertex2TT
{
    vec2 pos;
    vec2 tex;  // texture unit 0
    vec2 tex1; // texture unit 1
};

// Client arrays: colour and texture coordinates.
struct RenderVertex2CT
{
    vec2 pos;
    ColorI color;
    vec2 tex;
};

// Client arrays: colour. z takes part in the CPU transform only.
struct RenderVertex3C
{
    vec3 pos;
    ColorI color;
};

// In immediate mode: glTexCoord2f. Client arrays: texture coordinates.
struct RenderVertex3T
{
    vec3 pos;
    vec2 tex;
};

// Client arrays: colour and texture coordinates.
struct RenderVertex3CT
{
    vec3 pos;
    ColorI color;
    vec2 tex;
};

static_assert(sizeof(vec2) == 8 && sizeof(vec3) == 12 && sizeof(ColorI) == 4);
static_assert(sizeof(RenderVertex2C) == 12 && offsetof(RenderVertex2C, color) == 8);
static_assert(sizeof(RenderVertex2T) == 16 && offsetof(RenderVertex2T, tex) == 8);
static_assert(sizeof(RenderVertex2TT) == 24 && offsetof(RenderVertex2TT, tex1) == 16);
static_assert(sizeof(RenderVertex2CT) == 20 && offsetof(RenderVertex2CT, tex) == 12);
static_assert(sizeof(RenderVertex3C) == 16 && offsetof(RenderVertex3C, color) == 12);
static_assert(sizeof(RenderVertex3T) == 20 && offsetof(RenderVertex3T, tex) == 12);
static_assert(sizeof(RenderVertex3CT) == 24 && offsetof(RenderVertex3CT, tex) == 16);

} // namespace orvane

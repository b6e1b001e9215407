#pragma once
// Repacking decoded image rows into what glTexImage2D reads.
//
// A decoder hands over rows `pitch` bytes apart, which may be wider than the
// pixels need and need not match GL's unpack alignment of 4; 32-bit pixels
// are packed values in host byte order, with the channels at places that
// depend on the layout. The repacked copy has the rows in the same order,
// each padded to a multiple of 4 bytes, and the channels as bytes red, green,
// blue (, alpha): GL_RGB or GL_RGBA with GL_UNSIGNED_BYTE under GL's default
// unpack state.

#include "core/array.h"

#include <cstdint>

namespace orvane
{

// The pixel layouts a texture can be made from. The names give a packed
// 32-bit value's channels from the most significant byte down.
enum class image_layout
{
    rgb24,    // three bytes r, g, b        -> GL_RGB
    abgr8888, // a << 24 | b << 16 | g << 8 | r -> GL_RGBA
    rgba8888, // r << 24 | g << 16 | b << 8 | a -> GL_RGBA
    argb8888, // a << 24 | r << 16 | g << 8 | b -> GL_RGBA
    xrgb8888, // as argb8888, top byte unused -> GL_RGBA, alpha 255
};

// GL_RGB or GL_RGBA.
unsigned image_gl_format(image_layout layout);

// Repacks width x height pixels from rows pitch bytes apart at pixels into
// out. False, with out left empty, when a row needs more than pitch bytes or
// the copy would exceed 4 GiB.
bool repack_image(image_layout layout, uint32_t width, uint32_t height, uint32_t pitch, const uint8_t* pixels,
                  array<uint8_t>& out);

} // namespace orvane

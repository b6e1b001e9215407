#pragma once
// Binding a 2-D texture for the next draws: texturing on, linear filtering,
// the given wrapping and texture environment mode. The caller switches
// texturing off (glDisable(GL_TEXTURE_2D)) when done.

#include <GL/gl.h>

namespace orvane
{

class TextureObject;

// wrap: GL_CLAMP_TO_EDGE, GL_REPEAT, ...; mode: GL_MODULATE, GL_REPLACE, ...
void bindTexture2D(const TextureObject& texture, GLint wrap, GLint mode);
// The same on the texture's own target (GL_TEXTURE_2D or, for a surface of
// a size that is not a power of two, GL_TEXTURE_RECTANGLE, which only
// clamps); the caller disables that target when done.
void bindTexture(const TextureObject& texture, GLint wrap, GLint mode);

} // namespace orvane

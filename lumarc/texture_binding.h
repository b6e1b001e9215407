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

} // namespace orvane

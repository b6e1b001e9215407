/*
 * Binds a texture with shared settings through bindOn: enable the target, bind the name, use
 * linear filtering and one wrap mode on both axes, and set the environment mode.
 */
#include "lumarc/texture_binding.h"

#include "lumarc/gl_api.h"
#include "lumarc/texture_manager.h"

namespace orvane
{

namespace
{
void bindOn(GLenum target, const TextureObject& texture, GLint wrap, GLint mode)
{
    const gl_api& g = gl();
    g.glEnable(target);
    g.glBindTexture(target, texture.getTextureName());
    g.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    g.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    // The mode is set on GL_TEXTURE_ENV rather than on target, so it applies to later draws
    // whatever texture is bound.
    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, mode);
}
} // namespace

void bindTexture2D(const TextureObject& texture, GLint wrap, GLint mode)
{
    bindOn(GL_TEXTURE_2D, texture, wrap, mode);
}

void bindTexture(const TextureObject& texture, GLint wrap, GLint mode)
{
    const GLenum target = texture.getTarget();
    // Rectangle targets get GL_CLAMP_TO_EDGE in place of the requested wrap.
    bindOn(target, texture, target == GL_TEXTURE_RECTANGLE ? GL_CLAMP_TO_EDGE : wrap, mode);
}

} // namespace orvane

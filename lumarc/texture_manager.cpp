/*
 * Wraps one OpenGL texture name in a reference-counted TextureObject: createTexture generates and
 * uploads the texture, picks its target from the sizes and fills the object's fields, after which
 * glSet binds it, and release or the destructor deletes the GL name.
 */
#include "lumarc/texture_manager.h"

#include "core/core_assert.h"
#include "core/memory_functions.h"
#include "core/ranged_values.h"
#include "lumarc/gl_api.h"

namespace orvane
{

TextureObject::~TextureObject()
{
    // Dropping the last reference gives the GL name back through release, which skips a texture
    // already released.
    release();
}

void TextureObject::glSet(unsigned unit)
{
    core_assert(unit == 0 && "textures are bound to unit 0 only");
    gl().glBindTexture(GL_TEXTURE_2D, textureName);
}

void TextureObject::release()
{
    if(textureName == 0)
        return;
    const GLuint name = textureName;
    gl().glDeleteTextures(1, &name);
    // Zeroing the name makes any later release, including the destructor's, do nothing.
    textureName = 0;
}

ref_ptr<TextureObject> TextureManager::createTexture(unsigned width, unsigned height, unsigned format,
                                                     unsigned pixelType, const void* pixels)
{
    ref_ptr<TextureObject> texture = new(__FILE__, __LINE__) TextureObject;
    const gl_api& g = gl();
    GLuint name = 0;
    g.glGenTextures(1, &name);
    // A 256 x 128 image becomes GL_TEXTURE_2D; a 300 x 128 image becomes GL_TEXTURE_RECTANGLE.
    const GLenum target = IsPow2(width) && IsPow2(height) ? GL_TEXTURE_2D : GL_TEXTURE_RECTANGLE;
    g.glBindTexture(target, name);
    g.glTexImage2D(target, 0, GLint(format), GLsizei(width), GLsizei(height), 0, format, pixelType, pixels);
    g.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);

    texture->textureName = name;
    texture->width = width;
    texture->height = height;
    texture->format = format;
    texture->pixelType = pixelType;
    texture->target = target;
    return texture;
}

} // namespace orvane

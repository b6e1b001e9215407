#pragma once
// Textures: TextureObject, one OpenGL texture, and TextureManager, which
// makes them from pixel memory or image files.
//
// A texture whose sides are both powers of two is a GL_TEXTURE_2D, addressed
// with coordinates 0..1; any other size (0 included) is a
// GL_TEXTURE_RECTANGLE, addressed in texels. Images are never enlarged.
//
// Lifetime: a TextureObject is made only by TextureManager::createTexture,
// held through ref_ptr, and gives its GL name back when the last reference
// goes. Every call needs the current OpenGL context; main thread only.

#include "core/ref_object.h"

#include <cstdint>

namespace orvane
{

class TextureObject : public ref_object
{
public:
    ~TextureObject() override;

    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    // The GL name; 0 once released.
    uint32_t getTextureName() const { return textureName; }
    // GL_TEXTURE_2D or GL_TEXTURE_RECTANGLE.
    uint32_t getTarget() const { return target; }
    // The GL pixel format given at creation (GL_RGB, GL_RGBA, ...).
    uint32_t getFormat() const { return format; }

    // Binds the texture to GL_TEXTURE_2D of the active texture unit. Only
    // unit 0 is used by the program; any other unit is a programmer error.
    void glSet(unsigned unit);
    // Deletes the GL texture, once; the object then has name 0.
    void release();

private:
    friend class TextureManager;
    TextureObject() = default;

    uint32_t textureName = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    uint32_t pixelType = 0;
    uint32_t target = 0;
};

// Stateless; the application holds one.
class TextureManager
{
public:
    // A texture of width x height texels with GL internal format = format,
    // from pixels or uninitialised when pixels is null; linear filtering, no
    // mipmaps. pixels holds the rows in the order GL reads them (the first at
    // texture coordinate t = 0), each padded to a multiple of 4 bytes (GL's
    // default unpack alignment). The texture stays bound to its target.
    ref_ptr<TextureObject> createTexture(unsigned width, unsigned height, unsigned format, unsigned pixelType,
                                         const void* pixels);

    // Decodes an image file (path used unchanged) and uploads it: 24-bit RGB
    // images as GL_RGB, 32-bit images as GL_RGBA in red, green, blue, alpha
    // byte order (an image without alpha gets alpha 255). Empty when path is
    // null, the file can't be decoded, or its pixel layout is another one
    // (indexed colour, 16-bit, BGR ...). Logs "Image load ..." on "vantel".
    ref_ptr<TextureObject> loadTexture(const char* path);
};

} // namespace orvane

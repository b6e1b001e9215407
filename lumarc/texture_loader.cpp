// TextureManager::loadTexture: image files decoded by SDL2_image. The one
// file of the drawing layer that includes SDL, for image decoding and
// surfaces only.
#include "core/log.h"
#include "lumarc/image_pixels.h"
#include "lumarc/texture_manager.h"

#include <GL/gl.h>
#include <SDL.h>
#include <SDL_image.h>

namespace orvane
{

namespace
{
// The surface layouts a texture is made from; false for any other.
bool layout_of(Uint32 sdl_format, image_layout& layout)
{
    switch(sdl_format)
    {
    case SDL_PIXELFORMAT_RGB24:
        layout = image_layout::rgb24;
        return true;
    case SDL_PIXELFORMAT_ABGR8888:
        layout = image_layout::abgr8888;
        return true;
    case SDL_PIXELFORMAT_RGBA8888:
        layout = image_layout::rgba8888;
        return true;
    case SDL_PIXELFORMAT_ARGB8888:
        layout = image_layout::argb8888;
        return true;
    case SDL_PIXELFORMAT_XRGB8888:
        layout = image_layout::xrgb8888;
        return true;
    default:
        return false;
    }
}

// The surface's pixels repacked for GL; false when its layout is not
// accepted.
bool repack_surface(SDL_Surface* surface, image_layout& layout, array<uint8_t>& pixels)
{
    if(!layout_of(surface->format->format, layout))
        return false;
    if(SDL_LockSurface(surface) != 0)
        return false;
    const bool repacked = repack_image(layout, uint32_t(surface->w), uint32_t(surface->h), uint32_t(surface->pitch),
                                       static_cast<const uint8_t*>(surface->pixels), pixels);
    SDL_UnlockSurface(surface);
    return repacked;
}
} // namespace

ref_ptr<TextureObject> TextureManager::loadTexture(const char* path)
{
    if(!path)
        return ref_ptr<TextureObject>();
    SDL_Surface* surface = IMG_Load(path);
    if(!surface)
    {
        ORVANE_LOG("vantel", "Image \"%s\" not loaded: %s", path, IMG_GetError());
        return ref_ptr<TextureObject>();
    }
    ORVANE_LOG("vantel", "Image load \"%s\" %d x %d fmt = %d", path, surface->w, surface->h,
               int(surface->format->format));

    image_layout layout;
    array<uint8_t> pixels;
    const bool accepted = surface->w >= 0 && surface->h >= 0 && surface->pitch >= 0 &&
                          repack_surface(surface, layout, pixels);
    if(!accepted)
        ORVANE_LOG("vantel", "Image \"%s\" not loaded: no texture is made from its pixels (format %s)", path,
                   SDL_GetPixelFormatName(surface->format->format));
    const unsigned width = unsigned(surface->w), height = unsigned(surface->h);
    SDL_FreeSurface(surface);
    if(!accepted)
        return ref_ptr<TextureObject>();
    return createTexture(width, height, image_gl_format(layout), GL_UNSIGNED_BYTE, pixels.begin());
}

} // namespace orvane

#pragma once
// RenderSurface: an off-screen target, a framebuffer object with a colour
// texture and an optional depth renderbuffer. Between activate and
// deactivate, drawing goes into the colour texture.
//
// A surface can fail to allocate: the driver reports the framebuffer
// incomplete, or the framebuffer entry points are missing (loadGLExtensions
// returned false). It then holds no buffers, isValid() is false, activate()
// keeps drawing on the window, and callers draw their scene straight to the
// window instead of through the texture. The first failure of a surface is
// logged on "vantel".
//
// Lifetime: held through ref_ptr (the interface owns two, resized to the
// viewport every frame). Needs the current OpenGL context; main thread only.

#include "core/ref_object.h"
#include "lumarc/texture_manager.h"

#include <cstdint>

namespace orvane
{

class RenderSurface : public ref_object
{
public:
    // Stores the values and allocates at once. format is the colour
    // texture's GL format (GL_RGB, GL_RGBA). The last argument has no effect.
    RenderSurface(unsigned width, unsigned height, unsigned format, bool hasDepth, bool);
    ~RenderSurface() override;

    // Drawing goes to the surface (to the window when it is not valid).
    void activate();
    // Drawing goes to the window.
    void deactivate();
    // Reallocates at the new size when either side differs; otherwise
    // nothing happens.
    void resize(unsigned width, unsigned height);

    // A complete framebuffer with its colour texture.
    bool isValid() const { return framebuffer != 0; }
    // The colour texture; empty when the surface is not valid.
    const ref_ptr<TextureObject>& getTexture() const { return colourTexture; }
    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }

    void allocBuffers();
    void freeBuffers();

private:
    bool framebufferEntryPointsLoaded() const;
    void reportFailure(const char* reason, unsigned status);

    uint32_t width;
    uint32_t height;
    uint32_t framebuffer = 0;
    uint32_t depthBuffer = 0;
    uint32_t format;
    bool hasDepth;
    bool failureLogged = false;
    ref_ptr<TextureObject> colourTexture;
};

} // namespace orvane

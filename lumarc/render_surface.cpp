/*
 * Allocates and frees the framebuffer, colour texture and optional depth renderbuffer behind a
 * RenderSurface. The constructor and resize both go through allocBuffers, which leaves either a
 * complete framebuffer or, through freeBuffers, nothing at all, so a nonzero framebuffer is the
 * only sign of success. On failure activate binds framebuffer 0, so drawing stays on the window.
 */
#include "lumarc/render_surface.h"

#include "core/log.h"
#include "lumarc/gl_api.h"

namespace orvane
{

RenderSurface::RenderSurface(unsigned width_, unsigned height_, unsigned format_, bool hasDepth_, bool)
    : width(width_), height(height_), format(format_), hasDepth(hasDepth_)
{
    allocBuffers();
}

RenderSurface::~RenderSurface()
{
    freeBuffers();
}

bool RenderSurface::framebufferEntryPointsLoaded() const
{
    const gl_api& g = gl();
    // One null entry point marks the whole surface unavailable rather than letting it be half
    // built.
    return g.glGenFramebuffers && g.glBindFramebuffer && g.glDeleteFramebuffers && g.glCheckFramebufferStatus &&
           g.glFramebufferTexture2D && g.glGenRenderbuffers && g.glBindRenderbuffer && g.glRenderbufferStorage &&
           g.glFramebufferRenderbuffer && g.glDeleteRenderbuffers;
}

void RenderSurface::reportFailure(const char* reason, unsigned status)
{
    // failureLogged is never reset, so a surface that fails on every frame's resize logs only its
    // first failure.
    if(failureLogged)
        return;
    failureLogged = true;
    ORVANE_LOG("vantel", "Render surface %u x %u unavailable: %s (status 0x%04x); drawing goes to the window", width,
               height, reason, status);
}

void RenderSurface::allocBuffers()
{
    if(!framebufferEntryPointsLoaded())
    {
        reportFailure("framebuffer entry points missing", 0);
        return;
    }
    const gl_api& g = gl();
    colourTexture = TextureManager().createTexture(width, height, format, GL_UNSIGNED_BYTE, nullptr);
    g.glGenFramebuffers(1, &framebuffer);
    g.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    if(hasDepth)
    {
        g.glGenRenderbuffers(1, &depthBuffer);
        g.glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        g.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, GLsizei(width), GLsizei(height));
        g.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    }
    g.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colourTexture->getTarget(),
                             colourTexture->getTextureName(), 0);
    // Completeness is checked after both attachments, while the new framebuffer is still bound.
    const GLenum status = g.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if(status != GL_FRAMEBUFFER_COMPLETE)
    {
        reportFailure("framebuffer incomplete", status);
        // freeBuffers zeroes framebuffer, so isValid turns false and activate then binds the
        // window.
        freeBuffers();
    }
    // Reached on success and on incompleteness, leaving the window bound until activate is called.
    g.glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderSurface::freeBuffers()
{
    const gl_api& g = gl();
    // The zero checks let freeBuffers run on a surface that never allocated, as the destructor
    // does after a failed allocBuffers.
    if(depthBuffer != 0)
        g.glDeleteRenderbuffers(1, &depthBuffer);
    if(framebuffer != 0)
        g.glDeleteFramebuffers(1, &framebuffer);
    depthBuffer = 0;
    framebuffer = 0;
    colourTexture = nullptr;
}

void RenderSurface::activate()
{
    // Without the entry point nothing is bound; framebuffer is then 0 anyway.
    if(gl().glBindFramebuffer)
        gl().glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void RenderSurface::deactivate()
{
    if(gl().glBindFramebuffer)
        gl().glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void RenderSurface::resize(unsigned width_, unsigned height_)
{
    // An unchanged size returns early, so resizing to the viewport every frame costs nothing.
    if(width_ == width && height_ == height)
        return;
    freeBuffers();
    width = width_;
    height = height_;
    allocBuffers();
}

} // namespace orvane

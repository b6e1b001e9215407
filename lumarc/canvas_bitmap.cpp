// canvas::draw_bitmap_stretch_SR: a rectangle of a texture drawn as a quad.
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/texture_manager.h"

#include <utility>

namespace orvane
{

// The filter argument and the final flag are unnamed and never read; linear filtering is forced
// below instead.
void canvas::draw_bitmap_stretch_SR(const ref_ptr<TextureObject>& texture, vec2 p0, vec2 p1, vec2 p2, vec2 p3,
                                    Rect source, float depth, BitmapFlipMode flip, GFXTextureFilterType, bool)
{
    // A null texture returns before any GL call, so blend and texture state stay as they were.
    if(texture.is_null())
        return;
    float left = source.min.x, right = source.max.x, top = source.min.y, bottom = source.max.y;
    // Flipping swaps the sampled edges: with min.x 0 and max.x 1, a horizontal flip gives left 1
    // and right 0, so p0 samples the texture's right edge.
    if(flip & BitmapFlipHorizontal)
        std::swap(left, right);
    if(flip & BitmapFlipVertical)
        std::swap(top, bottom);

    const gl_api& g = gl();
    const GLenum target = texture->getTarget();
    g.glEnable(target);
    g.glBindTexture(target, texture->getTextureName());
    // These filter and wrap parameters stay on the bound texture object after the draw.
    g.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    g.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    g.glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP);
    g.glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP);

    // Around the quad: p0, p1, p3, p2.
    const RenderVertex3T corners[4] = {
        {vec3(p0.x, p0.y, depth), vec2(left, top)},
        {vec3(p1.x, p1.y, depth), vec2(right, top)},
        {vec3(p3.x, p3.y, depth), vec2(right, bottom)},
        {vec3(p2.x, p2.y, depth), vec2(left, bottom)},
    };
    g.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    // This only records the mode; draw_quad's draw_prepare applies alpha blending, and the off set
    // afterwards reaches GL at the next draw.
    set_blend_mode(blend_mode_alpha);
    draw_quad(corners);
    set_blend_mode(blend_mode_off);
    g.glDisable(target);
}

} // namespace orvane

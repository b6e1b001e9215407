// Drawing the effects inside the client's world view: teleport effects,
// sparks and debris by pass, and the trails. Sparks and trails each go out
// as one textured triangle list.
#include "client/fx_manager.h"

#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "lumarc/texture_binding.h"
#include "sim_objects/teleporter_drawing.h"

namespace orvane
{

namespace
{

// Half the side of a spark's square; small sparks are 14 wide, others 18.
constexpr float small_spark_half = 7;
constexpr float spark_half = 9;

// Draws count vertices as alpha-blended triangles, textured with texture
// (when there is one) in modulate mode.
void drawGlowTriangles(canvas& C, const ref_ptr<TextureObject>& texture, const RenderVertex2CT* vertices,
                       uint32_t count)
{
    C.set_blend_mode(blend_mode_alpha);
    if(texture.is_valid())
        bindTexture2D(*texture, GL_CLAMP_TO_EDGE, GL_MODULATE);
    C.enable_vertex_array(vertices, count);
    C.draw_array_triangles(0, count);
    C.disable_vertex_array(vertices);
    gl().glDisable(GL_TEXTURE_2D);
    C.set_blend_mode(blend_mode_off);
}

// The square of one spark: corners moved by half a unit, as two triangles.
void outputSpark(const FXManager::Spark& spark, RenderVertex2CT* out)
{
    const float h = spark.small ? small_spark_half : spark_half;
    const vec2 at = spark.pos - vec2(0.5f, 0.5f);
    const ColorI color(spark.color, spark.alpha);
    const vec2 c0 = at + vec2(-h, -h);
    const vec2 c1 = at + vec2(h, -h);
    const vec2 c2 = at + vec2(-h, h);
    const vec2 c3 = at + vec2(h, h);
    out[0] = {c0, color, vec2(0, 0)};
    out[1] = {c1, color, vec2(1, 0)};
    out[2] = {c2, color, vec2(0, 1)};
    out[3] = {c1, color, vec2(1, 0)};
    out[4] = {c3, color, vec2(1, 1)};
    out[5] = {c2, color, vec2(0, 1)};
}

} // namespace

void FXManager::render(canvas& C, const GlobalResources& art, uint32_t pass)
{
    switch(pass)
    {
    case 0:
        renderTeleporterEffects();
        break;
    case 1:
        renderSparks(C, art);
        break;
    case 2:
        renderDebris(C);
        break;
    default:
        break;
    }
}

float FXManager::teleportEffectFade(int32_t age)
{
    const float fraction = float(age) / float(teleport_effect_ms);
    return fraction > 0.5f ? (1 - fraction) / 0.5f : 1;
}

// A swirl growing with the effect's age, outward, radius 120.
void FXManager::renderTeleporterEffects()
{
    for(const TeleporterEffect* effect = mTeleporterEffects; effect; effect = effect->next)
    {
        const float fraction = float(effect->age) / float(teleport_effect_ms);
        renderTeleporter(effect->pos, effect->kind, false, teleport_effect_ms - effect->age, fraction, 120,
                         teleportEffectFade(effect->age));
    }
}

void FXManager::renderSparks(canvas& C, const GlobalResources& art)
{
    if(mSparkCount == 0)
        return;
    RenderVertex2CT* const vertices = mSparkVertices.begin();
    for(uint32_t i = 0; i < mSparkCount; i++)
        outputSpark(mSparks[i], vertices + i * 6);
    drawGlowTriangles(C, art.sparkTexture, vertices, mSparkCount * 6);
}

void FXManager::renderTrails(canvas& C, const GlobalResources& art, uint32_t pass)
{
    if(pass != 1)
        return;
    RenderVertex2CT* const vertices = mTrailVertices.begin();
    uint32_t count = 0;
    for(const Trail* trail = mActiveTrails; trail; trail = trail->next)
        if(trail->head != trail->tail)
        {
            trail->outputTriangles(vertices + count, 0);
            count += 6;
        }
    if(count)
        drawGlowTriangles(C, art.trailTexture, vertices, count);
}

// Each fragment a line strip 3 wide, its middle point half as bright,
// fading out over its last 2.6 s. The lines drawn after them keep the
// window's width of 2.
void FXManager::renderDebris(canvas& C)
{
    if(mDebris.is_empty())
        return;
    gl().glLineWidth(3);
    for(const Debris* debris : mDebris)
    {
        float alpha = debris->timeLeft * 0.38f;
        alpha = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
        C.set_blend_mode(blend_mode_alpha);
        const RenderVertex2C strip[3] = {{debris->p0, ColorI(debris->color, alpha)},
                                         {debris->p1, ColorI(debris->color * 0.5f, alpha)},
                                         {debris->p2, ColorI(debris->color, alpha)}};
        C.draw_line_strip(strip, 3);
        C.set_blend_mode(blend_mode_off);
    }
    gl().glLineWidth(2);
}

} // namespace orvane

/*
 * Drives a screen-covering textured grid. updateScreenExtent sizes it through init and buildMesh,
 * which lay out the vertices, cell indices, band size and flat corners. Each update places the
 * effects, rebuilds every vertex with the active effects added and ages them. render then draws
 * either the corner quad or the bands.
 */
#include "lumarc/surface_deformer.h"

#include "core/ranged_values.h"
#include "core/scalar_math.h"
#include "lumarc/canvas.h"

#include <climits>

namespace orvane
{

namespace
{
// The grid lies in the canvas plane, so with no effect the scene lands on
// the screen pixel for pixel; a ripple moves it nearer or farther.
constexpr float grid_depth = 0;

// Grid place of vertex index along a side of count vertices (count >= 2).
float grid_place(uint32_t index, uint32_t count)
{
    return float(index) / float(count - 1);
}

int clamp_to_int(uint64_t value)
{
    // Keeps huge 64-bit column and row counts from wrapping when passed to init as int.
    return value > uint64_t(INT_MAX) ? INT_MAX : int(value);
}

// Vertices one band of a displaced grid may span: far below the size at
// which a software renderer's cost for a single draw jumps.
constexpr uint32_t band_vertex_limit = 4096;

// The flat grid's two triangles over its corners, in the cells' winding.
constexpr uint32_t corner_indices[6] = {0, 1, 2, 2, 1, 3};
} // namespace

// ---- The grid ----

void SurfaceDeformer::updateScreenExtent(unsigned int width, unsigned int height)
{
    if(width == screenWidth && height == screenHeight)
        return;
    screenWidth = width;
    screenHeight = height;
    texScale = IsPow2(width) && IsPow2(height) ? vec2(1, 1) : vec2(float(width), float(height));
    // 64-bit products keep columns * height from overflowing. Example: 800 x 600 gives 80 columns
    // and 80 * 600 / 800 = 60 rows; a zero width gives 0 rows, which init raises to 2.
    const uint64_t columns = width / 10;
    const uint64_t rows = width ? columns * height / width : 0;
    init(clamp_to_int(columns), clamp_to_int(rows));
}

void SurfaceDeformer::init(int columns, int rows)
{
    // A side of fewer than 2 vertices has no cells and no grid places.
    gridWidth = uint32_t(max(columns, 2));
    gridHeight = uint32_t(max(rows, 2));
    buildMesh();
}

void SurfaceDeformer::buildMesh()
{
    const uint32_t W = gridWidth, H = gridHeight;
    vertices.clear();
    indices.clear();
    vertices.resize(W * H);
    for(uint32_t i = 0; i < H; i++)
        for(uint32_t j = 0; j < W; j++)
        {
            const float x = grid_place(j, W), y = grid_place(i, H);
            RenderVertex3T& vertex = vertices[i * W + j];
            vertex.pos = vec3(x, y, grid_depth);
            vertex.tex = vec2(x * texScale.x, (1 - y) * texScale.y);
        }
    indices.resize((W - 1) * (H - 1) * 6);
    uint32_t* index = indices.begin();
    for(uint32_t i = 0; i + 1 < H; i++)
        for(uint32_t j = 0; j + 1 < W; j++)
        {
            const uint32_t d = j + i * W;
            // Two triangles per cell: top-left, top-right, bottom-left, then bottom-left,
            // top-right, bottom-right, the same winding as corner_indices.
            const uint32_t cell[6] = {d, d + 1, d + W, d + W, d + 1, d + W + 1};
            for(uint32_t corner : cell)
                *index++ = corner;
        }
    // Cell rows per band. Example: W = 80 gives 4096 / 80 = 51, minus 1 is 50 rows, so 50 * 79 * 6
    // = 23700 indices. From W = 1366 up, the quotient is below 3 and a band is 1 row.
    const uint32_t bandRows = max(band_vertex_limit / W, 2u) - 1;
    bandIndexCount = bandRows * (W - 1) * 6;
    buildCorners();
    flat = true;
}

void SurfaceDeformer::buildCorners()
{
    const uint32_t W = gridWidth, H = gridHeight;
    const uint32_t at[4] = {0, W - 1, (H - 1) * W, H * W - 1};
    for(uint32_t k = 0; k < 4; k++)
        corners[k] = vertices[at[k]];
}

// ---- Effects ----

void SurfaceDeformer::update(float seconds)
{
    placeEffects();
    // flat becomes false whenever any effect is active, even one whose radius reaches no vertex.
    flat = true;
    for(const Effect& effect : effects)
        if(effect.flags & EffectActive)
            flat = false;
    const uint32_t W = gridWidth, H = gridHeight;
    RenderVertex3T* vertex = vertices.begin();
    for(uint32_t i = 0; i < H && vertex; i++)
    {
        const float y = grid_place(i, H);
        for(uint32_t j = 0; j < W; j++, vertex++)
        {
            const float x = grid_place(j, W);
            // resetVertex sets tex.y to y * texScale.y, and the flip below makes it texScale.y
            // minus that. So with no effect, y = 0.25 and texScale.y = 1 end at 0.75, as in
            // buildMesh.
            resetVertex(*vertex, x, y);
            for(const Effect& effect : effects)
                if(effect.flags & EffectActive)
                    applyEffect(effect, *vertex, x, y);
            // The texture's rows run upwards.
            vertex->tex.y = texScale.y - vertex->tex.y;
        }
    }
    ageEffects(seconds);
}

void SurfaceDeformer::placeEffects()
{
    for(Effect& effect : effects)
    {
        if(!(effect.flags & EffectActive))
            continue;
        if((effect.flags & EffectAmplitudeFades) && effect.duration != 0)
            effect.amplitude = effect.startAmplitude * (1 - effect.elapsed / effect.duration);
        if(!(effect.flags & EffectScreenSpace))
        {
            const vec2 offset = effect.worldPos - viewPosition;
            // Example: worldPos.x 150, viewPosition.x 100 and viewExtent.x 400 give center.x = 0.5
            // + 50 / 400 = 0.625; a worldRadius of 100 gives radius 0.25.
            effect.center = vec2(0.5f + offset.x / viewExtent.x, 0.5f + offset.y / viewExtent.y);
            effect.radius = effect.worldRadius / viewExtent.x;
        }
    }
}

void SurfaceDeformer::resetVertex(RenderVertex3T& vertex, float x, float y) const
{
    vertex.pos = vec3(x, y, grid_depth);
    vertex.tex = vec2(x * texScale.x, y * texScale.y);
}

void SurfaceDeformer::applyEffect(const Effect& effect, RenderVertex3T& vertex, float x, float y) const
{
    const vec2 d = effect.center - vec2(x, y);
    const float distance_squared = d.lenSquared();
    // Comparing squares skips the square root for vertices outside the radius; a radius of 0
    // reaches every vertex.
    if(effect.radius != 0 && distance_squared > effect.radius * effect.radius)
        return;
    const float dist = mSqrt(distance_squared);
    float value = effect.amplitude;
    if(effect.mode == RippleDepth)
        value *= mSin(effect.frequency * dist - 10 * effect.elapsed);
    if((effect.flags & EffectDistanceFalloff) && effect.radius != 0)
        value *= 1 - dist / effect.radius;
    if((effect.flags & EffectTimeFalloff) && effect.duration != 0)
        value *= 1 - effect.elapsed / effect.duration;

    if(effect.mode == RippleDepth)
        vertex.pos.z += value;
    else if(effect.mode == PushTexCoord)
        vertex.tex += vec2(texScale.x * d.x * value, texScale.y * d.y * value);
}

void SurfaceDeformer::ageEffects(float seconds)
{
    for(uint32_t i = 0; i < effects.size();)
    {
        effects[i].elapsed += seconds;
        if(effects[i].elapsed >= effects[i].duration)
            effects.erase_fast(i); // the last effect moves here and is aged next
        else
            i++;
    }
}

void SurfaceDeformer::addEffect(const Effect& effect)
{
    effects.push_back(effect);
    effects.last().elapsed = 0;
}

void SurfaceDeformer::addWorldPush(const vec2& pos, float radius, float amplitude, float duration)
{
    Effect effect;
    effect.worldPos = pos;
    effect.mode = PushTexCoord;
    effect.flags = EffectActive | EffectDistanceFalloff | EffectTimeFalloff;
    effect.amplitude = effect.startAmplitude = amplitude;
    effect.duration = duration;
    effect.worldRadius = radius;
    addEffect(effect);
}

void SurfaceDeformer::addBurstExplosion(const vec2& pos, float radius)
{
    addWorldPush(pos, radius, 1.5f, 0.5f);
}

void SurfaceDeformer::addShipExplosion(const vec2& pos, float radius)
{
    addWorldPush(pos, radius, 0.25f, 1.0f);
}

void SurfaceDeformer::addScreenTeleport()
{
    Effect effect;
    effect.center = vec2(0.5f, 0.5f);
    effect.mode = RippleDepth;
    effect.flags = EffectActive | EffectScreenSpace | EffectAmplitudeFades;
    effect.amplitude = effect.startAmplitude = 150;
    effect.duration = 1.0f;
    effect.frequency = 20;
    // With EffectScreenSpace set, placeEffects leaves this centre and zero radius as they are, so
    // the ripple covers the whole grid.
    effect.radius = 0;
    addEffect(effect);
}

// ---- Drawing ----

void SurfaceDeformer::render(canvas& C)
{
    if(vertices.is_empty())
        return;
    if(flat)
    {
        C.enable_vertex_array(corners, 4);
        C.draw_array_triangles_indexed(corner_indices, 6);
        C.disable_vertex_array(corners);
        return;
    }
    C.enable_vertex_array(vertices.begin(), vertices.size());
    // buildMesh makes bandIndexCount a whole number of cell rows, at least 6, whenever vertices
    // exist, so each step advances; the last band takes what remains.
    for(uint32_t first = 0; first < indices.size(); first += bandIndexCount)
        C.draw_array_triangles_indexed(indices.begin() + first, min(bandIndexCount, indices.size() - first));
    C.disable_vertex_array(vertices.begin());
}

} // namespace orvane

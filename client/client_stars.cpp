// The star field behind the world: five layers of stars at growing depths,
// one vertex array built once, tiled around the view so that the layers
// drift past at their own speeds under the perspective.
#include "client/client_game.h"

#include "core/random_generator.h"
#include "game/game_services.h"
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "lumarc/texture_binding.h"
#include "vantel/ui_globals.h"

#include <cmath>
#include <optional>

namespace orvane
{

namespace
{
// How much wider than the view each layer's tiles reach: a deeper layer
// shrinks more under the perspective, so it must cover more of the world.
constexpr float layer_reach[ClientGame::star_layer_count] = {1.665f, 2.0f, 2.32f, 2.65f, 2.98f};
// Half the side of a star, in tile units, and its grey level, per layer.
constexpr float star_half_size[ClientGame::star_layer_count] = {0.0047f, 0.0038f, 0.0035f, 0.0026f, 0.0022f};
constexpr uint8_t star_grey[ClientGame::star_layer_count] = {255, 230, 195, 165, 120};
constexpr uint32_t star_budget = 512;
constexpr uint32_t nearest_layer_stars = 10;

// Tile depth units per world unit: the canvas plane's distance from the eye
// (400 / (4 / 3) / tan 30 degrees) scaled so the layers sit behind it.
const float star_depth_scale = float(1500.0 * ((800.0 * 0.5 / (800.0 / 600.0)) / std::tan(M_PI / 6)) / 912.7908);

void placeStar(RenderVertex3CT* six, float x, float y, float size, float depth, uint8_t grey)
{
    const ColorI colour(grey, grey, grey, 255);
    const vec2 corners[6] = {vec2(x - size, y - size), vec2(x + size, y - size), vec2(x - size, y + size),
                             vec2(x + size, y - size), vec2(x + size, y + size), vec2(x - size, y + size)};
    const vec2 tex[6] = {vec2(0, 0), vec2(1, 0), vec2(0, 1), vec2(1, 0), vec2(1, 1), vec2(0, 1)};
    for(uint32_t k = 0; k < 6; k++)
    {
        six[k].pos = vec3(corners[k].x, corners[k].y, -depth);
        six[k].color = colour;
        six[k].tex = tex[k];
    }
}

// The stars draw from the game's generator when there is one, so a journal
// replays the same sky.
float randomUnit(std::optional<random_generator>& own)
{
    if(random_generator* const shared = gameServices().random)
        return shared->random_unit_float();
    if(!own)
        own.emplace();
    return own->random_unit_float();
}
} // namespace

// Layers 4, 3, 2 and 1 each take 30 % of the stars still left of the budget,
// the nearest layer 0 a fixed few.
void ClientGame::initStars()
{
    uint32_t left = star_budget;
    for(int32_t layer = star_layer_count - 1; layer >= 0; layer--)
    {
        const uint32_t count = layer == 0 ? nearest_layer_stars : uint32_t(float(left) * 0.3f);
        left -= count;
        mStarLayerCount[layer] = count;
        mStarLayerDepth[layer] = 0.4f + 0.2f * float(layer);
    }
    uint32_t total = 0;
    for(uint32_t layer = 0; layer < star_layer_count; layer++)
        total += mStarLayerCount[layer];
    mStarVertices.resize(total * star_vertices_per_star);

    std::optional<random_generator> own;
    mStarVertexCount = 0;
    for(int32_t layer = star_layer_count - 1; layer >= 0; layer--)
    {
        mStarLayerStart[layer] = mStarVertexCount;
        for(uint32_t i = 0; i < mStarLayerCount[layer]; i++)
        {
            const float x = randomUnit(own);
            const float y = randomUnit(own);
            placeStar(&mStarVertices[mStarVertexCount * star_vertices_per_star], x, y, star_half_size[layer],
                      mStarLayerDepth[layer], star_grey[layer]);
            mStarVertexCount++;
        }
    }
}

void ClientGame::drawStars(const vec2& centre, const vec2& extent)
{
    canvas& C = UIGlobals::get().C;
    C.set_blend_mode(blend_mode_additive_alpha);
    const GlobalResources* const art = gameServices().art;
    if(art && art->starTexture)
        bindTexture2D(*art->starTexture, GL_CLAMP_TO_EDGE, GL_MODULATE);
    for(uint32_t layer = 0; layer < star_layer_count; layer++)
    {
        const vec2 half = extent * (layer_reach[layer] * 0.5f);
        // A tile at t holds its stars in t..t+1, so the tiles from the
        // whole part of the area's lower corner to that of its upper one
        // cover all of it.
        vec2 low = (centre - half) / star_tile_size;
        vec2 high = (centre + half) / star_tile_size;
        low.set(std::floor(low.x), std::floor(low.y));
        high.set(std::floor(high.x), std::floor(high.y));
        const RenderVertex3CT* const first = &mStarVertices[mStarLayerStart[layer] * star_vertices_per_star];
        const uint32_t count = mStarLayerCount[layer] * star_vertices_per_star;
        for(float x = low.x; x <= high.x; x += 1)
            for(float y = low.y; y <= high.y; y += 1)
            {
                C.modelView.push();
                C.modelView.scale(star_tile_size, star_tile_size, star_depth_scale);
                C.modelView.translate(x, y, 0);
                C.enable_vertex_array(first, count);
                C.draw_array_triangles(0, count);
                C.disable_vertex_array(first);
                C.modelView.pop();
            }
    }
    gl().glDisable(GL_TEXTURE_2D);
    C.set_blend_mode(blend_mode_off);
}

} // namespace orvane

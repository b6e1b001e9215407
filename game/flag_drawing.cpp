// The waving flag: a white pole and a cloth of 26 columns whose height
// follows the sine table with the client game's clock.
#include "game/flag_drawing.h"

#include "game/flag_sin_table.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "lumarc/render_vertex.h"

#include <cstdint>

namespace orvane
{

namespace
{

constexpr uint32_t columns = 26;
constexpr float pole_x = -15;
constexpr float cloth_height = 17;
// The wave advances one step per this many ms of the game clock.
constexpr uint32_t wave_step_ms = 20;

const vec2 pole_edge[4] = {vec2(-14, -17), vec2(-12, -17), vec2(-12, 0), vec2(-14, 0)};

// A channel x brightness (at most 255), truncated; the channel is taken
// as 0..1 and NaN as 0.
uint8_t shadedChannel(float channel, float brightness)
{
    const float unit = !(channel > 0) ? 0.0f : channel < 1 ? channel : 1.0f;
    return uint8_t(unit * brightness);
}

// The cloth colour at the column's brightness.
ColorI shadedColour(const Color& colour, float brightness)
{
    return ColorI(shadedChannel(colour.r, brightness), shadedChannel(colour.g, brightness),
                  shadedChannel(colour.b, brightness), 255);
}

} // namespace

void renderFlag(const vec2& position, const Color& colour, float scale, bool shaded)
{
    static const FlagSinObject sine;
    Game* const game = gameServices().clientGame;
    const uint32_t step = (game ? game->getCurrentTime() : 0) / wave_step_ms;

    canvas& C = objectCanvas();
    C.color(Color(1, 1, 1), 1);
    C.modelView.push();
    C.modelView.translate(position.x, position.y, 0);
    C.modelView.scale(scale, scale, 1);
    C.draw_line(vec2(pole_x, -cloth_height), vec2(pole_x, 15));
    if(shaded)
    {
        C.color(colour, 1);
        C.draw_poly(pole_edge, 4);
    }

    // Shaded: the top edge's strip, the bottom edge's, then the closing bar;
    // plain: one strip from top to bottom.
    RenderVertex2C vertices[columns * 4 + 4];
    const ColorI flat(colour, 1);
    float top = 0;
    float bottom = 0;
    ColorI last;
    for(uint32_t i = 0; i < columns; i++)
    {
        const uint32_t x = i + 1;
        const float s = sine.getSin(float(step + x) / 5);
        const float amplitude = float(x) / float(columns) * 3;
        const float X = float(x) + pole_x;
        top = s * amplitude - cloth_height;
        bottom = s * amplitude;
        if(shaded)
        {
            last = shadedColour(colour, (0.5f + (s + 1) / 4) * 255);
            vertices[2 * i] = {vec2(X, top), last};
            vertices[2 * i + 1] = {vec2(X, top + 2), last};
            vertices[2 * columns + 2 * i] = {vec2(X, bottom), last};
            vertices[2 * columns + 2 * i + 1] = {vec2(X, bottom + 2), last};
        }
        else
        {
            vertices[2 * i] = {vec2(X, top), flat};
            vertices[2 * i + 1] = {vec2(X, bottom), flat};
        }
    }

    if(shaded)
    {
        RenderVertex2C* const bar = vertices + columns * 4;
        bar[0] = {vec2(11, top), last};
        bar[1] = {vec2(13, top), last};
        bar[2] = {vec2(11, bottom + 2), last};
        bar[3] = {vec2(13, bottom + 2), last};
        C.enable_vertex_array(vertices, columns * 4 + 4);
        C.draw_array_triangle_strip(0, columns * 2);
        C.draw_array_triangle_strip(columns * 2, columns * 2);
        C.draw_array_triangle_strip(columns * 4, 4);
    }
    else
    {
        C.enable_vertex_array(vertices, columns * 2);
        C.draw_array_triangle_strip(0, columns * 2);
    }
    C.disable_vertex_array(vertices);
    C.modelView.pop();
}

} // namespace orvane

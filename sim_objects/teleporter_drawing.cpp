// The teleporter's swirl: 100 streaks shared by every pad and arrival
// effect, each a tapering triangle strip that runs toward (or away from) the
// centre over its period.
#include "sim_objects/teleporter_drawing.h"

#include "core/array.h"
#include "core/color.h"
#include "core/random_generator.h"
#include "game/game_services.h"
#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "lumarc/render_vertex.h"

#include <cmath>
#include <optional>

namespace orvane
{

namespace
{

// Draws the teleporter swirl from one table of 100 particles made on first use, each with its own
// start angle, angular speed, period, phase and colour slot. renderTeleporter moves the model view
// to the pad. For each particle it works out where the head lies in its period, builds a tapering
// strip from head to tail in a static vertex buffer, and draws it with alpha blending. A lower
// fraction shrinks the radius and moves the colours toward white.
constexpr float two_pi = 6.28318531f;
constexpr uint32_t particle_count = 100;
constexpr uint32_t colours_per_set = 6;
constexpr uint32_t colour_sets = 2;
// A streak draws a segment per this many units of its length, plus two.
constexpr float segment_length = 10;

// Fixed at creation: angles in radians, angular speed in radians per second, phase and period in
// seconds.
struct Particle
{
    float startAngle;
    float angularSpeed;
    float phase;
    float period;
    uint32_t colourIndex;
};

// Set 0 is blues, set 1 reds and purples; renderTeleporter falls back to set 0 for any other
// index.
const Color set_colours[colour_sets][colours_per_set] = {
    {Color(0, 0.25f, 0.8f), Color(0, 0.5f, 1), Color(0, 0, 1), Color(0, 1, 1), Color(0, 0.5f, 0.5f), Color(0, 0, 1)},
    {Color(1, 0, 0.5f), Color(1, 0, 1), Color(0, 0, 1), Color(0.5f, 0, 1), Color(0, 0, 0.5f), Color(1, 0, 0)},
};

// Made by the first drawing, from the game's generator when there is one
// (so a journal replays them), else from one of its own.
struct Particles
{
    Particle list[particle_count];

    Particles()
    {
        std::optional<random_generator> own;
        random_generator* random = gameServices().random;
        // Without the game's generator, a local one is made and lives only for this constructor.
        if(!random)
            random = &own.emplace();
        for(Particle& particle : list)
        {
            particle.startAngle = two_pi * random->random_unit_float();
            // Angular speed lies about 0.5 to 2.5, the period about 2.5 to 7.5 s, and the phase
            // somewhere inside the period.
            particle.angularSpeed = 0.5f + 2 * random->random_unit_float();
            particle.period = 2.5f + 5 * random->random_unit_float();
            particle.phase = random->random_unit_float() * particle.period;
            particle.colourIndex = random->random_in_range(0, colours_per_set - 1);
        }
    }
};

} // namespace

void renderTeleporter(const vec2& position, uint32_t colourSet, bool inward, int32_t time, float fraction,
                      float radius, float alpha)
{
    // Built on the first call, then shared by every pad and every later call.
    static const Particles particles;
    static array<RenderVertex2C> vertices;
    const Color* const table = set_colours[colourSet < colour_sets ? colourSet : 0];

    canvas& C = objectCanvas();
    C.modelView.push();
    C.modelView.translate(position.x, position.y, 0);
    C.set_blend_mode(blend_mode_alpha);

    // c runs from 0.5 at fraction 1 to 1 at fraction 0. Outward swirls negate it and the width, so
    // the tail lies on the other side of the head.
    float c = 0.5f + 0.5f * (1 - fraction);
    float s = 4;
    if(!inward)
    {
        c = -c;
        s = -4;
    }
    const Color white(1, 1, 1);
    const Color colours[colours_per_set] = {
        table[0] * fraction + white * (1 - fraction), table[1] * fraction + white * (1 - fraction),
        table[2] * fraction + white * (1 - fraction), table[3] * fraction + white * (1 - fraction),
        table[4] * fraction + white * (1 - fraction), table[5] * fraction + white * (1 - fraction),
    };

    const float T = float(time) * 0.001f;
    for(const Particle& particle : particles.list)
    {
        // e falls from 1 toward 0 over the period. Example: period 5 and T + phase = 1 give (5 -
        // 1) / 5 = 0.8.
        const float e = (particle.period - std::fmod(T + particle.phase, particle.period)) / particle.period;
        // The streak fades in over the first tenth of its period: e = 0.95 gives 0.5.
        const float fade = e > 0.9f ? (1 - e) * 10 : 1;
        const float angle = std::fmod(T * particle.angularSpeed + particle.startAngle, two_pi);
        const float r1 = fraction * radius * e;
        const vec2 l(std::cos(angle), std::sin(angle));
        const vec2 t(-l.y, l.x);
        const float tailAngle = angle - c * particle.angularSpeed * (fade + 0.05f);
        // Clamped at zero so the tail radius never goes negative.
        const float e2 = std::fmax(e + c / particle.period, 0.0f);
        const vec2 B(std::cos(tailAngle), std::sin(tailAngle));
        const float r2 = fraction * radius * e2;
        // Example: a streak 25 units long gives floor(2.5) + 2 = 4 segments.
        const uint32_t n = uint32_t(std::floor((B * r2 - l * r1).len() / segment_length)) + 2;

        const Color& colour = colours[particle.colourIndex];
        const float headAlpha = alpha * fade;
        // Two head vertices plus n + 1 pairs along the streak make 2n + 4.
        vertices.resize(2 * n + 4);
        vertices[0] = {l * (r1 + 0.3f * s) + t * 2, ColorI(colour, headAlpha)};
        vertices[1] = {l * (r1 - 0.3f * s) + t * 2, ColorI(colour, headAlpha)};
        for(uint32_t k = 0; k <= n; k++)
        {
            const float u = float(k) / float(n);
            vec2 d = l * (1 - u) + B * u;
            d.normalize();
            const float r = r1 * (1 - u) + r2 * u;
            // The half width tapers from s / 2 = 2 at the head to 0 at the tail, while alpha falls
            // to 0.
            const float w = s * (1 - u) * 0.5f;
            const ColorI ink(colour, headAlpha * (1 - u));
            vertices[2 + 2 * k] = {d * (r + w), ink};
            vertices[3 + 2 * k] = {d * (r - w), ink};
        }
        C.enable_vertex_array(&vertices[0], vertices.size());
        C.draw_array_triangle_strip(0, vertices.size());
        C.disable_vertex_array(&vertices[0]);
    }

    // Blending and the model view are restored for whatever draws next.
    C.set_blend_mode(blend_mode_off);
    C.modelView.pop();
}

} // namespace orvane

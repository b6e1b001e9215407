// The pictures of goal and loadout zones, level turrets, force-field
// projectors and their fields, and speed zones.
#include "sim_objects/map_object_drawing.h"

#include "core/matrix.h"
#include "core/random_generator.h"
#include "game/game_services.h"
#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "lumarc/global_resources.h"
#include "lumarc/render_vertex.h"
#include "lumarc/vector_model.h"
#include "vantel/screen_text.h"

#include <cmath>
#include <optional>

namespace orvane
{

namespace
{

constexpr float pi = 3.14159265f;

// The turret sits this far out from its wall; its health bar is this long
// and runs between these distances from the turret's centre, toward the wall.
constexpr float turret_offset = 18;
constexpr float health_bar_length = 34;
constexpr float health_bar_near = -4;
constexpr float health_bar_far = -14;
constexpr uint32_t jagged_points = 16;

constexpr int loadout_label_size = 25;

// Each channel raised to at least floor.
Color atLeast(const Color& colour, float floor)
{
    return Color(std::fmax(colour.r, floor), std::fmax(colour.g, floor), std::fmax(colour.b, floor));
}

// Each channel clamped to 0..1.
Color clamped(const Color& colour)
{
    return Color(std::fmin(std::fmax(colour.r, 0.0f), 1.0f), std::fmin(std::fmax(colour.g, 0.0f), 1.0f),
                 std::fmin(std::fmax(colour.b, 0.0f), 1.0f));
}

// The drawings' random numbers come from the game's generator, so a
// journal replays the same flicker; a process without one uses its own.
float randomUnit()
{
    // The shared generator is used whenever gameServices has one. The process's own generator is
    // created on first use and then kept.
    if(random_generator* const shared = gameServices().random)
        return shared->random_unit_float();
    static std::optional<random_generator> own;
    if(!own)
        own.emplace();
    return own->random_unit_float();
}

void drawZone(canvas& C, const array<vec2>& polygon, const Color& colour, const Color& outline)
{
    // An empty polygon draws nothing, which also avoids taking &polygon[0]. Otherwise the fill is
    // drawn at half the colour and the outline over it.
    if(polygon.is_empty())
        return;
    C.color(colour * 0.5f, 1);
    C.draw_poly(&polygon[0], polygon.size());
    C.color(outline, 1);
    C.draw_line_loop(&polygon[0], polygon.size());
}

void setStrokeColour(VectorModel* node, const ColorI& colour)
{
    if(node)
        node->strokeColor = colour;
}

// Enabled and broken turrets use separate models. If the art set or the model needed is missing,
// nothing is drawn.
void drawTurretModel(canvas& C, const Color& colour, bool enabled, int32_t angleDeg, float barrelAngle)
{
    const GlobalResources* const art = gameServices().art;
    if(!art)
        return;
    const ColorI stroke(colour, 1);
    if(enabled && art->turretLevelModel && art->turretLevelInstance)
    {
        art->turretLevelModel->rotation = float(angleDeg);
        setStrokeColour(art->turretLevelDome, stroke);
        setStrokeColour(art->turretLevelBarrel, stroke);
        // The barrel's rotation is relative to the turned model, so the model's angle is
        // subtracted from the barrel's world angle. For example, a barrel at π/2 on a turret
        // facing 0° gives 90, and on one facing 90° gives 0.
        if(art->turretLevelBarrel)
            art->turretLevelBarrel->rotation = barrelAngle * 180 / pi - float(angleDeg);
        art->turretLevelInstance->render(C);
    }
    else if(!enabled && art->turretLevelBrokenModel && art->turretLevelBrokenInstance)
    {
        art->turretLevelBrokenModel->rotation = float(angleDeg);
        setStrokeColour(art->turretLevelBrokenDome, stroke);
        art->turretLevelBrokenInstance->render(C);
    }
}

} // namespace

void renderGoalZone(const array<vec2>& polygon, const Color& colour, bool flashing)
{
    // A flashing zone's outline uses the full colour; otherwise it uses 0.7 of it.
    drawZone(objectCanvas(), polygon, colour, flashing ? colour : colour * 0.7f);
}

void renderLoadoutZone(const Color& colour, const array<vec2>& polygon, const Rect& extent)
{
    canvas& C = objectCanvas();
    drawZone(C, polygon, colour, colour * 0.7f);
    const vec2 centre = extent.getCenter();
    const vec2 size = extent.getExtents();
    C.modelView.push();
    C.modelView.translate(centre.x, centre.y, 0);
    // On a zone taller than it is wide, the label turns 90° so it runs along the long side.
    if(size.x < size.y)
        C.modelView.rotate(90, 0, 0, 1);
    C.color(colour, 1);
    renderCenteredString(vec2(0, 0), loadout_label_size, "LOADOUT ZONE");
    C.modelView.pop();
}

void renderTurret(const Color& colour, const vec2& anchor, const vec2& normal, bool enabled, float health,
                  float barrelAngle, float muzzleOffset, float alpha)
{
    canvas& C = objectCanvas();
    const vec2 across(normal.y, -normal.x);
    // The angle is whole degrees in 0..359, truncated toward zero before the wrap. For example,
    // normal (0,-1) gives atan2 = -90, which becomes 270.
    int32_t angleDeg = int32_t(std::atan2(normal.y, normal.x) * 180 / pi);
    if(angleDeg < 0)
        angleDeg += 360;

    C.modelView.push();
    const vec2 centre = anchor + normal * turret_offset;
    C.modelView.translate(centre.x, centre.y, 0);
    drawTurretModel(C, colour, enabled, angleDeg, barrelAngle);

    // The bar length is in whole units. For example, health 0.5 gives 17, so the coloured part
    // runs across from -17 to 0.
    const float bar = float(int32_t(health * health_bar_length));
    const Color light = clamped(colour + Color(0.7f, 0.7f, 0.7f));
    // The bar's colour blends from the team colour at health 0 to the lightened colour at health
    // 1.
    const Color barColour = light * health + colour * (1 - health);
    const float start = -health_bar_length / 2;
    // These vertices are in the turret's frame, because the model view is still translated to its
    // centre.
    const RenderVertex2C quad[4] = {
        {across * start + normal * health_bar_near, ColorI(colour, alpha)},
        {across * start + normal * health_bar_far, ColorI(colour, alpha)},
        {across * (bar + start) + normal * health_bar_far, ColorI(barColour, alpha)},
        {across * (bar + start) + normal * health_bar_near, ColorI(barColour, alpha)},
    };
    C.draw_quad(quad);
    C.modelView.pop();

    if(enabled)
        return;
    // The broken base: a jagged line across the wall side, new every frame.
    RenderVertex2C jagged[jagged_points];
    const ColorI ink(colour, 1);
    for(uint32_t i = 0; i < jagged_points; i++)
    {
        // k runs 14, 14, 12, 10 … -12, -13 along the wall, that is i=1 gives 14, i=14 gives -12
        // and the last gives -13. Each point is pushed 5 plus up to 6 units out along the normal.
        // These are world coordinates, since the model view has already been popped.
        const float k = i == 0 ? 14.0f : i + 1 == jagged_points ? -13.0f : 16.0f - 2.0f * float(i);
        jagged[i] = {anchor - across * k + normal * (5 + 6 * randomUnit()), ink};
    }
    C.draw_line_strip(jagged, jagged_points);
}

void renderForceFieldProjector(const vec2& anchor, const vec2& normal, const Color& colour, bool enabled)
{
    canvas& C = objectCanvas();
    C.set_blend_mode(blend_mode_off);
    const Color base = atLeast(colour, 0.7f);
    // Each channel is raised to at least 0.7, and a disabled projector is drawn at 60% of that.
    C.color(enabled ? base : base * 0.6f, 1);
    const vec2 across(normal.y, -normal.x);
    // This is the same triangle as the projector's collision polygon.
    const vec2 triangle[3] = {anchor + across * 12, anchor + normal * 15, anchor - across * 12};
    C.draw_line_loop(triangle, 3);
}

void renderForceField(const vec2& start, const vec2& end, const Color& colour, bool up)
{
    canvas& C = objectCanvas();
    C.set_blend_mode(blend_mode_off);
    const Color base = atLeast(colour, 0.5f);
    // This uses the same perpendicular and 2.5 half width as ForceField's collision polygon. A
    // down field is drawn at half brightness.
    vec2 side(end.y - start.y, start.x - end.x);
    side.normalize(2.5f);
    C.color(up ? base : base * 0.5f, 1);
    const vec2 frame[4] = {start + side, end + side, end - side, start - side};
    C.draw_line_loop(frame, 4);
}

void renderSpeedZone(const array<vec2>& polygon, const vec2& position, int32_t angle)
{
    const GlobalResources* const art = gameServices().art;
    if(!art || !art->speedZoneModel || !art->speedZoneInstance)
        return;
    // The model is shared, so its rotation and transform are set again before each zone is drawn.
    art->speedZoneModel->rotation = float(angle);
    art->speedZoneInstance->setTransform(Matrix2D::fromTranslation(position));
    art->speedZoneInstance->render(objectCanvas());
}

} // namespace orvane

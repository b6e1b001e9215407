// The pictures of ships, turrets, shots, grenades, mines and repair items,
// drawn through the canvas with the shared vector models.
#include "game/object_drawing.h"

#include "core/matrix.h"
#include "game/game_services.h"
#include "game/weapons.h"
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "lumarc/vector_model.h"
#include "vantel/ui_globals.h"

namespace orvane
{

namespace
{

// The shot stars: line loops of eight points around the shot.
const vec2 inner_star[8] = {vec2(-2, 2), vec2(0, 6), vec2(2, 2), vec2(6, 0),
                            vec2(2, -2), vec2(0, -6), vec2(-2, -2), vec2(-6, 0)};
// Same shape as inner_star with the four tips pushed out from 6 to 8 units; renderProjectile draws
// it in the second colour, turning the other way.
const vec2 outer_star[8] = {vec2(-2, 2), vec2(0, 8), vec2(2, 2), vec2(8, 0),
                            vec2(2, -2), vec2(0, -8), vec2(-2, -2), vec2(-8, 0)};

// The black triangle a cloaked ship lays under its hull.
const vec2 cloak_shadow[3] = {vec2(-20, -15), vec2(0, 25), vec2(20, -15)};

// How far a mine's ring shows the trigger distance.
constexpr float mine_ring_radius = 50;
// The protection and shield glows advance this far (ms) per drawing.
constexpr float glow_step_ms = 30;

// scale x alpha as a stroke alpha byte: clamped to 0..255, truncated; NaN
// gives 0.
uint8_t alphaByte(float scale, float alpha)
{
    // For example, scale 175 and alpha 0.5 give 87.5, truncated to 87, while scale 255 and alpha 2
    // give 510, clamped to 255; negative products give 0.
    const float value = scale * alpha;
    if(!(value > 0))
        return 0;
    return value >= 255 ? 255 : uint8_t(value);
}

void setStrokeAlpha(VectorModel* part, uint8_t alpha)
{
    // A missing model part is skipped, so absent art changes nothing.
    if(part)
        part->strokeColor.a = alpha;
}

void setStroke(VectorModel* part, const ColorI& colour)
{
    if(part)
        part->strokeColor = colour;
}

// The colour's bytes with another alpha.
ColorI withAlpha(const Color& colour, uint8_t alpha)
{
    // The alpha passed to the constructor is replaced right away, so only the colour's channels
    // carry over.
    ColorI bytes(colour, 1);
    bytes.a = alpha;
    return bytes;
}

// Weapon types other than the five listed give null, which renderShipTurret treats as nothing to
// draw.
const GlobalResources::TurretArt* turretArt(const GlobalResources& art, uint32_t weaponType)
{
    switch(weaponType)
    {
    case WeaponPhaser:
        return &art.turretPhaser;
    case WeaponBouncer:
        return &art.turretBouncer;
    case WeaponTriple:
        return &art.turretTriple;
    case WeaponBurst:
        return &art.turretBurst;
    case WeaponMine:
        return &art.turretMine;
    default:
        return nullptr;
    }
}

void renderHull(canvas& C, const GlobalResources& art, const Color& colour, float alpha, float health)
{
    // Without the shared ship instance no hull is drawn at all.
    if(!art.shipInstance)
        return;
    setStroke(art.shipOutline, ColorI(255, 255, 255, alphaByte(175, alpha)));
    setStroke(art.shipOutlineGlow, withAlpha(colour, alphaByte(255, alpha)));
    // Both health sides fade with alpha times health: alpha 1 and health 0.4 give an alpha byte of
    // 102.
    const ColorI side = withAlpha(colour, alphaByte(255, alpha * health));
    setStroke(art.shipHealthLeftSide, side);
    setStroke(art.shipHealthRightSide, side);
    // Every part colour is set before this single render because the parts are shared by every
    // ship.
    art.shipInstance->render(C);
}

// A glow model over the hull: its two parts at their alphas, its animation
// one step on.
void renderGlow(canvas& C, VectorModelInstance* instance, VectorModel* first, uint8_t firstAlpha,
                VectorModel* second, uint8_t secondAlpha)
{
    if(!instance)
        return;
    setStrokeAlpha(first, firstAlpha);
    setStrokeAlpha(second, secondAlpha);
    // The shared animation moves on by glow_step_ms on every call, once for each ship drawn with
    // it.
    instance->advanceTime(glow_step_ms);
    instance->render(C);
}

void drawStreak(canvas& C, const vec2& velocity, const ProjectileInfo& row)
{
    C.set_blend_mode(blend_mode_alpha);
    C.color(row.projColors[0], 0.6f);
    // The streak is drawn before the shot's scale, as two lines meeting behind the shot. Velocity
    // (100, 0) gives back (-3.75, 0) and side (0, -4 × scaleFactor), so the lines form a V
    // trailing the shot.
    const vec2 back = velocity * -0.0375f;
    vec2 side(velocity.y, -velocity.x);
    side.normalize(row.scaleFactor * 4);
    const vec2 lines[4] = {side, back, -side, back};
    C.draw_lines(lines, 4);
    C.set_blend_mode(blend_mode_off);
}

} // namespace

canvas& objectCanvas()
{
    return UIGlobals::get().C;
}

void renderShip(const Color& colour, float alpha, const float* thrusts, float health, float radius, bool cloaked,
                bool shielded, bool isProtected)
{
    canvas& C = objectCanvas();
    if(cloaked)
    {
        // The shadow darkens as the ship fades: alpha 0.25 draws it at 0.75.
        C.set_blend_mode(blend_mode_alpha);
        C.color(Color(0, 0, 0), 1 - alpha);
        C.draw_poly(cloak_shadow, 3);
        C.set_blend_mode(blend_mode_off);
    }
    const GlobalResources* const art = gameServices().art;
    // Without art only the cloak shadow is drawn.
    if(!art)
        return;
    renderHull(C, *art, colour, alpha, health);
    if(isProtected)
        renderGlow(C, art->shipInvulInstance, art->invulRedGlow, alphaByte(255, alpha), art->invulWhiteGlow,
                   alphaByte(200, alpha));
    if(shielded)
        renderGlow(C, art->shipShieldInstance, art->shieldWhiteGlow, alphaByte(200, alpha), art->shieldYellowGlow,
                   alphaByte(255, alpha));
}

void renderShipTurret(uint32_t weaponType, float alpha, float scale)
{
    const GlobalResources* const art = gameServices().art;
    const GlobalResources::TurretArt* const turret = art ? turretArt(*art, weaponType) : nullptr;
    if(!turret || !turret->instance)
        return;
    canvas& C = objectCanvas();
    // Push and pop keep the turret's scale out of the caller's transform.
    C.modelView.push();
    C.modelView.scale(scale, scale, 1);
    for(VectorModel* part : turret->parts)
        setStrokeAlpha(part, alphaByte(255, alpha));
    turret->instance->render(C);
    C.modelView.pop();
}

void renderProjectile(const vec2& position, const vec2& velocity, uint32_t type, uint32_t age)
{
    // Types outside the projectile table draw nothing, so indexing gProjInfo stays in range.
    if(type >= ProjectileTypeCount)
        return;
    const ProjectileInfo& row = gProjInfo()[type];
    canvas& C = objectCanvas();
    C.modelView.push();
    C.modelView.translate(position.x, position.y, 0);
    if(velocity.len() > streak_speed)
        drawStreak(C, velocity, row);

    C.color(row.projColors[0], 1);
    C.modelView.scale(row.scaleFactor, row.scaleFactor, 1);
    C.modelView.push();
    // The inner star's angle grows by 0.5 per ms of age and wraps when age reaches 720.
    C.modelView.rotate(float(age % 720) * 0.5f, 0, 0, 1);
    C.draw_line_loop(inner_star, 8);
    C.modelView.pop();

    // Applied after the inner star's pop, so this rotation only adds to the translate and scale.
    // It turns one unit per ms of age the opposite way, wrapping every 360 ms.
    C.modelView.rotate(180 - float(age % 360), 0, 0, 1);
    C.color(row.projColors[1], 1);
    C.draw_line_loop(outer_star, 8);
    C.modelView.pop();
}

void renderGrenade(const vec2& position)
{
    canvas& C = objectCanvas();
    C.color(Color(1, 1, 1), 1);
    C.draw_circle(position, 10);
    C.color(Color(1, 0, 0), 1);
    C.draw_circle(position, 6);
}

void renderMine(const vec2& position, bool armed, bool highlighted)
{
    canvas& C = objectCanvas();
    float brightness = 1;
    if(highlighted)
    {
        C.color(Color(0.5f, 0.5f, 0.5f), 1);
        C.draw_circle(position, mine_ring_radius);
    }
    else
    {
        // The dim mine draws with line width 1; both branches leave width 2 behind at the end.
        gl().glLineWidth(1);
        brightness = 0.3f;
    }
    C.color(Color(brightness, brightness, brightness), 1);
    C.draw_circle(position, 10);
    if(armed)
    {
        C.color(Color(brightness, 0, 0), 1);
        C.draw_circle(position, 6);
    }
    gl().glLineWidth(2);
}

void renderRepairItem(const vec2& position)
{
    const GlobalResources* const art = gameServices().art;
    if(!art || !art->healthKitInstance)
        return;
    // The shared health-kit instance is moved to this position before every render, since all
    // repair items draw with it.
    art->healthKitInstance->setTransform(Matrix2D::fromTranslation(position));
    art->healthKitInstance->render(objectCanvas());
}

} // namespace orvane

// The ship and its two overlays, in world units with the nose along +y (the
// ship is drawn turned by its heading - 90 degrees). The hull's corners lie
// in the cloak triangle (-20, -15), (0, 25), (20, -15); the overlays ring it
// at radius 30.
#include "tools/artgen/art_math.h"
#include "tools/artgen/art_models.h"
#include "tools/artgen/model_builder.h"

namespace artgen
{

namespace
{
const vec2 hull[] = {vec2(0, 24), vec2(18, -13), vec2(7, -8), vec2(0, -11), vec2(-7, -8), vec2(-18, -13)};
constexpr uint32_t hullCorners = sizeof(hull) / sizeof(hull[0]);

// A ring of radius 32 around (32, 0), placed back on the origin by its
// node: its points then run from 0 to 64 in x, so the stroke texture
// coordinates point / 64 cover the falloff's width, and the scrolling
// texture translation (0, 0) -> (0, 1) sweeps the glow's bright centre from
// the ring's top to its bottom.
constexpr float glowRadius = 32;

ModelFileNode* sweepingGlow(const char* name, ColorI colour)
{
    vec2 ring[24];
    for(uint32_t i = 0; i < 24; i++)
        ring[i] = onCircle(i * 15.0, glowRadius, vec2(glowRadius, 0));
    const ShapeData style = strokeTexture(outline(8, colour), 0, scaledBy(1 / (2 * glowRadius)));
    return shape(name, polygon(true, ring, 24), style, translated(vec2(-glowRadius, 0)));
}

// A radial falloff, bright at its centre and clear at its edge.
TextureData glowTexture()
{
    return falloff(0, 0, 64, 0, true);
}
} // namespace

void describeShip(ModelFile& file)
{
    const ColorI teamBlue(0, 0, 255, 255);
    add(file, shape("ShipOutlineGlow", polygon(true, hull, hullCorners), outline(5, teamBlue)));
    add(file, shape("ShipOutline", polygon(true, hull, hullCorners), outline(1.5f, ColorI(255, 255, 255, 175))));
    add(file, shape("HealthLeftSide", polygon(false, {vec2(-3, 14), vec2(-13, -6), vec2(-6, -4)}),
                    outline(2, teamBlue)));
    add(file, shape("HealthRightSide", polygon(false, {vec2(3, 14), vec2(13, -6), vec2(6, -4)}),
                    outline(2, teamBlue)));
    // Nothing more: the drawing fades only these four parts with the cloak,
    // so any other part would stay visible on a cloaked ship.
}

void describeShipInvul(ModelFile& file)
{
    file.textures.push_back(glowTexture());
    add(file, sweepingGlow("RedGlow", ColorI(255, 40, 40, 255)));
    add(file, shape("WhiteGlow", circle(28), outline(2, ColorI(255, 255, 255, 200))));
}

void describeShipShield(ModelFile& file)
{
    file.textures.push_back(glowTexture());
    add(file, shape("WhiteGlow", circle(28), outline(2, ColorI(255, 255, 255, 200))));
    add(file, sweepingGlow("YellowGlow", ColorI(255, 230, 60, 255)));
}

} // namespace artgen

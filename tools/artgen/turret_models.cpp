// Turrets. The five ship turrets sit on the ship's centre with the barrel
// along +y (drawn turned by the aim angle - 90 degrees) and stay within 16
// units; the drawing code only sets their parts' stroke alpha, so their
// colours come from here.
//
// The level turret stands on a wall: its origin lies 18 units out from the
// wall along +x (the wall's normal), so the wall runs along x = -18 and the
// turret's footprint is the trapezoid from (-18, +-25) to (27, +-10). The
// drawing code turns its root to the normal, colours Dome and Barrel, turns
// Barrel about its own origin (the pivot), and draws the health bar
// between x = -14 and x = -4, across y = -17..17.
#include "tools/artgen/art_math.h"
#include "tools/artgen/art_models.h"
#include "tools/artgen/model_builder.h"

namespace artgen
{

namespace
{
const ColorI base(200, 200, 210, 255);
const ColorI barrel(255, 255, 255, 255);
const ColorI barrelSide(120, 200, 255, 255);

ModelFileNode* turretBase()
{
    return shape("NewScene", circle(5), outline(1.5f, base));
}

const ColorI wallTeam(0, 0, 255, 255);
const ColorI footing(160, 160, 170, 255);

ModelFileNode* levelTurretFooting()
{
    return shape("Base", polygon(true, {vec2(-18, -25), vec2(-3, -18), vec2(-3, 18), vec2(-18, 25)}),
                 outline(1.5f, footing));
}

// Half a circle of radius 15 bulging along +x from x = -2; jagged when
// broken (alternate points pulled in).
ModelFileNode* dome(bool broken)
{
    vec2 arc[13];
    for(uint32_t i = 0; i < 13; i++)
    {
        const double radius = broken && i % 2 == 1 ? 10 : 15;
        arc[i] = onCircle(-90 + 15.0 * i, radius, vec2(-2, 0));
    }
    return shape("Dome", polygon(!broken, arc, 13), outline(2, wallTeam));
}
} // namespace

void describeTurretPhaser(ModelFile& file)
{
    add(file, turretBase());
    add(file, shape("Barrel", rect(vec2(-1, 4), vec2(2, 12)), outline(1, barrel)));
    add(file, shape("BarrelLeftSide", line(vec2(-3, 5), vec2(-3, 14)), outline(1.5f, barrelSide)));
    add(file, shape("BarrelRightSide", line(vec2(3, 5), vec2(3, 14)), outline(1.5f, barrelSide)));
}

void describeTurretBouncer(ModelFile& file)
{
    add(file, shape("BarrelTip", circle(2.5f), outline(1.5f, barrel), translated(vec2(0, 14))));
    add(file, turretBase());
    add(file, shape("BarrelLeft", line(vec2(-2, 4), vec2(-2, 11.5f)), outline(1.5f, barrelSide)));
    add(file, shape("BarrelRight", line(vec2(2, 4), vec2(2, 11.5f)), outline(1.5f, barrelSide)));
}

void describeTurretTriple(ModelFile& file)
{
    add(file, turretBase());
    add(file, shape("Barrel", rect(vec2(-1, 4), vec2(2, 11)), outline(1, barrel)));
    add(file, shape("BarrelLeftSide", line(vec2(-2.5f, 4), vec2(-7, 13)), outline(1.5f, barrelSide)));
    add(file, shape("BarrelRightSide", line(vec2(2.5f, 4), vec2(7, 13)), outline(1.5f, barrelSide)));
}

void describeTurretBurst(ModelFile& file)
{
    add(file, turretBase());
    add(file, shape("Barrel", rect(vec2(-3, 4), vec2(6, 8)), outline(1, barrel)));
    add(file, shape("BarrelLeftSide", line(vec2(-5, 6), vec2(-5, 12)), outline(1.5f, barrelSide)));
    add(file, shape("BarrelRightSide", line(vec2(5, 6), vec2(5, 12)), outline(1.5f, barrelSide)));
}

// Four corner pieces of a square mine hatch.
void describeTurretMine(ModelFile& file)
{
    const ShapeData style = outline(1.5f, barrelSide);
    add(file, shape("UpLeft", polygon(true, {vec2(-2, 2), vec2(-9, 2), vec2(-2, 9)}), style));
    add(file, shape("UpRight", polygon(true, {vec2(2, 2), vec2(2, 9), vec2(9, 2)}), style));
    add(file, shape("BottomLeft", polygon(true, {vec2(-2, -2), vec2(-2, -9), vec2(-9, -2)}), style));
    add(file, shape("BottomRight", polygon(true, {vec2(2, -2), vec2(9, -2), vec2(2, -9)}), style));
}

void describeTurretLevel(ModelFile& file)
{
    add(file, levelTurretFooting());
    add(file, shape("Barrel", rect(vec2(0, -3), vec2(25, 6)), outline(1.5f, wallTeam)));
    add(file, dome(false));
}

void describeTurretLevelBroken(ModelFile& file)
{
    add(file, levelTurretFooting());
    add(file, shape("BarrelStub", polygon(false, {vec2(0, 0), vec2(6, 3), vec2(9, 1)}), outline(1.5f, footing)));
    add(file, dome(true));
}

} // namespace artgen

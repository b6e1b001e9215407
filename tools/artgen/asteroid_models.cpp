// Four asteroids for the test item of radius 60, in world units: an uneven
// rock of radius 48..60 with a glow along its edge (viewport-scaled, capped
// at 28 by the code) and a few craters. Each rock comes from its own seed.
#include "tools/artgen/art_math.h"
#include "tools/artgen/art_models.h"
#include "tools/artgen/model_builder.h"

namespace artgen
{

namespace
{
constexpr uint32_t maxCorners = 20;

void describeAsteroid(ModelFile& file, uint32_t seed, uint32_t corners, ColorI glow)
{
    Sequence random(seed);
    vec2 rock[maxCorners];
    for(uint32_t i = 0; i < corners; i++)
    {
        const double angle = 360.0 * i / corners + random.between(-6, 6);
        const double radius = random.between(48, 60);
        rock[i] = onCircle(angle, radius);
    }

    const ColorI edge(225, 215, 255, 255);
    add(file, shape("RockGlow", polygon(true, rock, corners), viewportScaled(outline(8, glow))));
    add(file, shape("Rock", polygon(true, rock, corners), outline(1.5f, edge)));
    const uint32_t craters = 2 + random.nextBits() % 2;
    for(uint32_t i = 0; i < craters; i++)
    {
        const double angle = random.between(0, 360);
        const double distance = random.between(10, 28);
        const float radius = float(random.between(5, 10));
        add(file, shape("", circle(radius), outline(1, edge), translated(onCircle(angle, distance))));
    }
}
} // namespace

void describeAsteroid1(ModelFile& file)
{
    describeAsteroid(file, 0x1a2b3c4du, 14, ColorI(120, 90, 200, 255));
}

void describeAsteroid2(ModelFile& file)
{
    describeAsteroid(file, 0x5e6f7081u, 17, ColorI(90, 130, 210, 255));
}

void describeAsteroid3(ModelFile& file)
{
    describeAsteroid(file, 0x92a3b4c5u, 12, ColorI(160, 100, 170, 255));
}

void describeAsteroid4(ModelFile& file)
{
    describeAsteroid(file, 0xd6e7f809u, 19, ColorI(100, 160, 160, 255));
}

} // namespace artgen

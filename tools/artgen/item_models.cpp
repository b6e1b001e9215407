// The health kit, the reticles, the speed zone and the nexus.
#include "tools/artgen/art_models.h"
#include "tools/artgen/model_builder.h"

namespace artgen
{

// A repair item of radius 20 in world units. The code pulses the cross's
// stroke and fill alpha and caps the box's viewport-scaled stroke at 28.
void describeHealthKit(ModelFile& file)
{
    const ColorI red(255, 0, 0, 255);
    add(file, shape("WhiteBox", rect(vec2(-18, -18), vec2(36, 36)),
                    viewportScaled(outline(2, ColorI(255, 255, 255, 255)))));
    add(file, shape("crossUpDown", rect(vec2(-4.5f, -14), vec2(9, 28)), filled(1.5f, red, red)));
    add(file, shape("crossLeftRight", rect(vec2(-14, -4.5f), vec2(28, 9)), filled(1.5f, red, red)));
}

// The aiming reticle in canvas units, drawn at the aim point and scaled down
// as the view zooms out; the code sets the parts' stroke alpha.
void describeReticle(ModelFile& file)
{
    add(file, shape("Circle", circle(14), outline(2, ColorI(0, 255, 0, 255))));
    add(file, shape("PointGlow", circle(1.5f), outline(3, ColorI(128, 255, 128, 255))));
}

void describeReticleLargeCircle(ModelFile& file)
{
    add(file, shape("LargeCircle", circle(60), outline(1.5f, ColorI(0, 255, 0, 255))));
}

// A launch pad over the zone's triangle (0, 25), (0, -25), (65, 0), pointing
// along +x (the code turns the root to the zone's direction). Arrow's fill
// shows the stripes of an image, which the code scrolls along the arrow
// (rotation 180, translation (0, 0) -> (1, 0) every 50 ms); its texture
// repeats, so no stroke uses it (a stroke clamps its texture's edges).
void describeSpeedZone(ModelFile& file)
{
    file.textures.push_back(image(0, "goalzone.png"));
    add(file, shape("Pad", polygon(true, {vec2(0, 25), vec2(0, -25), vec2(65, 0)}),
                    outline(1.5f, ColorI(100, 200, 255, 255))));
    const ShapeData arrowStyle =
        fillTexture(viewportScaled(filled(2, ColorI(150, 230, 255, 255), ColorI(100, 220, 255, 255))), 0,
                    scaledBy(1.0f / 16));
    add(file, shape("Arrow",
                    polygon(true, {vec2(4, -4), vec2(26, -4), vec2(26, -12), vec2(56, 0), vec2(26, 12),
                                   vec2(26, 4), vec2(4, 4)}),
                    arrowStyle));
}

// The hunters' nexus. Its root spans -1..1: the code scales it by half the
// nexus rectangle (50 world units by default). The parts are drawn in units
// of 1/50 of that (node scale 0.02), so their stroke widths stay in world
// units. nexus_on is a star whose points swing, whose fill turns and pulses
// and whose outline breathes (all keyed by the code, which rebuilds it every
// draw); nexus_off shows while the nexus is closed.
void describeNexus(ModelFile& file)
{
    file.textures.push_back(image(0, "spaceAnomaly2.png"));
    const Matrix2D partScale = scaledBy(0.02f);
    add(file, shape("Frame", rect(vec2(-48, -48), vec2(96, 96)), outline(1.5f, ColorI(90, 90, 110, 255)),
                    partScale));
    add(file, shape("nexus_off", star(8, 46, 38, 0), outline(2, ColorI(110, 110, 130, 255)), partScale));
    const Matrix2D fillImage(0.01f, 0, 0, 0.01f, 0.5f, 0.5f); // the star's -50..50 onto 0..1
    const ShapeData onStyle =
        fillTexture(filled(2, ColorI(200, 200, 200, 225), ColorI(255, 150, 0, 200)), 0, fillImage);
    add(file, shape("nexus_on", star(7, 48, 26, -0.155f), onStyle, partScale));
}

} // namespace artgen

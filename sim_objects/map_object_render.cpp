// The client drawing of the map objects that keep no other drawn state:
// force fields, teleporter pads, speed zones, loadout zones, space
// anomalies and test items. Turrets and projectors draw in their own files.
#include "core/matrix.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "lumarc/global_resources.h"
#include "lumarc/vector_model.h"
#include "sim_objects/force_field.h"
#include "sim_objects/loadout_zone.h"
#include "sim_objects/map_object_drawing.h"
#include "sim_objects/space_anomaly.h"
#include "sim_objects/speed_zone.h"
#include "sim_objects/teleporter.h"
#include "sim_objects/test_item.h"

namespace orvane
{

namespace
{
// A teleporter's swirl collapses over the first 150 ms of its rest and
// grows back over the other 1350.
constexpr uint32_t swirl_regrow_ms = 1350;
constexpr uint32_t swirl_collapse_ms = Teleporter::rest_ms - swirl_regrow_ms;
constexpr float pad_swirl_radius = 75;
} // namespace

void ForceField::render()
{
    renderForceField(mStart, mEnd, GameType::drawnTeamColor(mGame, getTeam()), mFieldUp);
}

void Teleporter::render()
{
    const uint32_t t = mRest;
    const float fraction = t <= swirl_regrow_ms ? float(swirl_regrow_ms - t) / float(swirl_regrow_ms)
                                                : float(t - swirl_regrow_ms) / float(swirl_collapse_ms);
    renderTeleporter(pos, 0, true, int32_t(mAnimationClock), fraction, pad_swirl_radius, 1);
}

void SpeedZone::render()
{
    array<vec2> triangle;
    getCollisionPoly(triangle);
    renderSpeedZone(triangle, mCenter, mAngle);
}

void LoadoutZone::render()
{
    renderLoadoutZone(GameType::drawnTeamColor(mGame, getTeam()), mPolyBounds, getExtent());
}

void SpaceAnomaly::render(uint32_t layer)
{
    const GlobalResources* const art = gameServices().art;
    if(layer != 0 || !art || uint32_t(mType) >= GlobalResources::anomaly_count)
        return;
    const vec2 o = mOrientation;
    const vec2 p(o.y, -o.x);
    const vec2 c = mCenterPoint;
    const float s = mSize;
    canvas& C = objectCanvas();
    C.color(Color(1, 1, 1), 0.5f);
    C.draw_bitmap_stretch_SR(art->anomalyTextures[uint32_t(mType)], c + o * s, c + p * s, c - p * s, c - o * s,
                             Rect(0, 0, 1, 1), mDepth, BitmapFlipNone, GFXTextureFilterLinear, true);
}

void TestItem::renderItem(const vec2& position)
{
    const GlobalResources* const art = gameServices().art;
    VectorModelInstance* const asteroid =
        art && uint32_t(mType) < GlobalResources::asteroid_count ? art->asteroidInstances[uint32_t(mType)] : nullptr;
    if(!asteroid)
        return;
    canvas& C = objectCanvas();
    C.modelView.push();
    C.modelView.translate(position.x, position.y, 0);
    C.modelView.rotate(mAngle, 0, 0, 1);
    asteroid->render(C);
    C.modelView.pop();
}

} // namespace orvane

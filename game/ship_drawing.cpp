// Ship: its picture on the client: the fading hull, the pilot's name over
// other players' ships, the warp-in spin, the turret of the active weapon,
// the sensor ring, the carried items and the repair beams.
#include "game/ship.h"

#include "game/client_session.h"
#include "game/game.h"
#include "game/game_connection.h"
#include "game/game_services.h"
#include "game/item.h"
#include "game/object_drawing.h"
#include "lumarc/canvas.h"
#include "lumarc/gl_api.h"
#include "lumarc/global_resources.h"
#include "vantel/user_interface.h"

#include <algorithm>

namespace orvane
{

namespace
{

constexpr int name_size = 18;
constexpr int name_offset = 30;
// A cloaked ship is never fainter than this to its own pilot.
constexpr float own_ship_min_alpha = 0.25f;
// The warp-in spin: it lasts while the growth is below spin_end and starts
// spin_degrees per unit of growth away from the heading.
constexpr float spin_end = 0.8f;
constexpr float spin_degrees = 540;
// The sensor ring grows from 4 by 24 x 0.002 per ms, starting again every
// sensor_ring_ms.
constexpr uint32_t sensor_ring_ms = 512;

// The repair beam's half-width and the repair circle's half-size.
constexpr float beam_half_width = 10;
constexpr float circle_half_size = 40;

// True when the player is connected and ship is not the one they fly.
bool isOtherPlayersShip(const Ship* ship)
{
    ClientSession* const session = gameServices().clientSession;
    GameConnection* const connection = session ? session->getConnectionToServer() : nullptr;
    return connection && connection->get_connection_state() == connection_established &&
           connection->getControlObject() != ship;
}

void drawPilotName(canvas& C, const char* name, float alpha)
{
    C.set_blend_mode(blend_mode_alpha);
    gl().glLineWidth(1);
    C.color(Color(1, 1, 1), 0.8f * alpha);
    UserInterface::drawString(-int(UserInterface::getStringWidth(name_size, name)) / 2, name_offset, name_size, name);
    C.set_blend_mode(blend_mode_off);
    gl().glLineWidth(2);
}

void drawRepairQuad(canvas& C, const ref_ptr<TextureObject>& texture, const vec2 corners[4])
{
    C.draw_bitmap_stretch_SR(texture, corners[0], corners[1], corners[2], corners[3], Rect(0, 0, 1, 1), 0,
                             BitmapFlipNone, GFXTextureFilterLinear, true);
}

} // namespace

float Ship::getRenderAlpha()
{
    const float fraction = mCloakTimer.getFraction();
    return isCloakActive() ? 1 - fraction : fraction;
}

float Ship::getWarpInGrowth() const
{
    return float(warp_in_ms - std::min(mWarpInTimer.getCurrent(), warp_in_ms)) / float(warp_in_ms);
}

void Ship::render()
{
    if(hasExploded)
        return;
    canvas& C = objectCanvas();
    const Color colour = getShipColor();
    float alpha = getRenderAlpha();
    const MoveState& drawn = mMoveState[RenderState];

    C.modelView.push();
    C.modelView.translate(drawn.pos.x, drawn.pos.y, 0);
    if(isOtherPlayersShip(this))
        drawPilotName(C, mPlayerName.c_str(), alpha);
    else
        alpha = std::max(alpha, own_ship_min_alpha);

    const float growth = getWarpInGrowth();
    const float spin = growth < spin_end ? (spin_end - growth) * spin_degrees : 0;

    C.modelView.push();
    C.modelView.rotate(radiansToDegrees(drawn.heading) - 90 + spin, 0, 0, 1);
    C.modelView.scale(growth, growth, 1);
    renderShip(colour, alpha, nullptr, mHealth, ship_radius, isCloakActive(), isShieldActive(), isInvul());
    C.modelView.pop();

    C.modelView.rotate(radiansToDegrees(drawn.angle) - 90 + spin, 0, 0, 1);
    C.modelView.scale(growth, growth, 1);
    renderShipTurret(getActiveWeapon(), alpha, 1);

    C.color(Color(1, 1, 1), 1);
    if(isSensorActive() && mGame)
    {
        const uint32_t t = mGame->getCurrentTime() - mSensorStartTime;
        C.draw_circle(vec2(), float(t % sensor_ring_ms) * 0.002f * 24 + 4);
    }
    C.modelView.pop();

    for(Item* item : mMountedItems)
        if(item)
            item->renderItem(drawn.pos);
    if(isRepairActive())
        renderRepairFX();
}

void Ship::renderRepairFX()
{
    const GlobalResources* const art = gameServices().art;
    if(!art)
        return;
    canvas& C = objectCanvas();
    const vec2 self = mMoveState[RenderState].pos;
    for(const RepairTargets& record : mRepairTargets)
    {
        GameObject* const target = record.target;
        if(!target)
            continue;
        const vec2 at = target->getRenderPos();
        C.color(record.color, record.alpha);
        if(target == this)
        {
            const float h = circle_half_size;
            const vec2 corners[4] = {at + vec2(-h, -h), at + vec2(h, -h), at + vec2(-h, h), at + vec2(h, h)};
            drawRepairQuad(C, art->repairCircleTexture, corners);
            continue;
        }
        vec2 direction = at - self;
        direction.normalize();
        const vec2 side(direction.y * beam_half_width, -direction.x * beam_half_width);
        const vec2 corners[4] = {self - side, self + side, at - side, at + side};
        drawRepairQuad(C, art->repairLineTexture, corners);
    }
}

} // namespace orvane

// The client drawing of the mode objects: flags, goal zones, the soccer
// ball, the hunters' flag counters and the nexus.
#include "core/matrix.h"
#include "game/game.h"
#include "game/game_services.h"
#include "game/game_type.h"
#include "game/object_drawing.h"
#include "game/ship.h"
#include "lumarc/canvas.h"
#include "lumarc/global_resources.h"
#include "lumarc/vector_model.h"
#include "modes/flag_item.h"
#include "modes/goal_zone.h"
#include "modes/hunters_flag_item.h"
#include "modes/hunters_nexus_object.h"
#include "modes/soccer_ball_item.h"
#include "sim_objects/map_object_drawing.h"
#include "vantel/ui_globals.h"
#include "vantel/user_interface.h"

namespace orvane
{

namespace
{
// A carried hunters flag flies beside its carrier, its count above it.
const vec2 counter_offset(15, -15);
// Pixel height of the hunters flag count.
constexpr int counter_text_size = 15;
// How far above the carried flag the count text sits.
constexpr int counter_text_rise = 18;
} // namespace

void FlagItem::renderItem(const vec2& position)
{
    // The flag is drawn at its draw position rather than at the position passed in, in the colour
    // the client shows for its team.
    renderFlag(getDrawPosition(position), GameType::drawnTeamColor(mGame, getTeam()), 1, true);
}

void GoalZone::render()
{
    renderGoalZone(mPolyBounds, GameType::drawnTeamColor(mGame, getTeam()), isFlashing());
}

void SoccerBallItem::renderItem(const vec2& position)
{
    // The soccer ball is a plain white circle the size of its collision radius.
    canvas& C = objectCanvas();
    C.color(Color(1, 1, 1), 1);
    C.draw_circle(position, getRadius());
}

void HuntersFlagItem::renderItem(const vec2& position)
{
    // A loose hunters flag is drawn in blue at its own position, with no count.
    if(!mIsMounted)
    {
        renderFlag(position, Color(0, 0, 1), 1, false);
        return;
    }
    Ship* const carrier = getMount();
    // A cloaked carrier's flag and count are hidden along with the carrier.
    if(carrier && carrier->isCloakActive())
        return;
    const FlagCounterLook look = flagCounterLook(mFlagCount);
    // Traced example: a carrier at (100, 200) puts the flag at (115, 185), and the count text at x
    // = 115 + textOffsetX, y = 185 − 18 = 167.
    const vec2 at = position + counter_offset;
    renderFlag(at, look.flag, 1, false);
    // A carried flag with a count of 0 shows the flag without a number.
    if(mFlagCount == 0)
        return;
    objectCanvas().color(look.text, 1);
    UserInterface::drawStringf(int(at.x) + int(look.textOffsetX), int(at.y) - counter_text_rise, counter_text_size,
                               "%u", mFlagCount);
}

void HuntersNexusObject::render()
{
    const GlobalResources* const art = gameServices().art;
    // Without the shared art or its nexus instance, nothing is drawn.
    if(!art || !art->nexusInstance)
        return;
    const bool open = isOpen();
    // The on and off parts are toggled separately, and either one may be missing.
    if(art->nexusOn)
        art->nexusOn->setVisible(open);
    if(art->nexusOff)
        art->nexusOff->setVisible(!open);
    // The model is scaled to half the nexus extents, as a half-size, and placed at the render
    // position.
    art->nexusInstance->setTransform(Matrix2D::fromScaleTranslate(nexusBounds.getExtents() * 0.5f, getRenderPos()));
    art->nexusInstance->render(objectCanvas());
    // The model's animation advances by the last frame's milliseconds, so it moves only while the
    // nexus is drawn.
    art->nexusInstance->advanceTime(float(UIGlobals::get().lastFrameMilliseconds));
}

} // namespace orvane

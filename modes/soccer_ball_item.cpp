/*
 * Implements the soccer ball's server-side play and its replicated motion. The constructor and
 * processArguments fix the home position. collide and damageObject remember the last ship's player
 * and, on touching a goal zone, hand the goal to SoccerGameType::scoreGoal and start the goal
 * timer. idle then slows the ball each tick while the timer runs and sends it home once the
 * timer's update reports true. Every motion change goes to both move states, refreshes the net
 * state and marks ItemPositionState dirty so clients follow.
 */
#include "modes/soccer_ball_item.h"

#include "core/log.h"
#include "core/type_database.h"
#include "game/damage_info.h"
#include "game/game.h"
#include "game/ship.h"
#include "modes/goal_zone.h"
#include "modes/soccer_game_type.h"
#include "sim_objects/hit_push.h"

namespace orvane
{

SoccerBallItem::SoccerBallItem(const vec2& position) : Item(position, true, ball_radius, ball_mass), mHomePos(position)
{
    mObjectTypeMask |= CommandMapVisType | TurretTargetType;
    set_replicable();
}

void SoccerBallItem::register_class(type_database& db)
{
    db.begin_class("SoccerBallItem", get_global_type_record<SoccerBallItem>(), get_global_type_record<Item>(), true);
    db.end_class();
}

void SoccerBallItem::onAddedToGame(Game*)
{
    joinGameType(this);
}

void SoccerBallItem::registerWith(GameType* gameType)
{
    // Only the server tracks the ball as an item of interest, but setBall runs on both sides so
    // each client's overlay can point at the ball.
    if(!is_replicant())
        gameType->addItemOfInterest(this);
    if(SoccerGameType* const soccer = dynamic_cast<SoccerGameType*>(gameType))
        soccer->setBall(this);
    else if(!is_replicant())
        ORVANE_LOG("orvane_game", "A SoccerBallItem in a level that is not soccer scores no goals");
}

void SoccerBallItem::processArguments(int32_t argc, const char** argv)
{
    Item::processArguments(argc, argv);
    // Home is re-read after Item has parsed the level line; without this it would stay at the
    // constructor's position, which defaults to the origin.
    mHomePos = mMoveState[ActualState].pos;
}

// ---- Play ----------------------------------------------------------------------------------

void SoccerBallItem::idle(IdleCallPath path)
{
    const uint32_t dt = getCurrentMove().time;
    // Expiry is checked first, so on the tick the pause ends the ball goes home instead of being
    // slowed once more.
    if(mGoalTimer.update(dt))
        sendHome();
    else if(mGoalTimer.getCurrent() > 0)
        dampen(dt);
    Item::idle(path);
}

void SoccerBallItem::dampen(uint32_t dt)
{
    // For a 16 ms move, keep = 1 - 0.98 * 0.016 = 0.98432, so about 1.6% of the speed is lost that
    // tick.
    const float keep = 1.0f - goal_damping_per_second * float(dt) * 0.001f;
    mMoveState[ActualState].vel *= keep;
    mMoveState[RenderState].vel *= keep;
    refreshNetState();
    set_dirty_state(ItemPositionState);
}

bool SoccerBallItem::collide(GameObject* other)
{
    if(is_replicant())
        return true;
    const uint32_t mask = other->getObjectTypeMask();
    if(mask & ShipType)
    {
        if(Ship* const ship = dynamic_cast<Ship*>(other))
            mLastPlayer = ship->getPlayerName();
    }
    else if((mask & GoalZoneType) && mGoalTimer.getCurrent() == 0)
        touchGoal(other);
    return true;
}

void SoccerBallItem::touchGoal(GameObject* zone)
{
    GoalZone* const goal = dynamic_cast<GoalZone*>(zone);
    // In a level whose game type is not soccer, a goal zone touch scores nothing.
    SoccerGameType* const soccer = mGame ? dynamic_cast<SoccerGameType*>(mGame->getGameType()) : nullptr;
    if(!goal || !soccer)
        return;
    // The zone's team is the team that concedes; scoreGoal decides who gains the points.
    soccer->scoreGoal(mLastPlayer, goal->getTeam());
    mGoalTimer.reset(goal_pause_ms);
}

void SoccerBallItem::damageObject(DamageInfo* damage)
{
    MoveState& state = mMoveState[ActualState];
    // State is sent to clients only when the hit actually pushed the ball.
    if(pushFromHit(state.pos, state.vel, *damage, push_share))
    {
        refreshNetState();
        set_dirty_state(ItemPositionState);
    }
    GameObject* const damager = damage->damagingObject;
    // Only a ship becomes the last player; a hit from anything else still pushes the ball but
    // keeps the earlier name.
    if(!is_replicant() && damager && (damager->getObjectTypeMask() & ShipType))
        if(Ship* const ship = dynamic_cast<Ship*>(damager))
            mLastPlayer = ship->getPlayerName();
}

void SoccerBallItem::sendHome()
{
    // The render state is reset too, so clients draw the ball at home at once and not still moving
    // from the goal.
    for(MoveState* state : {&mMoveState[ActualState], &mMoveState[RenderState]})
    {
        state->pos = mHomePos;
        state->vel = vec2();
    }
    refreshNetState();
    set_dirty_state(ItemPositionState);
    updateExtent();
}

} // namespace orvane

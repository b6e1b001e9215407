/*
 * Keeps a strip-shaped barrier between two replicated ends, and the server controls whether it is
 * up. When a ship of its own team touches it, collide drops it and starts the down timer. Idle on
 * the server main loop raises it again once the timer runs out and no ship or item lies between
 * the ends; otherwise it tries again after retry_ms. Clients put the previous ends back when
 * replicated motion is refused, rebuild the extent from the ends, and play a sound when the field
 * first arrives or its up state changes.
 */
#include "sim_objects/force_field.h"

#include "game/net_field.h"

#include "core/type_database.h"
#include "game/game_sound.h"
#include "sim_objects/force_field_projector.h"

namespace orvane
{

namespace
{
// What holds a dropped field down: ships and items on its line.
constexpr uint32_t field_blocking_types = ShipType | ItemType;
} // namespace

ForceField::ForceField(int32_t team, const vec2& start, const vec2& end) : mStart(start), mEnd(end)
{
    mTeam = team;
    mObjectTypeMask = ForceFieldType | CommandMapVisType;
    set_replicable();
    // The extent comes from the ends straight away, just as it does on a client after ExtentState
    // arrives.
    setExtentFromEnds();
}

void ForceField::register_class(type_database& db)
{
    db.begin_class("ForceField", get_global_type_record<ForceField>(), get_global_type_record<GameObject>(), true);
    // The ends and the team share ExtentState, so a client receives them together, and
    // on_replicant_update treats a mask holding that state as the field's first arrival.
    db.add_public_slot("mStart", ORVANE_NET_FIELD(ForceField, mStart), ExtentState);
    db.add_public_slot("mEnd", ORVANE_NET_FIELD(ForceField, mEnd), ExtentState);
    db.add_public_slot("mTeam", ORVANE_NET_FIELD(ForceField, mTeam), ExtentState);
    db.add_public_slot("mFieldUp", ORVANE_NET_FIELD(ForceField, mFieldUp), FieldUpState);
    db.end_class();
}

void ForceField::setExtentFromEnds()
{
    Rect extent(mStart, mEnd);
    extent.expand(vec2(extent_margin, extent_margin));
    setExtent(extent);
}

void ForceField::setProjector(ForceFieldProjector* projector)
{
    mProjector = projector;
}

ForceFieldProjector* ForceField::getProjector() const
{
    return mProjector;
}

bool ForceField::getCollisionPoly(array<vec2>& polygon)
{
    // p is perpendicular to start→end and scaled to half_width. For example, start (0,0) and end
    // (10,0) give p = (0,-10), normalized to (0,-2.5), which makes a 10 by 5 rectangle.
    vec2 p(mEnd.y - mStart.y, mStart.x - mEnd.x);
    p.normalize(half_width);
    polygon.push_back(mStart + p);
    polygon.push_back(mEnd + p);
    polygon.push_back(mEnd - p);
    polygon.push_back(mStart - p);
    return true;
}

bool ForceField::collide(GameObject* other)
{
    // While the field is down, nothing of any team collides with it.
    if(!mFieldUp)
        return false;
    // Anything that is not a ship, and any ship of another team, is blocked.
    if(!(other->getObjectTypeMask() & ShipType) || other->getTeam() != getTeam())
        return true;
    // Only the server lowers the field; a client predicting its ship just
    // lets it through.
    if(!is_replicant())
    {
        mFieldUp = false;
        // The timer starts only when the field goes down. While it is down, collide returns early,
        // so a ship still on the line is caught by idle's check instead.
        mDownTimer.reset(down_ms);
        set_dirty_state(FieldUpState);
    }
    return false;
}

void ForceField::idle(IdleCallPath path)
{
    // This goes on only on the server main loop, and only once the timer reports that its time has
    // run out for this move.
    if(path != ServerIdleMainLoop || !mDownTimer.update(mCurrentMove.time))
        return;
    float t;
    vec2 normal;
    // Any ship or item on the line, of either team, holds the field down for another retry_ms.
    if(findObjectLOS(field_blocking_types, 0, mStart, mEnd, t, normal))
    {
        mDownTimer.reset(retry_ms);
        return;
    }
    mFieldUp = true;
    set_dirty_state(FieldUpState);
}

// ---- Client -------------------------------------------------------------------------------

void ForceField::on_replicant_pre_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_pre_update(connection, mask);
    mPrevFieldUp = mFieldUp;
    mPrevStart = mStart;
    mPrevEnd = mEnd;
}

void ForceField::on_replicant_update(replicant_connection* connection, bit_set mask)
{
    GameObject::on_replicant_update(connection, mask);
    const bool first = mask.test_index(ExtentState);
    if(first)
    {
        if(!acceptReplicatedMotion(mStart, mEnd))
        {
            mStart = mPrevStart;
            mEnd = mPrevEnd;
        }
        setExtentFromEnds();
    }
    // The sound plays on the first arrival even if the field arrives up; after that it plays only
    // when the up state really changed.
    if(mask.test_index(FieldUpState) && (first || mFieldUp != mPrevFieldUp))
        playGameSound(mFieldUp ? SFXForceFieldUp : SFXForceFieldDown, mStart, vec2(), 1.0f);
}

} // namespace orvane
